// Transfer sockets: one exchange each (a message out, the answer back), plus the one UDP
// socket that carries every server message. All of them live on the worker thread.
#pragma once
#include <asyncsocket/AsyncSocketEx.h>

#include "net_internal.h"

class CCommonTransferSocket : public CAsyncSocketEx {
public:
    explicit CCommonTransferSocket(UINT32 flags);
    ~CCommonTransferSocket() override;

    UINT32 flags() const { return flags_; }
    bool isUdp() const { return (flags_ & TRANSFER_UDP) != 0; }
    NetRequest* request() { return &request_; }

    virtual int OpenSocket();
    virtual int SendRequest(const NetBuffer* buffers, int count, const WCHAR* host, UINT port, NetRequest* request);
    virtual int SendFile(const NetBuffer* buffers, int count, const WCHAR* path, const WCHAR* host, UINT port,
                         NetRequest* request);
    // Ends the exchange once: closes the socket and tells the callbacks. The UDP socket ignores it.
    virtual void FinishTransfer(bool error);
    // Idle tick: finishes a TCP exchange idle for too long. 0 for the UDP socket, else 1.
    virtual int CheckIdle();
    // Deadlines that must hold even while the worker is busy (checked about once a second).
    virtual void CheckDeadlines() {}
    int IsFinished() const { return isUdp() ? 0 : finished_; }
    // True while a one-way report has not yet been handed to the network completely.
    bool IsOneWayPending() const;

    // One datagram from the server (either receive path).
    void AcceptDatagram(const BYTE* data, UINT32 length, const SOCKADDR* from, int fromLength);
    void PostReceive();
    void ReceiveCompleted() { pendingReceive_ = nullptr; }

protected:
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnConnect(int errorCode) override;
    void OnClose(int errorCode) override;

    virtual void OnDatagram(const BYTE* data, UINT32 length);
    virtual void Deliver(const BYTE* data, UINT32 length);

    void Stamp() { lastActivity_ = GetTickCount64(); }
    bool CopyIntoSendBuffer(const NetBuffer* buffers, int count);
    // Reads what has arrived (with untilWholeAnswer, only up to the end of a whole answer); false
    // when the peer has closed or an error was read.
    bool ReadAvailable(int* error, bool untilWholeAnswer = false);
    // True when the receive buffer holds a whole answer (header plus its body length).
    bool HasWholeAnswer(UINT32* answerLength) const;
    bool AnswerTooLong() const;
    void ResetReceive() { received_.clear(); }

    UINT32 flags_;
    int opened_ = 0;
    int closed_ = 0;
    int finished_ = 0;
    int connected_ = 0;
    ULONGLONG lastActivity_;
    std::vector<BYTE> sendBuffer_;
    size_t queued_ = 0;
    size_t sent_ = 0;
    std::vector<BYTE> received_;
    NetRequest request_;

private:
    struct UdpReceive* pendingReceive_ = nullptr;
    void OpenUdp();
    void ReceiveDatagrams();
};

class CFileTransferSocket : public CCommonTransferSocket {
public:
    CFileTransferSocket();
    ~CFileTransferSocket() override;

    int SendFile(const NetBuffer* buffers, int count, const WCHAR* path, const WCHAR* host, UINT port,
                 NetRequest* request) override;
    void CheckDeadlines() override;
    int CheckIdle() override;

protected:
    void OnReceive(int errorCode) override;
    void OnSend(int errorCode) override;
    void OnConnect(int errorCode) override;
    void OnClose(int errorCode) override;

private:
    std::wstring path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    UINT64 fileSize_ = 0;
    UINT64 bytesRead_ = 0;
    // File bytes on their way to the socket. Larger than one page so that a big upload costs
    // few socket calls.
    static constexpr DWORD kChunkSize = 64 * 1024;
    std::vector<BYTE> chunk_ = std::vector<BYTE>(kChunkSize);
    DWORD pending_ = 0;
    int phase_ = 0;
    int step_ = 1;
    ULONGLONG goAheadTick_ = 0;

    void SetUploadState(int phase, int step);
    void CloseFile();
    // Progress while file bytes remain to be handed over; the whole count once the service
    // has answered the upload.
    void ReportProgress();
    void ReportUploadOver();
    void CallProgress();
    int SendAll(const BYTE* data, size_t length);
    bool StreamFileChunks();
    void FailUpload();
    void DropGoAhead();
    bool CollectingAnswer() const;
    bool TryDeliverFinalAnswer();
    bool FinishIfAllHandedOver();
    bool peerClosed_ = false;
};
