// The connection provider: TCP and UDP endpoints of every process (IPv4 and IPv6) from the IP
// helper's owner tables, diffed by protocol, both endpoints and owner.
#include "internal.h"
#include "provider_table.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace kc {
namespace {

struct NetworkNode {
    EX_NETWORK_ITEM Item;
    ULONG Seen;
};

struct Sample {
    ULONG Protocol;
    EX_ENDPOINT Local;
    EX_ENDPOINT Remote;
    ULONG State;
    ULONG ProcessId;
    ULONG64 CreateTime;
};

std::string KeyOf(const Sample& s) {
    std::string key(sizeof(ULONG) * 2 + sizeof(EX_ENDPOINT) * 2, '\0');
    char* p = key.data();
    memcpy(p, &s.Protocol, sizeof(ULONG));
    memcpy(p + 4, &s.ProcessId, sizeof(ULONG));
    memcpy(p + 8, &s.Local, sizeof(EX_ENDPOINT));
    memcpy(p + 8 + sizeof(EX_ENDPOINT), &s.Remote, sizeof(EX_ENDPOINT));
    return key;
}

EX_ENDPOINT Endpoint4(DWORD address, DWORD port) {
    EX_ENDPOINT e = {};
    e.Family = AF_INET;
    memcpy(e.Address, &address, 4);
    e.Port = ntohs((USHORT)port);
    return e;
}

EX_ENDPOINT Endpoint6(const UCHAR* address, DWORD scope, DWORD port) {
    EX_ENDPOINT e = {};
    e.Family = AF_INET6;
    memcpy(e.Address, address, 16);
    e.ScopeId = scope;
    e.Port = ntohs((USHORT)port);
    return e;
}

ULONG64 FileTimeOf(const LARGE_INTEGER& t) { return (ULONG64)t.QuadPart; }

// The whole answer of one IP helper table call, grown until it fits.
template <typename Call>
std::vector<BYTE> ReadTable(Call call) {
    std::vector<BYTE> buffer(16384);
    for (int attempt = 0; attempt < 6; ++attempt) {
        DWORD size = (DWORD)buffer.size();
        DWORD result = call(buffer.data(), &size);
        if (result == NO_ERROR) return buffer;
        if (result != ERROR_INSUFFICIENT_BUFFER) return {};
        buffer.resize(size + size / 4 + 256);
    }
    return {};
}

void ReadConnections(std::vector<Sample>& out) {
    auto tcp4 = ReadTable(
        [](BYTE* b, DWORD* s) { return GetExtendedTcpTable(b, s, FALSE, AF_INET, TCP_TABLE_OWNER_MODULE_ALL, 0); });
    if (!tcp4.empty()) {
        auto* t = (MIB_TCPTABLE_OWNER_MODULE*)tcp4.data();
        for (DWORD i = 0; i < t->dwNumEntries; ++i) {
            const auto& r = t->table[i];
            out.push_back({EX_PROTOCOL_TCP4, Endpoint4(r.dwLocalAddr, r.dwLocalPort),
                           Endpoint4(r.dwRemoteAddr, r.dwRemotePort), r.dwState, r.dwOwningPid,
                           FileTimeOf(r.liCreateTimestamp)});
        }
    }
    auto tcp6 = ReadTable(
        [](BYTE* b, DWORD* s) { return GetExtendedTcpTable(b, s, FALSE, AF_INET6, TCP_TABLE_OWNER_MODULE_ALL, 0); });
    if (!tcp6.empty()) {
        auto* t = (MIB_TCP6TABLE_OWNER_MODULE*)tcp6.data();
        for (DWORD i = 0; i < t->dwNumEntries; ++i) {
            const auto& r = t->table[i];
            out.push_back({EX_PROTOCOL_TCP6, Endpoint6(r.ucLocalAddr, r.dwLocalScopeId, r.dwLocalPort),
                           Endpoint6(r.ucRemoteAddr, r.dwRemoteScopeId, r.dwRemotePort), r.dwState, r.dwOwningPid,
                           FileTimeOf(r.liCreateTimestamp)});
        }
    }
    auto udp4 = ReadTable(
        [](BYTE* b, DWORD* s) { return GetExtendedUdpTable(b, s, FALSE, AF_INET, UDP_TABLE_OWNER_MODULE, 0); });
    if (!udp4.empty()) {
        auto* t = (MIB_UDPTABLE_OWNER_MODULE*)udp4.data();
        for (DWORD i = 0; i < t->dwNumEntries; ++i) {
            const auto& r = t->table[i];
            out.push_back({EX_PROTOCOL_UDP4, Endpoint4(r.dwLocalAddr, r.dwLocalPort), EX_ENDPOINT{}, 0, r.dwOwningPid,
                           FileTimeOf(r.liCreateTimestamp)});
        }
    }
    auto udp6 = ReadTable(
        [](BYTE* b, DWORD* s) { return GetExtendedUdpTable(b, s, FALSE, AF_INET6, UDP_TABLE_OWNER_MODULE, 0); });
    if (!udp6.empty()) {
        auto* t = (MIB_UDP6TABLE_OWNER_MODULE*)udp6.data();
        for (DWORD i = 0; i < t->dwNumEntries; ++i) {
            const auto& r = t->table[i];
            out.push_back({EX_PROTOCOL_UDP6, Endpoint6(r.ucLocalAddr, r.dwLocalScopeId, r.dwLocalPort), EX_ENDPOINT{},
                           0, r.dwOwningPid, FileTimeOf(r.liCreateTimestamp)});
        }
    }
}

std::wstring AddressText(const EX_ENDPOINT& e) {
    WCHAR text[INET6_ADDRSTRLEN] = {};
    if (e.Family == AF_INET) {
        IN_ADDR a;
        memcpy(&a, e.Address, 4);
        InetNtopW(AF_INET, &a, text, ARRAYSIZE(text));
    } else if (e.Family == AF_INET6) {
        IN6_ADDR a;
        memcpy(&a, e.Address, 16);
        InetNtopW(AF_INET6, &a, text, ARRAYSIZE(text));
    }
    return text;
}

PMX_STRING Text(const std::wstring& s) { return rtlCreateString(s.c_str()); }

// Host names of remote addresses. A reverse lookup may take seconds, so it runs on the system
// thread pool; a later pass finds the answer in the cache and reports the connection as
// modified. The cache lives for the rest of the process (pool work may still be writing it).
class HostNameCache {
public:
    enum class State { Pending, Resolved, Failed };
    // The name when known; queues a lookup the first time an address is asked for.
    bool Lookup(const EX_ENDPOINT& remote, std::wstring* name) {
        std::string key = Key(remote);
        std::lock_guard<std::mutex> guard(lock_);
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            if (entries_.size() >= kLimit) return false;
            entries_.emplace(key, Entry{State::Pending, {}});
            auto* work = new Work{this, key, remote};
            if (!QueueUserWorkItem(&HostNameCache::Resolve, work, WT_EXECUTEDEFAULT)) {
                delete work;
                entries_[key].Status = State::Failed;
            }
            return false;
        }
        if (it->second.Status != State::Resolved) return false;
        *name = it->second.Name;
        return true;
    }

private:
    static constexpr size_t kLimit = 4096;
    struct Entry {
        State Status;
        std::wstring Name;
    };
    struct Work {
        HostNameCache* Cache;
        std::string Key;
        EX_ENDPOINT Remote;
    };
    static std::string Key(const EX_ENDPOINT& e) {
        std::string key(20, '\0');
        memcpy(key.data(), &e.Family, 4);
        memcpy(key.data() + 4, e.Address, 16);
        return key;
    }
    static DWORD WINAPI Resolve(PVOID parameter) {
        auto* work = (Work*)parameter;
        sockaddr_storage address = {};
        int length = 0;
        if (work->Remote.Family == AF_INET) {
            auto* a = (sockaddr_in*)&address;
            a->sin_family = AF_INET;
            memcpy(&a->sin_addr, work->Remote.Address, 4);
            length = sizeof(*a);
        } else {
            auto* a = (sockaddr_in6*)&address;
            a->sin6_family = AF_INET6;
            memcpy(&a->sin6_addr, work->Remote.Address, 16);
            a->sin6_scope_id = work->Remote.ScopeId;
            length = sizeof(*a);
        }
        WCHAR host[NI_MAXHOST] = {};
        WSADATA wsa;
        bool started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
        bool ok = started && GetNameInfoW((sockaddr*)&address, length, host, NI_MAXHOST, nullptr, 0, NI_NAMEREQD) == 0;
        if (started) WSACleanup();
        {
            std::lock_guard<std::mutex> guard(work->Cache->lock_);
            Entry& entry = work->Cache->entries_[work->Key];
            entry.Status = ok && host[0] ? State::Resolved : State::Failed;
            if (entry.Status == State::Resolved) entry.Name = host;
        }
        delete work;
        return 0;
    }
    std::mutex lock_;
    std::unordered_map<std::string, Entry> entries_;
};

HostNameCache& HostNames() {
    static HostNameCache* cache = new HostNameCache();
    return *cache;
}

bool HasRemoteHost(const EX_NETWORK_ITEM& item) {
    if (!(item.ProtocolType & EX_PROTOCOL_TCP)) return false;
    static const UCHAR zero[16] = {};
    size_t size = item.RemoteEndpoint.Family == AF_INET ? 4 : 16;
    return memcmp(item.RemoteEndpoint.Address, zero, size) != 0;
}

// Sets the host name once it is known. The field goes from NULL to a string exactly once and
// is never replaced, so readers on other threads see either nothing or a valid name.
bool FillRemoteHost(EX_NETWORK_ITEM& item) {
    if (item.RemoteHostString || !HasRemoteHost(item)) return false;
    std::wstring name;
    if (!HostNames().Lookup(item.RemoteEndpoint, &name)) return false;
    PMX_STRING text = Text(name);
    if (!text) return false;
    InterlockedExchangePointer((PVOID*)&item.RemoteHostString, text);
    return true;
}

NetworkNode* CreateNode(const Sample& s) {
    auto* node = (NetworkNode*)CreateZeroedObject(sizeof(NetworkNode), EnsureObjectTypes().NetworkItem);
    if (!node) return nullptr;
    EX_NETWORK_ITEM& item = node->Item;
    item.ProtocolType = s.Protocol;
    item.LocalEndpoint = s.Local;
    item.RemoteEndpoint = s.Remote;
    item.State = s.State;
    item.ProcessId = s.ProcessId;
    item.CreateTime = s.CreateTime;
    bool udp = (s.Protocol & EX_PROTOCOL_UDP) != 0;
    item.LocalAddressString = Text(AddressText(s.Local));
    item.LocalPortString = Text(std::to_wstring(s.Local.Port));
    item.RemoteAddressString = Text(udp ? std::wstring() : AddressText(s.Remote));
    item.RemotePortString = Text(udp ? std::wstring() : std::to_wstring(s.Remote.Port));
    return node;
}

using NetworkState = ProviderTable<std::string, NetworkNode>;
NetworkState g_network;

}  // namespace

void CleanupNetworkProvider() { ClearProviderTable(g_network); }

}  // namespace kc

using namespace kc;

VOID exNetworkProviderUpdate(PVOID) {
    EnsureEvents();
    std::vector<Sample> samples;
    ReadConnections(samples);
    std::vector<NetworkNode*> added, modified;
    NetworkState& st = g_network;
    ULONG pass = st.Pass + 1;
    std::unordered_map<std::string, NetworkNode*> fresh;
    for (const Sample& s : samples) {
        std::string key = KeyOf(s);
        auto it = st.Table.find(key);
        if (it != st.Table.end()) {
            NetworkNode* node = it->second;
            if (node->Seen == pass) continue;
            node->Seen = pass;
            bool named = FillRemoteHost(node->Item);
            if (node->Item.State != s.State || named) {
                node->Item.State = s.State;
                modified.push_back(node);
            }
            continue;
        }
        if (fresh.count(key)) continue;
        if (NetworkNode* node = CreateNode(s)) {
            node->Seen = pass;
            FillRemoteHost(node->Item);
            fresh.emplace(std::move(key), node);
            added.push_back(node);
        }
    }
    FinishProviderPass(st, pass, fresh, added, modified,
                       {&ExNetworkItemRemovedEvent, &ExNetworkItemAddedEvent, &ExNetworkItemModifiedEvent,
                        &ExNetworkItemsUpdatedEvent});
}

BOOLEAN exEnumNetworkItemsByProcessId(ULONG processId, PEX_NETWORK_ITEM** items, PULONG count) {
    if (!items || !count) return FALSE;
    std::vector<PEX_NETWORK_ITEM> found;
    rtlAcquireQueuedLockShared(&g_network.Lock);
    for (auto& [key, node] : g_network.Table)
        if (node->Item.ProcessId == processId) found.push_back((PEX_NETWORK_ITEM)ObrtlReferenceObject(&node->Item));
    rtlReleaseQueuedLockShared(&g_network.Lock);
    auto* array = (PEX_NETWORK_ITEM*)rtlAllocate(sizeof(PEX_NETWORK_ITEM) * (found.empty() ? 1 : found.size()));
    if (!array) {
        for (PEX_NETWORK_ITEM i : found) ObrtlDereferenceObject(i);
        return FALSE;
    }
    for (size_t i = 0; i < found.size(); ++i) array[i] = found[i];
    *items = array;
    *count = (ULONG)found.size();
    return TRUE;
}

PCWSTR exGetProtocolTypeName(ULONG protocolType) {
    if (protocolType & EX_PROTOCOL_TCP) return L"TCP";
    if (protocolType & EX_PROTOCOL_UDP) return L"UDP";
    return L"未知";
}

PCWSTR exGetTcpStateName(ULONG state) {
    static const PCWSTR names[] = {L"",          L"CLOSED",    L"LISTENING",  L"SYN_SENT", L"SYN_RCVD", L"ESTABLISHED",
                                   L"FIN_WAIT1", L"FIN_WAIT2", L"CLOSE_WAIT", L"CLOSING",  L"LAST_ACK", L"TIME_WAIT",
                                   L"DELETE_TCB"};
    return state < ARRAYSIZE(names) ? names[state] : L"未知";
}
