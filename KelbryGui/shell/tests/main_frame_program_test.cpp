// Torvane.exe as a user starts it: the main window on the machine's data, hiding to the tray,
// the tray menu's exit, a second start that hands a path over, "-debug", and the crash reporter.
#include <gtest/gtest.h>

#include "program_harness.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace program_harness;

constexpr UINT kTrayIconId = 1;

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

UINT TrayCallbackMessage() { return RegisterWindowMessageW(L"TrayTaskbarNotifyMsg"); }

// The menu window of a popup menu that the process tracks, or nullptr.
HWND VisibleMenuWindow(DWORD pid) { return TopWindowOf(pid, L"#32768", true); }

std::wstring ReadRecord(const std::wstring& path) {
    std::wstring text;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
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
    HWND window = torvane.WaitForVisibleMainWindow();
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
    const TempFile recordFile(L"torvane-handover-record.txt");
    const TempFile pending(L"pending scan file.txt", ""), handed(L"handed over scan file.txt", "");
    const std::wstring &record = recordFile.Path(), &pendingFile = pending.Path(), &handedFile = handed.Path();
    for (const std::wstring& path : {pendingFile, handedFile}) ASSERT_TRUE(Exists(path)) << "no file to hand over";
    DeleteFileW(record.c_str());  // left by an earlier run
    SetEnvironmentVariableW(L"TORVANE_HANDOVER_RECORD", record.c_str());

    // No instance runs: the path waits until the main window exists, then is scanned.
    Program first(L"TorvaneHandOverHost.exe", L"open \"" + pendingFile + L"\"");
    ASSERT_TRUE(first.Started());
    ASSERT_NE(first.WaitForVisibleMainWindow(), nullptr);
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
        EXPECT_EQ(another.MainWindow(), nullptr);
    }
    EXPECT_TRUE(first.Running());
    EXPECT_EQ(ReadRecord(record), pendingFile + L"\n" + handedFile + L"\n");

    SetEnvironmentVariableW(L"TORVANE_HANDOVER_RECORD", nullptr);
}

// The running instance's prompts (the skin's dialog boxes), visible ones only.
std::vector<HWND> VisiblePrompts(DWORD pid) {
    std::vector<HWND> prompts;
    ForEachProcessWindow(pid, [&prompts](HWND window) {
        if (_wcsicmp(WindowClassName(window).c_str(), L"#32770") == 0 && IsWindowVisible(window))
            prompts.push_back(window);
        return true;
    });
    return prompts;
}

// Files over 20 MiB handed over by two more starts: each start ends while the running instance
// tells the user about its file, and the second prompt comes only once the first is closed.
TEST(GuiMainFrameProgram, PromptsAboutHandedOverFilesComeAfterTheStartsEndAndInTurn) {
    TempFile first(L"first over the limit.bin"), second(L"second over the limit.bin");
    first.Size(21 * 1024 * 1024);
    second.Size(21 * 1024 * 1024);
    Program torvane(L"Torvane.exe", L"");
    ASSERT_NE(torvane.WaitForVisibleMainWindow(60000), nullptr) << "no main window";

    Program one(L"Torvane.exe", L"open " + Quoted(first.Path()));
    EXPECT_TRUE(one.Wait(15000)) << "the start waited for the prompt";
    std::vector<HWND> shown;
    ASSERT_TRUE(WaitFor([&] { return (shown = VisiblePrompts(torvane.Pid())).size() == 1; }, 15000))
        << "no prompt about the file";
    const HWND firstPrompt = shown[0];
    Program two(L"Torvane.exe", L"open " + Quoted(second.Path()));
    EXPECT_TRUE(two.Wait(15000)) << "the start waited for the prompt";
    EXPECT_FALSE(WaitFor([&] { return VisiblePrompts(torvane.Pid()).size() > 1; }, 2000)) << "prompts stacked";
    EXPECT_TRUE(SaveWindowShot(firstPrompt, ScreenshotPath(L"main_frame_handover_prompt.bmp")));

    PostMessageW(firstPrompt, WM_COMMAND, IDCANCEL, 0);  // the user closes it
    ASSERT_TRUE(WaitFor(
        [&] {
            shown = VisiblePrompts(torvane.Pid());
            return shown.size() == 1 && shown[0] != firstPrompt;
        },
        15000))
        << "no prompt about the second file";
    PostMessageW(shown[0], WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return VisiblePrompts(torvane.Pid()).empty(); }, 15000));
}

TEST(GuiMainFrameProgram, MinOptionStartsHiddenInTheTray) {
    Program torvane(L"Torvane.exe", L"-min");
    ASSERT_TRUE(torvane.Started());
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = torvane.MainWindow()) != nullptr; }, 30000));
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
    bool ended = WaitFor(
        [&] {
            windowSeen = windowSeen || torvane.MainWindow() != nullptr;
            return !torvane.Running();
        },
        15000, 20);  // often enough to see a window that shows for a moment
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
