#include <asyncsocket/AsyncSocketEx.h>
#include <gtest/gtest.h>
#include <message_pump.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Winsock {
    Winsock() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
};

using message_pump::PumpUntil;

// A blocking loopback listener on an ephemeral port.
struct Listener {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    UINT port = 0;
    Listener() {
        SOCKADDR_IN a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a));
        listen(s, 4);
        int n = sizeof(a);
        getsockname(s, reinterpret_cast<SOCKADDR*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~Listener() { closesocket(s); }
};

// Records the notifications it gets and answers them like a small client.
class Probe : public CAsyncSocketEx {
public:
    std::vector<std::string> events;
    std::string received;
    int connectError = -1;
    std::string toSend;

protected:
    void OnConnect(int error) override {
        events.push_back("connect");
        connectError = error;
        if (!error) TriggerEvent(FD_WRITE);
    }
    void OnSend(int error) override {
        events.push_back("send");
        if (!toSend.empty()) {
            int n = Send(toSend.data(), static_cast<int>(toSend.size()));
            if (n > 0) toSend.erase(0, n);
        }
    }
    void OnReceive(int error) override {
        char buffer[256];
        int n;
        while ((n = Receive(buffer, sizeof(buffer))) > 0) received.append(buffer, n);
    }
    void OnClose(int error) override { events.push_back("close"); }
};

}  // namespace

TEST(PlatformAsyncSocket, ExchangesDataWithAPeerReachedByName) {
    Winsock ws;
    Listener listener;
    std::thread peer([&] {
        SOCKET c = accept(listener.s, nullptr, nullptr);
        char buffer[64];
        std::string got;
        while (got.size() < 5) {
            int n = recv(c, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            got.append(buffer, n);
        }
        std::string answer = "echo:" + got;
        send(c, answer.data(), static_cast<int>(answer.size()), 0);
        closesocket(c);
    });
    Probe probe;
    ASSERT_TRUE(probe.Create());
    HWND window = CAsyncSocketEx::GetHelperWindowHandle();
    ASSERT_NE(window, nullptr);
    // The notification window is message-only: it needs no desktop and is never shown.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"TorvaneAsyncSocketWindow", nullptr), window);
    probe.toSend = "hello";
    DWORD before = GetTickCount();
    EXPECT_FALSE(probe.Connect("localhost", listener.port));
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_LT(GetTickCount() - before, 1000u);
    EXPECT_TRUE(PumpUntil([&] { return !probe.events.empty() && probe.events.back() == "close"; }));
    peer.join();
    EXPECT_EQ(probe.connectError, 0);
    EXPECT_EQ(probe.received, "echo:hello");
    ASSERT_GE(probe.events.size(), 3u);
    EXPECT_EQ(probe.events.front(), "connect");
}

TEST(PlatformAsyncSocket, ManyLookupsAtOnceAndOneAfterAnotherAllConnect) {
    Winsock ws;
    Listener listener;
    std::atomic<int> accepted{0};
    std::thread peer([&] {
        for (int i = 0; i < 12; ++i) {
            SOCKET c = accept(listener.s, nullptr, nullptr);
            if (c == INVALID_SOCKET) break;
            ++accepted;
            closesocket(c);
        }
    });
    // Eight sockets resolve together, then four one by one after the lookup thread went idle.
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 8; ++i) {
        probes.push_back(std::make_unique<Probe>());
        ASSERT_TRUE(probes.back()->Create());
        EXPECT_FALSE(probes.back()->Connect("localhost", listener.port));
    }
    EXPECT_TRUE(PumpUntil([&] { return accepted == 8; }));
    for (int i = 0; i < 4; ++i) {
        if (i == 2) Sleep(2500);
        probes.push_back(std::make_unique<Probe>());
        ASSERT_TRUE(probes.back()->Create());
        EXPECT_FALSE(probes.back()->Connect("localhost", listener.port));
        EXPECT_TRUE(PumpUntil([&] { return accepted == 9 + i; }));
    }
    peer.join();
    // The peer may accept a connection before its socket's notification has been pumped.
    EXPECT_TRUE(PumpUntil([&] {
        for (auto& probe : probes)
            if (probe->connectError == -1) return false;
        return true;
    }));
    for (auto& probe : probes) EXPECT_EQ(probe->connectError, 0);
}

TEST(PlatformAsyncSocket, ReportsConnectFailuresThroughOnConnect) {
    Winsock ws;
    UINT closedPort;
    {
        Listener gone;
        closedPort = gone.port;
    }
    struct Case {
        const char* host;
        UINT port;
    } cases[] = {{"127.0.0.1", closedPort}, {"no-such-host.invalid", 80}};
    for (const Case& c : cases) {
        Probe probe;
        ASSERT_TRUE(probe.Create());
        probe.Connect(c.host, c.port);
        EXPECT_TRUE(PumpUntil([&] { return probe.connectError != -1; }, 15000)) << c.host;
        EXPECT_NE(probe.connectError, 0) << c.host;
    }
}

TEST(PlatformAsyncSocket, DropsNotificationsForSocketsClosedMeanwhile) {
    Winsock ws;
    Probe keeper;  // keeps the thread's window alive
    ASSERT_TRUE(keeper.Create());
    {
        Probe* doomed = new Probe();
        ASSERT_TRUE(doomed->Create());
        ASSERT_TRUE(doomed->TriggerEvent(FD_WRITE));
        ASSERT_TRUE(doomed->Connect("localhost", 9) || WSAGetLastError() == WSAEWOULDBLOCK);
        delete doomed;  // the posted notification and the pending lookup find no socket
    }
    ASSERT_TRUE(keeper.TriggerEvent(FD_WRITE));
    EXPECT_TRUE(PumpUntil([&] { return !keeper.events.empty(); }));
    EXPECT_EQ(keeper.events, std::vector<std::string>{"send"});
    Sleep(300);
    PumpUntil([] { return false; }, 200);
}

TEST(PlatformAsyncSocket, EachThreadHasItsOwnWindow) {
    Winsock ws;
    Probe here;
    ASSERT_TRUE(here.Create());
    HWND mine = CAsyncSocketEx::GetHelperWindowHandle();
    HWND theirs = nullptr;
    std::thread([&] {
        Probe there;
        if (there.Create()) theirs = CAsyncSocketEx::GetHelperWindowHandle();
    }).join();
    EXPECT_NE(theirs, nullptr);
    EXPECT_NE(theirs, mine);
}

TEST(PlatformAsyncSocket, StaleNotificationsNeverReachASocketThatReusesTheHandle) {
    Winsock ws;
    Listener listener;
    Probe keeper;
    ASSERT_TRUE(keeper.Create());
    for (int round = 0; round < 5; ++round) {
        Probe first;
        ASSERT_TRUE(first.Create());
        first.Connect("127.0.0.1", listener.port);
        SOCKET peer = accept(listener.s, nullptr, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return first.connectError != -1; }));
        SOCKET handle = first.GetSocketHandle();
        closesocket(peer);  // the close notification is on its way to the first socket
        Sleep(100);
        first.Close();  // ... which is gone before it is dispatched
        Probe second;
        ASSERT_TRUE(second.Create());
        bool reused = second.GetSocketHandle() == handle;
        PumpUntil([] { return false; }, 200);
        EXPECT_TRUE(second.events.empty()) << "round " << round << (reused ? " (same handle)" : "");
    }
}
