#include <gtest/gtest.h>

#include "net_internal.h"

namespace {

// The idle worker: with a TCP socket it wakes every 100 ms, so that a finished socket is reaped
// as soon as before; with the UDP socket alone it wakes only for the deadline check, once a
// second, instead of ten times.
TEST(KelbrynetWorkerWait, WakesForTheReapOnlyWhileATcpSocketIsRegistered) {
    struct Case {
        bool tcpSockets;
        ULONGLONG sinceDeadlineCheck;
        DWORD wait;
    } const cases[] = {
        {true, 0, 100},    {true, 950, 100}, {true, 5000, 100}, {false, 0, 1000},
        {false, 400, 600}, {false, 999, 1},  {false, 1000, 0},  {false, 7000, 0},  // a check that is due runs at once
    };
    for (const Case& c : cases)
        EXPECT_EQ(net_idle_wait_ms(c.tcpSockets, c.sinceDeadlineCheck), c.wait)
            << "tcp " << c.tcpSockets << ", " << c.sinceDeadlineCheck << " ms since the deadline check";
}

}  // namespace
