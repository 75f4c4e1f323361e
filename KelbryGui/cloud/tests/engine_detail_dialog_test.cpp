// The engine detail dialog: its rows in arrival order, its edits, the tab host over the
// placeholder, Esc and Enter that leave it open, its minimum size and its menu commands.
#include <gtest/gtest.h>

#include "app/cloud_handover.h"
#include "app/commands.h"
#include "app/tests/recorded_shell_effects.h"
#include "cloud/engine_detail_dialog.h"
#include "app/shell_actions.h"
#include "controls/detail_dialog_handlers.h"
#include "global_test_support.h"
#include "res/global_scan_ids.h"
#include "shell/run.h"

#include <string>
#include <vector>

using namespace global_test;

namespace {

const EngineResultRecord kFindings[] = {
    {L"Estrel", L"c:\\apps\\z.exe", L"Win32.Alpha"},
    {L"Estrel", L"c:\\apps\\a.dll", L"Win32.Beta"},
    {L"Estrel", L"c:\\apps\\z.exe", L"Win32.Gamma"},  // a second virus in the same file
};

class GuiGlobalDetailDialog : public testing::Test {
protected:
    void SetUp() override {
        RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
        for (const EngineResultRecord& finding : kFindings) dialog_.AddFinding(finding);
        dialog_.SetEngine(L"Estrel", L"病毒库时间:2026-12-18 08:00:00");
    }
    void TearDown() override {
        if (dialog_.m_hWnd) dialog_.DestroyWindow();
    }
    RecordedShellEffects shell_;
    CCloudGlobalDetailContext dialog_;
};

TEST_F(GuiGlobalDetailDialog, RowsKeepTheArrivalOrderUnderTheEnginesName) {
    ASSERT_NE(dialog_.Create(nullptr), nullptr);
    const CVistaListCtrl& list = dialog_.GetList();
    ASSERT_EQ(list.GetItemCount(), 3);
    const wchar_t* names[] = {L"z.exe", L"a.dll", L"z.exe"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list.GetItemText(row, 0), names[row]);
        EXPECT_EQ(list.GetItemText(row, 1), kFindings[row].virus);
        EXPECT_EQ(list.GetItemText(row, 2), kFindings[row].path);
    }
    wchar_t text[128];
    dialog_.GetDlgItemText(IDC_ENGINE_DETAIL_NAME, text, 128);
    EXPECT_STREQ(text, L"Estrel");
    dialog_.GetDlgItemText(IDC_ENGINE_DETAIL_TIME, text, 128);
    EXPECT_STREQ(text, L"病毒库时间:2026-12-18 08:00:00");
    EXPECT_EQ(WindowText(dialog_), L"");

    // The tab host takes the placeholder's place; the placeholder is hidden.
    HWND placeholder = dialog_.GetDlgItem(IDC_ENGINE_DETAIL_TABS);
    EXPECT_FALSE(::IsWindowVisible(placeholder));
    RECT hostRect, placeRect;
    ::GetWindowRect(dialog_.GetTabs().m_hWnd, &hostRect);
    ::GetWindowRect(placeholder, &placeRect);
    EXPECT_TRUE(::EqualRect(&hostRect, &placeRect));
    EXPECT_TRUE(::IsWindowVisible(dialog_.GetTabs().m_hWnd));

    // Growing the dialog grows the list with it.
    RECT before;
    ::GetWindowRect(list.m_hWnd, &before);
    dialog_.SetWindowPos(nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER);
    RECT after;
    ::GetWindowRect(list.m_hWnd, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    Shot(dialog_, "global_detail_dialog");
}

TEST_F(GuiGlobalDetailDialog, MenuCommandsWorkOnTheSelectedRowOnly) {
    ASSERT_NE(dialog_.Create(nullptr), nullptr);
    for (UINT command : {ID_ENGINEDETAIL_SEARCH_FILE, ID_ENGINEDETAIL_SEARCH_VIRUS, ID_ENGINEDETAIL_LOCATE_FILE})
        dialog_.SendMessage(WM_COMMAND, command, 0);
    EXPECT_TRUE(shell_.addresses.empty());
    EXPECT_TRUE(shell_.explored.empty());
    dialog_.GetList().SelectItem(1, 0, 0);
    for (UINT command : {ID_ENGINEDETAIL_SEARCH_FILE, ID_ENGINEDETAIL_SEARCH_VIRUS, ID_ENGINEDETAIL_LOCATE_FILE})
        dialog_.SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(shell_.addresses, (std::vector<std::wstring>{L"https://www.baidu.com/s?wd=a.dll",
                                                           L"https://www.baidu.com/s?wd=Win32.Beta"}));
    EXPECT_EQ(shell_.explored, (std::vector<std::wstring>{L"c:\\apps\\a.dll"}));
}

// What the timer saw while the dialog ran modally.
struct ModalSeen {
    bool openAfterEscape = false, openAfterEnter = false;
    POINT minimum = {0, 0};
} g_seen;

// The modal dialog of this thread: other test programs on the desktop show dialogs of the
// same class and title.
HWND ThisThreadsDialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            if (wcscmp(name, L"TorvaneDialog") != 0) return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK InspectModalDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = ThisThreadsDialog();
    if (dialog == nullptr) return;  // not up yet: the timer comes again
    KillTimer(nullptr, timer);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    g_seen.openAfterEscape = IsWindow(dialog) && IsWindowVisible(dialog);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    g_seen.openAfterEnter = IsWindow(dialog) && IsWindowVisible(dialog);
    MINMAXINFO info = {};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    g_seen.minimum = info.ptMinTrackSize;
    PostMessageW(dialog, WM_CLOSE, 0, 0);
}

TEST_F(GuiGlobalDetailDialog, EscAndEnterLeaveItOpenAndTheCloseBoxEndsIt) {
    HWND main = MakeHost(0, 0, 200, 100, WS_POPUP);
    SetMainWindow(main);
    SetTimer(nullptr, 0, 300, InspectModalDialog);
    dialog_.DoModal(nullptr, 0);
    EXPECT_TRUE(g_seen.openAfterEscape);
    EXPECT_TRUE(g_seen.openAfterEnter);
    EXPECT_EQ(g_seen.minimum.x, kDetailDialogMinWidth);
    EXPECT_EQ(g_seen.minimum.y, kDetailDialogMinHeight);
    EXPECT_TRUE(IsWindowVisible(main)) << "closing shows the main window";
    SetMainWindow(nullptr);
    DestroyWindow(main);
}

}  // namespace
