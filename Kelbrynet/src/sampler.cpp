// Network throughput from the IP Helper interface counters, kept in two rings of samples.
#include "sampler.h"

#include <iphlpapi.h>
#include <kelbrynet/kelbrynet.h>

namespace {

constexpr int kSlots = NET_THROUGHPUT_SLOTS;  // indices 0..480
constexpr int kWindow = 240;                  // samples the window rate spans
constexpr int kMaxInterfaces = 64;
constexpr double kCounterWrap = 4294967296.0;  // one full turn of a 32-bit counter
constexpr DWORD kSoftwareLoopback = 24;

struct SamplerState {
    NetThroughputSample received[kSlots];
    NetThroughputSample sent[kSlots];
    int next;
    DWORD previousTick;
    double previousReceived;  // wrap-corrected running totals
    double previousSent;
    double receivedWrap;
    double sentWrap;
    DWORD interfaces[kMaxInterfaces];
    int interfaceCount;
};

SamplerState g_sampler;
NetCounterSource g_counterSource;
NetTickSource g_tickSource;

void ReadInterfaceList() {
    g_sampler.interfaceCount = 0;
    ULONG size = 0;
    if (GetInterfaceInfo(nullptr, &size) != ERROR_INSUFFICIENT_BUFFER || size == 0) return;
    auto* info = static_cast<IP_INTERFACE_INFO*>(GlobalAlloc(GPTR, size));
    if (!info) return;
    if (GetInterfaceInfo(info, &size) == NO_ERROR) {
        LONG count = info->NumAdapters < kMaxInterfaces ? info->NumAdapters : kMaxInterfaces;
        for (LONG k = 0; k < count; ++k) g_sampler.interfaces[k] = info->Adapter[k].Index;
        g_sampler.interfaceCount = static_cast<int>(count);
    }
    GlobalFree(info);
}

void ReadRealCounters(UINT32* received, UINT32* sent) {
    ReadInterfaceList();
    UINT32 in = 0, out = 0;  // 32-bit sums wrap like the counters themselves
    for (int k = 0; k < g_sampler.interfaceCount; ++k) {
        MIB_IFROW row = {};
        row.dwIndex = g_sampler.interfaces[k];
        if (GetIfEntry(&row) != NO_ERROR || row.dwType == kSoftwareLoopback) continue;
        in += row.dwInOctets;
        out += row.dwOutOctets;
    }
    *received = in;
    *sent = out;
}

DWORD RealTick() { return GetTickCount(); }

void ReadCounters(UINT32* received, UINT32* sent) {
    (g_counterSource ? g_counterSource : ReadRealCounters)(received, sent);
}
DWORD Now() { return (g_tickSource ? g_tickSource : RealTick)(); }

// Current wrap-corrected total of one counter; a total below the previous one means the
// counter went round once more.
double CorrectedTotal(UINT32 sum, double previous, double* wrap) {
    double total = sum + *wrap;
    if (total < previous) {
        *wrap += kCounterWrap;
        total = sum + *wrap;
    }
    return total;
}

INT32 Low32(double difference) { return static_cast<INT32>(static_cast<UINT32>(static_cast<INT64>(difference))); }

void WriteWindowRate(NetThroughputSample* ring, int index) {
    int base = index - kWindow;
    if (base < 0) base += kSlots;
    if (ring[base].counter == 0) base = 0;
    INT32 bytes = ring[base].counter == 0 ? 0 : Low32(ring[index].counter - ring[base].counter);
    INT32 time = static_cast<INT32>(ring[index].tick - ring[base].tick);
    if (time == 0) return;
    ring[index].windowRate = MulDiv(bytes, 1000, time);
}

}  // namespace

void NetSamplerReset() {
    ZeroMemory(&g_sampler, sizeof(g_sampler));
    ReadInterfaceList();
}

void NetSamplerSetSources(NetCounterSource counters, NetTickSource tick) {
    g_counterSource = counters;
    g_tickSource = tick;
}

KELBRYNET_API int net_refresh_snmpsample(void) {
    SamplerState& s = g_sampler;
    UINT32 received = 0, sent = 0;
    ReadCounters(&received, &sent);
    DWORD now = Now();
    if (s.previousReceived == 0 || s.previousSent == 0) {
        // Start again from this sample: its own totals and tick.
        s.previousReceived = received + s.receivedWrap;
        s.previousSent = sent + s.sentWrap;
        s.previousTick = now;
    }
    DWORD elapsed = now - s.previousTick;
    s.previousTick = now;
    double totalReceived = CorrectedTotal(received, s.previousReceived, &s.receivedWrap);
    double totalSent = CorrectedTotal(sent, s.previousSent, &s.sentWrap);
    INT32 deltaReceived = Low32(totalReceived - s.previousReceived);
    INT32 deltaSent = Low32(totalSent - s.previousSent);
    INT32 rateReceived = 0, rateSent = 0;
    if (elapsed != 0) {
        rateReceived = MulDiv(deltaReceived, 1000, static_cast<int>(elapsed));
        rateSent = MulDiv(deltaSent, 1000, static_cast<int>(elapsed));
    }
    int index = s.next;
    s.received[index].intervalRate = rateReceived;
    s.received[index].tick = now;
    s.received[index].counter = received;
    s.sent[index].intervalRate = rateSent;
    s.sent[index].tick = now;
    s.sent[index].counter = sent;
    WriteWindowRate(s.received, index);
    WriteWindowRate(s.sent, index);
    s.next = index + 1 >= kSlots ? 0 : index + 1;
    s.previousReceived = totalReceived;
    s.previousSent = totalSent;
    return index + 1;
}

KELBRYNET_API int net_get_snmpsample(NetThroughputSample** receivedRing, NetThroughputSample** sentRing) {
    if (receivedRing) *receivedRing = g_sampler.received;
    if (sentRing) *sentRing = g_sampler.sent;
    return 1;
}

KELBRYNET_API int net_get_snmptotals(UINT32* received, UINT32* sent, UINT32* reserved) {
    if (!received || !sent || !reserved) return 0;
    *received = static_cast<UINT32>(static_cast<INT64>(g_sampler.previousReceived));
    *sent = static_cast<UINT32>(static_cast<INT64>(g_sampler.previousSent));
    return 1;
}

KELBRYNET_API int net_get_snmparrayindex(void) { return g_sampler.next == 0 ? kSlots - 1 : g_sampler.next - 1; }
