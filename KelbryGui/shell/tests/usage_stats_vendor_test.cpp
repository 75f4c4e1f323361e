#include "shell/usage_stats.h"
#include "vendor_usage_reports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GuiUsageStatsVendor : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    void TearDown() override { WSACleanup(); }
};

TEST_F(GuiUsageStatsVendor, ReportsReachTheStatisticsEndpointInOrder) {
    int before = CountUsage();
    ASSERT_GE(before, 0) << "vendor stand-in not answering";

    // Each report travels over a connection of its own, so two sent at once may be recorded in
    // either order; the test lets each one arrive before the program's next report goes out.
    auto awaitCount = [](int wanted) {
        // Polls up to 100 times at 50 ms, about 5 seconds, and returns the last count even if it
        // fell short, so the caller's comparison reports both missing and surplus reports.
        int count = CountUsage();
        for (int wait = 0; wait < 100 && count < wanted; wait++) {
            Sleep(50);
            count = CountUsage();
        }
        return count;
    };
    UINT64 started = CurrentUnixTime();
    ASSERT_EQ(net_init_networklibrary(nullptr), 1);
    ReportFirstRun();
    EXPECT_EQ(awaitCount(before + 1), before + 1);
    ReportStart(2);
    EXPECT_EQ(awaitCount(before + 2), before + 2);
    ReportAlive(2);
    EXPECT_EQ(awaitCount(before + 3), before + 3);
    // The run time is recorded in whole seconds; waiting 1.1 seconds guarantees the value of at
    // least 1 expected below.
    Sleep(1100);
    ReportExit(2);
    net_term_networklibrary();  // sends what is still queued
    UINT64 ended = CurrentUnixTime();

    const struct {
        UINT32 action;
        UINT32 launchMode;
    } expected[] = {{4, 0}, {8, 2}, {16, 2}, {32, 2}};
    ASSERT_EQ(awaitCount(before + 4), before + 4);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        // Records are numbered from zero, so the first new one has the old count as its number.
        auto row = Fields(Control("get usage " + std::to_string(before + i)));
        EXPECT_EQ(row["action"], std::to_string(expected[i].action));
        EXPECT_EQ(row["launch_mode"], std::to_string(expected[i].launchMode));
        EXPECT_EQ(row["identifier"], "40718263591047382615904738261590");
        EXPECT_EQ(row["version"], TORVANE_EXPECTED_VERSION);
        EXPECT_GE(std::stoull(row["time"]), started);
        EXPECT_LE(std::stoull(row["time"]), ended);
        if (expected[i].action == 32) {
            EXPECT_GE(std::stoll(row["run_time"]), 1);
            EXPECT_LE(std::stoll(row["run_time"]), 60);
        } else {
            EXPECT_EQ(row["run_time"], "0");
        }
    }
}

}  // namespace
