// The options and help frames: two page views in a tab host whose strip never shows, chosen
// by command, sized with the frame; and pictures of the four pages.
#include "shell/help_frame.h"
#include "shell/options_frame.h"

#include "dui_test_support.h"

#include <string>

using namespace dui_test;

namespace {

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

SIZE ClientSize(HWND window) {
    RECT rc = {};
    GetClientRect(window, &rc);
    return {rc.right, rc.bottom};
}

bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

template <class TFrame>
class FrameCase {
public:
    explicit FrameCase(HWND parent) {
        frame = new TFrame;
        RECT rc = {0, 0, 0, 0};
        GetClientRect(parent, &rc);
        window = frame->Create(parent, rc, nullptr, 0, WS_EX_ACCEPTFILES);
        PumpFor(20);
    }
    ~FrameCase() {
        if (IsWindow(window)) DestroyWindow(window);  // the frame deletes itself
    }
    void Command(UINT id) {
        SendMessageW(window, WM_COMMAND, id, 0);
        PumpFor(20);
    }
    TFrame* frame = nullptr;
    HWND window = nullptr;
};

template <class TFrame>
void CheckFrame(const wchar_t* firstText, const wchar_t* secondText, const wchar_t* firstShot,
                const wchar_t* secondShot) {
    HostWindow host(680, 460);
    FrameCase<TFrame> c(host.hWnd);
    ASSERT_NE(c.window, nullptr);
    auto& tabs = c.frame->TabHost();
    ASSERT_TRUE(tabs.IsWindow());
    HWND first = c.frame->FirstView().m_hWnd;
    HWND second = c.frame->SecondView().m_hWnd;

    // Two tabs with their texts, the first shown, the strip hidden.
    ASSERT_EQ(tabs.GetTabCount(), 2);
    EXPECT_EQ(tabs.GetTabCtrl().GetItem(0)->GetText(), firstText);
    EXPECT_EQ(tabs.GetTabCtrl().GetItem(1)->GetText(), secondText);
    EXPECT_EQ(tabs.GetActiveView(), first);
    EXPECT_FALSE(tabs.IsTabControlVisible());
    EXPECT_FALSE(IsWindowVisible(tabs.GetTabCtrl().m_hWnd));
    EXPECT_FALSE(GetWindowLongW(tabs.m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_TRUE(IsWindowVisible(c.frame->FirstView().PageWindow()));
    EXPECT_TRUE(SavePageShot(c.frame->FirstView().PageWindow(), firstShot));

    // Frame, tab host, view and page all take the frame's size.
    SetWindowPos(c.window, nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpFor(20);
    const SIZE size = {500, 300};
    EXPECT_TRUE(SameSize(ClientSize(tabs.m_hWnd), size));
    EXPECT_TRUE(SameSize(ClientSize(first), size));
    EXPECT_TRUE(SameSize(ClientSize(c.frame->FirstView().PageWindow()), size));
    SetWindowPos(c.window, nullptr, 0, 0, 680, 460, SWP_NOZORDER | SWP_NOACTIVATE);

    // The page commands choose the view; repeating one changes nothing; the strip stays hidden.
    c.Command(TFrame::kSecondCommand);
    EXPECT_EQ(tabs.GetActiveView(), second);
    EXPECT_TRUE(IsWindowVisible(second));
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_TRUE(SameSize(ClientSize(c.frame->SecondView().PageWindow()), ClientSize(c.window)));
    EXPECT_TRUE(SavePageShot(c.frame->SecondView().PageWindow(), secondShot));
    c.Command(TFrame::kFirstCommand);
    c.Command(TFrame::kFirstCommand);
    EXPECT_EQ(tabs.GetActiveView(), first);
    EXPECT_TRUE(IsWindowVisible(first));
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_FALSE(tabs.IsTabControlVisible());

    // The focus given to a view goes on to its page.
    SetForegroundWindow(host.hWnd);
    SetFocus(first);
    EXPECT_EQ(GetFocus(), c.frame->FirstView().PageWindow());
}

TEST(GuiDuiFrames, OptionsFrameShowsGeneralFirstAndSwitchesByCommand) {
    CheckFrame<COptionsFrame>(L"option_general", L"option_advanced", L"GuiDui_option_general",
                              L"GuiDui_option_advanced");
}

TEST(GuiDuiFrames, HelpFrameShowsAboutFirstAndSwitchesByCommand) {
    CheckFrame<CHelpFrame>(L"about", L"news", L"GuiDui_help_about", L"GuiDui_help_news");
}

// The main window's factories: a frame as a child of its tab host that goes with its window.
TEST(GuiDuiFrames, FactoriesMakeFramesThatAcceptFiles) {
    HostWindow host;
    for (HWND (*factory)(HWND) : {CreateOptionsFrame, CreateHelpFrame}) {
        HWND frame = factory(host.hWnd);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(GetParent(frame), host.hWnd);
        EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        EXPECT_TRUE(GetWindowLongW(frame, GWL_STYLE) & WS_CHILD);
        DestroyWindow(frame);
        EXPECT_FALSE(IsWindow(frame));
    }
    EXPECT_EQ(CreateOptionsFrame(nullptr), nullptr);  // a child needs a parent
}

TEST(GuiDuiFrames, WithoutAMessageLoopTheFrameStaysEmpty) {
    HostWindow host;
    Module().RemoveMessageLoop();
    FrameCase<COptionsFrame> c(host.hWnd);
    Module().AddMessageLoop(&Loop());
    ASSERT_NE(c.window, nullptr);
    EXPECT_FALSE(c.frame->TabHost().IsWindow());
    c.Command(ID_VIEW_OPTION_ADVANCED);  // nothing to show, nothing breaks
}

}  // namespace
