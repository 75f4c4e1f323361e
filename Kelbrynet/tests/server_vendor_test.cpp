// The server messages against the running vendor stand-in.
#include <functional>
#include <thread>

#include "vendor_fixture.h"

namespace {

class KelbrynetServerVendor : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(net_init_networklibrary(EventRecorder::Callback), 1);
    }
    void TearDown() override {
        net_term_networklibrary();
        VendorTest::TearDown();
    }

    void KeepAlive() {
        NetSessionRecord session = {};
        session.value = 100;
        ASSERT_EQ(net_keeplive(&session), 1);
    }
    // Waits for n events and returns them.
    std::vector<RecordedEvent> Expect(size_t n, DWORD ms = 15000) {
        WaitFor([&] { return EventRecorder::Instance().Count() >= n; }, ms);
        return EventRecorder::Instance().Take();
    }
    // True when no event arrives within ms.
    bool Silent(DWORD ms) {
        Sleep(ms);
        return EventRecorder::Instance().Count() == 0;
    }
};

NetTrackFileRecord TrackRecord(const wchar_t* name, BYTE tag) {
    NetTrackFileRecord r = {};
    wcscpy(r.fileName, name);
    for (int k = 0; k < 16; ++k) r.md5[k] = static_cast<BYTE>(tag + k);
    r.fileSize = 1000 + tag;
    return r;
}

}  // namespace

TEST_F(KelbrynetServerVendor, LoginCarriesTheProgramVersionAndThisMachinesSystem) {
    EXPECT_EQ(net_is_serverresolveok(), 1);
    NetLoginRecord login = {};
    ASSERT_EQ(net_send_login(&login), 1);
    EXPECT_EQ(std::wstring(login.versionText), L"1.0.0.1");  // written into the caller's block
    auto events = Expect(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].channel, 0u);
    EXPECT_EQ(events[0].type, 1u);
    EXPECT_EQ(events[0].data.size(), 90u);

    std::string hex = VendorControl::Fields("last udp 1")["hex"];
    NetOsVersionBlock os = NetBuildOsVersionBlock();
    std::string body = VendorControl::Hex(reinterpret_cast<const BYTE*>("tpl\x02"), 4);
    EXPECT_NE(hex.find("73420008000000" + VendorControl::Hex(reinterpret_cast<const BYTE*>("1.0.0.1"), 7) + "18000000" +
                       VendorControl::Hex(reinterpret_cast<const BYTE*>(&os), 24)),
              std::string::npos)
        << hex;
    EXPECT_EQ(hex.substr(32, 32), VendorControl::Hex(NetMachineId(), 16));
}

TEST_F(KelbrynetServerVendor, TrackedFilesLeaveAsSeparateDatagramsInQueueOrder) {
    long before = VendorControl::Count("udp 4");
    NetTrackFileRecord first = TrackRecord(L"first.exe", 0x10), second = TrackRecord(L"second.dll", 0x40);
    ASSERT_EQ(net_send_trackfileinfo(&first), 1);
    ASSERT_EQ(net_send_trackfileinfo(&second), 1);
    auto events = Expect(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(VendorControl::Count("udp 4"), before + 2);
    EXPECT_EQ(VendorControl::Fields("get tracked -2")["name"], "first.exe");
    EXPECT_EQ(VendorControl::Fields("get tracked -1")["name"], "second.dll");
    // Each answer names its file by MD5; the service may answer the two in either order.
    std::set<int> answered = {As<NetTrackFileAnswer>(events[0]).md5[0], As<NetTrackFileAnswer>(events[1]).md5[0]};
    EXPECT_EQ(answered, (std::set<int>{0x10, 0x40}));
    EXPECT_GE(As<NetTrackFileAnswer>(events[1]).counters[2], 1u);  // machines seen
}

TEST_F(KelbrynetServerVendor, SpoiledAnswersGiveNoCallbackAndTheNextOneStillArrives) {
    for (const char* fault : {"identity", "srcport", "type3", "truncate", "oversize", "drop"}) {
        ASSERT_EQ(VendorControl::Run(std::string("fault ") + fault), "ok") << fault;
        KeepAlive();
        EXPECT_TRUE(Silent(400)) << fault;
        EventRecorder::Instance().Take();
        KeepAlive();
        auto events = Expect(1);
        ASSERT_EQ(events.size(), 1u) << "after " << fault;
        EXPECT_EQ(events[0].type, 2u);
        EXPECT_EQ(events[0].data.size(), 32u);
    }
}

TEST_F(KelbrynetServerVendor, EachDatagramIsOneAnswer) {
    ASSERT_EQ(VendorControl::Run("fault double"), "ok");
    KeepAlive();
    auto events = Expect(2);
    EXPECT_EQ(events.size(), 2u);
    // Raw datagrams from the server's address: a short one is dropped, the valid one arrives.
    ASSERT_EQ(VendorControl::Run("udp-send fa"), VendorControl::Run("udp-send fa"));
    Bytes answer = Answer(NET_MAGIC_SERVER, 6, tpl::Writer("UUUU").U(4).U(3).U(2).U(1).image());
    memcpy(answer.data() + 16, NetMachineId(), 16);
    EXPECT_EQ(VendorControl::Run("udp-send " + VendorControl::Hex(answer.data(), answer.size())).rfind("ok", 0), 0u);
    events = Expect(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<NetSysverAnswer>(events[0]).count1, 4u);
}

TEST_F(KelbrynetServerVendor, SendsFromTheNextFreePortWhenTheFirstIsTaken) {
    // The stand-in holds 10081; this test holds the next three as well.
    net_term_networklibrary();
    std::vector<SOCKET> held;
    for (u_short port = 10082; port <= 10084; ++port) {
        SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        SOCKADDR_IN a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        bind(s, reinterpret_cast<SOCKADDR*>(&a), sizeof(a));  // may already be held by another program
        held.push_back(s);
    }
    ASSERT_EQ(net_init_networklibrary(EventRecorder::Callback), 1);
    KeepAlive();
    EXPECT_EQ(Expect(1).size(), 1u);
    std::string peer = VendorControl::Fields("get udp -1 2")["peer"];
    ASSERT_EQ(peer.rfind("127.0.0.1:", 0), 0u) << peer;
    int port = std::stoi(peer.substr(10));
    EXPECT_GT(port, 10084);
    EXPECT_LE(port, 10100);
    for (SOCKET s : held) closesocket(s);
}

TEST_F(KelbrynetServerVendor, StopSendsWhatIsQueuedAndThenStaysSilent) {
    long before = VendorControl::Count("udp");
    NetLoginRecord login = {};
    NetSessionRecord session = {};
    session.value = 100;
    ASSERT_EQ(net_send_login(&login), 1);
    ASSERT_EQ(net_keeplive(&session), 1);
    ASSERT_EQ(net_send_diagnostics(), 1);
    EXPECT_EQ(net_term_networklibrary(), 0);
    size_t seen = EventRecorder::Instance().Count();
    EXPECT_TRUE(WaitFor([&] { return VendorControl::Count("udp") >= before + 3; }));
    Sleep(300);
    EXPECT_EQ(EventRecorder::Instance().Count(), seen);  // no callback after the stop returned

    // The library starts again after a stop, with a fresh socket.
    EventRecorder::Instance().Take();
    ASSERT_EQ(net_init_networklibrary(EventRecorder::Callback), 1);
    KeepAlive();
    EXPECT_EQ(Expect(1).size(), 1u);
}

TEST_F(KelbrynetServerVendor, ExportsRefuseNullBlocks) {
    EXPECT_EQ(net_send_login(nullptr), 0);
    EXPECT_EQ(net_send_logout(nullptr), 0);
    EXPECT_EQ(net_keeplive(nullptr), 0);
    EXPECT_EQ(net_send_trackfileinfo(nullptr), 0);
    EXPECT_EQ(net_send_tracethirdinfo(nullptr), 0);
    EXPECT_EQ(net_send_sysverstat(nullptr), 0);
    EXPECT_EQ(net_statistics_installbehavior(nullptr), 0);
    EXPECT_EQ(net_cloudsec_query_upload_file(nullptr), 0);
    EXPECT_EQ(net_init_networklibrary(EventRecorder::Callback), 0);  // already running
    BYTE zeros[24] = {};
    ASSERT_EQ(net_send_sysverstat(zeros), 1);
    auto events = Expect(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 6u);
}

TEST_F(KelbrynetServerVendor, RequestsFromTwoThreadsAllLeaveInEachThreadsOrder) {
    long before = VendorControl::Count("tracked");
    constexpr int kEach = 40;
    auto sender = [](const wchar_t* prefix) {
        for (int k = 0; k < kEach; ++k) {
            wchar_t name[32];
            swprintf(name, 32, L"%ls%02d.exe", prefix, k);
            NetTrackFileRecord r = TrackRecord(name, static_cast<BYTE>(k));
            net_send_trackfileinfo(&r);
        }
    };
    std::thread a(sender, L"a"), b(sender, L"b");
    a.join();
    b.join();
    ASSERT_TRUE(WaitFor([&] { return VendorControl::Count("tracked") >= before + 2 * kEach; }));
    int nextA = 0, nextB = 0;
    for (int k = 2 * kEach; k >= 1; --k) {
        std::string name = VendorControl::Fields("get tracked -" + std::to_string(k))["name"];
        int& next = name[0] == 'a' ? nextA : nextB;
        EXPECT_EQ(std::stoi(name.substr(1, 2)), next) << name;
        ++next;
    }
    EXPECT_EQ(nextA, kEach);
    EXPECT_EQ(nextB, kEach);
}
