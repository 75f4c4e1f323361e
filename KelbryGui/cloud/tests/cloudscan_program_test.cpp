// Torvane.exe against the vendor stand-in: a second start hands its file to the running
// instance, which shows its single-file scan and scans it; after a restart the history page
// still lists what was scanned (the screenshots show both).
#include <winsock2.h>

#include <gtest/gtest.h>

#include "cloud/tests/cloudscan_test_support.h"
#include "shell/tests/program_harness.h"
#include "shell/tests/vendor_usage_reports.h"

#include <md5_hex.h>
#include <random>

namespace {

using namespace program_harness;
using cloudtest::TempFile;

// The single-file scan page is the one page with a progress bar: shown while it is.
bool ScanPageShown(HWND mainWindow) {
    HWND bar = FindDescendantOfClass(mainWindow, L"msctls_progress32");
    return bar && IsWindowVisible(bar);
}

// The history list: the one child of the displayed page in the cloud frame's page host, once
// that page is neither the global scan (the frame opens on it) nor the single-file scan.
HWND HistoryList(HWND mainWindow) {
    HWND frame = FindDescendantOfClass(mainWindow, L"TorvaneCloudscanFrame");
    if (!frame) return nullptr;
    HWND host = GetWindow(frame, GW_CHILD);
    for (HWND page = host ? GetWindow(host, GW_CHILD) : nullptr; page; page = GetWindow(page, GW_HWNDNEXT)) {
        wchar_t name[64] = L"";
        GetClassNameW(page, name, 64);
        bool other =
            wcscmp(name, L"TorvaneCloudGlobalScanView") == 0 || FindDescendantOfClass(page, L"msctls_progress32");
        if (IsWindowVisible(page) && !other && GetWindow(page, GW_CHILD)) return GetWindow(page, GW_CHILD);
    }
    return nullptr;
}

class GuiCloudscanProgram : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        rtlInitializeBaseLibrary();
    }
    static void TearDownTestSuite() { WSACleanup(); }
};

TEST_F(GuiCloudscanProgram, SecondStartScansInTheRunningInstanceAndTheHistoryOutlivesARestart) {
    std::mt19937 random(GetTickCount());
    std::string content(6000, '\0');
    for (char& c : content) c = static_cast<char>(random());
    TempFile file(L"handed over to torvane.exe", content);
    const std::string md5 = Md5Hex(content);
    // A history that starts empty (the test holds the application-data folder).
    DeleteFileW(AppDataFile(L"filetrace.db").c_str());
    {
        Program torvane(L"Torvane.exe");
        HWND window = torvane.WaitForVisibleMainWindow(60000);
        ASSERT_NE(window, nullptr);
        PostMessageW(window, WM_COMMAND, kShowCloudHistory, 0);
        ASSERT_TRUE(WaitFor([&] { return !ScanPageShown(window); }, 5000)) << "the history page is not shown";
        // The automatic defense is on (its default) once the global scan has made its popup: the
        // second start's modules are then checked too, and they join the history.
        ASSERT_TRUE(WaitFor([&] { return torvane.TopWindow(L"TorvaneCloudsecDefenseFrm") != nullptr; }, 30000));

        Program second(L"Torvane.exe", L"open \"" + file.Path() + L"\"");
        ASSERT_TRUE(second.Wait(15000));
        EXPECT_TRUE(WaitFor([&] { return ScanPageShown(window); }, 5000)) << "the scan page was not selected";
        EXPECT_TRUE(WaitFor([&] { return Fields(Control("results " + md5))["known"] == "1"; }, 30000))
            << "the handed-over file was not scanned";
        Sleep(1500);  // the results reach the page
        EXPECT_TRUE(SaveWindowShot(window, ScreenshotPath(L"program_cloudscan_handover.bmp")));
    }
    // The next start lists the file on the history page from the trace database.
    Program torvane(L"Torvane.exe");
    HWND window = torvane.WaitForVisibleMainWindow(60000);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_COMMAND, kShowCloudHistory, 0);
    // The file's row, loaded from the database in the first tick, opens the file's detail
    // dialog. The modules that the defense checked meanwhile have rows too, in any order: the
    // row is found by its name, and brought into view as a user does, by typing its first letter.
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = HistoryList(window)) != nullptr; }, 10000)) << "no history page";
    RemoteList rows(torvane.Handle(), list);
    ASSERT_TRUE(rows.Ready());
    int row = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            std::vector<RemoteRow> names = rows.Rows(1);
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i].cells[0] == file.Name()) {
                    if (names[i].selected) row = static_cast<int>(i);
                    else  // selects the next row of that letter
                        PostMessageW(list, WM_KEYDOWN, towupper(file.Name()[0]), 0);
                }
            return row >= 0;
        },
        15000, 200))
        << "the restarted history has no row of the file";
    RECT bounds;
    ASSERT_TRUE(WaitFor([&] { return rows.RowRect(row, &bounds); }, 5000)) << "the file's row is not in view";
    EXPECT_TRUE(SaveWindowShot(window, ScreenshotPath(L"program_cloud_history_restart.bmp")));
    const LPARAM inRow = MAKELPARAM(bounds.left + 40, (bounds.top + bounds.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, inRow);
    PostMessageW(list, WM_LBUTTONUP, 0, inRow);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, inRow);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = torvane.TopWindow(L"TorvaneDialog", true)) != nullptr; }, 5000))
        << "no detail dialog for the file's row";
    wchar_t name[MAX_PATH] = {};
    GetDlgItemTextW(dialog, 42003, name, MAX_PATH);
    EXPECT_EQ(std::wstring(name), file.Name());
    EXPECT_TRUE(SaveWindowShot(dialog, ScreenshotPath(L"program_cloud_history_detail.bmp")));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_COMMAND, kShowCloudScan, 0);
    EXPECT_TRUE(WaitFor([&] { return ScanPageShown(window); }, 5000));
}

}  // namespace
