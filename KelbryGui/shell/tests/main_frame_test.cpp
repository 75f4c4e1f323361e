// The main window in this process: its size rule, hiding to the tray, closing, the hand-over
// receiver, the statistics observer and the navigation commands while no content frame exists.
#include <gtest/gtest.h>

#include "app/action_prompts.h"
#include "app/cloud_handover.h"
#include "app/settings.h"
#include "app/shell_effects.h"
#include "shell/main_frame.h"
#include "shell/path_handover.h"
#include "shell/tests/program_harness.h"

#include <message_pump.h>
#include <mobrelix/mobrelix.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a real CMainFrame on the test's own thread, drives it with sent and posted messages and
// reads the result through Win32 calls and the frame's accessors. Environment prepares the
// libraries, the module and the settings once; the fixture then makes one frame per test and
// destroys it afterwards. No application loop runs here, so timers, posted messages and calls from
// other threads are served while PumpFor or PumpUntil runs, and a test that waits for them has to
// wait that way. The quit message of a destroyed frame lands in this same queue, where the pump
// skips it and DrainQuit fetches it.
WTL::CAppModule g_testModule;

using message_pump::Pump;
using message_pump::PumpUntil;
using message_pump::WaitFor;

SIZE ClientSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so right and bottom are the width and the height.
    return {client.right, client.bottom};
}

// Takes the place of the cloud scan and counts the calls. The path is copied into a string, so it
// can be compared after the caller's buffer has gone.
class RecordingScanTarget : public CloudScanTarget {
public:
    void StartFileScan(LPCWSTR path) override {
        ++calls;
        lastPath = path;
    }
    int calls = 0;
    std::wstring lastPath;
};

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        rtlInitializeBaseLibrary();
        g_testModule.Init(nullptr, GetModuleHandleW(nullptr));
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        cfgInitialize();
    }
};
// The registration happens during static initialisation, before the tests run. Googletest takes
// ownership of the object, so nothing here deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

class GuiMainFrame : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new CMainFrame;
        ASSERT_NE(frame_->CreateEx(), nullptr);
        window_ = frame_->m_hWnd;
        // Registers the window as the main one; the close test checks that this entry is cleared
        // again.
        SetMainWindow(window_);
    }

    void TearDown() override {
        // The scan target is a local of the test body and no longer exists at this point, so it is
        // unhooked before the window is destroyed.
        SetCloudScanTarget(nullptr);
        // Some tests have already destroyed the window. Where it still exists it must go before
        // the frame object, which handles the messages sent during destruction.
        if (IsWindow(window_)) DestroyWindow(window_);
        DrainQuit();
        delete frame_;
    }

    // The frame ends the thread's loop when it is destroyed; the test's loop goes on.
    static int DrainQuit() {
        MSG msg;
        // -1 means that no quit message was waiting, which keeps that case apart from a real exit
        // code.
        int code = -1;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) code = static_cast<int>(msg.wParam);
        return code;
    }

    void ShowFrame() {
        ShowWindow(window_, SW_SHOWNORMAL);
        Pump(20);
    }

    CMainFrame* frame_ = nullptr;
    HWND window_ = nullptr;
};

TEST(GuiMainFrameSize, ClientSizeFollowsTheWorkAreaWidth) {
    struct Case {
        int width;
        // 1024 and 1025 pin the switch: a work area up to 1024 wide gives 790 by 480, and from
        // 1025 on it gives 980 by 570.
        LONG cx, cy;
    } cases[] = {{800, 790, 480}, {1024, 790, 480}, {1025, 980, 570}, {1280, 980, 570}, {1920, 980, 570}};
    for (const Case& c : cases) {
        SIZE size = MainWindowClientSize(c.width);
        EXPECT_EQ(size.cx, c.cx) << c.width;
        EXPECT_EQ(size.cy, c.cy) << c.width;
    }
}

TEST_F(GuiMainFrame, StartsAtTheWorkAreaSizeAndCannotBeMadeSmaller) {
    RECT workArea;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    // The sizes expected below hold for a work area wider than 1024, so another desktop would make
    // them meaningless.
    ASSERT_EQ(workArea.right - workArea.left, 1280) << "the test desktop is 1280 pixels wide";
    SIZE client = ClientSize(window_);
    EXPECT_EQ(client.cx, 980);
    EXPECT_EQ(client.cy, 570);
    wchar_t title[64] = {};
    GetWindowTextW(window_, title, 64);
    EXPECT_STREQ(title, L"Torvane进程管家");

    MINMAXINFO info = {};
    // The minimum is an outer size, frame included. The window was created at exactly its minimum,
    // so its present outer rectangle is the expected answer.
    SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    RECT window;
    GetWindowRect(window_, &window);
    EXPECT_EQ(info.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(info.ptMinTrackSize.y, window.bottom - window.top);

    ShowFrame();
    // Asks from code for an outer size of 300 by 200, without a drag by the user; the client area
    // must still come out at 980 by 570.
    SetWindowPos(window_, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    client = ClientSize(window_);
    EXPECT_EQ(client.cx, 980);
    EXPECT_EQ(client.cy, 570);
    SetWindowPos(window_, nullptr, 0, 0, 1100, 700, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_GT(ClientSize(window_).cx, 980) << "growing stays possible";
}

TEST_F(GuiMainFrame, LayoutPutsRibbonOnTopStatusAtTheBottomAndTheTabHostBetween) {
    ShowFrame();
    RECT ribbon, status, host, client;
    GetClientRect(window_, &client);
    GetWindowRect(frame_->Ribbon(), &ribbon);
    GetWindowRect(frame_->m_hWndStatusBar, &status);
    GetWindowRect(frame_->TabHost(), &host);
    // GetWindowRect answers in screen coordinates. Each rectangle is mapped as two points into the
    // client area, so that the edges can be compared with each other and with the client
    // rectangle.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&ribbon), 2);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&status), 2);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&host), 2);
    EXPECT_EQ(ribbon.top, 0);
    EXPECT_EQ(ribbon.right - ribbon.left, client.right);
    EXPECT_GT(ribbon.bottom, 0);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_GT(status.bottom - status.top, 0);
    EXPECT_EQ(host.top, ribbon.bottom);
    EXPECT_EQ(host.bottom, status.top);
    EXPECT_TRUE(IsWindowVisible(frame_->TabHost()));
}

TEST_F(GuiMainFrame, MinimiseAndCloseButtonsHideTheWindowAndKeepTheTrayIcon) {
    // Windows uses the low four bits of a system command for itself. SC_MINIMIZE | 2 therefore
    // checks that the frame masks them off before it compares.
    for (WPARAM command : {SC_MINIMIZE, SC_CLOSE, SC_MINIMIZE | 2}) {
        ShowFrame();
        ASSERT_TRUE(IsWindowVisible(window_));
        SendMessageW(window_, WM_SYSCOMMAND, command, 0);
        EXPECT_TRUE(IsWindow(window_)) << command;
        EXPECT_FALSE(IsWindowVisible(window_)) << command;
        // The window has to be hidden instead of minimised, so the default handling of the command
        // must not run as well.
        EXPECT_FALSE(IsIconic(window_)) << command;
        EXPECT_TRUE(frame_->TrayIcon().HasIcon()) << command;
    }
}

TEST_F(GuiMainFrame, LeftClickOnTheTrayIconTogglesTheWindowInItsFormerState) {
    const UINT tray = frame_->TrayIcon().CallbackMessage();
    ShowFrame();
    // Imitates the shell's notification: the icon's id in wParam and the mouse message in lParam.
    SendMessageW(window_, tray, CMainFrame::kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsWindowVisible(window_));
    SendMessageW(window_, tray, CMainFrame::kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_FALSE(IsZoomed(window_));

    ShowWindow(window_, SW_MAXIMIZE);
    SendMessageW(window_, tray, CMainFrame::kTrayIconId, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsWindowVisible(window_));
    // The second of two quick clicks arrives as a double-click message, so that one has to toggle
    // the window too.
    SendMessageW(window_, tray, CMainFrame::kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_TRUE(IsZoomed(window_));

    SendMessageW(window_, tray, 7, WM_LBUTTONDOWN);  // another icon's id
    EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(GuiMainFrame, TrayMenuShowAndHideCommands) {
    ShowFrame();
    SendMessageW(window_, WM_COMMAND, ID_TRAY_HIDE, 0);
    EXPECT_FALSE(IsWindowVisible(window_));
    SendMessageW(window_, WM_COMMAND, ID_TRAY_SHOW, 0);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_TRUE(frame_->TrayIcon().HasIcon());
}

TEST_F(GuiMainFrame, CloseRemovesTheTrayIconAndEndsTheMessageLoop) {
    ShowFrame();
    // Clears any older quit message, so that the code read below comes from this close.
    DrainQuit();
    SendMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(frame_->TrayIcon().HasIcon());
    EXPECT_EQ(DrainQuit(), 1);
    // SetUp registered this window; after its destruction the entry must be empty, or later users
    // would get a dead handle.
    EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST_F(GuiMainFrame, TrayExitCommandClosesTheWindow) {
    // The command is posted, not sent, so it takes effect only once the pump below dispatches it.
    PostMessageW(window_, WM_COMMAND, ID_TRAY_EXIT, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window_); }));
}

TEST_F(GuiMainFrame, HandedOverPathReachesTheCloudScanInItsLongForm) {
    const program_harness::TempFile file(L"main frame hand-over file.txt", "");
    const std::wstring& longPath = file.Path();
    ASSERT_NE(GetFileAttributesW(longPath.c_str()), INVALID_FILE_ATTRIBUTES);
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH), 0u);
    ASSERT_NE(std::wstring(shortPath), longPath) << "no short form to test with";

    RecordingScanTarget target;
    SetCloudScanTarget(&target);
    ASSERT_TRUE(SendPathToRunningInstance(shortPath));  // finds this window by its class
    EXPECT_EQ(target.calls, 1);
    wchar_t expected[MAX_PATH] = {};
    GetLongPathNameW(longPath.c_str(), expected, MAX_PATH);
    EXPECT_EQ(target.lastPath, expected);

    const CRibbonTabbedCtrlView& ribbon = frame_->Ribbon();
    ASSERT_GE(ribbon.SelectedItem(), 0);
    EXPECT_EQ(ribbon.VisibleItems()[ribbon.SelectedItem()].command, (UINT)ID_VIEW_CLOUD_SCAN);
}

// The scan page's prompts as a user meets them: each one stays open, with its message loop
// running, until the test closes it (the n-th prompt closes once n closes were asked for).
struct UserAtPrompts {
    std::mutex lock;
    std::vector<std::wstring> shown;
    std::atomic<int> open{0}, deepest{0}, closes{0};
} g_user;

int AskAndWaitForTheUser(HWND, LPCWSTR, LPCWSTR, LPCWSTR content, const TaskCommonButton*, UINT, int, int) {
    size_t ordinal;
    {
        std::lock_guard<std::mutex> hold(g_user.lock);
        g_user.shown.push_back(content ? content : L"");
        ordinal = g_user.shown.size();
    }
    const int open = ++g_user.open;
    if (open > g_user.deepest) g_user.deepest = open;
    PumpUntil([ordinal] { return g_user.closes >= static_cast<int>(ordinal); }, 20000);
    --g_user.open;
    return kButtonCancel;
}

std::vector<std::wstring> ShownPrompts() {
    std::lock_guard<std::mutex> hold(g_user.lock);
    return g_user.shown;
}

class GuiMainFrameHandOver : public GuiMainFrame {
protected:
    void SetUp() override {
        GuiMainFrame::SetUp();
        g_user.shown.clear();
        g_user.open = g_user.deepest = g_user.closes = 0;
        ShellEffects effects = CurrentShellEffects();
        effects.prompts.ask = AskAndWaitForTheUser;
        previous_ = SetShellEffects(&effects);
        ShowFrame();  // the program's own scan page takes the paths
    }
    void TearDown() override {
        g_user.closes = 1000;
        SetShellEffects(&previous_);
        GuiMainFrame::TearDown();
    }
    ShellEffects previous_ = {};
};

// A second start waits in SendMessageW only while the running instance reads the path: the scan
// page's prompt about the file comes after. A third start meanwhile is released too, and its
// prompt follows once the first has been closed, never on top of it.
TEST_F(GuiMainFrameHandOver, SecondStartsAreReleasedBeforeThePromptAndPromptsComeInTurn) {
    program_harness::TempFile first(L"hand-over first 21 MiB.bin"), second(L"hand-over second 21 MiB.bin");
    first.Size(21 * 1024 * 1024);
    second.Size(21 * 1024 * 1024);
    std::atomic<bool> firstSent{false}, secondSent{false}, done{false};
    bool firstFreeWhilePromptOpen = false, secondFreeWhilePromptOpen = false, secondPromptAfterFirst = false;
    std::thread starts([&] {
        std::thread a([&] { SendPathToRunningInstance(first.Path().c_str()), firstSent = true; });
        WaitFor([] { return g_user.open == 1; }, 10000, 10);
        firstFreeWhilePromptOpen = WaitFor([&] { return firstSent.load(); }, 5000, 10) && g_user.open == 1;
        std::thread b([&] { SendPathToRunningInstance(second.Path().c_str()), secondSent = true; });
        secondFreeWhilePromptOpen = WaitFor([&] { return secondSent.load(); }, 5000, 10) && ShownPrompts().size() == 1;
        g_user.closes = 1;  // the user closes the first prompt
        secondPromptAfterFirst = WaitFor([] { return ShownPrompts().size() == 2 && g_user.open == 1; }, 5000, 10);
        g_user.closes = 2;
        a.join();
        b.join();
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 40000));
    starts.join();
    EXPECT_TRUE(firstFreeWhilePromptOpen) << "the second start waited for the prompt to close";
    EXPECT_TRUE(secondFreeWhilePromptOpen) << "the third start waited, or its prompt came at once";
    EXPECT_TRUE(secondPromptAfterFirst);
    EXPECT_EQ(g_user.deepest, 1) << "prompts stacked";
    const std::vector<std::wstring> shown = ShownPrompts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].find(L"您所提交的文件过大，请重新选择！\r\n文件名称:hand-over first 21 MiB.bin"), 0u)
        << shown[0].size();
    EXPECT_EQ(shown[1].find(L"您所提交的文件过大，请重新选择！\r\n文件名称:hand-over second 21 MiB.bin"), 0u);
}

// A path too long to scan gets the answer that a dropped file of that path gets.
TEST_F(GuiMainFrameHandOver, APathTooLongToScanIsAnswered) {
    const std::wstring name = L"deep file.exe";
    std::wstring longPath = L"C:\\";
    while (longPath.size() < 300) longPath += L"folder\\";
    longPath += name;
    g_user.closes = 1000;  // the user closes it at once
    ASSERT_TRUE(SendPathToRunningInstance(longPath.c_str()));
    ASSERT_TRUE(PumpUntil([] { return !ShownPrompts().empty(); }, 5000)) << "the path was dropped without a word";
    EXPECT_EQ(ShownPrompts()[0], L"您所提交的文件路径过长，无法云扫描！\r\n文件名称:" + name + L"\r\n路径长度:" +
                                     std::to_wstring(longPath.size()));
}

// The statistics come every second. Figures that read as before (an idle machine) redraw
// neither the status panel nor the tray icon; a changed figure redraws both.
TEST_F(GuiMainFrame, EqualStatisticsRedrawNothing) {
    ShowFrame();
    HWND panel = FindWindowExW(window_, nullptr, L"WTL_StatusNavPanelView", nullptr);
    ASSERT_NE(panel, nullptr);
    static EX_FLOAT_RING kernel = {EX_HISTORY_SIZE, 3, 2, {0.25f, 0.125f, 0.5f}};
    static EX_FLOAT_RING user = {EX_HISTORY_SIZE, 3, 2, {0.0f, 0.125f, 0.25f}};
    SystemInfoBlock block = {};
    block.Core.NumberOfProcesses = 12;
    block.Core.CpuUsage = 0.75f;
    block.Core.CpuKernelHistory = &kernel;
    block.Core.CpuUserHistory = &user;
    ObserverEvent event = {SCHED_CATEGORY_GLOBALSTAT, 0, reinterpret_cast<UINT_PTR>(&block), 0, 0};
    auto deliver = [&] {
        UpdateWindow(panel);  // what was due is painted
        SendMessageW(window_, UM_SYSINFO_UPDATE, 0, reinterpret_cast<LPARAM>(&event));
    };

    deliver();
    HICON icon = frame_->TrayIcon().Icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(GetUpdateRect(panel, nullptr, FALSE)) << "the first figures are drawn";
    deliver();
    EXPECT_FALSE(GetUpdateRect(panel, nullptr, FALSE)) << "the same figures again";
    EXPECT_EQ(frame_->TrayIcon().Icon(), icon);

    block.Core.NumberOfProcesses = 13;
    deliver();
    EXPECT_TRUE(GetUpdateRect(panel, nullptr, FALSE)) << "a new process count";
    kernel.Data[3] = 0.5f;
    kernel.Index = user.Index = 3;
    kernel.Count = user.Count = 4;
    deliver();
    EXPECT_NE(frame_->TrayIcon().Icon(), icon) << "a new sample";
}

TEST_F(GuiMainFrame, StatisticsReachTheWindowOnlyWhileItsSlotIsSet) {
    SystemInfoBlock block = {};
    block.Core.NumberOfProcesses = 42;
    block.Core.CpuUsage = 0.25f;
    ObserverEvent event = {SCHED_CATEGORY_GLOBALSTAT, 0, reinterpret_cast<UINT_PTR>(&block), 0, 0};

    // Calls the observer on another thread, as the scheduling worker does, while this thread
    // answers the window's messages.
    auto observeFromWorker = [&](ObserverEvent* e) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            SysInfoObserverProc(e);
            done = true;
        });
        bool finished = PumpUntil([&] { return done.load(); });
        worker.join();
        return finished;
    };

    // Before the start timer the slot is clear: nothing arrives. Meanwhile this thread answers
    // only messages sent to it, so that the timer (10 ms) cannot fire while the worker thread
    // waits to be scheduled on a busy machine.
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            SysInfoObserverProc(&event);
            done = true;
        });
        MSG msg;
        for (DWORD start = GetTickCount(); !done && GetTickCount() - start < 5000; Sleep(1))
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        worker.join();
        ASSERT_TRUE(done.load());
    }
    EXPECT_EQ(frame_->SystemInfo().Core.NumberOfProcesses, 0u);

    Pump(100);  // the start timer sets the slot
    ASSERT_TRUE(observeFromWorker(&event));
    EXPECT_EQ(frame_->SystemInfo().Core.NumberOfProcesses, 42u);
    EXPECT_FLOAT_EQ(frame_->SystemInfo().Core.CpuUsage, 0.25f);

    block.Core.NumberOfProcesses = 7;
    SendMessageW(window_, UM_SYSINFO_UPDATE, 0, 0);  // no event: nothing changes
    ASSERT_TRUE(observeFromWorker(nullptr));
    EXPECT_EQ(frame_->SystemInfo().Core.NumberOfProcesses, 42u);

    DestroyWindow(window_);
    ASSERT_TRUE(observeFromWorker(&event)) << "an observer call after destruction must not block";
}

TEST_F(GuiMainFrame, NavigationMakesTheFramesThatExistOnFirstUse) {
    ShowFrame();
    EXPECT_EQ(frame_->ContentFrame(kOptionsFrameSlot), nullptr) << "made on its first command";
    EXPECT_EQ(frame_->ContentFrame(kHelpFrameSlot), nullptr);
    EXPECT_NE(frame_->ContentFrame(kSystemFrameSlot), nullptr) << "made with the main window";
    EXPECT_NE(frame_->ContentFrame(kCloudscanFrameSlot), nullptr) << "made with the main window";

    // Each group shows its own frame only: none stays drawn from the group before.
    struct Case {
        UINT command;
        ContentFrameSlot slot;
    } cases[] = {{ID_NAV_SETTINGS, kOptionsFrameSlot}, {ID_NAV_INTERACT, kHelpFrameSlot},
                 {ID_NAV_SYSTEM, kSystemFrameSlot},    {ID_NAV_CLOUD, kCloudscanFrameSlot},
                 {ID_NAV_SETTINGS, kOptionsFrameSlot}, {ID_NAV_SYSTEM, kSystemFrameSlot}};
    HWND made[kContentFrameCount] = {};
    for (const Case& c : cases) {
        SendMessageW(window_, WM_COMMAND, c.command, 0);
        HWND frame = frame_->ContentFrame(c.slot);
        ASSERT_NE(frame, nullptr) << "command " << c.command;
        if (!made[c.slot]) made[c.slot] = frame;
        EXPECT_EQ(frame, made[c.slot]) << "made once";
        EXPECT_TRUE(IsWindowVisible(frame)) << "the frame of command " << c.command << " is displayed";
        for (int other = 0; other < kContentFrameCount; ++other) {
            HWND otherFrame = frame_->ContentFrame(static_cast<ContentFrameSlot>(other));
            if (other != c.slot && otherFrame) {
                EXPECT_FALSE(IsWindowVisible(otherFrame)) << "only the selected group's frame shows";
            }
        }
    }
}

TEST_F(GuiMainFrame, InteractionMarkerShowsUntilTheHelpCommand) {
    EXPECT_EQ(frame_->Ribbon().Groups().at(3).param, 1u);
    // Another navigation command must leave the marker alone; only the interaction command further
    // down sets it to 0.
    SendMessageW(window_, WM_COMMAND, ID_NAV_SYSTEM, 0);
    EXPECT_EQ(frame_->Ribbon().Groups().at(3).param, 1u);
    SendMessageW(window_, WM_COMMAND, ID_NAV_INTERACT, 0);
    EXPECT_EQ(frame_->Ribbon().Groups().at(3).param, 0u);
}

TEST_F(GuiMainFrame, SelectMessagesChooseTheRibbonItemGroupFirst) {
    // Puts the selection on a cloud item first, so that the next message has to change the group
    // before it can find the process list among the visible items.
    SendMessageW(window_, UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_GLOBAL_SCAN, 0);
    SendMessageW(window_, UM_SELECT_PROCESS, ID_VIEW_PROCESS_LIST, 1234);
    const CRibbonTabbedCtrlView& ribbon = frame_->Ribbon();
    EXPECT_EQ(ribbon.Groups().at(ribbon.SelectedGroup()).command, (UINT)ID_NAV_SYSTEM);
    EXPECT_EQ(ribbon.VisibleItems().at(ribbon.SelectedItem()).command, (UINT)ID_VIEW_PROCESS_LIST);
}

class GuiMainFrameTopMost : public GuiMainFrame {
protected:
    // Left empty on purpose: the setting must be stored before the frame is created, so each test
    // calls Create, which does both in that order.
    void SetUp() override {}
    void Create(INT32 setting) {
        cfgSetInteger(L"TopMostWindow", setting);
        GuiMainFrame::SetUp();
    }
    void TearDown() override {
        GuiMainFrame::TearDown();
        // The settings outlive the test, so the value goes back to 0 for the frames of later
        // tests.
        cfgSetInteger(L"TopMostWindow", 0);
    }
    bool TopMost() const { return (GetWindowLongW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
};

TEST_F(GuiMainFrameTopMost, SavedSettingTakesEffectWhenTheWindowIsFirstShown) {
    Create(1);
    EXPECT_FALSE(TopMost()) << "nothing while the window is hidden";
    ShowFrame();
    EXPECT_TRUE(TopMost());
}

TEST_F(GuiMainFrameTopMost, WindowStaysNormalWithoutTheSetting) {
    Create(0);
    ShowFrame();
    EXPECT_FALSE(TopMost());
}

}  // namespace
