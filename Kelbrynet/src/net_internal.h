// Shared internals of the network library: the queued request, module state and the pieces
// the worker, the message builders and the sockets call on one another.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <kelbrynet/kelbrynet.h>
#include <mobrelix/mobrelix.h>

#include <stdint.h>

#include <string>
#include <vector>

struct NetRequest;

// Response callback of a transfer: (data, length, the socket's copy of the request); 1 when
// the answer was taken.
typedef int (*NetResponseCallback)(const BYTE* data, UINT32 length, NetRequest* request);
// Upload progress: (request copy, local path, file size, bytes handed to the socket so far).
typedef int (*NetProgressCallback)(NetRequest* request, const WCHAR* path, UINT64 fileSize, UINT64 bytesRead);

#define NET_PAYLOAD_SIZE 7168

// One queued request: a zeroed heap block holding a copy of the caller's argument block.
struct NetRequest {
    LIST_ENTRY links;
    UINT32 code;  // 0..9, see NetRequestCode
    BYTE payload[NET_PAYLOAD_SIZE];
    BYTE aborted;  // set in a transfer socket's copy when the transfer has finished
    NetProgressCallback progress;
    NetResponseCallback response;
};

enum NetRequestCode : UINT32 {
    NET_REQ_LOGIN = 0,
    NET_REQ_LOGOUT = 1,
    NET_REQ_KEEPALIVE = 2,
    NET_REQ_TRACKFILE = 3,
    NET_REQ_TRACETHIRD = 4,
    NET_REQ_SYSVERSTAT = 5,
    NET_REQ_DIAGNOSTICS = 6,
    NET_REQ_INSTALLBEHAVIOR = 7,
    NET_REQ_ENGINE_LIST = 8,
    NET_REQ_FILE_QUERY = 9,
};

// Transfer flags of a socket.
enum : UINT32 {
    TRANSFER_QUERY = 1,
    TRANSFER_ONEWAY = 2,
    TRANSFER_FILE = 4,
    TRANSFER_UDP = 8,
};

#define NET_MAGIC_SERVER 0xF5FA
#define NET_MAGIC_CLOUD 0xFDFD
#define NET_HEADER_SIZE 32
#define NET_PROTOCOL_VERSION 5

#define NET_SERVER_PORT 10081
#define NET_STAT_PORT 10081
#define NET_CLOUD_PORT 10083

// Endpoints fixed at build time (cmake/Endpoints.cmake).
extern const WCHAR kNetServerAddress[16];
extern const WCHAR kNetStatHost[16];
extern const WCHAR kNetCloudHost[16];

// ---- Module state (written at start on the starting thread, read-only while running) --------
struct NetModuleState {
    BYTE machineInfo[152];
    OSVERSIONINFOEXW osVersion;
    WCHAR versionText[260];
    NetEventCallback callback;
};
extern NetModuleState g_net;

const BYTE* NetMachineId();
NetOsVersionBlock NetBuildOsVersionBlock();

// Calls the host's callback when one is set.
void NetRaise(UINT32 channel, UINT32 type, void* data, UINT32 size);

// ---- Queue and worker ----------------------------------------------------------------------
int net_queue_request(NetRequest* request);
void net_dispatch_requests();

// ---- Texts ---------------------------------------------------------------------------------
// UTF-16 (at most maxUnits, stopping at a NUL) to UTF-8; ASCII letters upper-cased when asked.
std::string net_wide_to_utf8(const WCHAR* text, size_t maxUnits, bool upperCase);
// UTF-8 (or the thread's ANSI code page when not valid UTF-8) into a fixed field of
// fieldUnits, always terminated and cut to fit.
void net_utf8_to_wide(const char* bytes, size_t size, WCHAR* field, size_t fieldUnits);

// ---- Framing -------------------------------------------------------------------------------
void net_build_header(BYTE* header, UINT16 magic, UINT32 bodyLength, UINT16 type, UINT16 subType);

struct NetBuffer {
    UINT32 length;
    const BYTE* data;
};

// Checks an answer's header (length, magic, identity, body length, version) in that order.
// On success returns true and gives the type and the body.
bool net_check_answer(const BYTE* data, UINT32 length, UINT16 magic, UINT16* type, const BYTE** body,
                      UINT32* bodyLength);

// Transports; -1 when no socket could be used.
int net_send_udp(const NetBuffer* buffers, int count, NetRequest* request);
int net_send_tcp_oneway(const NetBuffer* buffers, int count, const WCHAR* host, UINT port, NetRequest* request);
int net_send_tcp_query(const NetBuffer* buffers, int count, const WCHAR* host, UINT port, NetRequest* request);
int net_send_file_upload(const NetBuffer* buffers, int count, const WCHAR* path, const WCHAR* host, UINT port,
                         NetRequest* request);

// Builds one whole message (header + tpl body) into out; false when it cannot be built.
bool net_frame_message(UINT16 magic, UINT16 type, const std::vector<BYTE>* body, std::vector<BYTE>* out);

// ---- Server messages (UDP) -----------------------------------------------------------------
// The whole datagram of a server request code 0..6 from its payload (the payload of login and
// system-version requests is updated with the OS block as it is sent).
bool net_build_server_message(UINT32 code, BYTE* payload, std::vector<BYTE>* out);
// Message handlers of the dispatch table: (payload, the queued request).
typedef void (*NetMessageHandler)(BYTE* payload, NetRequest* request);
void net_do_login(BYTE* payload, NetRequest* request);
void net_do_logout(BYTE* payload, NetRequest* request);
void net_do_keeplive(BYTE* payload, NetRequest* request);
void net_do_trackfileinfo(BYTE* payload, NetRequest* request);
void net_do_tracethirdinfo(BYTE* payload, NetRequest* request);
void net_do_sysverstat(BYTE* payload, NetRequest* request);
void net_do_diagnostics(BYTE* payload, NetRequest* request);
int net_on_server_reply(const BYTE* data, UINT32 length, NetRequest* request);
// Parsers of the server's answers (header already checked); each calls the host once.
void net_on_login_reply(const BYTE* body, UINT32 length);
void net_on_keeplive_reply(UINT16 type, const BYTE* body, UINT32 length);  // types 2 and 6
void net_on_trackfileinfo_reply(const BYTE* body, UINT32 length);

// ---- Statistics and cloud messages (TCP) ---------------------------------------------------
void net_do_installbehavior(BYTE* payload, NetRequest* request);
void net_do_queryantivirtus(BYTE* payload, NetRequest* request);
void net_do_query_upload_file(BYTE* payload, NetRequest* request);
bool net_build_tcp_message(UINT32 code, const BYTE* payload, std::vector<BYTE>* out);
void net_do_upload_file(const CloudUploadProgress* record, NetRequest* request);
bool net_build_upload_message(const CloudUploadProgress* record, std::vector<BYTE>* out);
int net_on_install_reply(const BYTE* data, UINT32 length, NetRequest* request);
int net_on_cloud_reply(const BYTE* data, UINT32 length, NetRequest* request);
void net_on_queryantivirtus_reply(const BYTE* body, UINT32 length);
void net_on_query_upload_file_reply(const BYTE* body, UINT32 length, NetRequest* request);
void net_on_upload_request_reply(const BYTE* body, UINT32 length, NetRequest* request);
int net_on_upload_progress(NetRequest* request, const WCHAR* path, UINT64 fileSize, UINT64 bytesRead);

// ---- Sockets and registry (worker thread only) ---------------------------------------------
class CCommonTransferSocket;
CCommonTransferSocket* net_create_transfer_socket(UINT32 flags);
void net_ensure_udp_socket();
void net_reap_transfer_sockets();
void net_close_transfer_sockets();
// Time limits that must hold while the worker is busy (run about once a second).
void net_check_transfer_deadlines();
// True while a one-way TCP report is still being sent (used to let it leave at stop).
bool net_oneway_transfers_pending();
// Sockets in the registry (the UDP socket included).
size_t net_transfer_socket_count();
// True while a TCP socket is registered: the only kind that the reap can end.
bool net_tcp_sockets_registered();
// How long the idle worker waits for work: 100 ms while a TCP socket is registered, so that the
// reap runs as often as before; with the UDP socket alone the reap has nothing to do, and the
// worker sleeps until the next deadline check (one a second) instead of waking ten times.
DWORD net_idle_wait_ms(bool tcpSockets, ULONGLONG sinceDeadlineCheck);
CCommonTransferSocket* net_udp_socket();

// Test seams.
void net_set_upload_goahead_limit(DWORD milliseconds);
void net_set_idle_limit(ULONGLONG milliseconds);
