// The automatic-defense popup driven in-process: the observer's events, the module checks, the
// queue of alerts with its buttons, the notice and the pictures it takes.
#include "app/core_queries.h"
#include "app/settings.h"
#include "cloud/cloudsec_defense_frm.h"
#include "cloud/tests/global_test_support.h"
#include "cloud/tests/track_item_fake.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using global_test::Capture;
using global_test::CaptureTree;
using global_test::Pump;

// What the core answers, and what the popup asked of it.
struct Core {
    // On by default, so a test has to switch it off to see the popup idle.
    bool autoDefense = true;
    std::vector<UINT32> asked;
    std::vector<std::wstring> submitted;
    std::set<std::wstring> missing;
    // Keyed by the exact path. The pointers are borrowed from FakeFile locals of the running test,
    // so SetUp must replace the whole Core before the next test looks anything up.
    std::map<std::wstring, FakeFile*> history;
} g_core;

CoreQueries FakeQueries() {
    CoreQueries queries = CurrentCoreQueries();
    queries.queryModules = [](UINT32 pid) { return g_core.asked.push_back(pid), 1; };
    queries.historyExists = [](PCWSTR path) { return g_core.history.count(path) ? 1 : 0; };
    queries.queryTraceInfo = [](PCWSTR path, CloudsecTrackItem** out) {
        auto found = g_core.history.find(path);
        if (found == g_core.history.end()) return 0;
        *out = &found->second->item;
        ObrtlReferenceObject(found->second->item.Path);  // stands for the item's reference
        return 1;
    };
    queries.releaseItem = [](CloudsecTrackItem* item) { ObrtlDereferenceObject(item->Path); };
    queries.submitFile = [](PCWSTR path) { g_core.submitted.push_back(path); };
    queries.fileExists = [](PCWSTR path) -> BOOL { return !g_core.missing.count(path); };
    queries.autoDefenseOn = []() -> BOOL { return g_core.autoDefense; };
    return queries;
}

// The owner page: counts the results passed on and the commands it gets.
struct Owner {
    int results = 0;
    std::vector<UINT> commands;
} g_owner;

// The comma operator records the message first and then yields 0 as the answer. Of a command only
// the low word, its id, is kept.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_DEFENSE_RESULT) return ++g_owner.results, 0;
    if (message == WM_COMMAND) return g_owner.commands.push_back(LOWORD(wParam)), 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

class GuiDefensePopup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { cfgInitialize(); }  // the notice's box writes "DefenseTip"
    void SetUp() override {
        g_core = Core();
        g_owner = Owner();
        const CoreQueries fake = FakeQueries();
        previousQueries_ = SetCoreQueries(&fake);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = L"DefenseTestOwner";
        RegisterClassW(&wc);
        owner_ =
            CreateWindowExW(0, L"DefenseTestOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        popup_ = new CCloudsecDefenseFrm;
        ASSERT_NE(nullptr, popup_->CreatePopup());
        popup_->SetOwnerWindow(owner_);
    }
    void TearDown() override {
        popup_->DestroyWindow();
        delete popup_;
        DestroyWindow(owner_);
        SetCoreQueries(&previousQueries_);
    }

    static void ProcessStarted(UINT32 pid) {
        EX_PROCESS_ITEM process = {};
        process.ProcessId = pid;
        ObserverEvent e = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_ADDED, 0, reinterpret_cast<UINT_PTR>(&process), 0};
        DefenseObserverProc(&e);
    }
    static void ModuleLoaded(UINT32 pid, const std::wstring& path) {
        EX_MODULE_ITEM module = {};
        module.FileName = rtlCreateString(path.c_str());
        ObserverEvent e = {SCHED_CATEGORY_MODULE, SCHED_ACTION_ADDED, pid, reinterpret_cast<UINT_PTR>(&module), 0};
        DefenseObserverProc(&e);
        ObrtlDereferenceObject(module.FileName);
    }
    static void ModulePassEnded() {
        ObserverEvent e = {SCHED_CATEGORY_MODULE, SCHED_ACTION_UPDATED, 0, 0, 0};
        DefenseObserverProc(&e);
    }
    static void CloudResult(FakeFile& file) {
        ObserverEvent e = {SCHED_CATEGORY_CLOUDSEC, SCHED_ACTION_UPDATED, SCHED_CLOUD_FILE_RESULTS, 0,
                           reinterpret_cast<UINT_PTR>(&file.item)};
        DefenseObserverProc(&e);
    }
    void Press() { popup_->SendMessageW(WM_COMMAND, MAKEWPARAM(kDefenseButtonId, BN_CLICKED), 0); }

    HWND owner_ = nullptr;
    CCloudsecDefenseFrm* popup_ = nullptr;
    CoreQueries previousQueries_ = {};
};

TEST_F(GuiDefensePopup, ModulesOfEveryNewProcessAreCheckedAndADangerousOneRaisesTheAlert) {
    FakeFile bad(L"C:\\scratch\\bad.dll", 2);
    g_core.history[bad.Path()] = &bad;
    ProcessStarted(100);
    ProcessStarted(104);  // both processes of one pass are watched
    EXPECT_EQ((std::vector<UINT32>{100, 104}), g_core.asked);
    ModuleLoaded(100, L"C:\\scratch\\unknown.dll");
    ModuleLoaded(555, L"C:\\scratch\\other.dll");  // no process we asked about
    g_core.missing.insert(L"C:\\scratch\\gone.dll");
    ModuleLoaded(104, L"C:\\scratch\\gone.dll");
    // Three loads give one submission: process 555 was not asked about, and gone.dll is reported
    // as missing.
    EXPECT_EQ(std::vector<std::wstring>{L"C:\\scratch\\unknown.dll"}, g_core.submitted);
    EXPECT_FALSE(popup_->IsWindowVisible());

    // This path is in the history, so the alert comes at once, without a cloud result sent by the
    // test.
    ModuleLoaded(104, bad.Path());
    EXPECT_EQ(1, g_owner.results);
    EXPECT_TRUE(popup_->IsWindowVisible());
    EXPECT_EQ(CCloudsecDefenseFrm::kAlert, popup_->GetMode());
    ASSERT_EQ(2, popup_->EngineList().GetItemCount());
    EXPECT_EQ(L"Engine1", popup_->EngineList().GetItemText(1, 0));
    EXPECT_EQ(L"病毒名称:Trojan.N1", popup_->EngineList().GetItemText(1, 2));
    EXPECT_NE(std::wstring::npos, popup_->BodyLabel().GetText1().find(L"所运行的bad.dll被检测出"));
    EXPECT_NE(std::wstring::npos, popup_->BodyLabel().GetText1().find(L"可疑度为14.29%"));
    RECT r, screen;
    popup_->GetWindowRect(&r);
    GetWindowRect(GetDesktopWindow(), &screen);
    // The popup sits in the lower right corner, 25 pixels above the screen's bottom. On a screen
    // 1080 high it would span 780 to 1055.
    EXPECT_EQ(screen.right, r.right);
    EXPECT_EQ(screen.bottom - 25, r.bottom);
    EXPECT_EQ(275, r.bottom - r.top);
    RECT box;
    GetWindowRect(popup_->MuteBox(), &box);
    EXPECT_TRUE(IsWindowVisible(popup_->MuteBox()));
    // A window can count as visible with no area at all, so the size is checked too.
    EXPECT_GT(box.bottom - box.top, 10) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    EXPECT_GT(box.right - box.left, 100);
    global_test::Shot(popup_->m_hWnd, "defense_alert");
}

// Pixels of red text (smoothed text is not pure red).
int RedInk(const Capture& shot, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom && y < shot.height; ++y)
        for (int x = r.left; x < r.right && x < shot.width; ++x) {
            COLORREF c = shot.At(x, y);
            if (GetRValue(c) > 200 && GetGValue(c) < 150 && GetBValue(c) < 150) ++n;
        }
    return n;
}

// The alert's engines are the report page's engine rows: a framed row in the colour of a row
// with findings, the engine's icon blended over the row, and "发现1个病毒" beside the name.
TEST_F(GuiDefensePopup, AlertRowsAreDrawnAsTheReportPageDrawsItsEngines) {
    FakeFile bad(L"C:\\scratch\\bad.dll", 2);
    CloudResult(bad);
    auto& rows = popup_->EngineList();
    ASSERT_EQ(2, rows.GetItemCount());
    EXPECT_EQ(L"1", rows.GetItemText(0, 3));
    Pump(30);
    Capture shot = CaptureTree(rows.m_hWnd);
    for (int row = 0; row < 2; ++row) {
        RECT cell;
        ASSERT_TRUE(rows.GetItemRect(row, 0, cell));
        const RECT frame = {cell.left + 2, cell.top + 2, cell.right - 1, cell.bottom};
        EXPECT_GT(shot.Count(frame, RGB(235, 141, 141)), 100) << "row " << row << ": no frame of a row with findings";
        // The count's line, right of the name (x + 60), above the row's middle.
        const RECT countLine = {cell.left + 94, cell.top + 6, cell.left + 200, cell.top + 17};
        EXPECT_GT(RedInk(shot, countLine), 20) << "row " << row << ": no \"发现1个病毒\"";
        // The icon's corners are transparent in the skin's strip, and it has no black of its
        // own: the row shows through them, and nothing left of the name is black.
        const RECT iconColumn = {cell.left + 2, cell.top + 2, cell.left + 36, cell.bottom};
        EXPECT_EQ(0, shot.Count(iconColumn, RGB(0, 0, 0))) << "row " << row << ": icon copied without its alpha";
    }
    global_test::SaveShot(shot, "defense_alert_engines");
}

// "不再出现提示" turns the notice off for later runs, and on again when unchecked.
TEST_F(GuiDefensePopup, NoticeBoxWritesTheDefenseTipSetting) {
    cfgSetInteger(L"DefenseTip", 1);
    popup_->ShowTip(CCloudsecDefenseFrm::kNotice, 10000);
    SendMessageW(popup_->NoticeBox(), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_CHECKED, SendMessageW(popup_->NoticeBox(), BM_GETCHECK, 0, 0));
    EXPECT_EQ(0, cfgQueryInteger(L"DefenseTip"));
    SendMessageW(popup_->NoticeBox(), BM_CLICK, 0, 0);
    EXPECT_EQ(1, cfgQueryInteger(L"DefenseTip"));
}

// A click on the notice stops its ten seconds: it stays until "确定" is pressed.
TEST_F(GuiDefensePopup, AClickKeepsTheNoticeUntilItsButton) {
    popup_->ShowTip(CCloudsecDefenseFrm::kNotice, 10000);
    const POINT onTitle = {200, 20};  // the popup's own surface: no child lies there
    ASSERT_EQ(popup_->m_hWnd, ChildWindowFromPoint(popup_->m_hWnd, onTitle));
    popup_->SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onTitle.x, onTitle.y));
    popup_->SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(onTitle.x, onTitle.y));
    // A timer that is gone cannot be killed again.
    EXPECT_FALSE(KillTimer(popup_->m_hWnd, kDefenseHideTimer)) << "the notice would still hide after ten seconds";
    EXPECT_TRUE(popup_->IsWindowVisible());
    Press();  // "确定": no alert waits, the notice goes
    EXPECT_FALSE(popup_->IsWindowVisible());

    popup_->ShowTip(CCloudsecDefenseFrm::kNotice, 10000);  // without a click the timer runs
    EXPECT_TRUE(KillTimer(popup_->m_hWnd, kDefenseHideTimer));
}

// A parallel build starts many processes in one pass: the worker hands out every process-added
// event of the pass before the module passes that the defense asked for, one pass a process.
TEST_F(GuiDefensePopup, EveryProcessOfABurstHasItsModulesChecked) {
    constexpr UINT32 kProcesses = 100;
    for (UINT32 i = 0; i < kProcesses; ++i) ProcessStarted(2000 + 4 * i);
    ASSERT_EQ(kProcesses, g_core.asked.size());
    std::vector<std::wstring> expected;
    for (UINT32 i = 0; i < kProcesses; ++i) {
        const UINT32 pid = 2000 + 4 * i;
        for (const wchar_t* module : {L"main.exe", L"helper.dll"}) {
            expected.push_back(L"C:\\build\\" + std::to_wstring(pid) + L"\\" + module);
            ModuleLoaded(pid, expected.back());
        }
        ModulePassEnded();
        if (i == 10) {  // a pass that another view asked for, of an older process
            ModuleLoaded(8, L"C:\\windows\\system32\\smss.exe");
            ModulePassEnded();
        }
    }
    EXPECT_EQ(expected, g_core.submitted);
    // Each pass is checked once: a later pass of a process already checked (a detail dialog's)
    // sends nothing again.
    ModuleLoaded(2000, L"C:\\build\\late.dll");
    EXPECT_EQ(expected.size(), g_core.submitted.size());
}

// The switch must stop both ways in: a new process is not asked about, and a finished result is
// not even passed on to the owner.
TEST_F(GuiDefensePopup, WithAutoDefenseOffNothingHappens) {
    FakeFile bad(L"C:\\scratch\\bad.dll", 2);
    g_core.autoDefense = false;
    ProcessStarted(100);
    CloudResult(bad);
    EXPECT_TRUE(g_core.asked.empty());
    EXPECT_EQ(0, g_owner.results);
    EXPECT_FALSE(popup_->IsWindowVisible());
}

TEST_F(GuiDefensePopup, QueuedAlertsComeInTurnAndAMutedFileIsSkipped) {
    FakeFile one(L"C:\\s\\one.dll", 1), two(L"C:\\s\\two.dll", 3), three(L"C:\\s\\three.dll", 2),
        clean(L"C:\\s\\clean.dll", 0);
    CloudResult(one);
    CloudResult(clean);  // passed on to the page, never an alert
    CloudResult(two);
    CloudResult(three);
    EXPECT_EQ(4, g_owner.results);
    EXPECT_EQ(one.Path(), popup_->CurrentAlertPath());
    // The alert on show is not counted: one.dll is displayed while two.dll and three.dll wait.
    EXPECT_EQ(2u, popup_->Alerts().Pending());

    Press();  // "查看详情": the page shows the alert's file, then the next alert comes
    EXPECT_EQ(std::vector<UINT>{ID_CLOUDGLOBAL_SHOW_RESULT}, g_owner.commands);
    EXPECT_EQ(two.Path(), popup_->CurrentAlertPath());
    // The list is refilled for each alert. Appending to the single row of one.dll would give 4.
    EXPECT_EQ(3, popup_->EngineList().GetItemCount());

    // "本次开机中不再提示" mutes two.dll; its next result is dropped and the others still come.
    SendMessageW(popup_->MuteBox(), BM_SETCHECK, BST_CHECKED, 0);
    // The tick takes effect on closing, and closing moves on to the next alert just as the button
    // does.
    popup_->SendMessageW(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(three.Path(), popup_->CurrentAlertPath());
    // The box must be cleared for the next alert, or closing three.dll would mute that file as
    // well.
    EXPECT_EQ(BST_UNCHECKED, SendMessageW(popup_->MuteBox(), BM_GETCHECK, 0, 0));
    // Muting goes by file: two.dll is dropped, while one.dll, already shown once but not muted, is
    // queued again behind three.dll.
    CloudResult(two);
    CloudResult(one);
    Press();
    EXPECT_EQ(one.Path(), popup_->CurrentAlertPath());
    Press();
    EXPECT_FALSE(popup_->IsWindowVisible());
    EXPECT_EQ(0, popup_->EngineList().GetItemCount());
}

TEST_F(GuiDefensePopup, NoticeHidesAfterItsTimeAndPicturesAreReleased) {
    popup_->SetFileCount(321);
    popup_->ShowTip(CCloudsecDefenseFrm::kNotice, 10000);
    EXPECT_TRUE(popup_->IsWindowVisible());
    EXPECT_NE(std::wstring::npos, popup_->BodyLabel().GetText1().find(L"> 321</FONT>"));
    EXPECT_TRUE(IsWindowVisible(popup_->NoticeBox()));
    EXPECT_FALSE(IsWindowVisible(popup_->MuteBox()));
    global_test::Shot(popup_->m_hWnd, "defense_notice");
    // The timer message is sent by hand, so the test need not wait for the time given to ShowTip.
    popup_->SendMessageW(WM_TIMER, kDefenseHideTimer, 0);
    EXPECT_FALSE(popup_->IsWindowVisible());

    FakeFile bad(L"C:\\s\\bad.dll", 2);
    // Counted after a notice has already been shown and pictured, so what that first showing
    // creates is not taken for a leak.
    DWORD before = global_test::GdiCount();
    for (int i = 0; i < 50; ++i) {
        CloudResult(bad);
        popup_->ShowTip(CCloudsecDefenseFrm::kNotice, 10000);
        popup_->UpdateWindow();
        Press();
    }
    Pump(30);
    // One object lost per pass would add 50, far beyond the 5 allowed.
    EXPECT_LE(global_test::GdiCount(), before + 5);
}

}  // namespace
