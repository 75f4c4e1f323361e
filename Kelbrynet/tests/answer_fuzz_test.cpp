// Mutated answers fed to the answer paths: nothing may crash or read outside the datagram,
// and only answers that pass every header check reach the callback.
#include <random>

#include "guarded_buffer.h"
#include "net_test_support.h"

namespace {

UINT16 Be16(const Bytes& b, size_t at) { return static_cast<UINT16>((b[at] << 8) | b[at + 1]); }
UINT32 Be32(const Bytes& b, size_t at) {
    return (UINT32(b[at]) << 24) | (UINT32(b[at + 1]) << 16) | (UINT32(b[at + 2]) << 8) | b[at + 3];
}

// What the server path must accept, judged from the bytes alone.
bool ServerShouldDeliver(const Bytes& d) {
    if (d.size() < 32) return false;
    if ((d[0] | (d[1] << 8)) != NET_MAGIC_SERVER) return false;
    for (int k = 0; k < 16; ++k) {
        if (d[16 + k] != k) return false;
    }
    if (Be32(d, 8) != d.size() - 32) return false;
    if (Be16(d, 2) != 5) return false;
    UINT16 type = Be16(d, 4);
    return type == 1 || type == 2 || type == 4 || type == 6;
}

Bytes Mutate(const Bytes& seed, std::mt19937& rng) {
    Bytes b = seed;
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % (n ? n : 1)); };
    switch (rng() % 5) {
        case 0: {  // flip a few bits anywhere
            int flips = 1 + static_cast<int>(rng() % 8);
            for (int k = 0; k < flips && !b.empty(); ++k) b[pick(b.size())] ^= static_cast<BYTE>(1u << (rng() % 8));
            break;
        }
        case 1:  // truncate
            b.resize(pick(b.size() + 1));
            break;
        case 2: {  // change the header's body length, often to a consistent one
            UINT32 v = (rng() % 2) ? static_cast<UINT32>(b.size() - 32 + (rng() % 5) - 2) : static_cast<UINT32>(rng());
            for (int k = 0; k < 4; ++k) b[8 + k] = static_cast<BYTE>(v >> (24 - 8 * k));
            break;
        }
        case 3: {  // change a 32-bit word inside the body (tpl lengths, counts), keeping the header valid
            if (b.size() > 36) {
                size_t at = 32 + pick(b.size() - 35);
                UINT32 v = (rng() % 2) ? static_cast<UINT32>(rng()) : static_cast<UINT32>(rng() % 64);
                memcpy(&b[at], &v, 4);
            }
            break;
        }
        default: {  // grow or shrink the body and fix the header to match
            if (rng() % 2) {
                b.resize(b.size() + 1 + pick(40), static_cast<BYTE>(rng()));
            } else if (b.size() > 33) {
                b.resize(32 + pick(b.size() - 32));
            }
            UINT32 v = static_cast<UINT32>(b.size() - 32);
            for (int k = 0; k < 4; ++k) b[8 + k] = static_cast<BYTE>(v >> (24 - 8 * k));
            break;
        }
    }
    return b;
}

}  // namespace

TEST(KelbrynetAnswerFuzz, ServerAnswersSurviveMutation) {
    NetModuleState saved = g_net;
    UseTestMachineIdentity();
    g_net.callback = EventRecorder::Callback;
    EventRecorder::Instance().Take();
    BYTE md5[16] = {1}, sha[20] = {2};
    const std::vector<Bytes> seeds = {
        Answer(NET_MAGIC_SERVER, 1, tpl::Writer("UssUU").U(1).s("ABCDEFGH").s("").U(2).U(3).image()),
        Answer(NET_MAGIC_SERVER, 2, tpl::Writer("UUUU").U(1).U(2).U(3).U(4).image()),
        Answer(NET_MAGIC_SERVER, 6, tpl::Writer("UUUU").U(1).U(2).U(3).U(4).image()),
        Answer(NET_MAGIC_SERVER, 4,
               tpl::Writer("c#c#uuuuuu", {16, 20}).bytes(md5, 16).bytes(sha, 20).u(1).u(2).u(3).u(4).u(5).u(6).image()),
    };
    const size_t sizeOf[7] = {0, sizeof(NetLoginAnswer), sizeof(NetTimingAnswer), 0, sizeof(NetTrackFileAnswer),
                              0, sizeof(NetSysverAnswer)};
    std::mt19937 rng(20261219);
    size_t delivered = 0;
    for (int round = 0; round < 100000; ++round) {
        Bytes datagram = Mutate(seeds[round % seeds.size()], rng);
        GuardedBuffer guarded(datagram.data(), datagram.size());
        NetRequest request = {};
        net_on_server_reply(guarded.data(), static_cast<UINT32>(datagram.size()), &request);
        auto events = EventRecorder::Instance().Take();
        bool expected = ServerShouldDeliver(datagram);
        ASSERT_EQ(events.size(), expected ? 1u : 0u) << "round " << round;
        if (expected) {
            ++delivered;
            UINT16 type = Be16(datagram, 4);
            ASSERT_EQ(events[0].type, type);
            ASSERT_EQ(events[0].data.size(), sizeOf[type]);
            if (type == 1) {
                NetLoginAnswer a = As<NetLoginAnswer>(events[0]);
                ASSERT_LE(strlen(a.text1), 32u);
                ASSERT_LE(strlen(a.text2), 32u);
            }
        }
    }
    EXPECT_GT(delivered, 1000u);  // the mutations keep enough answers valid to reach the parsers
    g_net = saved;
}

TEST(KelbrynetAnswerFuzz, CloudAnswersSurviveMutation) {
    NetModuleState saved = g_net;
    UseTestMachineIdentity();
    g_net.callback = EventRecorder::Callback;
    EventRecorder::Instance().Take();
    BYTE md5[16] = {3}, sha[20] = {4};
    tpl::Writer engines("uA(ssssssvUUU)");
    engines.u(2).count(2);
    for (int k = 0; k < 2; ++k) engines.s("ALDMERE").s("M").s("\xE4\xB8\xAD").s("W").s("1").s("2").v(1).U(2).U(3).U(4);
    const std::vector<Bytes> seeds = {
        Answer(NET_MAGIC_CLOUD, 0x3000, engines.image()),
        Answer(NET_MAGIC_CLOUD, 0x3001,
               tpl::Writer("c#c#ssUuA(ss)", {16, 20})
                   .bytes(md5, 16)
                   .bytes(sha, 20)
                   .s("P")
                   .s("N")
                   .U(9)
                   .u(2)
                   .count(2)
                   .s("E1")
                   .s("no found")
                   .s("E2")
                   .s("Virus.X")
                   .image()),
        Answer(NET_MAGIC_CLOUD, 0x3002,
               tpl::Writer("c#c#ssUuuUUU", {16, 20})
                   .bytes(md5, 16)
                   .bytes(sha, 20)
                   .s("P")
                   .s("N")
                   .U(9)
                   .u(0)
                   .u(1)
                   .U(2)
                   .U(3)
                   .U(4)
                   .image()),
    };
    std::mt19937 rng(19122026);
    size_t delivered = 0;
    for (int round = 0; round < 100000; ++round) {
        Bytes answer = Mutate(seeds[round % seeds.size()], rng);
        GuardedBuffer guarded(answer.data(), answer.size());
        NetRequest request = {};  // its path names no file, so a mutated upload port ends at once
        net_on_cloud_reply(guarded.data(), static_cast<UINT32>(answer.size()), &request);
        net_reap_transfer_sockets();
        auto events = EventRecorder::Instance().Take();
        bool headerOk = answer.size() >= 32 && (answer[0] | (answer[1] << 8)) == NET_MAGIC_CLOUD &&
                        memcmp(answer.data() + 16, NetMachineId(), 16) == 0 && Be32(answer, 8) == answer.size() - 32 &&
                        Be16(answer, 2) == 5;
        UINT16 type = answer.size() >= 6 ? Be16(answer, 4) : 0;
        if (!headerOk || type < 0x3000 || type > 0x3002) {
            ASSERT_TRUE(events.empty()) << "round " << round;
            continue;
        }
        delivered += events.size();
        if (type == 0x3001) {
            ASSERT_GE(events.size(), 1u) << "round " << round;
            ASSERT_LE(events.size(), 2u) << "round " << round;
            ASSERT_FALSE(events.back().hasData) << "round " << round;
            if (events.size() == 2) {
                ASSERT_EQ(events[0].data.size() % sizeof(CloudFileResultRecord), 0u);
            }
        } else {
            ASSERT_LE(events.size(), 1u) << "round " << round;
            size_t unit = type == 0x3000 ? sizeof(CloudEngineRecord) : sizeof(CloudUploadProgress);
            if (!events.empty()) {
                ASSERT_EQ(events[0].data.size() % unit, 0u) << "round " << round;
            }
        }
    }
    EXPECT_GT(delivered, 1000u);
    g_net = saved;
}
