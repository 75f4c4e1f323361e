// The installer's calls: "-StatInstall" and "-StatUninstall" each send one report to the
// statistics endpoint and end after about five seconds, without a window.
#include "vendor_usage_reports.h"

#include <gtest/gtest.h>
#include <process_windows.h>
#include <program_folder.h>

#include <set>
#include <string>

namespace {

bool HasMainWindow(DWORD pid) {
    auto isMain = [](HWND window) { return _wcsicmp(WindowClassName(window).c_str(), L"TorvaneMainWnd") == 0; };
    return FirstProcessWindow(pid, isMain) != nullptr;
}

PROCESS_INFORMATION StartTorvane(const wchar_t* option) {
    std::wstring commandLine = L"\"" + ProgramFolder() + L"Torvane.exe\" " + option;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    return process;
}

TEST(GuiMainFrameStatistics, InstallerCallsSendOneReportEachAndEndAfterFiveSecondsWithoutWindow) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const int before = CountUsage();
    ASSERT_GE(before, 0) << "vendor stand-in not answering";

    const DWORD start = GetTickCount();
    PROCESS_INFORMATION install = StartTorvane(L"-StatInstall");
    PROCESS_INFORMATION uninstall = StartTorvane(L"/statuninstall");
    ASSERT_NE(install.hProcess, nullptr);
    ASSERT_NE(uninstall.hProcess, nullptr);
    HANDLE both[] = {install.hProcess, uninstall.hProcess};
    bool windowSeen = false;
    DWORD wait;
    // The 50 ms wait is also the polling interval for the window check. If a process hangs, the
    // loop gives up after 30000 ms with wait still at WAIT_TIMEOUT.
    while ((wait = WaitForMultipleObjects(2, both, TRUE, 50)) == WAIT_TIMEOUT && GetTickCount() - start < 30000)
        windowSeen = windowSeen || HasMainWindow(install.dwProcessId) || HasMainWindow(uninstall.dwProcessId);
    const DWORD elapsed = GetTickCount() - start;
    ASSERT_EQ(wait, WAIT_OBJECT_0) << "still running after " << elapsed << " ms";
    EXPECT_GE(elapsed, 4900u);
    EXPECT_LT(elapsed, 15000u);
    EXPECT_FALSE(windowSeen);
    for (PROCESS_INFORMATION* process : {&install, &uninstall}) {
        DWORD code = 1;
        GetExitCodeProcess(process->hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process->hThread);
        CloseHandle(process->hProcess);
    }

    ASSERT_EQ(CountUsage(), before + 2);
    std::set<std::string> actions;
    // With before = 3 the new rows are 3 and 4. The processes race, so the row order is open and
    // the actions are compared as a set.
    for (int i = before; i < before + 2; ++i) {
        auto row = Fields(Control("get usage " + std::to_string(i)));
        actions.insert(row["action"]);
        EXPECT_EQ(row["launch_mode"], "0");
        EXPECT_EQ(row["run_time"], "0");
    }
    EXPECT_EQ(actions, (std::set<std::string>{"1", "2"}));
    WSACleanup();
}

}  // namespace
