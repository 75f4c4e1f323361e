#include <gtest/gtest.h>

#include "net_internal.h"
#include "sampler.h"

namespace {

UINT32 g_received, g_sent;
DWORD g_tick;

void FakeCounters(UINT32* received, UINT32* sent) {
    *received = g_received;
    *sent = g_sent;
}
DWORD FakeTick() { return g_tick; }

class KelbrynetSampler : public testing::Test {
protected:
    void SetUp() override {
        NetSamplerSetSources(FakeCounters, FakeTick);
        NetSamplerReset();
        net_get_snmpsample(&received_, &sent_);
    }
    void TearDown() override { NetSamplerSetSources(nullptr, nullptr); }

    // Takes one sample after the counters advanced by the given bytes over ms milliseconds.
    int Step(UINT32 in, UINT32 out, DWORD ms) {
        g_received += in;
        g_sent += out;
        g_tick += ms;
        return net_refresh_snmpsample();
    }
    const NetThroughputSample& Newest(NetThroughputSample* ring) { return ring[net_get_snmparrayindex()]; }

    NetThroughputSample* received_ = nullptr;
    NetThroughputSample* sent_ = nullptr;
};

}  // namespace

TEST_F(KelbrynetSampler, RatesOverTheIntervalAndTheWindow) {
    g_received = 1000;
    g_sent = 500;
    g_tick = 10000;
    EXPECT_EQ(Step(0, 0, 0), 1);
    EXPECT_EQ(Newest(received_).intervalRate, 0);  // the first sample starts from itself
    EXPECT_EQ(Newest(received_).windowRate, 0);
    EXPECT_EQ(Newest(received_).counter, 1000.0);
    EXPECT_EQ(Newest(received_).tick, 10000u);

    EXPECT_EQ(Step(2000, 1000, 1000), 2);
    EXPECT_EQ(Newest(received_).intervalRate, 2000);
    EXPECT_EQ(Newest(sent_).intervalRate, 1000);
    EXPECT_EQ(Newest(received_).windowRate, 2000);  // measured against slot 0 until 240 samples exist

    // 98 more seconds at 1000 B/s, then 200 at 100 B/s: the window spans the last 240 samples.
    for (int k = 0; k < 98; ++k) Step(1000, 1000, 1000);
    for (int k = 0; k < 200; ++k) Step(100, 100, 1000);
    EXPECT_EQ(Newest(received_).intervalRate, 100);
    EXPECT_EQ(Newest(received_).windowRate, (40 * 1000 + 200 * 100) / 240);

    UINT32 in = 0, out = 0, spare = 0;
    ASSERT_EQ(net_get_snmptotals(&in, &out, &spare), 1);
    EXPECT_EQ(in, g_received);
    EXPECT_EQ(out, g_sent);
    EXPECT_EQ(net_get_snmptotals(&in, &out, nullptr), 0);
}

TEST_F(KelbrynetSampler, CounterWrapAddsAFullTurn) {
    g_received = 4294967000u;
    g_sent = 10;
    g_tick = 1;
    Step(0, 0, 0);
    UINT32 before = 0, sent = 0, spare = 0;
    net_get_snmptotals(&before, &sent, &spare);
    Step(1000, 0, 1000);  // the received counter wraps to 704
    EXPECT_EQ(g_received, 704u);
    EXPECT_EQ(Newest(received_).intervalRate, 1000);
    UINT32 after = 0;
    net_get_snmptotals(&after, &sent, &spare);
    EXPECT_EQ(after - before, 1000u);
    EXPECT_EQ(Newest(received_).windowRate, 1000);  // one wrap between base and sample still counts right
}

TEST_F(KelbrynetSampler, ZeroSumsKeepEveryRateAtZero) {
    g_received = 5000;
    g_sent = 0;
    g_tick = 1;
    for (int k = 0; k < 5; ++k) {
        Step(1000, 0, 1000);
        EXPECT_EQ(Newest(received_).intervalRate, 0);
        EXPECT_EQ(Newest(sent_).intervalRate, 0);
    }
}

TEST_F(KelbrynetSampler, RingWrapsAfter481Samples) {
    g_received = g_sent = 1;
    g_tick = 1;
    int last = 0;
    for (int k = 0; k < 481; ++k) last = Step(1, 1, 10);
    EXPECT_EQ(last, 481);
    EXPECT_EQ(net_get_snmparrayindex(), 480);
    EXPECT_EQ(Step(1, 1, 10), 1);
    EXPECT_EQ(net_get_snmparrayindex(), 0);
    EXPECT_EQ(sizeof(NetThroughputSample), 24u);
}

TEST(KelbrynetSamplerReal, ReadsTheInterfaceCounters) {
    NetSamplerSetSources(nullptr, nullptr);
    NetSamplerReset();
    EXPECT_GE(net_refresh_snmpsample(), 1);
    EXPECT_EQ(net_get_snmparrayindex(), 0);
}
