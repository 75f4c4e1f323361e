// The result tip: its place and size, the four results with their counts and pictures, the
// coloured band, closing that only hides it, and its button that brings the main window to the
// global scan page.
#include <gtest/gtest.h>

#include "app/cloud_handover.h"
#include "app/commands.h"
#include "app/messages.h"
#include "cloud/global_tip_frm.h"
#include "global_test_support.h"

#include <skins/skins.h>

#include <vector>

using namespace global_test;

namespace {

// A stand-in for the main window that records the page it is asked to select.
class MainRecorder : public ATL::CWindowImpl<MainRecorder> {
public:
    DECLARE_WND_CLASS(L"GlobalTipMainRecorder")
    BEGIN_MSG_MAP(MainRecorder)
        MESSAGE_HANDLER(UM_SELECT_NAV_ITEM, OnSelect)
    END_MSG_MAP()
    LRESULT OnSelect(UINT, WPARAM wParam, LPARAM, BOOL&) {
        selected.push_back(wParam);
        // Visibility is noted while the message is handled, because the main window has to be
        // shown before the page is selected, not merely by the end of the click.
        visibleWhenSelected = IsWindowVisible() != FALSE;
        return 0;
    }
    std::vector<WPARAM> selected;
    bool visibleWhenSelected = false;
};

class GuiGlobalTipFrm : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(tip_.CreateHidden(), nullptr); }
    void TearDown() override {
        tip_.DestroyWindow();
        // Clears the main window a test may have registered, whose window is destroyed by then, so
        // that the next test does not find a dead handle.
        SetMainWindow(nullptr);
    }
    CCloudGlobalTipFrm tip_;
};

TEST_F(GuiGlobalTipFrm, HiddenAtTheBottomRightOfTheWorkAreaAndNotResizable) {
    RECT work;
    // The work area leaves out the taskbar, so the tip's right and bottom edges are compared with
    // it and not with the edges of the screen.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r;
    tip_.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 225);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_FALSE(tip_.IsWindowVisible());
    DWORD style = tip_.GetStyle();
    // The three bits are tested together, and the result is 0 only if none of them is set: no
    // sizing border, no minimize box and no maximize box.
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    EXPECT_NE(style & WS_CAPTION, 0u);
    // A tool window gets no button on the taskbar.
    EXPECT_NE(tip_.GetExStyle() & WS_EX_TOOLWINDOW, 0u);
    EXPECT_EQ(WindowText(tip_.GetButton()), L"查看详情");
}

TEST_F(GuiGlobalTipFrm, EachResultShowsItsPictureTextsCountAndBand) {
    struct Case {
        int result, count, picture;
        const wchar_t *title, *body, *bottom;
        COLORREF band;
        const char* shot;
    } cases[] = {
        {0, 3, SKIN_OBJ_PICTURE_ALERT, L"危险！", L"COLOR=\"#0xFF0000\"> 3</FONT>", L"也可能是误报", RGB(255, 192, 177),
         "global_tip_viruses"},
        {1, 0, SKIN_OBJ_PICTURE_NOTICE, L"恭喜您！", L"完全没有感染病毒或者木马", L"定期进行扫描", RGB(204, 255, 178),
         "global_tip_clean"},
        {2, 12, SKIN_OBJ_PICTURE_ALERT, L"危险！", L"COLOR=\"#0xFF0000\">12</FONT>",
         L"请使用云扫描对这些不安全文件进行扫描", RGB(255, 192, 177), "global_tip_risky"},
        {3, 0, SKIN_OBJ_PICTURE_NOTICE, L"恭喜您！", L"没有发现有风险的", L"定期进行扫描", RGB(204, 255, 178),
         "global_tip_no_risk"},
    };
    for (const Case& c : cases) {
        // The count is set before SetResult so that the body text can take it in. It fills a field
        // of two characters: 3 appears with a blank before it, 12 without one.
        tip_.fileCount = c.count;
        tip_.SetResult(c.result);
        // Shows the tip above other windows without activating it; the zeros for place and size
        // are ignored because of SWP_NOMOVE and SWP_NOSIZE.
        tip_.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        EXPECT_EQ(tip_.GetResult(), c.result);
        EXPECT_EQ(tip_.GetPictureObject(), c.picture) << c.result;
        EXPECT_NE(tip_.GetTitle().GetText1().find(c.title), std::wstring::npos) << c.result;
        EXPECT_NE(tip_.GetBody().GetText1().find(c.body), std::wstring::npos) << c.result;
        EXPECT_NE(tip_.GetBottom().GetText1().find(c.bottom), std::wstring::npos) << c.result;
        Capture shot = Shot(tip_, c.shot);
        // The capture covers the client area, so row 0 is the first row under the caption; the
        // point lies near the right edge of the band.
        EXPECT_EQ(shot.At(shot.width - 3, 0), c.band) << "the band's top, result " << c.result;
    }
    // An unknown result only changes the band.
    tip_.SetResult(7);
    // Result 3 ran last in the loop, so its title is the one that has to remain.
    EXPECT_NE(tip_.GetTitle().GetText1().find(L"恭喜您！"), std::wstring::npos);
    EXPECT_EQ(CaptureTree(tip_).At(300, 0), RGB(204, 255, 178));
}

TEST_F(GuiGlobalTipFrm, ClosingOnlyHidesIt) {
    tip_.ShowWindow(SW_SHOWNOACTIVATE);
    tip_.SendMessage(WM_CLOSE);
    // Default handling of WM_CLOSE destroys a window. This one has to survive, because the same
    // object takes the next result and is shown again below.
    EXPECT_TRUE(tip_.IsWindow());
    EXPECT_FALSE(tip_.IsWindowVisible());
    tip_.fileCount = 1;
    tip_.SetResult(2);
    tip_.ShowWindow(SW_SHOWNOACTIVATE);
    EXPECT_TRUE(tip_.IsWindowVisible()) << "the next phase end shows it again";
}

TEST_F(GuiGlobalTipFrm, ButtonShowsTheHiddenMainWindowOnTheGlobalScanPage) {
    MainRecorder main;
    // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE, so the main window starts hidden and the
    // click has to show it.
    ASSERT_NE(main.Create(nullptr, RECT{0, 0, 300, 200}, L"main", WS_OVERLAPPEDWINDOW), nullptr);
    // Registered before the click, since this is how the tip learns which window to show and to
    // send the selection to.
    SetMainWindow(main);
    tip_.ShowWindow(SW_SHOWNOACTIVATE);
    ::SendMessageW(tip_.GetButton(), BM_CLICK, 0, 0);
    // The exact list also checks that one click asks for the page only once.
    EXPECT_EQ(main.selected, (std::vector<WPARAM>{ID_VIEW_CLOUD_GLOBAL_SCAN}));
    EXPECT_TRUE(main.visibleWhenSelected);
    EXPECT_FALSE(tip_.IsWindowVisible());
    // The recorder is a local object, so its window has to be gone before the object that handles
    // its messages leaves scope.
    main.DestroyWindow();
}

}  // namespace
