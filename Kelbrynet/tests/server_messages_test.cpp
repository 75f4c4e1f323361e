#include "net_test_support.h"

namespace {

class KelbrynetServerMessages : public testing::Test {
protected:
    void SetUp() override {
        saved_ = g_net;
        UseTestMachineIdentity();
        wcscpy(g_net.versionText, L"1.0.0.1");
        g_net.callback = EventRecorder::Callback;
        EventRecorder::Instance().Take();
    }
    void TearDown() override { g_net = saved_; }

    // Feeds one answer to the server path; returns what reached the callback.
    std::vector<RecordedEvent> Feed(const Bytes& datagram) {
        NetRequest request = {};
        net_on_server_reply(datagram.data(), static_cast<UINT32>(datagram.size()), &request);
        return EventRecorder::Instance().Take();
    }

    NetModuleState saved_;
};

Bytes LoginBody(const std::string& text1) { return tpl::Writer("UssUU").U(7).s(text1).s("SECOND").U(600).U(9).image(); }

}  // namespace

TEST_F(KelbrynetServerMessages, KeepAliveAndDiagnosticsLeaveByteForByte) {
    NetSessionRecord session = {};
    session.value = 100;
    wcscpy(session.versionText, L"1.0.0.1");
    Bytes keepAlive;
    ASSERT_TRUE(net_build_server_message(NET_REQ_KEEPALIVE, reinterpret_cast<BYTE*>(&session), &keepAlive));
    Bytes expected = {0xfa, 0xf5, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1e, 0x00, 0x00, 0x00, 0x00};
    for (int k = 0; k < 16; ++k) expected.push_back(static_cast<BYTE>(k));
    for (int b : {0x74, 0x70, 0x6c, 0x02, 0x1e, 0x00, 0x00, 0x00, 0x73, 0x55, 0x00, 0x08, 0x00, 0x00, 0x00,
                  0x31, 0x2e, 0x30, 0x2e, 0x30, 0x2e, 0x31, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) {
        expected.push_back(static_cast<BYTE>(b));
    }
    EXPECT_EQ(keepAlive, expected);

    Bytes diagnostics;
    BYTE none[8] = {};
    ASSERT_TRUE(net_build_server_message(NET_REQ_DIAGNOSTICS, none, &diagnostics));
    EXPECT_EQ(Bytes(diagnostics.begin() + 32, diagnostics.end()),
              (Bytes{0x74, 0x70, 0x6c, 0x00, 0x12, 0x00, 0x00, 0x00, 0x55, 0x00, 0xff, 0x00, 0xff, 0x00, 0x00, 0x00,
                     0x00, 0x00}));
    EXPECT_EQ(diagnostics[4], 0xff);
    EXPECT_EQ(diagnostics[5], 0xff);
}

TEST_F(KelbrynetServerMessages, LoginAndSystemVersionCarryThisMachinesOsBlock) {
    NetOsVersionBlock os = NetBuildOsVersionBlock();
    NetLoginRecord login = {};
    wcscpy(login.versionText, L"1.0.0.1-beta");
    Bytes message;
    ASSERT_TRUE(net_build_server_message(NET_REQ_LOGIN, reinterpret_cast<BYTE*>(&login), &message));
    EXPECT_EQ(memcmp(&login.osVersion, &os, sizeof(os)), 0);  // the queued copy now holds it
    tpl::Reader reader;
    ASSERT_EQ(reader.load(message.data() + 32, message.size() - 32, "sB", {}, tpl::Mode::Exact), tpl::Status::Ok);
    EXPECT_EQ(reader.s(), "1.0.0.1-BETA");
    const uint8_t* block;
    uint32_t size;
    ASSERT_TRUE(reader.B(&block, &size));
    ASSERT_EQ(size, 24u);
    EXPECT_EQ(memcmp(block, &os, 24), 0);

    BYTE junk[24];
    memset(junk, 0xAB, sizeof(junk));
    ASSERT_TRUE(net_build_server_message(NET_REQ_SYSVERSTAT, junk, &message));
    ASSERT_EQ(reader.load(message.data() + 32, message.size() - 32, "B", {}, tpl::Mode::Exact), tpl::Status::Ok);
    ASSERT_TRUE(reader.B(&block, &size));
    EXPECT_EQ(memcmp(block, &os, 24), 0);  // the caller's content is never sent
}

TEST_F(KelbrynetServerMessages, TrackedFileKeepsItsTextsAsTheyAre) {
    NetTrackFileRecord r = {};
    wcscpy(r.fileName, L"notepad.exe");
    wcscpy(r.versionText1, L"Microsoft");
    wcscpy(r.machineText, L"x64");
    r.fileSize = 12345;
    r.md5[0] = 0xAA;
    r.digest2[19] = 0xBB;
    r.value = 0x1234;
    r.imageTimeStamp = 77;
    Bytes message;
    ASSERT_TRUE(net_build_server_message(NET_REQ_TRACKFILE, reinterpret_cast<BYTE*>(&r), &message));
    EXPECT_EQ(message[5], NET_MSG_TRACKFILE);
    tpl::Reader reader;
    ASSERT_EQ(reader.load(message.data() + 32, message.size() - 32, "ssssUUc#c#vUUss", {16, 20}, tpl::Mode::Exact),
              tpl::Status::Ok);
    EXPECT_EQ(reader.s(), "notepad.exe");
    EXPECT_EQ(reader.s(), "Microsoft");
    EXPECT_EQ(reader.s(), "");
    EXPECT_EQ(reader.s(), "");
    EXPECT_EQ(reader.U(), 12345u);
    EXPECT_EQ(reader.U(), 0u);
    BYTE md5[16], sha[20];
    reader.bytes(md5, 16);
    reader.bytes(sha, 20);
    EXPECT_EQ(md5[0], 0xAA);
    EXPECT_EQ(sha[19], 0xBB);
    EXPECT_EQ(reader.v(), 0x1234);
    EXPECT_EQ(reader.U(), 0u);
    EXPECT_EQ(reader.U(), 77u);
    EXPECT_EQ(reader.s(), "x64");
    EXPECT_EQ(reader.s(), "");
    EXPECT_TRUE(reader.ok());
}

TEST_F(KelbrynetServerMessages, AnswersAreParsedIntoTheirRecords) {
    auto events = Feed(Answer(NET_MAGIC_SERVER, 1, LoginBody(std::string(40, 'T'))));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].channel, 0u);
    EXPECT_EQ(events[0].type, 1u);
    NetLoginAnswer login = As<NetLoginAnswer>(events[0]);
    EXPECT_EQ(login.value1, 7u);
    EXPECT_EQ(std::string(login.text1), std::string(32, 'T'));  // cut to its 33-byte field
    EXPECT_EQ(std::string(login.text2), "SECOND");
    EXPECT_EQ(login.value2, 600u);
    EXPECT_EQ(login.value3, 9u);

    events = Feed(Answer(NET_MAGIC_SERVER, 2, tpl::Writer("UUUU").U(1).U(60).U(3).U(4).image()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<NetTimingAnswer>(events[0]).keepAliveSeconds, 60u);

    events = Feed(Answer(NET_MAGIC_SERVER, 6, tpl::Writer("UUUU").U(10).U(5).U(3).U(2).image()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, 6u);
    EXPECT_EQ(As<NetSysverAnswer>(events[0]).count4, 2u);

    BYTE md5[16] = {1, 2, 3}, sha[20] = {9};
    events = Feed(Answer(
        NET_MAGIC_SERVER, 4,
        tpl::Writer("c#c#uuuuuu", {16, 20}).bytes(md5, 16).bytes(sha, 20).u(1).u(2).u(3).u(4).u(5).u(6).image()));
    ASSERT_EQ(events.size(), 1u);
    NetTrackFileAnswer track = As<NetTrackFileAnswer>(events[0]);
    EXPECT_EQ(memcmp(track.md5, md5, 16), 0);
    EXPECT_EQ(track.digest2[0], 9);
    EXPECT_EQ(track.counters[5], 6u);

    // A body that does not load still delivers its record, with zero numbers.
    events = Feed(Answer(NET_MAGIC_SERVER, 2, tpl::Writer("UUU").U(1).U(2).U(3).image()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<NetTimingAnswer>(events[0]).keepAliveSeconds, 0u);
}

TEST_F(KelbrynetServerMessages, AnswersFailingAHeaderCheckAreDropped) {
    const Bytes good = Answer(NET_MAGIC_SERVER, 1, LoginBody("A"));
    auto changed = [&](size_t at, BYTE value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes longer = good;
    longer.push_back(0);
    Bytes oneByteBody = Answer(NET_MAGIC_SERVER, 1, Bytes{0x55});
    Bytes headerOnlyClaimingOne = Bytes(oneByteBody.begin(), oneByteBody.begin() + 32);
    struct Case {
        const char* name;
        Bytes datagram;
        size_t events;
    } cases[] = {
        {"valid", good, 1},
        {"31 bytes", Bytes(good.begin(), good.begin() + 31), 0},
        {"empty", Bytes(), 0},
        {"cloud magic", changed(0, 0xFD), 0},
        {"another machine", changed(16 + 7, 0xEE), 0},
        {"body longer than its length field", longer, 0},
        {"version 4", changed(3, 4), 0},
        {"33 bytes naming a 1-byte body", oneByteBody, 1},
        {"32 bytes naming a 1-byte body", headerOnlyClaimingOne, 0},
        {"type 3", changed(5, 3), 0},
        {"type 5", changed(5, 5), 0},
        {"type 0x1000", Answer(NET_MAGIC_SERVER, 0x1000, LoginBody("A")), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Feed(c.datagram).size(), c.events) << c.name;
    }
    // Without a callback nothing is parsed at all.
    g_net.callback = nullptr;
    NetRequest request = {};
    EXPECT_EQ(net_on_server_reply(good.data(), static_cast<UINT32>(good.size()), &request), 0);
    EXPECT_EQ(net_on_server_reply(good.data(), static_cast<UINT32>(good.size()), nullptr), 0);
}
