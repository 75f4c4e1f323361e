// Asynchronous sockets driven by window messages.
//
// Every thread that creates a socket gets one hidden, message-only notification window. The
// socket's network events (WSAAsyncSelect), events posted with TriggerEvent and the results
// of background name resolution arrive there as messages; the thread's message loop
// dispatches them to the On... handlers of the socket, always on the thread that owns it.
// A socket must be created, used and destroyed on one thread.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <stdint.h>

// The six notifications a socket can ask for.
#define FD_SIX_EVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)

class CAsyncSocketEx {
public:
    CAsyncSocketEx();
    virtual ~CAsyncSocketEx();

    CAsyncSocketEx(const CAsyncSocketEx&) = delete;
    CAsyncSocketEx& operator=(const CAsyncSocketEx&) = delete;

    // Creates a socket (bound to port on address, NULL: any) and asks for the given events.
    BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = FD_SIX_EVENTS, LPCSTR address = NULL,
                int family = AF_INET);
    // Takes over an existing socket (for example an overlapped one) and asks for the events.
    BOOL Attach(SOCKET socket, long events = FD_SIX_EVENTS);
    // Gives the socket back without closing it.
    SOCKET Detach();
    BOOL AsyncSelect(long events = FD_SIX_EVENTS);

    // Connects to host (dotted IPv4 or a name) and port. A name is resolved on a background
    // thread, so the caller never waits for it. As with any non-blocking connect the result is
    // FALSE with WSAGetLastError() == WSAEWOULDBLOCK while under way; OnConnect reports the end.
    BOOL Connect(LPCSTR host, UINT port);
    BOOL Connect(const SOCKADDR* address, int length);

    int Send(const void* buffer, int length, int flags = 0);
    int Receive(void* buffer, int length, int flags = 0);
    int SendTo(const void* buffer, int length, const SOCKADDR* to, int toLength, int flags = 0);
    int ReceiveFrom(void* buffer, int length, SOCKADDR* from, int* fromLength, int flags = 0);
    BOOL ShutDown(int how = SD_SEND);
    BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
    BOOL GetSockName(SOCKADDR* address, int* length);
    void Close();

    // Posts one notification (FD_READ, FD_WRITE, ...) to this socket as if the network had
    // raised it; it runs from the message loop like any other.
    BOOL TriggerEvent(long event);

    SOCKET GetSocketHandle() const { return socket_; }
    static int GetLastError() { return WSAGetLastError(); }

    // The calling thread's notification window (created on first use, NULL when it could not
    // be). Messages for it are socket notifications.
    static HWND GetHelperWindowHandle();

protected:
    virtual void OnReceive(int errorCode) {}
    virtual void OnSend(int errorCode) {}
    virtual void OnOutOfBandData(int errorCode) {}
    virtual void OnAccept(int errorCode) {}
    virtual void OnConnect(int errorCode) {}
    virtual void OnClose(int errorCode) {}

private:
    friend class AsyncSocketHelper;
    SOCKET socket_ = INVALID_SOCKET;
    long events_ = 0;
    uint32_t id_ = 0;         // key of this socket in the helper's table
    UINT selectMessage_ = 0;  // message number of this socket's network notifications
    bool registered_ = false;
    bool resolving_ = false;

    bool Register();
    void Unregister();
    void ReleaseSelectMessage();
    void Dispatch(long event, int errorCode);
    void OnResolved(int errorCode, const SOCKADDR_IN* address);
};
