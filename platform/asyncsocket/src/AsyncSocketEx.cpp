#include <asyncsocket/AsyncSocketEx.h>

#include <process.h>
#include <string.h>

#include <deque>
#include <string>
#include <unordered_map>

namespace {

constexpr UINT kTriggerMessage = WM_USER + 0x102;   // wParam: socket id, lParam: select reply
constexpr UINT kResolvedMessage = WM_USER + 0x103;  // wParam: socket id, lParam: Resolution*
// Network notifications: each socket gets a message number of its own from this range, in
// turn, so that a notification still queued for a closed socket never reaches a new socket
// that happens to get the same handle.
constexpr UINT kFirstSelectMessage = WM_USER + 0x200;
// The numbers run from 0x600 to 0x45FF, above the two messages before them and below 0xC000, where
// registered messages begin. This also limits a thread to 16,384 attached sockets at a time.
constexpr UINT kSelectMessages = 0x4000;
constexpr wchar_t kWindowClass[] = L"TorvaneAsyncSocketWindow";

// A finished background lookup, posted to the notification window.
struct Resolution {
    int errorCode;
    SOCKADDR_IN address;
};

struct ResolveJob {
    HWND window;
    uint32_t socketId;
    std::string host;
    UINT port;
};

void Resolve(ResolveJob* job) {
    Resolution* result = new Resolution();
    ADDRINFOA hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOA* found = nullptr;
    int error = getaddrinfo(job->host.c_str(), nullptr, &hints, &found);
    if (error == 0 && found && found->ai_addrlen >= sizeof(SOCKADDR_IN)) {
        memcpy(&result->address, found->ai_addr, sizeof(SOCKADDR_IN));
        result->address.sin_port = htons(static_cast<u_short>(job->port));
    } else {
        result->errorCode = error ? error : WSAHOST_NOT_FOUND;
    }
    if (found) freeaddrinfo(found);
    if (!PostMessageW(job->window, kResolvedMessage, job->socketId, reinterpret_cast<LPARAM>(result))) {
        delete result;  // the window is gone: nobody waits for the answer any more
    }
    delete job;
}

// One lookup thread serves every socket's lookups in turn, so that a connection does not pay
// for a thread of its own; it ends after a while without work.
constexpr DWORD kResolverIdleMs = 2000;
// Guards the queue, the running flag and the creation of the wake event.
SRWLOCK g_resolverLock = SRWLOCK_INIT;
std::deque<ResolveJob*> g_resolveJobs;
HANDLE g_resolveWake = nullptr;
// True from the start of the thread until it decides, under the lock, to end.
bool g_resolverRunning = false;

unsigned __stdcall ResolverThread(void*) {
    for (;;) {
        AcquireSRWLockExclusive(&g_resolverLock);
        ResolveJob* job = nullptr;
        if (!g_resolveJobs.empty()) {
            job = g_resolveJobs.front();
            g_resolveJobs.pop_front();
        }
        ReleaseSRWLockExclusive(&g_resolverLock);
        if (job) {
            Resolve(job);
            continue;
        }
        if (WaitForSingleObject(g_resolveWake, kResolverIdleMs) == WAIT_OBJECT_0) continue;
        AcquireSRWLockExclusive(&g_resolverLock);
        bool idle = g_resolveJobs.empty();
        if (idle) g_resolverRunning = false;
        ReleaseSRWLockExclusive(&g_resolverLock);
        if (idle) return 0;
    }
}

// Queues a lookup; false when no thread could take it.
bool QueueResolve(ResolveJob* job) {
    AcquireSRWLockExclusive(&g_resolverLock);
    if (!g_resolveWake) g_resolveWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    bool queued = g_resolveWake != nullptr;
    if (queued && !g_resolverRunning) {
        uintptr_t thread = _beginthreadex(nullptr, 0, ResolverThread, nullptr, 0, nullptr);
        if (thread) {
            CloseHandle(reinterpret_cast<HANDLE>(thread));
            g_resolverRunning = true;
        } else {
            queued = false;
        }
    }
    if (queued) g_resolveJobs.push_back(job);
    ReleaseSRWLockExclusive(&g_resolverLock);
    if (queued) SetEvent(g_resolveWake);
    return queued;
}

}  // namespace

// The per-thread notification window and the table of the thread's sockets.
class AsyncSocketHelper {
public:
    static AsyncSocketHelper* ForThisThread(bool create);

    HWND window() const { return window_; }

    uint32_t Add(CAsyncSocketEx* socket) {
        uint32_t id = ++lastId_;
        if (id == 0) id = ++lastId_;
        byId_[id] = socket;
        return id;
    }
    void Remove(CAsyncSocketEx* socket) {
        byId_.erase(socket->id_);
        if (byId_.empty()) Destroy();
    }
    // A message number for the network notifications of socket.
    UINT Bind(CAsyncSocketEx* socket) {
        for (UINT k = 0; k < kSelectMessages; ++k) {
            UINT message = kFirstSelectMessage + (nextMessage_++ % kSelectMessages);
            if (byMessage_.emplace(message, socket).second) return message;
        }
        return 0;
    }
    void Unbind(UINT message) { byMessage_.erase(message); }

private:
    HWND window_ = nullptr;
    uint32_t lastId_ = 0;
    std::unordered_map<uint32_t, CAsyncSocketEx*> byId_;
    std::unordered_map<UINT, CAsyncSocketEx*> byMessage_;
    UINT nextMessage_ = 0;

    static thread_local AsyncSocketHelper* current_;

    bool CreateWindowForThread();
    void Destroy();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
};

thread_local AsyncSocketHelper* AsyncSocketHelper::current_ = nullptr;

AsyncSocketHelper* AsyncSocketHelper::ForThisThread(bool create) {
    if (!current_ && create) {
        AsyncSocketHelper* helper = new AsyncSocketHelper();
        if (!helper->CreateWindowForThread()) {
            delete helper;
            return nullptr;
        }
        current_ = helper;
    }
    return current_;
}

bool AsyncSocketHelper::CreateWindowForThread() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);  // fails harmlessly when another thread registered it already
    // A message-only window: no display needed, never shown, not enumerated.
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

void AsyncSocketHelper::Destroy() {
    if (window_) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        // Resolutions still queued for the window are freed by their handler below; those posted
        // later fail to post and are freed by the resolver.
    }
    if (current_ == this) current_ = nullptr;
    delete this;
}

LRESULT CALLBACK AsyncSocketHelper::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* helper = reinterpret_cast<AsyncSocketHelper*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == kResolvedMessage && !helper) {
        delete reinterpret_cast<Resolution*>(lParam);
        return 0;
    }
    bool ours = message == kTriggerMessage || message == kResolvedMessage ||
                (message >= kFirstSelectMessage && message < kFirstSelectMessage + kSelectMessages);
    if (helper && ours) {
        return helper->Handle(message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT AsyncSocketHelper::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kResolvedMessage) {
        Resolution* result = reinterpret_cast<Resolution*>(lParam);
        auto it = byId_.find(static_cast<uint32_t>(wParam));
        CAsyncSocketEx* socket = it != byId_.end() ? it->second : nullptr;
        Resolution copy = *result;
        delete result;
        if (socket) socket->OnResolved(copy.errorCode, &copy.address);
        return 0;
    }
    CAsyncSocketEx* socket = nullptr;
    if (message != kTriggerMessage) {
        auto it = byMessage_.find(message);
        if (it != byMessage_.end() && it->second->socket_ == static_cast<SOCKET>(wParam)) socket = it->second;
    } else {
        auto it = byId_.find(static_cast<uint32_t>(wParam));
        if (it != byId_.end()) socket = it->second;
    }
    // A notification for a socket that was closed meanwhile is dropped.
    if (socket) socket->Dispatch(WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    return 0;
}

// ---- CAsyncSocketEx -----------------------------------------------------------------------

CAsyncSocketEx::CAsyncSocketEx() = default;

CAsyncSocketEx::~CAsyncSocketEx() {
    Close();
    Unregister();
}

bool CAsyncSocketEx::Register() {
    if (registered_) return true;
    AsyncSocketHelper* helper = AsyncSocketHelper::ForThisThread(true);
    if (!helper) return false;
    id_ = helper->Add(this);
    registered_ = true;
    return true;
}

void CAsyncSocketEx::ReleaseSelectMessage() {
    if (!selectMessage_) return;
    if (AsyncSocketHelper* helper = AsyncSocketHelper::ForThisThread(false)) helper->Unbind(selectMessage_);
    selectMessage_ = 0;
}

void CAsyncSocketEx::Unregister() {
    if (!registered_) return;
    if (AsyncSocketHelper* helper = AsyncSocketHelper::ForThisThread(false)) {
        if (selectMessage_) helper->Unbind(selectMessage_);
        selectMessage_ = 0;
        helper->Remove(this);
    }
    registered_ = false;
}

HWND CAsyncSocketEx::GetHelperWindowHandle() {
    AsyncSocketHelper* helper = AsyncSocketHelper::ForThisThread(false);
    return helper ? helper->window() : nullptr;
}

BOOL CAsyncSocketEx::Create(UINT port, int type, long events, LPCSTR address, int family) {
    if (socket_ != INVALID_SOCKET) {
        WSASetLastError(WSAEISCONN);
        return FALSE;
    }
    SOCKET s = socket(family, type, 0);
    if (s == INVALID_SOCKET) return FALSE;
    if (port != 0 || address) {
        SOCKADDR_IN local = {};
        local.sin_family = static_cast<ADDRESS_FAMILY>(family);
        local.sin_port = htons(static_cast<u_short>(port));
        local.sin_addr.s_addr = address ? inet_addr(address) : htonl(INADDR_ANY);
        if (bind(s, reinterpret_cast<SOCKADDR*>(&local), sizeof(local)) == SOCKET_ERROR) {
            int error = WSAGetLastError();
            closesocket(s);
            WSASetLastError(error);
            return FALSE;
        }
    }
    if (!Attach(s, events)) {
        int error = WSAGetLastError();
        closesocket(s);
        socket_ = INVALID_SOCKET;
        WSASetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocketEx::Attach(SOCKET s, long events) {
    if (s == INVALID_SOCKET || socket_ != INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (!Register()) {
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    socket_ = s;
    selectMessage_ = AsyncSocketHelper::ForThisThread(false)->Bind(this);
    if (!selectMessage_ || !AsyncSelect(events)) {
        ReleaseSelectMessage();
        socket_ = INVALID_SOCKET;
        return FALSE;
    }
    return TRUE;
}

SOCKET CAsyncSocketEx::Detach() {
    SOCKET s = socket_;
    if (s != INVALID_SOCKET) {
        WSAAsyncSelect(s, GetHelperWindowHandle(), 0, 0);
        ReleaseSelectMessage();
        socket_ = INVALID_SOCKET;
    }
    return s;
}

BOOL CAsyncSocketEx::AsyncSelect(long events) {
    if (socket_ == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    events_ = events;
    return WSAAsyncSelect(socket_, GetHelperWindowHandle(), selectMessage_, events) == 0;
}

BOOL CAsyncSocketEx::Connect(LPCSTR host, UINT port) {
    if (socket_ == INVALID_SOCKET || !host) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (resolving_) {
        WSASetLastError(WSAEALREADY);
        return FALSE;
    }
    SOCKADDR_IN address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = inet_addr(host);
    if (address.sin_addr.s_addr != INADDR_NONE || strcmp(host, "255.255.255.255") == 0) {
        return Connect(reinterpret_cast<SOCKADDR*>(&address), sizeof(address));
    }
    ResolveJob* job = new ResolveJob{GetHelperWindowHandle(), id_, host, port};
    if (!QueueResolve(job)) {
        delete job;
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    resolving_ = true;
    WSASetLastError(WSAEWOULDBLOCK);
    return FALSE;
}

BOOL CAsyncSocketEx::Connect(const SOCKADDR* address, int length) {
    if (socket_ == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return connect(socket_, address, length) == 0;
}

void CAsyncSocketEx::OnResolved(int errorCode, const SOCKADDR_IN* address) {
    if (!resolving_) return;
    resolving_ = false;
    if (socket_ == INVALID_SOCKET) return;
    if (errorCode) {
        OnConnect(errorCode);
        return;
    }
    if (connect(socket_, reinterpret_cast<const SOCKADDR*>(address), sizeof(*address)) == 0) {
        OnConnect(0);
        return;
    }
    int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) OnConnect(error);
    // Otherwise FD_CONNECT follows.
}

int CAsyncSocketEx::Send(const void* buffer, int length, int flags) {
    return send(socket_, static_cast<const char*>(buffer), length, flags);
}

int CAsyncSocketEx::Receive(void* buffer, int length, int flags) {
    return recv(socket_, static_cast<char*>(buffer), length, flags);
}

int CAsyncSocketEx::SendTo(const void* buffer, int length, const SOCKADDR* to, int toLength, int flags) {
    return sendto(socket_, static_cast<const char*>(buffer), length, flags, to, toLength);
}

int CAsyncSocketEx::ReceiveFrom(void* buffer, int length, SOCKADDR* from, int* fromLength, int flags) {
    return recvfrom(socket_, static_cast<char*>(buffer), length, flags, from, fromLength);
}

BOOL CAsyncSocketEx::ShutDown(int how) { return shutdown(socket_, how) == 0; }

BOOL CAsyncSocketEx::SetSockOpt(int option, const void* value, int length, int level) {
    return setsockopt(socket_, level, option, static_cast<const char*>(value), length) == 0;
}

BOOL CAsyncSocketEx::GetSockName(SOCKADDR* address, int* length) { return getsockname(socket_, address, length) == 0; }

void CAsyncSocketEx::Close() {
    if (socket_ == INVALID_SOCKET) return;
    SOCKET s = socket_;
    ReleaseSelectMessage();
    socket_ = INVALID_SOCKET;
    resolving_ = false;
    closesocket(s);
}

BOOL CAsyncSocketEx::TriggerEvent(long event) {
    if (socket_ == INVALID_SOCKET || !registered_) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return PostMessageW(GetHelperWindowHandle(), kTriggerMessage, id_, WSAMAKESELECTREPLY(event, 0));
}

void CAsyncSocketEx::Dispatch(long event, int errorCode) {
    if (socket_ == INVALID_SOCKET) return;
    switch (event) {
        case FD_READ:
            OnReceive(errorCode);
            break;
        case FD_WRITE:
            OnSend(errorCode);
            break;
        case FD_OOB:
            OnOutOfBandData(errorCode);
            break;
        case FD_ACCEPT:
            OnAccept(errorCode);
            break;
        case FD_CONNECT:
            OnConnect(errorCode);
            break;
        case FD_CLOSE:
            OnClose(errorCode);
            break;
        default:
            break;
    }
}
