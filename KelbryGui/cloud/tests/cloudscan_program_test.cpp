// Torvane.exe against the vendor stand-in: a second start hands its file to the running
// instance, which shows its single-file scan and scans it; after a restart the history page
// still lists what was scanned (the screenshots show both).
#include <winsock2.h>

#include <gtest/gtest.h>

#include "cloud/tests/cloudscan_test_support.h"
#include "shell/tests/vendor_usage_reports.h"

#include <random>

using namespace cloudtest;

namespace {

constexpr wchar_t kMainWindowClass[] = L"TorvaneMainWnd";
constexpr UINT kCommandShowCloudScan = 1008;
constexpr UINT kCommandShowCloudHistory = 1009;
constexpr UINT kCommandTrayExit = 1020;

std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

template <class Done>
bool WaitFor(Done done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(50);
    }
    return true;
}

// A started Torvane.exe; ended through the tray menu's exit when the object goes.
class Program {
public:
    explicit Program(const std::wstring& arguments) {
        std::wstring commandLine = L"\"" + BinFolder() + L"Torvane.exe\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {sizeof(startup)};
        started_ = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &info_) != FALSE;
        if (started_) CloseHandle(info_.hThread);
    }
    ~Program() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            if (HWND window = Window()) PostMessageW(window, WM_COMMAND, kCommandTrayExit, 0);
            if (WaitForSingleObject(info_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(info_.hProcess, 99);
        }
        CloseHandle(info_.hProcess);
    }
    bool Wait(DWORD ms) const { return WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0; }
    HWND Window() const {
        for (HWND window = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); window;
             window = FindWindowExW(nullptr, window, kMainWindowClass, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == info_.dwProcessId) return window;
        }
        return nullptr;
    }
    DWORD Pid() const { return info_.dwProcessId; }
    HWND WaitForVisibleWindow() const {
        HWND window = nullptr;
        WaitFor([&] { return (window = Window()) != nullptr && IsWindowVisible(window); }, 60000);
        return window;
    }

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
};

// The single-file scan page is the one page with a progress bar: shown while it is.
bool ScanPageShown(HWND mainWindow) {
    HWND bar = nullptr;
    EnumChildWindows(
        mainWindow,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpiW(name, L"msctls_progress32") != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&bar));
    return bar && IsWindowVisible(bar);
}

// The history list: the one child of the displayed page in the cloud frame's page host.
HWND HistoryList(HWND mainWindow) {
    HWND frame = nullptr;
    EnumChildWindows(
        mainWindow,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (lstrcmpW(name, L"TorvaneCloudscanFrame") != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&frame));
    if (!frame) return nullptr;
    HWND host = GetWindow(frame, GW_CHILD);
    for (HWND page = host ? GetWindow(host, GW_CHILD) : nullptr; page; page = GetWindow(page, GW_HWNDNEXT))
        if (IsWindowVisible(page) && GetWindow(page, GW_CHILD)) return GetWindow(page, GW_CHILD);
    return nullptr;
}

// The process's visible detail dialog, or nullptr.
HWND VisibleDetailDialog(DWORD pid) {
    for (HWND dialog = FindWindowExW(nullptr, nullptr, L"TorvaneDialog", nullptr); dialog;
         dialog = FindWindowExW(nullptr, dialog, L"TorvaneDialog", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(dialog, &owner);
        if (owner == pid && IsWindowVisible(dialog)) return dialog;
    }
    return nullptr;
}

std::string Md5Text(const std::string& content) {
    // The stand-in names a file by its MD5; it reports what it scanned under it.
    UCHAR digest[16] = {};
    MiscRtlBuildMd5raw(content.data(), content.size(), digest);
    PMX_STRING hex = rtlBufferToHexString(digest, 16);
    std::wstring wide = rtlGetStringOrEmpty(hex);
    ObrtlDereferenceObject(hex);
    std::string text;
    for (wchar_t c : wide) text += static_cast<char>(towlower(c));
    return text;
}

class GuiCloudscanProgram : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        rtlInitializeBaseLibrary();
    }
    static void TearDownTestSuite() { WSACleanup(); }
    static std::wstring Shot(const wchar_t* name) { return BuildTreePath(CLOUDSCAN_SCREENSHOT_DIR, name); }
};

TEST_F(GuiCloudscanProgram, SecondStartScansInTheRunningInstanceAndTheHistoryOutlivesARestart) {
    std::mt19937 random(GetTickCount());
    std::string content(6000, '\0');
    for (char& c : content) c = static_cast<char>(random());
    TempFile file(L"handed over to torvane.exe", content);
    const std::string md5 = Md5Text(content);
    // A history of this file only (the test holds the application-data folder).
    wchar_t appData[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    DeleteFileW((std::wstring(appData) + L"\\Torvane\\filetrace.db").c_str());
    {
        Program torvane(L"");
        HWND window = torvane.WaitForVisibleWindow();
        ASSERT_NE(window, nullptr);
        PostMessageW(window, WM_COMMAND, kCommandShowCloudHistory, 0);
        ASSERT_TRUE(WaitFor([&] { return !ScanPageShown(window); }, 5000)) << "the history page is not shown";

        Program second(L"open \"" + file.Path() + L"\"");
        ASSERT_TRUE(second.Wait(15000));
        EXPECT_TRUE(WaitFor([&] { return ScanPageShown(window); }, 5000)) << "the scan page was not selected";
        EXPECT_TRUE(WaitFor([&] { return Fields(Control("results " + md5))["known"] == "1"; }, 30000))
            << "the handed-over file was not scanned";
        Sleep(1500);  // the results reach the page
        EXPECT_TRUE(SaveWindowShot(window, Shot(L"program_cloudscan_handover.bmp")));
    }
    // The next start lists the file on the history page from the trace database.
    Program torvane(L"");
    HWND window = torvane.WaitForVisibleWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_COMMAND, kCommandShowCloudHistory, 0);
    Sleep(4000);  // the database is loaded in the first tick
    EXPECT_TRUE(SaveWindowShot(window, Shot(L"program_cloud_history_restart.bmp")));
    // Its only row opens the detail dialog of the file: the row came from the database.
    HWND list = HistoryList(window);
    ASSERT_NE(list, nullptr);
    const LPARAM firstRow = MAKELPARAM(40, 34);  // below the header, inside the first row
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, firstRow);
    PostMessageW(list, WM_LBUTTONUP, 0, firstRow);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, firstRow);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = VisibleDetailDialog(torvane.Pid())) != nullptr; }, 5000))
        << "no detail dialog: the restarted history has no row";
    wchar_t name[MAX_PATH] = {};
    GetDlgItemTextW(dialog, 42003, name, MAX_PATH);
    EXPECT_EQ(std::wstring(name), file.Name());
    EXPECT_TRUE(SaveWindowShot(dialog, Shot(L"program_cloud_history_detail.bmp")));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    PostMessageW(window, WM_COMMAND, kCommandShowCloudScan, 0);
    EXPECT_TRUE(WaitFor([&] { return ScanPageShown(window); }, 5000));
}

}  // namespace
