// Torvane.exe as a user starts it: the main window on the machine's data, hiding to the tray,
// the tray menu's exit, a second start that hands a path over, "-debug", and the crash reporter.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMainWindowClass[] = L"TorvaneMainWnd";
constexpr UINT kTrayIconId = 1;
constexpr UINT kTrayExitCommand = 1020;

std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring AppDataFile(const wchar_t* name) {
    wchar_t appData[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    std::wstring folder = std::wstring(appData) + L"\\Torvane";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

template <class Done>
bool WaitFor(Done done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// A started program; ended (by the tray exit, else by force) when the object goes.
class Program {
public:
    Program(const std::wstring& exe, const std::wstring& arguments) {
        std::wstring commandLine = L"\"" + BinFolder() + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {sizeof(startup)};
        started_ = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &info_) != FALSE;
        started_at_ = GetTickCount();
        if (started_) CloseHandle(info_.hThread);
    }
    ~Program() {
        if (!started_) return;
        if (Running()) {
            if (HWND window = Window()) PostMessageW(window, WM_COMMAND, kTrayExitCommand, 0);
            if (!Wait(15000)) TerminateProcess(info_.hProcess, 99);
            WaitForSingleObject(info_.hProcess, 5000);
        }
        CloseHandle(info_.hProcess);
    }

    bool Started() const { return started_; }
    bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    bool Wait(DWORD ms) const { return WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }
    DWORD Pid() const { return info_.dwProcessId; }
    DWORD MillisecondsSinceStart() const { return GetTickCount() - started_at_; }

    // This program's main window, nullptr while it has none.
    HWND Window() const {
        for (HWND window = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); window;
             window = FindWindowExW(nullptr, window, kMainWindowClass, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == info_.dwProcessId) return window;
        }
        return nullptr;
    }
    HWND WaitForVisibleWindow(DWORD ms = 30000) const {
        HWND window = nullptr;
        WaitFor([&] { return (window = Window()) != nullptr && IsWindowVisible(window); }, ms);
        return window;
    }

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
    DWORD started_at_ = 0;
};

// The whole screen (the virtual desktop with its task bar and tray) as a 32-bit BMP.
bool SaveScreen(const std::wstring& path) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    // Screen pixels carry no alpha: make them opaque so that viewers show them as they are.
    for (DWORD* pixel = static_cast<DWORD*>(bits), *end = pixel + width * height; pixel < end; ++pixel)
        *pixel |= 0xFF000000;
    BITMAPFILEHEADER header = {};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    const DWORD bytes = static_cast<DWORD>(width) * height * 4;
    header.bfSize = header.bfOffBits + bytes;
    bool saved = false;
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        saved = fwrite(&header, sizeof(header), 1, file) == 1 &&
                fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file) == 1 && fwrite(bits, 1, bytes, file) == bytes;
        saved = fclose(file) == 0 && saved;
    }
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

std::wstring ScreenshotPath(const wchar_t* name) {
    std::string folder = MAINFRAME_SCREENSHOT_DIR;
    std::wstring wide(folder.begin(), folder.end());
    if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
    CreateDirectoryW(wide.c_str(), nullptr);
    return wide + L"/" + name;
}

UINT TrayCallbackMessage() { return RegisterWindowMessageW(L"TrayTaskbarNotifyMsg"); }

// The menu window of a popup menu that the process tracks, or nullptr.
HWND VisibleMenuWindow(DWORD pid) {
    for (HWND menu = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu;
         menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(menu, &owner);
        if (owner == pid && IsWindowVisible(menu)) return menu;
    }
    return nullptr;
}

std::wstring ReadRecord(const std::wstring& path) {
    std::wstring text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    wchar_t buffer[1024];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read / 2);
    CloseHandle(file);
    return text;
}

SIZE ClientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

TEST(GuiMainFrameProgram, ShowsTheMainWindowHidesToTheTrayAndEndsThroughTheTrayMenu) {
    const std::wstring config = AppDataFile(L"config.xml");
    DeleteFileW(config.c_str());

    Program torvane(L"Torvane.exe", L"");
    ASSERT_TRUE(torvane.Started());
    HWND window = torvane.WaitForVisibleWindow();
    ASSERT_NE(window, nullptr) << "no main window";
    std::printf("main window visible after %lu ms\n", torvane.MillisecondsSinceStart());
    SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, 980);
    EXPECT_EQ(client.cy, 570);

    // A few seconds of statistics: process count, CPU load and memory in the status panel, the
    // CPU graph in the tray.
    Sleep(3000);
    EXPECT_TRUE(SaveScreen(ScreenshotPath(L"main_frame_start.bmp")));

    // The minimise and close buttons hide the window; a click on the tray icon brings it back.
    for (WPARAM command : {SC_MINIMIZE, SC_CLOSE}) {
        PostMessageW(window, WM_SYSCOMMAND, command, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(window); }, 5000)) << command;
        EXPECT_TRUE(torvane.Running());
        EXPECT_TRUE(IsWindow(window));
        PostMessageW(window, TrayCallbackMessage(), kTrayIconId, WM_LBUTTONDOWN);
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 5000)) << command;
    }

    // The tray menu: its last item, "退出", ends the program.
    PostMessageW(window, TrayCallbackMessage(), kTrayIconId, WM_RBUTTONDOWN);
    HWND menu = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (menu = VisibleMenuWindow(torvane.Pid())) != nullptr; }, 5000)) << "no tray menu";
    Sleep(300);
    EXPECT_TRUE(SaveScreen(ScreenshotPath(L"main_frame_tray_menu.bmp")));
    PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(menu, WM_KEYUP, VK_UP, 0xC0000000);
    Sleep(200);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(menu, WM_KEYUP, VK_RETURN, 0xC0000000);
    ASSERT_TRUE(torvane.Wait(20000)) << "the tray menu's exit did not end the program";
    EXPECT_EQ(torvane.ExitCode(), 0u);
    EXPECT_TRUE(Exists(config)) << "config.xml not written at exit";
}

TEST(GuiMainFrameProgram, SecondStartHandsItsPathToTheRunningInstanceAndEnds) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring record = std::wstring(temp) + L"torvane-handover-record.txt";
    const std::wstring pendingFile = std::wstring(temp) + L"pending scan file.txt";
    const std::wstring handedFile = std::wstring(temp) + L"handed over scan file.txt";
    for (const std::wstring& path : {pendingFile, handedFile}) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    DeleteFileW(record.c_str());
    SetEnvironmentVariableW(L"TORVANE_HANDOVER_RECORD", record.c_str());

    // No instance runs: the path waits until the main window exists, then is scanned.
    Program first(L"TorvaneHandOverHost.exe", L"open \"" + pendingFile + L"\"");
    ASSERT_TRUE(first.Started());
    ASSERT_NE(first.WaitForVisibleWindow(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return ReadRecord(record) == pendingFile + L"\n"; }, 5000)) << ReadRecord(record);

    // A second start with a path in its short form: the running instance scans the long form.
    wchar_t shortForm[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(handedFile.c_str(), shortForm, MAX_PATH), 0u);
    Program second(L"Torvane.exe", L"open " + std::wstring(shortForm));
    ASSERT_TRUE(second.Wait(15000)) << "the second instance did not end";
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(WaitFor([&] { return ReadRecord(record) == pendingFile + L"\n" + handedFile + L"\n"; }, 5000))
        << ReadRecord(record);

    // Other second starts end at once and leave the first running.
    for (const wchar_t* arguments : {L"", L"-debug", L"open"}) {
        Program another(L"Torvane.exe", arguments);
        EXPECT_TRUE(another.Wait(15000)) << "\"" << std::string(arguments, arguments + wcslen(arguments)) << "\"";
        EXPECT_EQ(another.Window(), nullptr);
    }
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(ReadRecord(record), pendingFile + L"\n" + handedFile + L"\n");

    SetEnvironmentVariableW(L"TORVANE_HANDOVER_RECORD", nullptr);
    for (const std::wstring& path : {pendingFile, handedFile, record}) DeleteFileW(path.c_str());
}

TEST(GuiMainFrameProgram, MinOptionStartsHiddenInTheTray) {
    Program torvane(L"Torvane.exe", L"-min");
    ASSERT_TRUE(torvane.Started());
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = torvane.Window()) != nullptr; }, 30000));
    Sleep(500);
    EXPECT_FALSE(IsWindowVisible(window));
    PostMessageW(window, TrayCallbackMessage(), kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(window) != FALSE; }, 5000));
    SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, 980);
    EXPECT_EQ(client.cy, 570);
}

TEST(GuiMainFrameProgram, DebugOptionEndsWithoutAWindow) {
    Program torvane(L"Torvane.exe", L"-debug");
    ASSERT_TRUE(torvane.Started());
    bool windowSeen = false;
    bool ended = WaitFor([&] {
        windowSeen = windowSeen || torvane.Window() != nullptr;
        return !torvane.Running();
    }, 15000);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(torvane.ExitCode(), 0u);
}

TEST(GuiMainFrameProgram, CrashLeavesAMinidumpAndStartsTheProgramAgainHidden) {
    const std::wstring marker = AppDataFile(L"crash-probe-restarted.txt");
    DeleteFileW(marker.c_str());
    std::vector<std::wstring> before;
    WIN32_FIND_DATAW found;
    const std::wstring pattern = AppDataFile(L"crash-*.dmp");
    auto dumps = [&] {
        std::vector<std::wstring> names;
        HANDLE search = FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do names.push_back(found.cFileName);
        while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    };
    for (const std::wstring& name : dumps()) DeleteFileW(AppDataFile(name.c_str()).c_str());

    Program probe(L"TorvaneCrashProbe.exe", L"");
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.Wait(30000));
    EXPECT_EQ(probe.ExitCode(), (DWORD)EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(dumps().size(), 1u);
    EXPECT_TRUE(WaitFor([&] { return Exists(marker); }, 10000)) << "not started again with -min";
    for (const std::wstring& name : dumps()) DeleteFileW(AppDataFile(name.c_str()).c_str());
    DeleteFileW(marker.c_str());
}

}  // namespace
