// The ribbon selects frames and pages: group command first, then the item's.
#include <gtest/gtest.h>

#include "controls/drawing_helpers.h"

#include "app/commands.h"
#include "shell/ribbon.h"

#include <vector>
#include <test_window_class.h>

namespace {

// Holds the command ids in order of arrival. The window procedure fills it and SetUp empties it,
// so a test sees just what its own actions sent.
std::vector<UINT> g_commands;

// Stands in for the main window. It keeps the low word of wParam, the command id, and drops the
// notification code in the high word.
LRESULT CALLBACK RecordingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_commands.push_back(LOWORD(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LONG g_boundsExceptions = 0;
// Counts bounds exceptions and resumes the code that raised them, so a test can go on after a bad
// index. Other exceptions pass to the next handler.
LONG CALLBACK ContinueOnBounds(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_ARRAY_BOUNDS_EXCEEDED) return EXCEPTION_CONTINUE_SEARCH;
    ++g_boundsExceptions;
    return EXCEPTION_CONTINUE_EXECUTION;
}

class GuiRibbon : public testing::Test {
protected:
    void SetUp() override {
        RegisterTestWindowClass(L"RibbonTestParent", RecordingParent, GetSysColorBrush(COLOR_WINDOW));
        parent_ = CreateWindowW(L"RibbonTestParent", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        ASSERT_NE(ribbon_.Create(parent_, RECT{0, 0, 880, 10}, nullptr, 0x54000000), nullptr);
        ribbon_.SetItems(MainRibbonModel().data(), (UINT)MainRibbonModel().size());
        g_commands.clear();
    }
    void TearDown() override {
        ribbon_.DestroyWindow();
        DestroyWindow(parent_);
    }
    void Click(const RECT& r) {
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ribbon_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        ribbon_.SendMessage(WM_LBUTTONUP, 0, at);
    }

    HWND parent_ = nullptr;
    CRibbonTabbedCtrlView ribbon_;
};

TEST_F(GuiRibbon, ModelStartsOnTheFirstGroupAndItsFirstItemWithoutCommands) {
    EXPECT_EQ(MainRibbonModel().size(), 14u);
    ASSERT_EQ(ribbon_.Groups().size(), 4u);
    EXPECT_EQ(ribbon_.SelectedGroup(), 0);
    EXPECT_EQ(ribbon_.SelectedItem(), 0);
    ASSERT_EQ(ribbon_.VisibleItems().size(), 3u);
    EXPECT_EQ(ribbon_.VisibleItems()[0].command, (UINT)ID_VIEW_CLOUD_GLOBAL_SCAN);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_STREQ(ribbon_.Groups()[3].text, L" 互动");
}

TEST_F(GuiRibbon, SelectByCommandSendsGroupThenItem) {
    EXPECT_TRUE(ribbon_.SelectByCommand(ID_VIEW_PROCESS_LIST));
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_NAV_SYSTEM, ID_VIEW_PROCESS_LIST}));
    EXPECT_EQ(ribbon_.SelectedGroup(), 1);
    EXPECT_EQ(ribbon_.SelectedItem(), 0);
    EXPECT_EQ(ribbon_.Groups()[1].state & kRibbonSelected, (UINT)kRibbonSelected);
    EXPECT_NE(ribbon_.Groups()[1].fadeEnd, 0u) << "selected with a fade";
    EXPECT_EQ(ribbon_.Groups()[0].state & kRibbonSelected, 0u);

    g_commands.clear();
    EXPECT_TRUE(ribbon_.SelectByCommand(ID_VIEW_PROCESS_HISTORY));
    // The group command comes again although group 1 is already selected, so the parent can rely
    // on getting the pair.
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_NAV_SYSTEM, ID_VIEW_PROCESS_HISTORY}));
    EXPECT_EQ(ribbon_.SelectedItem(), 3);

    g_commands.clear();
    EXPECT_FALSE(ribbon_.SelectByCommand(ID_NAV_SYSTEM)) << "a group's own id is not an item";
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(GuiRibbon, ClickingAGroupChoosesItsFirstItem) {
    Click(ribbon_.Groups()[2].rect);  // " 设置"
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_NAV_SETTINGS, ID_VIEW_OPTION_GENERAL}));
    g_commands.clear();
    // Goes back to the cloud group first, since VisibleItems holds the items of the selected
    // group. The commands this sends are cleared before the click that counts.
    ribbon_.SelectByCommand(ID_VIEW_CLOUD_SCAN);
    g_commands.clear();
    Click(ribbon_.VisibleItems()[2].rect);  // "历史记录"
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_NAV_CLOUD, ID_VIEW_CLOUD_HISTORY}));
}

TEST_F(GuiRibbon, HeightAndItemRowFollowTheMenuFont) {
    TEXTMETRICW tm;
    // Just the text metrics are wanted, so the font is deleted at once. With a tmHeight of 16 the
    // ribbon must be 87 high and the item row must start at 42.
    DeleteObject(CreateSystemFont(SystemFont::Menu, parent_, &tm));
    RECT client;
    ribbon_.GetClientRect(&client);
    EXPECT_EQ(client.bottom, 2 * tm.tmHeight + 55);
    EXPECT_EQ(ribbon_.ItemRowTop(), tm.tmHeight + 26);
    EXPECT_EQ(ribbon_.Groups()[0].rect.left, 16);
    EXPECT_EQ(ribbon_.Groups()[1].rect.left, ribbon_.Groups()[0].rect.right + 4);
}

TEST_F(GuiRibbon, TaskManagerButtonReachesTheParentOnce) {
    HWND button = ribbon_.GetDlgItem(CRibbonTabbedCtrlView::kTaskManagerButtonId);
    ASSERT_NE(button, nullptr);
    ShowWindow(parent_, SW_SHOW);
    UpdateWindow(parent_);
    SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    // Comparing the whole list also catches a second copy of the command, which could arrive if
    // both the button's and the ribbon's handling passed it on.
    EXPECT_EQ(g_commands, std::vector<UINT>{CRibbonTabbedCtrlView::kTaskManagerButtonId});
    EXPECT_FALSE(IsWindowEnabled(ribbon_.GetDlgItem(CRibbonTabbedCtrlView::kMenuButtonId)));
}

TEST_F(GuiRibbon, TheDisabledMenuButtonShowsItsDisabledPictureFromTheFirstPaint) {
    ShowWindow(parent_, SW_SHOW);
    UpdateWindow(parent_);
    const CFadeStateButtonCtrl& button = ribbon_.MenuButton();
    ASSERT_FALSE(button.IsWindowEnabled());
    EXPECT_EQ(button.CurrentPicture(), kPictureDisabled);
    EXPECT_EQ(button.Alpha(), 255) << "no fade from the enabled look";
}

TEST_F(GuiRibbon, ItemParamOutOfRangeRaisesBoundsException) {
    // The 1 puts the handler in front of those already registered. It must be removed at the end,
    // as it works for the whole process.
    PVOID handler = AddVectoredExceptionHandler(1, ContinueOnBounds);
    g_boundsExceptions = 0;
    // Row 0 addresses the groups and row 1 the visible items. Index 3 is the last of four groups,
    // so it is stored, while index 4 is one past the end and raises.
    ribbon_.SetItemParam(0, 3, 1);
    EXPECT_EQ(ribbon_.Groups()[3].param, 1u);
    ribbon_.SetItemParam(0, 4, 1);
    ribbon_.SetItemParam(1, 3, 1);  // only three visible items
    EXPECT_EQ(g_boundsExceptions, 2);
    RemoveVectoredExceptionHandler(handler);
}

}  // namespace
