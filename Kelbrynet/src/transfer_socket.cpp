#include "transfer_socket.h"

#include <mswsock.h>

namespace {

constexpr size_t kReceiveChunk = 8192;
constexpr size_t kMaxAnswer = 4 * 1024 * 1024;  // a TCP answer is collected up to this size
constexpr UINT kFirstUdpPort = NET_SERVER_PORT;
constexpr int kUdpPortTries = 20;
constexpr DWORD kDatagramCapacity = 1500;
constexpr char kExceptionText[] = "transfer_socket_exception";

ULONGLONG g_idleLimitMs = 180000;
DWORD g_goAheadLimitMs = 60000;
volatile LONG g_udpReceivesOutstanding = 0;

std::string Narrow(const WCHAR* text) {
    char buffer[256] = {};
    if (text) WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
    return buffer;
}

UINT32 BigEndian32(const BYTE* p) {
    return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
}

}  // namespace

void net_set_upload_goahead_limit(DWORD milliseconds) { g_goAheadLimitMs = milliseconds; }
void net_set_idle_limit(ULONGLONG milliseconds) { g_idleLimitMs = milliseconds; }

// One overlapped datagram receive: its own heap block, released by its completion.
struct UdpReceive {
    WSAOVERLAPPED overlapped;
    CCommonTransferSocket* socket;
    SOCKADDR_STORAGE from;  // 128 bytes
    INT fromLength;
    WSABUF buffer;
    DWORD flags;
    BYTE data[kDatagramCapacity];
};

static void CALLBACK UdpReceiveDone(DWORD error, DWORD bytes, LPWSAOVERLAPPED overlapped, DWORD) {
    UdpReceive* block = CONTAINING_RECORD(overlapped, UdpReceive, overlapped);
    CCommonTransferSocket* socket = block->socket;
    InterlockedDecrement(&g_udpReceivesOutstanding);
    if (!socket) {  // the socket closed while the receive was pending
        rtlFree(block);
        return;
    }
    socket->ReceiveCompleted();
    socket->AcceptDatagram(error == 0 ? block->data : nullptr, error == 0 ? bytes : 0,
                           reinterpret_cast<SOCKADDR*>(&block->from), block->fromLength);
    rtlFree(block);
    // Errors, empty and oversized datagrams end only this receive, never the receiving.
    if (socket->GetSocketHandle() != INVALID_SOCKET) socket->PostReceive();
}

// ---- CCommonTransferSocket ----------------------------------------------------------------

CCommonTransferSocket::CCommonTransferSocket(UINT32 flags) : flags_(flags), lastActivity_(GetTickCount64()) {
    ZeroMemory(&request_, sizeof(request_));
}

CCommonTransferSocket::~CCommonTransferSocket() {
    if (pendingReceive_) {
        pendingReceive_->socket = nullptr;
        pendingReceive_ = nullptr;
    }
    Close();
    // Let the aborted receive complete here, so that its block is released on this thread.
    ULONGLONG deadline = GetTickCount64() + 200;
    while (isUdp() && g_udpReceivesOutstanding > 0 && GetTickCount64() < deadline) SleepEx(5, TRUE);
}

int CCommonTransferSocket::OpenSocket() {
    if (isUdp()) {
        OpenUdp();
        opened_ = 1;
        return 1;
    }
    // Created with all six notifications: asking for them again would cost a trip to the system
    // for nothing.
    if (!Create(0, SOCK_STREAM, FD_SIX_EVENTS, nullptr, AF_INET)) return 0;
    if (flags_ & TRANSFER_ONEWAY) ShutDown(SD_RECEIVE);
    BOOL noDelay = TRUE;
    SetSockOpt(TCP_NODELAY, &noDelay, sizeof(noDelay), IPPROTO_TCP);
    Stamp();
    opened_ = 1;
    return 1;
}

void CCommonTransferSocket::OpenUdp() {
    SOCKET s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s == INVALID_SOCKET) return;
    // An ICMP "port unreachable" must not turn into an error on the next receive.
    BOOL reportReset = FALSE;
    DWORD ignored = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &reportReset, sizeof(reportReset), nullptr, 0, &ignored, nullptr, nullptr);
    bool bound = false;
    for (int k = 0; k < kUdpPortTries; ++k) {
        SOCKADDR_IN local = {};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<u_short>(kFirstUdpPort + k));
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(s, reinterpret_cast<SOCKADDR*>(&local), sizeof(local)) == 0) {
            bound = true;
            break;
        }
        int error = WSAGetLastError();
        if (error != WSAEINVAL && error != WSAEADDRINUSE) break;
    }
    if (!Attach(s, FD_READ | FD_WRITE)) {
        closesocket(s);
        return;
    }
    if (bound) PostReceive();
}

void CCommonTransferSocket::PostReceive() {
    if (GetSocketHandle() == INVALID_SOCKET || pendingReceive_) return;
    // A receive that fails at once (for example after a reset) is posted again a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        UdpReceive* block = static_cast<UdpReceive*>(rtlAllocate(sizeof(UdpReceive)));
        if (!block) return;
        ZeroMemory(block, sizeof(*block));
        block->socket = this;
        block->fromLength = sizeof(block->from);
        block->buffer.buf = reinterpret_cast<CHAR*>(block->data);
        block->buffer.len = kDatagramCapacity;
        InterlockedIncrement(&g_udpReceivesOutstanding);
        int result = WSARecvFrom(GetSocketHandle(), &block->buffer, 1, nullptr, &block->flags,
                                 reinterpret_cast<SOCKADDR*>(&block->from), &block->fromLength, &block->overlapped,
                                 UdpReceiveDone);
        if (result == 0 || WSAGetLastError() == WSA_IO_PENDING) {
            pendingReceive_ = block;
            return;
        }
        InterlockedDecrement(&g_udpReceivesOutstanding);
        int error = WSAGetLastError();
        rtlFree(block);
        if (error == WSAENOBUFS || error == WSAENOTSOCK || error == WSAEINVAL) return;
    }
}

void CCommonTransferSocket::AcceptDatagram(const BYTE* data, UINT32 length, const SOCKADDR* from, int fromLength) {
    if (!data || length == 0) return;
    // Only the server's own address and port may answer.
    const SOCKADDR_IN* source = reinterpret_cast<const SOCKADDR_IN*>(from);
    if (!from || fromLength < static_cast<int>(sizeof(SOCKADDR_IN)) || source->sin_family != AF_INET) return;
    std::string server = Narrow(kNetServerAddress);
    if (source->sin_addr.s_addr != inet_addr(server.c_str()) || ntohs(source->sin_port) != NET_SERVER_PORT) return;
    Stamp();
    OnDatagram(data, length);
}

void CCommonTransferSocket::ReceiveDatagrams() {
    // Every waiting datagram is its own answer.
    std::vector<BYTE> buffer(kReceiveChunk);
    for (int k = 0; k < 256; ++k) {
        SOCKADDR_STORAGE from = {};
        int fromLength = sizeof(from);
        int n = ReceiveFrom(buffer.data(), static_cast<int>(buffer.size()), reinterpret_cast<SOCKADDR*>(&from),
                            &fromLength);
        if (n > 0) {
            AcceptDatagram(buffer.data(), static_cast<UINT32>(n), reinterpret_cast<SOCKADDR*>(&from), fromLength);
            continue;
        }
        int error = n == 0 ? 0 : WSAGetLastError();
        if (n == 0 || error == WSAEMSGSIZE || error == WSAECONNRESET) continue;  // dropped; read on
        break;  // WSAEWOULDBLOCK or a real error: nothing more now
    }
}

bool CCommonTransferSocket::IsOneWayPending() const {
    return (flags_ & TRANSFER_ONEWAY) && !finished_ && (!connected_ || sent_ < queued_);
}

bool CCommonTransferSocket::CopyIntoSendBuffer(const NetBuffer* buffers, int count) {
    sendBuffer_.clear();
    for (int k = 0; k < count; ++k) {
        if (buffers[k].length)
            sendBuffer_.insert(sendBuffer_.end(), buffers[k].data, buffers[k].data + buffers[k].length);
    }
    queued_ = sendBuffer_.size();
    sent_ = 0;
    return true;
}

int CCommonTransferSocket::SendRequest(const NetBuffer* buffers, int count, const WCHAR* host, UINT port,
                                       NetRequest* request) {
    if (request) memcpy(&request_, request, sizeof(request_));
    if (!opened_ && !OpenSocket()) {
        FinishTransfer(true);
        return -1;
    }
    std::string target = Narrow(host);
    if (isUdp()) {
        if (GetSocketHandle() == INVALID_SOCKET) return -1;
        WSABUF parts[4];
        int n = count < 4 ? count : 4;
        for (int k = 0; k < n; ++k) {
            parts[k].buf = reinterpret_cast<CHAR*>(const_cast<BYTE*>(buffers[k].data));
            parts[k].len = buffers[k].length;
        }
        SOCKADDR_IN to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<u_short>(port));
        to.sin_addr.s_addr = inet_addr(target.c_str());
        DWORD sentBytes = 0;
        int result = WSASendTo(GetSocketHandle(), parts, n, &sentBytes, 0, reinterpret_cast<SOCKADDR*>(&to), sizeof(to),
                               nullptr, nullptr);
        return result == 0 && sentBytes > 0 ? 0 : -1;
    }
    CopyIntoSendBuffer(buffers, count);
    if (connected_) {
        TriggerEvent(FD_WRITE);
        return 0;
    }
    if (!Connect(target.c_str(), port) && GetLastError() != WSAEWOULDBLOCK) {
        FinishTransfer(true);
        return -1;
    }
    return 0;
}

int CCommonTransferSocket::SendFile(const NetBuffer*, int, const WCHAR*, const WCHAR*, UINT, NetRequest* request) {
    if (request) memcpy(&request_, request, sizeof(request_));
    return -1;
}

void CCommonTransferSocket::FinishTransfer(bool) {
    if (isUdp() || closed_) return;
    Close();
    closed_ = 1;
    finished_ = 1;
    request_.aborted = 1;
    if (request_.response) {
        request_.response(reinterpret_cast<const BYTE*>(kExceptionText), sizeof(kExceptionText) - 1, &request_);
    }
    if (request_.progress) request_.progress(&request_, nullptr, 0, 0);
}

int CCommonTransferSocket::CheckIdle() {
    if (isUdp()) return 0;
    if (!finished_ && GetTickCount64() - lastActivity_ > g_idleLimitMs) FinishTransfer(true);
    return 1;
}

void CCommonTransferSocket::OnDatagram(const BYTE* data, UINT32 length) {
    if (request_.response) request_.response(data, length, &request_);
}

void CCommonTransferSocket::Deliver(const BYTE* data, UINT32 length) {
    if (request_.response) request_.response(data, length, &request_);
}

void CCommonTransferSocket::OnConnect(int errorCode) {
    if (errorCode) {
        FinishTransfer(true);
        return;
    }
    connected_ = 1;
    Stamp();
    // The request goes out now: a send notification posted to ourselves would only make it wait
    // its turn in the message queue.
    OnSend(0);
}

void CCommonTransferSocket::OnSend(int errorCode) {
    if (isUdp()) return;
    if (errorCode) {
        FinishTransfer(true);
        return;
    }
    if (queued_ == 0 || sent_ >= queued_) return;
    Stamp();
    int n = Send(sendBuffer_.data() + sent_, static_cast<int>(queued_ - sent_));
    if (n == 0 || (n > 0 && sent_ + n >= queued_)) {
        sent_ = queued_ = 0;
        sendBuffer_.clear();
        return;
    }
    if (n < 0) {
        if (GetLastError() == WSAEWOULDBLOCK) {
            TriggerEvent(FD_WRITE);
        } else {
            FinishTransfer(true);
        }
        return;
    }
    sent_ += n;
    TriggerEvent(FD_WRITE);
}

bool CCommonTransferSocket::ReadAvailable(int* error, bool untilWholeAnswer) {
    *error = 0;
    BYTE buffer[kReceiveChunk];
    UINT32 whole = 0;
    for (;;) {
        int n = Receive(buffer, sizeof(buffer));
        if (n > 0) {
            size_t room = kMaxAnswer + 1 - received_.size();
            received_.insert(received_.end(), buffer, buffer + (static_cast<size_t>(n) < room ? n : room));
            if (received_.size() > kMaxAnswer || (untilWholeAnswer && HasWholeAnswer(&whole))) return true;
            continue;
        }
        if (n == 0) return false;  // the peer closed
        int e = WSAGetLastError();
        if (e == WSAEWOULDBLOCK) return true;
        *error = e;
        return false;
    }
}

bool CCommonTransferSocket::HasWholeAnswer(UINT32* answerLength) const {
    if (received_.size() < NET_HEADER_SIZE) return false;
    UINT64 whole = NET_HEADER_SIZE + UINT64(BigEndian32(received_.data() + 8));
    if (whole > kMaxAnswer || received_.size() < whole) return false;
    *answerLength = static_cast<UINT32>(whole);
    return true;
}

bool CCommonTransferSocket::AnswerTooLong() const {
    if (received_.size() > kMaxAnswer) return true;
    return received_.size() >= NET_HEADER_SIZE &&
           NET_HEADER_SIZE + UINT64(BigEndian32(received_.data() + 8)) > kMaxAnswer;
}

void CCommonTransferSocket::OnReceive(int errorCode) {
    Stamp();
    if (errorCode) {
        if (!isUdp()) FinishTransfer(true);
        return;
    }
    if (isUdp()) {
        ReceiveDatagrams();
        return;
    }
    // An answer is collected until its header and body are in (or the peer closes); nothing
    // after it is read, since the exchange ends with it.
    int error = 0;
    bool open = ReadAvailable(&error, true);
    UINT32 whole = 0;
    if (AnswerTooLong()) {
        ResetReceive();
        FinishTransfer(true);
    } else if (HasWholeAnswer(&whole)) {
        std::vector<BYTE> answer(received_.begin(), received_.begin() + whole);
        ResetReceive();
        Deliver(answer.data(), whole);
        FinishTransfer(false);
    } else if (!open) {
        std::vector<BYTE> partial;
        partial.swap(received_);
        if (!partial.empty() && error == 0) Deliver(partial.data(), static_cast<UINT32>(partial.size()));
        FinishTransfer(error != 0);
    }
}

void CCommonTransferSocket::OnClose(int errorCode) {
    connected_ = 0;
    Stamp();
    if (!isUdp() && !closed_) {
        // Data may still wait behind the close notification.
        int error = 0;
        ReadAvailable(&error);
        UINT32 whole = 0;
        if (!AnswerTooLong() && !received_.empty()) {
            std::vector<BYTE> answer;
            answer.swap(received_);
            if (HasWholeAnswer(&whole)) answer.resize(whole);
            Deliver(answer.data(), static_cast<UINT32>(answer.size()));
        }
    }
    FinishTransfer(false);
}

// ---- CFileTransferSocket ------------------------------------------------------------------

CFileTransferSocket::CFileTransferSocket() : CCommonTransferSocket(TRANSFER_QUERY | TRANSFER_FILE) {}

CFileTransferSocket::~CFileTransferSocket() { CloseFile(); }

void CFileTransferSocket::SetUploadState(int phase, int step) {
    phase_ = phase;
    if (step != -1) step_ = step;
    if (phase == 6) goAheadTick_ = GetTickCount64();
}

void CFileTransferSocket::CloseFile() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

void CFileTransferSocket::FailUpload() {
    CloseFile();
    FinishTransfer(true);
}

void CFileTransferSocket::ReportProgress() {
    // The count of bytes handed to the socket, as long as some are still to come. That the whole
    // file is in is told by ReportUploadOver: the socket's buffers take a large part of a file at
    // once, and a host that read "all handed over" as "uploaded" would ask for the file again
    // while the service is still reading it.
    if (bytesRead_ < fileSize_) CallProgress();
}

void CFileTransferSocket::ReportUploadOver() {
    if (bytesRead_ == fileSize_ && pending_ == 0) CallProgress();
}

void CFileTransferSocket::CallProgress() {
    if (request_.progress && !finished_) request_.progress(&request_, path_.c_str(), fileSize_, bytesRead_);
}

int CFileTransferSocket::SendFile(const NetBuffer* buffers, int count, const WCHAR* path, const WCHAR* host, UINT port,
                                  NetRequest* request) {
    path_ = path ? path : L"";
    file_ = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        FinishTransfer(true);  // the request is not copied yet: nobody hears of it
        return 0;
    }
    LARGE_INTEGER size = {};
    GetFileSizeEx(file_, &size);
    fileSize_ = static_cast<UINT64>(size.QuadPart);
    bytesRead_ = 0;
    pending_ = 0;
    return SendRequest(buffers, count, host, port, request);
}

void CFileTransferSocket::OnConnect(int errorCode) {
    if (errorCode) {
        FailUpload();
        return;
    }
    connected_ = 1;
    Stamp();
    SetUploadState(1, 2);
    TriggerEvent(FD_WRITE);
}

int CFileTransferSocket::SendAll(const BYTE* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        int n = Send(data + done, static_cast<int>(length - done));
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && GetLastError() == WSAEWOULDBLOCK) {
            Sleep(10);
            continue;
        }
        FailUpload();
        return -1;
    }
    return 0;
}

bool CFileTransferSocket::StreamFileChunks() {
    ReportProgress();
    for (;;) {
        if (file_ == INVALID_HANDLE_VALUE && pending_ == 0) {
            ReportProgress();
            return bytesRead_ == fileSize_;
        }
        if (file_ != INVALID_HANDLE_VALUE && pending_ < kChunkSize) {
            DWORD got = 0;
            if (!ReadFile(file_, chunk_.data() + pending_, kChunkSize - pending_, &got, nullptr)) {
                FailUpload();
                return false;
            }
            if (got == 0) {
                CloseFile();
                if (pending_ == 0) {
                    ReportProgress();
                    return bytesRead_ == fileSize_;
                }
            } else {
                bytesRead_ += got;
                pending_ += got;
            }
        }
        int n = Send(chunk_.data(), static_cast<int>(pending_));
        if (n < 0) {
            if (GetLastError() == WSAEWOULDBLOCK) return false;  // FD_WRITE resumes
            FailUpload();
            return false;
        }
        Stamp();
        pending_ -= static_cast<DWORD>(n);
        if (pending_) memmove(chunk_.data(), chunk_.data() + n, pending_);
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            TriggerEvent(FD_WRITE);  // give the other sockets their turn
            return false;
        }
    }
}

void CFileTransferSocket::OnSend(int errorCode) {
    if (errorCode) {
        FailUpload();
        return;
    }
    if (finished_) return;
    if (phase_ == 1 && step_ == 2) {
        Stamp();
        if (SendAll(sendBuffer_.data(), queued_) != 0) return;
        sent_ = queued_;
        SetUploadState(6, 2);  // now wait for the go-ahead, within its time limit
    } else if ((phase_ == 2 && step_ == 3) || (phase_ == 3 && step_ == 4)) {
        bool done = StreamFileChunks();
        if (finished_) return;
        if (done) {
            SetUploadState(4, 5);
            TriggerEvent(FD_WRITE);
        } else {
            SetUploadState(3, 4);
        }
    } else if (phase_ == 4 && step_ == 5) {
        SetUploadState(6, 5);
        TryDeliverFinalAnswer();  // the answer may be in already
    }
}

void CFileTransferSocket::CheckDeadlines() {
    if (!finished_ && phase_ == 6 && step_ == 2 && GetTickCount64() - goAheadTick_ > g_goAheadLimitMs) FailUpload();
}

int CFileTransferSocket::CheckIdle() {
    CheckDeadlines();
    return CCommonTransferSocket::CheckIdle();
}

void CFileTransferSocket::DropGoAhead() {
    // The go-ahead's content does not matter, but an empty file's results can come in the same
    // read right behind it: only the go-ahead message itself is dropped.
    UINT32 whole = 0;
    if (HasWholeAnswer(&whole) && whole < received_.size())
        received_.erase(received_.begin(), received_.begin() + whole);
    else ResetReceive();
}

bool CFileTransferSocket::CollectingAnswer() const {
    // After the go-ahead every byte from the service belongs to the final answer, which may
    // arrive before the last progress step has run.
    return (phase_ == 2 && step_ == 3) || (phase_ == 3 && step_ == 4) || (phase_ == 4 && step_ == 5) ||
           (phase_ == 6 && step_ == 5);
}

bool CFileTransferSocket::TryDeliverFinalAnswer() {
    if (finished_ || !(phase_ == 6 && step_ == 5)) return false;
    UINT32 whole = 0;
    if (AnswerTooLong()) {
        ResetReceive();
        FailUpload();
        return true;
    }
    bool complete = HasWholeAnswer(&whole);
    if (!complete && !peerClosed_) return false;
    std::vector<BYTE> answer;
    answer.swap(received_);
    if (complete) answer.resize(whole);
    if (!answer.empty()) {
        // The service has read the file and answered: now it is uploaded, and then comes what the
        // service made of it. Without an answer the upload ends unconfirmed, like any exchange
        // that got none.
        ReportUploadOver();
        Deliver(answer.data(), static_cast<UINT32>(answer.size()));
    }
    CloseFile();
    FinishTransfer(false);
    return true;
}

bool CFileTransferSocket::FinishIfAllHandedOver() {
    // The service may answer and close as soon as the last byte is in, before this socket has
    // noticed that the file is done: the answer is then taken as the final one.
    bool streaming = (phase_ == 2 && step_ == 3) || (phase_ == 3 && step_ == 4);
    if (!streaming || pending_ != 0 || bytesRead_ != fileSize_) return false;
    CloseFile();
    SetUploadState(6, 5);
    if (!TryDeliverFinalAnswer()) FinishTransfer(false);
    return true;
}

void CFileTransferSocket::OnReceive(int errorCode) {
    Stamp();
    if (errorCode) {
        FailUpload();
        return;
    }
    int error = 0;
    bool open = ReadAvailable(&error);
    if (!open) peerClosed_ = true;
    if (phase_ == 6 && step_ == 2 && !received_.empty()) {
        DropGoAhead();
        SetUploadState(2, 3);
        TriggerEvent(FD_WRITE);
        if (open && received_.empty()) return;
    } else if (!CollectingAnswer()) {
        ResetReceive();  // nothing is expected now
    }
    if (TryDeliverFinalAnswer()) return;
    if (error) {
        FailUpload();
    } else if (!open && FinishIfAllHandedOver()) {
        return;
    } else if (!open && !(phase_ == 4 && step_ == 5)) {
        // The service closed before the upload was over.
        CloseFile();
        FinishTransfer(false);
    }
}

void CFileTransferSocket::OnClose(int errorCode) {
    connected_ = 0;
    peerClosed_ = true;
    Stamp();
    if (closed_) return;
    int error = 0;
    ReadAvailable(&error);
    if (!CollectingAnswer()) ResetReceive();
    if (phase_ == 4 && step_ == 5) SetUploadState(6, 5);
    if (TryDeliverFinalAnswer() || FinishIfAllHandedOver()) return;
    FinishTransfer(false);
    CloseFile();
}
