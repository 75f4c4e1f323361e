// The process detail dialog's buttons: "关闭程序" and "内存优化" act on the process the user
// confirmed, whatever the user opens while the question is open, and only while its pid still
// names it; a double click on a button runs its command once; a trim is told as a success;
// and the header paints itself fully after a drag to the smallest size.
#include "process_detail_fixture.h"

#include <mouse_input.h>
#include <screen_pixels.h>

#include <atomic>
#include <thread>

namespace {

using namespace process_detail_test;

std::wstring EndedText(const wchar_t* name, ULONG pid) {
    return std::wstring(L"进程") + name + L" (PID " + std::to_wstring(pid) + L") 已经结束。";
}

// ---- the process actions -------------------------------------------------------------------

TEST_F(GuiProcessDetail, ProtectedProcessesCannotBeEndedOrTrimmed) {
    PEX_PROCESS_ITEM system = Keep(exReferenceProcessItem(4));
    if (!system) system = Keep(NewProcess(4));
    Open(system);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_PROCDETAIL_TERMINATE)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, IDC_PROCDETAIL_TRIM)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_PROCDETAIL_SUBMIT)));
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    Open(child);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_PROCDETAIL_TERMINATE)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_PROCDETAIL_TRIM)));
}

TEST_F(GuiProcessDetail, ActionsTouchOnlyTheProcessThatIsShown) {
    HANDLE processA = nullptr, processB = nullptr;
    PEX_PROCESS_ITEM a = StartChild(&processA);
    PEX_PROCESS_ITEM b = StartChild(&processB);
    ASSERT_TRUE(a && b);

    // The same pid with another start time is another process: nothing is asked or done.
    PEX_PROCESS_ITEM earlier = Keep(NewProcess(a->ProcessId));
    earlier->ProcessName = Str(L"old.exe");
    earlier->CreateTime = a->CreateTime - 10000000;
    Open(earlier);
    for (UINT command : {IDC_PROCDETAIL_TRIM, IDC_PROCDETAIL_TERMINATE}) {
        g_log.reports.clear();
        SendMessageW(dialog_, WM_COMMAND, command, 0);
        EXPECT_EQ(g_log.reports, std::vector<std::wstring>{EndedText(L"old.exe", a->ProcessId)});
    }
    EXPECT_TRUE(g_log.asked.empty());
    EXPECT_EQ(WaitForSingleObject(processA, 300), (DWORD)WAIT_TIMEOUT) << "A still runs";

    // A is trimmed. Then, while the question whether to end A is open, the user double-clicks
    // B in the process list: the dialog shows B, and the confirmation ends A only.
    Open(a);
    g_log.reports.clear();
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_TRIM, 0);
    EXPECT_EQ(g_log.asked, std::vector<std::wstring>{L"内存优化！"});
    g_log.whileAsking = [&] { OpenProcessDetail(list_, b); };
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_TERMINATE, 0);
    g_log.whileAsking = nullptr;
    EXPECT_EQ(OpenedProcessDetail()->GetProcess(), b);
    EXPECT_EQ(WaitForSingleObject(processA, 5000), WAIT_OBJECT_0) << "the confirmed process ends";
    EXPECT_EQ(WaitForSingleObject(processB, 300), (DWORD)WAIT_TIMEOUT) << "the one opened meanwhile lives";
    EXPECT_TRUE(g_log.reports.empty());

    // Shown again once it has ended, A is reported as ended instead of being asked about.
    Open(a);
    g_log.asked.clear();
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_TERMINATE, 0);
    EXPECT_EQ(g_log.reports, std::vector<std::wstring>{EndedText(L"ProcessTreeProbe.exe", a->ProcessId)});
    EXPECT_TRUE(g_log.asked.empty());

    // Submitting hands the image path to the scan page.
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_SUBMIT, 0);
    EXPECT_EQ(shell_.scanned, std::vector<std::wstring>{MxTextOrNotAvailable(a->FileName)});
}

TEST_F(GuiProcessDetail, AProcessWhosePidChangesHandsWhileAskingIsLeftAlone) {
    HANDLE process = nullptr;
    PEX_PROCESS_ITEM child = StartChild(&process);
    ASSERT_NE(child, nullptr);
    // The dialog's own item for the child, so that the test can play the pid's reuse on it.
    PEX_PROCESS_ITEM shown = Keep(NewProcess(child->ProcessId));
    shown->ProcessName = Str(L"probe.exe");
    shown->CreateTime = child->CreateTime;
    Open(shown);
    // While the question is open, the process shown ends and a new one gets its pid: from then
    // on the pid names a process with another start time than the one the user confirmed.
    g_log.whileAsking = [&] { shown->CreateTime -= 10000000; };
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_TERMINATE, 0);
    g_log.whileAsking = nullptr;
    EXPECT_EQ(g_log.asked, std::vector<std::wstring>{L"警告！"});
    EXPECT_EQ(g_log.reports, std::vector<std::wstring>{EndedText(L"probe.exe", child->ProcessId)});
    EXPECT_EQ(WaitForSingleObject(process, 300), (DWORD)WAIT_TIMEOUT) << "the pid's present process lives";
}

// ---- the buttons ---------------------------------------------------------------------------

TEST_F(GuiProcessDetail, ADoubleClickOnAButtonRunsItsCommandOnce) {
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    Open(child);
    mouse_input::DoubleClickControl(GetDlgItem(dialog_, IDC_PROCDETAIL_TRIM));
    EXPECT_EQ(g_log.asked, std::vector<std::wstring>{L"内存优化！"});
    mouse_input::DoubleClickControl(GetDlgItem(dialog_, IDC_PROCDETAIL_SUBMIT));
    EXPECT_EQ(shell_.scanned.size(), 1u);
}

// ---- the trim's success box ----------------------------------------------------------------

// The skinned message box of a successful trim, as the user sees it, shot and closed.
bool g_boxShot = false;
void CALLBACK ShootAndCloseTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t name[16] = L"";
            GetClassNameW(window, name, 16);
            if (wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&box));
    if (!box) return;  // not up yet: the timer comes again
    KillTimer(nullptr, timer);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    g_boxShot = platform_test::SaveWindowShot(box, L"process_detail_trim_done");
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(GuiProcessDetail, ScreenshotOfTheTrimsSuccessBox) {
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    Open(child);
    SetShellEffects(nullptr);  // the real box; the fixture puts its own effects back
    g_boxShot = false;
    SetTimer(nullptr, 0, 200, ShootAndCloseTheBox);
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_TRIM, 0);
    EXPECT_TRUE(g_boxShot);
}

// ---- painting after a drag -----------------------------------------------------------------

// The header's labels, fields and small buttons (not the one with the focus, whose caret
// blinks), each with what the screen shows of it.
std::vector<std::pair<UINT, std::vector<DWORD>>> HeaderControlPixels(HWND dialog) {
    std::vector<std::pair<UINT, std::vector<DWORD>>> shown;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = L"";
        GetClassNameW(child, name, 16);
        const bool headerControl = !_wcsicmp(name, L"Static") || !_wcsicmp(name, L"Edit") || !_wcsicmp(name, L"Button");
        if (!headerControl || !IsWindowVisible(child) || child == GetFocus()) continue;
        RECT rect;
        GetWindowRect(child, &rect);
        shown.push_back({(UINT)GetDlgCtrlID(child), ScreenPixels(rect)});
    }
    return shown;
}

TEST_F(GuiProcessDetail, HeaderIsWholeAfterADragToTheSmallestSize) {
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    Open(child);
    // Top-most until the shot: nothing else may take the drag.
    SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump(300);

    // The user drags the lower right corner up and left, past the smallest size.
    RECT frame = {};
    GetWindowRect(dialog_, &frame);
    const POINT corner = {frame.right - 2, frame.bottom - 2}, target = {frame.left + 200, frame.top + 150};
    std::atomic<bool> dragged{false};
    std::thread hand([&] {
        mouse_input::Drag(corner, target, 25, 40);
        dragged = true;
    });
    while (!dragged) Pump(20);
    hand.join();
    Pump(500);
    GetWindowRect(dialog_, &frame);
    EXPECT_EQ(frame.right - frame.left, CProcDetailcontext::kMinWidth) << "the drag reached the smallest size";
    EXPECT_EQ(frame.bottom - frame.top, CProcDetailcontext::kMinHeight);
    SaveShot(L"process_detail_dragged_smallest", false);

    // What the screen shows after the drag is what a full repaint draws.
    const auto afterDrag = HeaderControlPixels(dialog_);
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(300);
    const auto repainted = HeaderControlPixels(dialog_);
    ASSERT_EQ(afterDrag.size(), repainted.size());
    for (size_t i = 0; i < afterDrag.size(); ++i)
        EXPECT_TRUE(afterDrag[i].second == repainted[i].second) << "control " << afterDrag[i].first;
}

}  // namespace
