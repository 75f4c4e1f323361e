// The global scan's start page: the counts and the estimated minutes, the pictures, the
// progress bar until the first count, and its buttons as commands of the view.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "cloud/global_start_page.h"
#include "global_test_support.h"

#include <commctrl.h>
#include <skins/skins.h>

#include <vector>

using namespace global_test;

namespace {

// Records the commands that reach it.
class CommandRecorder : public ATL::CWindowImpl<CommandRecorder> {
public:
    DECLARE_WND_CLASS(L"GlobalStartPageRecorder")
    BEGIN_MSG_MAP(CommandRecorder)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        // The vector keeps arrival order and duplicates, so the button test can compare it with an
        // exact list and notice a command that came twice.
        commands.push_back(wParam);
        // A zero lParam is how menu and accelerator commands look; a notification from a standard
        // button control carries that control's window handle here.
        EXPECT_EQ(lParam, 0);
        return 0;
    }
    std::vector<WPARAM> commands;
};

class GuiGlobalStartPage : public testing::Test {
protected:
    // ASSERT_NE leaves SetUp at the first window that cannot be created, and gtest then skips the
    // test body, so the tests can rely on both windows.
    void SetUp() override {
        ASSERT_NE(view_.Create(nullptr, RECT{10, 10, 910, 560}, L"view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN),
                  nullptr);
        ASSERT_NE(page_.Create(view_, RECT{0, 0, 900, 550}), nullptr);
    }
    void TearDown() override {
        page_.DestroyWindow();
        view_.DestroyWindow();
    }
    CommandRecorder view_;
    CCloudGlobalStartPage page_;
};

TEST_F(GuiGlobalStartPage, EstimatedMinutesOverTheTotalSize) {
    struct Case {
        double bytes;
        int remaining;
        unsigned long long minutes;
    } cases[] = {
        {0, 0, 0},                   // nothing left
        {12287999, 0, 0},            // under a minute, nothing left
        {12287999, 3, 1},            // under a minute is shown as one while files remain
        {12288000, 1, 1},            // exactly a minute
        {12288000.0 * 7 + 5, 9, 7},  // whole minutes, truncated
        {5.0e10, 10, 4069},          // 64-bit sizes
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCloudGlobalStartPage::EstimateMinutes(c.bytes, c.remaining), c.minutes) << c.bytes;
}

TEST_F(GuiGlobalStartPage, ProgressUntilTheFirstCountThenCountsAndEnabledButtons) {
    EXPECT_NE(page_.GetCountsText().find(L"正在检索扫描相关文件..."), std::wstring::npos);
    EXPECT_TRUE(::IsWindowVisible(page_.GetProgressBar()));
    EXPECT_FALSE(::IsWindowEnabled(page_.GetCloudScanButton()));
    EXPECT_FALSE(::IsWindowEnabled(page_.GetCoScanButton()));
    EXPECT_EQ(page_.GetPictureObject(), SKIN_OBJ_PICTURE_START);
    // Pumping dispatches messages for about 450 ms, room for four steps of 100 ms; the check asks
    // for at least two, so late steps do not fail it.
    Pump(450);
    EXPECT_GE(::SendMessageW(page_.GetProgressBar(), PBM_GETPOS, 0, 0), 2) << "100 ms steps";
    Shot(page_, "global_start_page_searching");

    // 120 files with 57 known leave 120 - 57 = 63; 12288000 * 3 = 36864000 bytes are 35.16 MB at
    // 1048576 bytes each, and exactly three minutes.
    page_.ShowEstimate(12288000.0 * 3, 120, 57);
    EXPECT_FALSE(::IsWindowVisible(page_.GetProgressBar()));
    EXPECT_TRUE(::IsWindowEnabled(page_.GetCloudScanButton()));
    EXPECT_TRUE(::IsWindowEnabled(page_.GetCoScanButton()));
    EXPECT_NE(page_.GetCountsText().find(L"#0xFE7200\">120</FONT>"), std::wstring::npos);
    const std::wstring& cloud = page_.GetCloudText();
    EXPECT_NE(cloud.find(L"已有</FONT><FONT FACE=\"Tahoma\" COLOR=\"#0xFE7200\"> 57</FONT>"), std::wstring::npos)
        << "%3d pads to three characters";
    EXPECT_NE(cloud.find(L"剩余</FONT><FONT FACE=\"Tahoma\" COLOR=\"#0xFE7200\"> 63</FONT>"), std::wstring::npos);
    EXPECT_NE(cloud.find(L"#0xFE7200\">35.16 MB</FONT>"), std::wstring::npos);
    EXPECT_NE(cloud.find(L"预计扫描时间为3分钟"), std::wstring::npos);
    EXPECT_NE(cloud.find(L"可能为个别杀毒软件误报"), std::wstring::npos) << "the last piece stays";
    EXPECT_EQ(page_.GetPictureObject(), SKIN_OBJ_PICTURE_START);
    Shot(page_, "global_start_page_counts");

    // Every file done: the other picture, nothing remaining, no time.
    page_.ShowEstimate(0, 120, 120);
    // With 63 files remaining the start picture stayed; it changes now that 120 - 120 = 0 remain.
    EXPECT_EQ(page_.GetPictureObject(), SKIN_OBJ_PICTURE_DONE);
    EXPECT_NE(page_.GetCloudText().find(L"剩余</FONT><FONT FACE=\"Tahoma\" COLOR=\"#0xFE7200\">  0</FONT>"),
              std::wstring::npos);
    EXPECT_NE(page_.GetCloudText().find(L"预计扫描时间为0分钟"), std::wstring::npos);
    Shot(page_, "global_start_page_done");
}

TEST_F(GuiGlobalStartPage, ButtonsReachTheViewOnceAsPlainCommands) {
    // The estimate has to come first, because both buttons are disabled until then.
    page_.ShowEstimate(100, 2, 0);
    // Nothing pumps messages between these clicks and the check, so a command that was posted
    // instead of sent would be missing from the list.
    for (HWND button : {page_.GetCoScanButton(), page_.GetCloudScanButton()}) {
        ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }
    EXPECT_EQ(view_.commands, (std::vector<WPARAM>{ID_CLOUDGLOBAL_CO_SCAN, ID_CLOUDGLOBAL_CLOUD_SCAN}));
}

TEST_F(GuiGlobalStartPage, RepaintsTakeNoGdiObjects) {
    page_.ShowEstimate(4096, 3, 1);
    Pump(30);
    EXPECT_LE(RepaintGrowth({page_.m_hWnd}, 500), 0);
}

}  // namespace
