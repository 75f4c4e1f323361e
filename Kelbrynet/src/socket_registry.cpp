// The registry of transfer sockets and the transports that hand messages to them.
#include "transfer_socket.h"

namespace {

struct RegistryEntry {
    LIST_ENTRY links;
    CCommonTransferSocket* socket;
};

MX_SERIALIZED_LIST g_registry;
bool g_registryReady = false;
CCommonTransferSocket* g_udpSocket = nullptr;

void EnsureRegistry() {
    if (!g_registryReady) g_registryReady = InitializeSerializedList(&g_registry) != FALSE;
}

template <typename Visit>
void ForEachEntry(Visit visit) {
    if (!g_registryReady) return;
    LockSerializedList(&g_registry);
    PLIST_ENTRY entry = HeadOfSerializedList(&g_registry);
    while (entry != &g_registry.ListHead) {
        PLIST_ENTRY next = entry->Flink;
        visit(CONTAINING_RECORD(entry, RegistryEntry, links));
        entry = next;
    }
    UnlockSerializedList(&g_registry);
}

}  // namespace

CCommonTransferSocket* net_create_transfer_socket(UINT32 flags) {
    EnsureRegistry();
    if (!g_registryReady) return nullptr;
    RegistryEntry* entry = static_cast<RegistryEntry*>(rtlAllocate(sizeof(RegistryEntry)));
    if (!entry) return nullptr;
    CCommonTransferSocket* socket = (flags & TRANSFER_FILE) ? new (std::nothrow) CFileTransferSocket()
                                                            : new (std::nothrow) CCommonTransferSocket(flags);
    if (!socket) {
        rtlFree(entry);
        return nullptr;
    }
    entry->links.Flink = entry->links.Blink = &entry->links;
    entry->socket = socket;
    LockSerializedList(&g_registry);
    InsertAtTailOfSerializedList(&g_registry, &entry->links);
    UnlockSerializedList(&g_registry);
    return socket;
}

void net_ensure_udp_socket() {
    if (g_udpSocket) return;
    g_udpSocket = net_create_transfer_socket(TRANSFER_UDP);
    if (g_udpSocket) g_udpSocket->OpenSocket();
}

CCommonTransferSocket* net_udp_socket() { return g_udpSocket; }

void net_reap_transfer_sockets() {
    ForEachEntry([](RegistryEntry* entry) {
        CCommonTransferSocket* socket = entry->socket;
        socket->CheckIdle();
        if (socket->IsFinished()) {
            RemoveFromSerializedList(&g_registry, &entry->links);
            delete socket;
            rtlFree(entry);
        }
    });
}

void net_check_transfer_deadlines() {
    ForEachEntry([](RegistryEntry* entry) { entry->socket->CheckDeadlines(); });
}

bool net_oneway_transfers_pending() {
    bool pending = false;
    ForEachEntry([&](RegistryEntry* entry) { pending = pending || entry->socket->IsOneWayPending(); });
    return pending;
}

size_t net_transfer_socket_count() {
    size_t count = 0;
    ForEachEntry([&](RegistryEntry*) { ++count; });
    return count;
}

bool net_tcp_sockets_registered() {
    bool tcp = false;
    ForEachEntry([&](RegistryEntry* entry) { tcp = tcp || !entry->socket->isUdp(); });
    return tcp;
}

void net_close_transfer_sockets() {
    if (!g_registryReady) return;
    LockSerializedList(&g_registry);
    while (PLIST_ENTRY link = SlDequeueHead(&g_registry)) {
        RegistryEntry* entry = CONTAINING_RECORD(link, RegistryEntry, links);
        entry->socket->FinishTransfer(false);
        delete entry->socket;
        rtlFree(entry);
    }
    UnlockSerializedList(&g_registry);
    TerminateSerializedList(&g_registry);
    // A later start builds a fresh registry and UDP socket.
    g_registryReady = false;
    g_udpSocket = nullptr;
}

// ---- Transports ---------------------------------------------------------------------------

int net_send_udp(const NetBuffer* buffers, int count, NetRequest* request) {
    if (!g_udpSocket || !request) return -1;
    request->response = net_on_server_reply;
    return g_udpSocket->SendRequest(buffers, count, kNetServerAddress, NET_SERVER_PORT, request);
}

static int SendOverNewSocket(UINT32 flags, NetResponseCallback response, const NetBuffer* buffers, int count,
                             const WCHAR* host, UINT port, NetRequest* request) {
    if (!request) return -1;
    CCommonTransferSocket* socket = net_create_transfer_socket(flags);
    if (!socket) return -1;
    request->response = response;
    return socket->SendRequest(buffers, count, host, port, request);
}

int net_send_tcp_oneway(const NetBuffer* buffers, int count, const WCHAR* host, UINT port, NetRequest* request) {
    return SendOverNewSocket(TRANSFER_ONEWAY, net_on_install_reply, buffers, count, host, port, request);
}

int net_send_tcp_query(const NetBuffer* buffers, int count, const WCHAR* host, UINT port, NetRequest* request) {
    return SendOverNewSocket(TRANSFER_QUERY, net_on_cloud_reply, buffers, count, host, port, request);
}

int net_send_file_upload(const NetBuffer* buffers, int count, const WCHAR* path, const WCHAR* host, UINT port,
                         NetRequest* request) {
    if (!request) return -1;
    CCommonTransferSocket* socket = net_create_transfer_socket(TRANSFER_QUERY | TRANSFER_FILE);
    if (!socket) return -1;
    request->response = net_on_cloud_reply;
    request->progress = net_on_upload_progress;
    return socket->SendFile(buffers, count, path, host, port, request);
}
