// Start and stop of the library, the request queue and the worker thread that owns every socket.
#include <asyncsocket/AsyncSocketEx.h>
#include <process.h>

#include "net_internal.h"
#include "sampler.h"

NetModuleState g_net;

namespace {

MX_SERIALIZED_LIST g_queue;
bool g_queueReady = false;
HANDLE g_stopEvent;
HANDLE g_wakeEvent;
HANDLE g_worker;

// How long one-way reports already queued at stop may take to leave.
constexpr DWORD kOneWayGraceMs = 2000;
constexpr ULONGLONG kDeadlineCheckMs = 1000;
constexpr DWORD kReapIdleMs = 100;  // without work for that long, finished sockets are reaped

// Block sizes copied by each request code.
constexpr size_t kBlockSize[] = {sizeof(NetLoginRecord),
                                 sizeof(NetSessionRecord),
                                 sizeof(NetSessionRecord),
                                 sizeof(NetTrackFileRecord),
                                 sizeof(NetTraceThirdRecord),
                                 sizeof(NetOsVersionBlock),
                                 0,
                                 sizeof(InstallBehaviorRecord),
                                 0,
                                 sizeof(CloudQueryRequest)};
static_assert(sizeof(kBlockSize) / sizeof(kBlockSize[0]) == 10, "one block size per request code");

void ReadVersionText() {
    ZeroMemory(g_net.versionText, sizeof(g_net.versionText));
    WCHAR path[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    if (n == 0 || n >= ARRAYSIZE(path)) return;
    rtlGetFileVersionBuildString(path, g_net.versionText, 260);
}

void ReadOsVersion() {
    ZeroMemory(&g_net.osVersion, sizeof(g_net.osVersion));
    g_net.osVersion.dwOSVersionInfoSize = sizeof(g_net.osVersion);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&g_net.osVersion));
#pragma GCC diagnostic pop
}

// A queued record is our own heap block; this guards the drain against a block that is
// not (or no longer) readable over its whole size.
bool IsReadable(const void* p, size_t size) {
    const BYTE* at = static_cast<const BYTE*>(p);
    const BYTE* end = at + size;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (!VirtualQuery(at, &info, sizeof(info)) || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || !(info.Protect & 0xEE)) {
            return false;
        }
        at = static_cast<const BYTE*>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// Copies the caller's block into a new request and queues it.
int QueueCopy(UINT32 code, const void* block) {
    NetRequest* request = static_cast<NetRequest*>(rtlAllocate(sizeof(NetRequest)));
    if (!request) return 0;
    ZeroMemory(request, sizeof(NetRequest));
    request->code = code;
    if (block && kBlockSize[code]) memcpy(request->payload, block, kBlockSize[code]);
    return net_queue_request(request);
}

void WriteVersionText(WCHAR* field) { wcsncpy_s(field, 260, g_net.versionText, 259); }

// The message handler of each request code.
constexpr NetMessageHandler kHandlers[] = {
    net_do_login,      net_do_logout,      net_do_keeplive,        net_do_trackfileinfo,   net_do_tracethirdinfo,
    net_do_sysverstat, net_do_diagnostics, net_do_installbehavior, net_do_queryantivirtus, net_do_query_upload_file};
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == 10, "one handler per request code");

void Dispatch(NetRequest* request) {
    if (request->code < 10) kHandlers[request->code](request->payload, request);  // other codes do nothing
}

// Hands every waiting message of this thread's socket window to the kit.
void PumpSocketMessages() {
    HWND window = CAsyncSocketEx::GetHelperWindowHandle();
    if (!window) return;
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Gives one-way reports queued before the stop a short time to leave the machine.
void LetOneWayReportsLeave() {
    ULONGLONG deadline = GetTickCount64() + kOneWayGraceMs;
    while (net_oneway_transfers_pending() && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_POSTMESSAGE | QS_SENDMESSAGE, MWMO_ALERTABLE);
        PumpSocketMessages();
    }
}

unsigned __stdcall net_worker_thread(void*) {
    CAsyncSocketEx anchor;  // carries nothing; keeps this thread's notification window
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    DefWindowProcW(nullptr, 0, 0, 0);
    anchor.Create(0, SOCK_STREAM, FD_SIX_EVENTS, nullptr, AF_INET);
    net_ensure_udp_socket();

    HANDLE handles[2] = {g_stopEvent, g_wakeEvent};
    ULONGLONG lastDeadlineCheck = GetTickCount64();
    for (;;) {
        if (GetTickCount64() - lastDeadlineCheck >= kDeadlineCheckMs) {
            lastDeadlineCheck = GetTickCount64();
            net_check_transfer_deadlines();
        }
        const DWORD wait = net_idle_wait_ms(net_tcp_sockets_registered(), GetTickCount64() - lastDeadlineCheck);
        DWORD result = MsgWaitForMultipleObjectsEx(2, handles, wait, QS_POSTMESSAGE | QS_SENDMESSAGE, MWMO_ALERTABLE);
        if (result == WAIT_OBJECT_0) {
            net_dispatch_requests();
            LetOneWayReportsLeave();
            net_close_transfer_sockets();
            SetEvent(g_stopEvent);
            PostQuitMessage(0);
            anchor.Close();
            return 0;
        }
        if (result == WAIT_OBJECT_0 + 1) {
            ResetEvent(g_wakeEvent);
            net_dispatch_requests();
        } else if (result == WAIT_OBJECT_0 + 2) {
            PumpSocketMessages();
        } else if (result == WAIT_TIMEOUT) {
            net_reap_transfer_sockets();
        }
        // WAIT_IO_COMPLETION (a UDP receive ran) and anything else: wait again.
    }
}

}  // namespace

DWORD net_idle_wait_ms(bool tcpSockets, ULONGLONG sinceDeadlineCheck) {
    if (tcpSockets) return kReapIdleMs;
    return sinceDeadlineCheck >= kDeadlineCheckMs ? 0 : static_cast<DWORD>(kDeadlineCheckMs - sinceDeadlineCheck);
}

const BYTE* NetMachineId() { return g_net.machineInfo; }

NetOsVersionBlock NetBuildOsVersionBlock() {
    NetOsVersionBlock block = {};
    block.majorVersion = g_net.osVersion.dwMajorVersion;
    block.minorVersion = g_net.osVersion.dwMinorVersion;
    block.buildNumber = g_net.osVersion.dwBuildNumber;
    block.platformId = g_net.osVersion.dwPlatformId;
    block.servicePackMajor = g_net.osVersion.wServicePackMajor;
    block.servicePackMinor = g_net.osVersion.wServicePackMinor;
    block.suiteMask = g_net.osVersion.wSuiteMask;
    block.productType = g_net.osVersion.wProductType;
    return block;
}

void NetRaise(UINT32 channel, UINT32 type, void* data, UINT32 size) {
    if (g_net.callback) g_net.callback(channel, type, data, size);
}

int net_queue_request(NetRequest* request) {
    if (!g_queueReady) {  // the library is not running
        rtlFree(request);
        return 0;
    }
    request->links.Flink = &request->links;
    request->links.Blink = &request->links;
    LockSerializedList(&g_queue);
    InsertAtTailOfSerializedList(&g_queue, &request->links);
    UnlockSerializedList(&g_queue);
    SetEvent(g_wakeEvent);
    return 1;
}

void net_dispatch_requests() {
    LockSerializedList(&g_queue);
    while (PLIST_ENTRY entry = SlDequeueHead(&g_queue)) {
        NetRequest* request = CONTAINING_RECORD(entry, NetRequest, links);
        if (!IsReadable(request, sizeof(NetRequest))) continue;
        Dispatch(request);
        rtlFree(request);  // a transfer socket keeps its own copy
    }
    UnlockSerializedList(&g_queue);
}

KELBRYNET_API int net_init_networklibrary(NetEventCallback callback) {
    if (g_worker) return 0;  // already running: a second start would orphan the first worker
    rtlInitializeBaseLibrary();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    NetSamplerReset();
    ZeroMemory(g_net.machineInfo, sizeof(g_net.machineInfo));
    NpirtlResolveMachineInfo(g_net.machineInfo);
    ReadOsVersion();
    ReadVersionText();
    g_net.callback = callback;
    if (!g_queueReady) g_queueReady = InitializeSerializedList(&g_queue) != FALSE;
    g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_stopEvent || !g_wakeEvent) return 0;
    g_worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, net_worker_thread, nullptr, 0, nullptr));
    return g_worker ? 1 : 0;
}

KELBRYNET_API int net_term_networklibrary(void) {
    if (g_stopEvent) SetEvent(g_stopEvent);
    if (g_worker) {
        HANDLE handles[2] = {g_worker, g_stopEvent};
        while (WaitForMultipleObjectsEx(2, handles, TRUE, INFINITE, TRUE) == WAIT_IO_COMPLETION) {
        }
        CloseHandle(g_worker);
        g_worker = nullptr;
    }
    if (g_stopEvent) CloseHandle(g_stopEvent);
    if (g_wakeEvent) CloseHandle(g_wakeEvent);
    g_stopEvent = g_wakeEvent = nullptr;
    if (g_queueReady) {
        // Requests queued after the worker ended are freed unsent.
        while (PLIST_ENTRY entry = SlDequeueHead(&g_queue)) rtlFree(CONTAINING_RECORD(entry, NetRequest, links));
        TerminateSerializedList(&g_queue);
        g_queueReady = false;
    }
    ZeroMemory(g_net.machineInfo, sizeof(g_net.machineInfo));
    ZeroMemory(&g_net.osVersion, sizeof(g_net.osVersion));
    g_net.callback = nullptr;
    return WSACleanup();
}

KELBRYNET_API int net_is_serverresolveok(void) {
    char address[64] = {};
    WideCharToMultiByte(CP_THREAD_ACP, 0, kNetServerAddress, -1, address, sizeof(address) - 1, nullptr, nullptr);
    char port[16];
    wsprintfA(port, "%u", static_cast<unsigned>(NET_SERVER_PORT));
    ADDRINFOA hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    ADDRINFOA* result = nullptr;
    if (getaddrinfo(address, port, &hints, &result) != 0 || !result) return 0;
    freeaddrinfo(result);
    return 1;
}

KELBRYNET_API int net_send_login(NetLoginRecord* record) {
    if (!record) return 0;
    WriteVersionText(record->versionText);
    return QueueCopy(NET_REQ_LOGIN, record);
}

KELBRYNET_API int net_send_logout(NetSessionRecord* record) {
    if (!record) return 0;
    WriteVersionText(record->versionText);
    return QueueCopy(NET_REQ_LOGOUT, record);
}

KELBRYNET_API int net_keeplive(NetSessionRecord* record) {
    if (!record) return 0;
    WriteVersionText(record->versionText);
    return QueueCopy(NET_REQ_KEEPALIVE, record);
}

KELBRYNET_API int net_send_trackfileinfo(NetTrackFileRecord* record) {
    return record ? QueueCopy(NET_REQ_TRACKFILE, record) : 0;
}

KELBRYNET_API int net_send_tracethirdinfo(NetTraceThirdRecord* record) {
    return record ? QueueCopy(NET_REQ_TRACETHIRD, record) : 0;
}

KELBRYNET_API int net_send_sysverstat(void* block24) { return block24 ? QueueCopy(NET_REQ_SYSVERSTAT, block24) : 0; }

KELBRYNET_API int net_send_diagnostics(void) { return QueueCopy(NET_REQ_DIAGNOSTICS, nullptr); }

KELBRYNET_API int net_statistics_installbehavior(InstallBehaviorRecord* record) {
    return record ? QueueCopy(NET_REQ_INSTALLBEHAVIOR, record) : 0;
}

KELBRYNET_API int net_cloudsec_queryantivirtus(void) { return QueueCopy(NET_REQ_ENGINE_LIST, nullptr); }

KELBRYNET_API int net_cloudsec_query_upload_file(CloudQueryRequest* request) {
    return request ? QueueCopy(NET_REQ_FILE_QUERY, request) : 0;
}
