// The tests' client of the vendor stand-in's control port leaves no connection behind. The tests
// send thousands of commands, and each connection left waiting to close is one more row of the
// TCP table that the program under test reads on every connection pass, in the same network
// namespace.
#include <gtest/gtest.h>

#include "vendor_control_line.h"

#include <iphlpapi.h>

#include <vector>

namespace {

// Rows of the system's TCP table that wait to close after a talk with the control port.
int ControlRowsWaitingToClose() {
    ULONG size = 0;
    GetTcpTable(nullptr, &size, FALSE);
    std::vector<BYTE> buffer(size + 64 * sizeof(MIB_TCPROW));
    size = static_cast<ULONG>(buffer.size());
    if (GetTcpTable(reinterpret_cast<PMIB_TCPTABLE>(buffer.data()), &size, FALSE) != NO_ERROR) return -1;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(buffer.data());
    int waiting = 0;
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW& row = table->table[i];
        if (row.dwState == MIB_TCP_STATE_TIME_WAIT &&
            ntohs(static_cast<u_short>(row.dwRemotePort)) == vendor_control::kControlPort)
            ++waiting;
    }
    return waiting;
}

}  // namespace

TEST(SmokeVendorControl, CommandsLeaveNoConnectionsWaitingToClose) {
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    const int before = ControlRowsWaitingToClose();
    ASSERT_GE(before, 0) << "no TCP table";
    constexpr int kCommands = 200;
    for (int i = 0; i < kCommands; ++i) ASSERT_EQ(vendor_control::Line("ping").substr(0, 3), "ok ") << "command " << i;
    const int after = ControlRowsWaitingToClose();
    // Other tests talk to the stand-in meanwhile, through the same client.
    EXPECT_LT(after - before, kCommands / 10)
        << before << " rows before " << kCommands << " commands, " << after << " after";
    WSACleanup();
}
