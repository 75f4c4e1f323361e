#include <wtlext/commandbar.h>
#include <wtlext/tabbedframe.h>

#include <skins/skins.h>

#include <gtest/gtest.h>
#include <message_pump.h>

#include <string>
#include <vector>

#include "platform_screenshot.h"

namespace {

// A view that counts the commands it receives and records reflected messages.
class CountingView : public CWindowImpl<CountingView> {
public:
    DECLARE_WND_CLASS_EX(L"WtlextTestView", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    explicit CountingView(const wchar_t* label) : m_label(label) {}

    std::vector<UINT> commands;
    std::wstring m_label;

    BEGIN_MSG_MAP(CountingView)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        commands.push_back(LOWORD(wParam));
        return 0;
    }

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT rc = {0, 0, 0, 0};
        GetClientRect(&rc);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, skins_QueryFont(SKIN_FONT_TITLE));
        DrawTextW(dc, m_label.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
};

// A button that records the reflected command it gets back from the host.
class ReflectedButton : public CWindowImpl<ReflectedButton, CButton> {
public:
    int reflected_commands = 0;
    int reflected_notifies = 0;

    BEGIN_MSG_MAP(ReflectedButton)
        MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
        MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnReflectedCommand(UINT, WPARAM, LPARAM, BOOL&) {
        ++reflected_commands;
        return 0;
    }
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM, BOOL&) {
        ++reflected_notifies;
        return 0;
    }
};

typedef CTabbedChildWindow<CDotNetTabCtrl<CTabViewTabItem>> TabHost;

// The sample frame: a tab host with two views as its client and the command bar.
class SampleFrame : public CFrameWindowImpl<SampleFrame> {
public:
    DECLARE_FRAME_WND_CLASS(L"WtlextSampleFrame", 0)

    explicit SampleFrame(bool keepHidden) : m_keepHidden(keepHidden) {}

    TabHost host;
    CountingView first{L"进程列表"};
    CountingView second{L"服务列表"};
    CCommandBarXPCtrl commandBar;
    bool m_keepHidden;

    BEGIN_MSG_MAP(SampleFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CFrameWindowImpl<SampleFrame>)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
        commandBar.Create(m_hWnd, CWindow::rcDefault, nullptr, 0x5600184C);
        commandBar.Prepare();
        commandBar.SetImageList(static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_MENU_IMAGES)));
        host.SetReflectNotifications(true);
        host.SetTabStyles(CTCS_TOOLTIPS);
        m_hWndClient = host.Create(m_hWnd, CWindow::rcDefault, nullptr, 0x56000000);
        first.Create(host, CWindow::rcDefault, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        second.Create(host, CWindow::rcDefault, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
        host.AddTab(first, L"process_list_view");
        if (m_keepHidden) host.KeepTabsHidden();
        host.AddTab(second, L"service_list_view");
        host.DisplayTab(first);
        return 0;
    }

    // Every command goes to the tab host, which gives it to the displayed view.
    LRESULT OnCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) { return host.SendMessage(uMsg, wParam, lParam); }
};

class PlatformWtlextFrame : public testing::Test {
protected:
    void Open(bool keepHidden) {
        frame = std::make_unique<SampleFrame>(keepHidden);
        RECT rc = {60, 60, 660, 460};
        ASSERT_NE(frame->Create(nullptr, rc, L"Torvane sample frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
        message_pump::Pump(200);
    }
    void TearDown() override {
        if (frame && frame->IsWindow()) frame->DestroyWindow();
        message_pump::Pump(50);
    }
    static RECT ClientIn(HWND window, HWND parent) {
        RECT rc = {0, 0, 0, 0};
        GetWindowRect(window, &rc);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    std::unique_ptr<SampleFrame> frame;
};

TEST_F(PlatformWtlextFrame, DisplayTabShowsOneViewAtATime) {
    Open(false);
    TabHost& host = frame->host;
    EXPECT_EQ(host.GetTabCount(), 2);
    EXPECT_EQ(host.GetActiveView(), frame->first.m_hWnd);
    EXPECT_TRUE(frame->first.IsWindowVisible());
    EXPECT_FALSE(frame->second.IsWindowVisible());
    EXPECT_TRUE(host.IsTabControlVisible());
    EXPECT_GT(host.GetTabAreaHeight(), 0);
    EXPECT_TRUE(host.GetTabCtrl().IsWindowVisible());

    EXPECT_TRUE(host.DisplayTab(frame->second));
    EXPECT_EQ(host.GetActiveView(), frame->second.m_hWnd);
    EXPECT_EQ(host.GetTabCtrl().GetCurSel(), 1);
    EXPECT_FALSE(frame->first.IsWindowVisible());
    EXPECT_TRUE(frame->second.IsWindowVisible());
    // The view lies below the strip and fills the rest.
    RECT client;
    host.GetClientRect(&client);
    const RECT view = ClientIn(frame->second, host);
    EXPECT_EQ(view.top, host.GetTabAreaHeight());
    EXPECT_EQ(view.bottom, client.bottom);
    EXPECT_EQ(view.right - view.left, client.right);
    message_pump::Pump(200);
    platform_test::SaveWindowShot(*frame, L"wtlext_sample_frame");

    // A window without a tab is not displayed unless it may be added.
    CountingView stray{L"stray"};
    stray.Create(host, CWindow::rcDefault, nullptr, WS_CHILD);
    EXPECT_FALSE(host.DisplayTab(stray, false));
    EXPECT_EQ(host.GetActiveView(), frame->second.m_hWnd);
}

TEST_F(PlatformWtlextFrame, HiddenStripGivesTheViewTheWholeArea) {
    Open(true);
    TabHost& host = frame->host;
    EXPECT_FALSE(host.IsTabControlVisible());
    EXPECT_EQ(host.GetTabAreaHeight(), 0);
    EXPECT_FALSE(host.GetTabCtrl().IsWindowVisible());
    host.DisplayTab(frame->second);
    RECT client;
    host.GetClientRect(&client);
    const RECT view = ClientIn(frame->second, host);
    EXPECT_TRUE(EqualRect(&view, &client));
    host.ShowTabControl();  // kept hidden
    EXPECT_FALSE(host.IsTabControlVisible());
    // Resizing the frame resizes the view with it.
    frame->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
    host.GetClientRect(&client);
    const RECT resized = ClientIn(frame->second, host);
    EXPECT_TRUE(EqualRect(&resized, &client));
    message_pump::Pump(100);
    platform_test::SaveWindowShot(*frame, L"wtlext_hidden_strip");
}

TEST_F(PlatformWtlextFrame, CommandsReachOnlyTheDisplayedView) {
    Open(true);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(1030, 0), 0);
    EXPECT_EQ(frame->first.commands, std::vector<UINT>{1030});
    EXPECT_TRUE(frame->second.commands.empty());
    frame->host.DisplayTab(frame->second);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(1031, 0), 0);
    EXPECT_EQ(frame->first.commands, std::vector<UINT>{1030});
    EXPECT_EQ(frame->second.commands, std::vector<UINT>{1031});
    // A view that hands a command up to the host is not sent it again.
    frame->second.commands.clear();
    ::SendMessageW(frame->host, WM_COMMAND, MAKEWPARAM(1032, 0), 0);
    EXPECT_EQ(frame->second.commands.size(), 1u);
}

TEST_F(PlatformWtlextFrame, NotificationsOfChildrenAreReflectedToThem) {
    Open(true);
    ReflectedButton button;
    button.Create(frame->host, CWindow::rcDefault, L"b", WS_CHILD | BS_PUSHBUTTON, 0, 77);
    ASSERT_TRUE(button.IsWindow());
    ::SendMessageW(frame->host, WM_COMMAND, MAKEWPARAM(77, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
    EXPECT_EQ(button.reflected_commands, 1);
    NMHDR hdr = {button.m_hWnd, 77, NM_CLICK};
    ::SendMessageW(frame->host, WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(button.reflected_notifies, 1);
    button.DestroyWindow();
}

// ---- The strip on its own, under a parent that watches its notifications -------------

class StripParent : public CWindowImpl<StripParent> {
public:
    DECLARE_WND_CLASS_EX(L"WtlextStripParent", 0, COLOR_WINDOW)
    CDotNetTabCtrl<CTabViewTabItem> strip;
    std::vector<int> codes;
    std::vector<std::pair<int, int>> pairs;
    LRESULT answerSelChanging = 0;
    LRESULT answerPrePaint = CDRF_DODEFAULT;
    std::vector<std::pair<DWORD, int>> drawStages;  // stage, item

    BEGIN_MSG_MAP(StripParent)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->hwndFrom != strip.m_hWnd) {
            bHandled = FALSE;
            return 0;
        }
        if (hdr->code == NM_CUSTOMDRAW) {
            auto* draw = reinterpret_cast<NMCTCCUSTOMDRAW*>(lParam);
            drawStages.emplace_back(draw->nmcd.dwDrawStage, static_cast<int>(draw->nmcd.dwItemSpec));
            if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return answerPrePaint;
            return draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYPOSTPAINT : 0;
        }
        codes.push_back(static_cast<int>(hdr->code));
        if (hdr->code == CTCN_SELCHANGE || hdr->code == CTCN_SELCHANGING || hdr->code == CTCN_ACCEPTITEMDRAG) {
            auto* pair = reinterpret_cast<NMCTC2ITEMS*>(lParam);
            pairs.emplace_back(pair->iItem1, pair->iItem2);
        }
        return hdr->code == CTCN_SELCHANGING ? answerSelChanging : 0;
    }

    void Open(DWORD styles) {
        RECT rc = {80, 80, 480, 140};
        Create(nullptr, rc, L"strip", WS_POPUP | WS_VISIBLE);
        RECT inner = {0, 0, 400, 30};
        strip.Create(m_hWnd, inner, nullptr, WS_CHILD | WS_VISIBLE | styles, 0, 5);
        for (const wchar_t* text : {L"  CPU  ", L"硬盘读写", L" 内存 "}) {
            auto* item = strip.CreateNewItem();
            item->SetText(text);
            strip.InsertItem(strip.GetItemCount(), item);
        }
    }
    POINT Centre(int index) {
        RECT rc = {0, 0, 0, 0};
        strip.GetItemRect(index, &rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
};

TEST(PlatformWtlextStrip, SelectionNotifiesAndCanBeRefused) {
    StripParent parent;
    parent.Open(CTCS_TOOLTIPS);
    // The first insertion selected the only tab: changing, then changed.
    ASSERT_GE(parent.codes.size(), 3u);
    EXPECT_EQ(parent.codes[0], static_cast<int>(CTCN_INSERTITEM));
    EXPECT_EQ(parent.codes[1], static_cast<int>(CTCN_SELCHANGING));
    EXPECT_EQ(parent.codes[2], static_cast<int>(CTCN_SELCHANGE));
    EXPECT_EQ(parent.pairs[0], std::make_pair(-1, 0));
    EXPECT_EQ(parent.strip.GetCurSel(), 0);

    parent.answerSelChanging = 1;
    EXPECT_EQ(parent.strip.SetCurSel(2, true), -1);
    EXPECT_EQ(parent.strip.GetCurSel(), 0);
    parent.answerSelChanging = 0;
    EXPECT_EQ(parent.strip.SetCurSel(2, true), 0);
    EXPECT_EQ(parent.strip.GetCurSel(), 2);
    EXPECT_EQ(parent.strip.SetCurSel(7, true), 2);  // past the end: stays

    // Keys: Right on the last and Left on the first do nothing.
    parent.strip.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(parent.strip.GetCurSel(), 2);
    parent.strip.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(parent.strip.GetCurSel(), 1);
    parent.strip.SetCurSel(0);
    parent.strip.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(parent.strip.GetCurSel(), 0);

    // A click selects the tab under the cursor after NM_CLICK.
    const POINT p = parent.Centre(1);
    parent.codes.clear();
    parent.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    parent.strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(parent.strip.GetCurSel(), 1);
    ASSERT_FALSE(parent.codes.empty());
    EXPECT_EQ(parent.codes[0], NM_CLICK);
    parent.DestroyWindow();
}

TEST(PlatformWtlextStrip, DraggingMovesTheTabAndEscapePutsItBack) {
    StripParent parent;
    parent.Open(CTCS_DRAGREARRANGE);
    CTabViewTabItem* dragged = parent.strip.GetItem(0);
    const POINT start = parent.Centre(0);
    RECT second = {0, 0, 0, 0};
    parent.strip.GetItemRect(1, &second);
    const POINT past_middle = {second.right - 2, start.y};

    parent.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    parent.strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + 3, start.y));
    parent.strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(past_middle.x, past_middle.y));
    EXPECT_EQ(parent.strip.GetItem(1), dragged);
    EXPECT_EQ(parent.strip.GetCurSel(), 1);  // the dragged selected tab stays selected
    parent.pairs.clear();
    parent.strip.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(past_middle.x, past_middle.y));
    ASSERT_FALSE(parent.pairs.empty());
    EXPECT_EQ(parent.pairs.back(), std::make_pair(0, 1));

    // Drag it further and cancel with Escape: it returns to where this drag began.
    const POINT now = parent.Centre(1);
    RECT third = {0, 0, 0, 0};
    parent.strip.GetItemRect(2, &third);
    parent.strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(now.x, now.y));
    parent.strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(now.x + 3, now.y));
    parent.strip.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(third.right - 2, now.y));
    EXPECT_EQ(parent.strip.GetItem(2), dragged);
    parent.codes.clear();
    parent.strip.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(parent.strip.GetItem(1), dragged);
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), static_cast<int>(CTCN_CANCELITEMDRAG)),
              parent.codes.end());
    parent.DestroyWindow();
}

TEST(PlatformWtlextStrip, CustomDrawStagesFollowTheParentsAnswers) {
    StripParent parent;
    parent.Open(0);
    parent.strip.SetCurSel(1, false);
    auto paint = [&](LRESULT answer) {
        parent.answerPrePaint = answer;
        parent.drawStages.clear();
        parent.strip.Invalidate(FALSE);
        parent.strip.UpdateWindow();
        return parent.drawStages;
    };
    // Default drawing: one pre-paint notification only.
    auto stages = paint(CDRF_DODEFAULT);
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0].first, static_cast<DWORD>(CDDS_PREPAINT));
    // Item notifications: the unselected tabs in order, the selected one last, each followed by
    // its post-paint (asked for by the item answer), then the post-paint of the whole strip.
    stages = paint(CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT);
    const std::vector<std::pair<DWORD, int>> expected = {
        {CDDS_PREPAINT, 0},      {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPOSTPAINT, 0}, {CDDS_ITEMPREPAINT, 2},
        {CDDS_ITEMPOSTPAINT, 2}, {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPOSTPAINT, 1}, {CDDS_POSTPAINT, 0}};
    EXPECT_EQ(stages, expected);
    // Skipping the default drawing draws no tabs.
    stages = paint(CDRF_SKIPDEFAULT);
    EXPECT_EQ(stages.size(), 1u);
    parent.DestroyWindow();
}

// A strip and a host of their own, as the program's detail pages build them on the bases.
class FixedWidthStrip : public CCustomTabCtrl<FixedWidthStrip, CTabViewTabItem> {
public:
    DECLARE_WND_CLASS_EX(L"WtlextFixedWidthStrip", CS_DBLCLKS, COLOR_WINDOW)
    int layouts = 0;
    void UpdateLayout() {
        ++layouts;
        RECT client;
        GetClientRect(&client);
        for (int i = 0; i < GetItemCount(); ++i) {
            RECT rc = {5 + i * 50, client.top, 5 + (i + 1) * 50, client.bottom};
            GetItem(i)->SetRect(rc);
        }
    }
};

class FixedHost : public CTabbedFrameImpl<FixedHost, FixedWidthStrip> {
public:
    DECLARE_WND_CLASS_EX(L"TabbedChildWindow", CS_DBLCLKS, -1)
    int CalcTabAreaHeight() { return 35; }
};

TEST(PlatformWtlextHost, DerivedStripAndHostHooksAreUsed) {
    CountingView owner{L""};
    RECT rc = {0, 0, 400, 300};
    owner.Create(nullptr, rc, L"owner", WS_POPUP | WS_VISIBLE);
    FixedHost host;
    host.SetTabStyles(CTCS_TOOLTIPS | CTCS_DRAGREARRANGE);
    RECT inner = {0, 0, 400, 300};
    ASSERT_NE(host.Create(owner, inner, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), nullptr);
    EXPECT_EQ(host.GetTabAreaHeight(), 0);  // no tab yet: no strip
    EXPECT_FALSE(host.IsTabControlVisible());
    EXPECT_EQ(host.GetTabCtrl().GetStyle() & (CTCS_TOOLTIPS | CTCS_DRAGREARRANGE),
              static_cast<DWORD>(CTCS_TOOLTIPS | CTCS_DRAGREARRANGE));
    CountingView a{L"a"}, b{L"b"};
    a.Create(host, CWindow::rcDefault, nullptr, WS_CHILD | WS_VISIBLE);
    b.Create(host, CWindow::rcDefault, nullptr, WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(host.AddTab(a, L"网络连接"), 0);
    EXPECT_EQ(host.AddTab(b, L"已加载文件"), 1);
    EXPECT_TRUE(host.IsTabControlVisible());
    EXPECT_EQ(host.GetTabAreaHeight(), 35);
    EXPECT_GT(host.GetTabCtrl().layouts, 0);
    RECT tab = {0, 0, 0, 0};
    ASSERT_TRUE(host.GetTabCtrl().GetItemRect(1, &tab));
    EXPECT_EQ(tab.left, 55);
    EXPECT_EQ(tab.right, 105);
    EXPECT_EQ(host.GetActiveView(), a.m_hWnd);
    EXPECT_FALSE(b.IsWindowVisible());
    // Selecting in the strip switches the view.
    host.GetTabCtrl().SetCurSel(1, true);
    EXPECT_EQ(host.GetActiveView(), b.m_hWnd);
    EXPECT_FALSE(a.IsWindowVisible());
    host.DestroyWindow();
    owner.DestroyWindow();
}

// ---- The command bar ------------------------------------------------------------------

struct MenuScript {
    std::vector<WPARAM> keys;
    const wchar_t* shot = nullptr;
    bool found = false;
};
// A timer callback has no parameter for user data, so the script is passed here. It is set only
// while Track runs.
MenuScript* g_menuScript = nullptr;

BOOL CALLBACK FindMenuWindow(HWND window, LPARAM result) {
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (wcscmp(cls, L"#32768") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(result) = window;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DriveMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMenuWindow, reinterpret_cast<LPARAM>(&menu));
    if (menu == nullptr) return;
    KillTimer(nullptr, timer);
    g_menuScript->found = true;
    if (g_menuScript->shot) platform_test::SaveWindowShot(menu, g_menuScript->shot);
    for (WPARAM key : g_menuScript->keys) {
        PostMessageW(menu, WM_KEYDOWN, key, 0);
        PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
    }
}

class CommandOwner : public CWindowImpl<CommandOwner> {
public:
    DECLARE_WND_CLASS_EX(L"WtlextCommandOwner", 0, COLOR_WINDOW)
    std::vector<UINT> commands;
    BEGIN_MSG_MAP(CommandOwner)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        commands.push_back(LOWORD(wParam));
        return 0;
    }
};

class PlatformWtlextCommandBar : public testing::Test {
protected:
    void SetUp() override {
        RECT rc = {100, 100, 500, 400};
        owner.Create(nullptr, rc, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        bar.Create(owner, CWindow::rcDefault, nullptr, 0x5600184C);
        bar.Prepare();
        const COLORREF colors[14] = {0xBEA069, 0xF8E7D4, 0xF4CE9E, 0xAD6807, 0xAD6807, 0x00FFFF, 0x0000FF,
                                     0x969696, 0x7F4716, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0xFBF7F2, 0xC8C8C8};
        bar.SetMenuColors(colors, 14);
        if (bar.GetImageList() == nullptr)
            bar.SetImageList(static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_MENU_IMAGES)));
        const std::pair<UINT, int> map[] = {{1030, 12}, {1031, 9}, {1035, 13}, {1034, 14}, {1036, 15}};
        for (const auto& m : map) bar.SetCommandImage(m.first, m.second);
        SetForegroundWindow(owner);
        message_pump::Pump(100);

        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1030, L"结束进程");
        AppendMenuW(menu, MF_STRING, 1035, L"结束进程树");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, 1031, L"进程详细信息");
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 1034, L"百度一下此进程");
        AppendMenuW(menu, MF_STRING, 1036, L"定位文件");
    }
    void TearDown() override {
        DestroyMenu(menu);
        owner.DestroyWindow();
    }
    int Track(MenuScript& script, UINT flags) {
        g_menuScript = &script;
        SetTimer(nullptr, 0, 200, DriveMenu);
        const int result = bar.TrackPopupMenu(menu, flags, 160, 160);
        g_menuScript = nullptr;
        return result;
    }
    CommandOwner owner;
    CCommandBarXPCtrl bar;
    HMENU menu = nullptr;
};

TEST_F(PlatformWtlextCommandBar, TrackPopupMenuReturnsTheChosenCommand) {
    MenuScript script;
    script.keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};  // the separator is skipped
    script.shot = L"wtlext_command_bar_menu";
    EXPECT_EQ(Track(script, TPM_RETURNCMD | TPM_VERPOSANIMATION | TPM_RIGHTBUTTON), 1031);
    EXPECT_TRUE(script.found);
    EXPECT_TRUE(owner.commands.empty());

    // The menu is given back as it was: plain string items with their texts.
    MENUITEMINFOW mii = {};
    wchar_t text[64] = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STRING;
    mii.dwTypeData = text;
    mii.cch = 64;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3, TRUE, &mii));
    EXPECT_EQ(mii.fType & MFT_OWNERDRAW, 0u);
    EXPECT_STREQ(text, L"进程详细信息");
}

TEST_F(PlatformWtlextCommandBar, SubmenusAreDrawnAndGivenBackToo) {
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 1061, L"转到相应进程");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), L"更多");
    // Up from the start reaches the last item (the submenu); Right opens it; Enter chooses.
    MenuScript script;
    script.keys = {VK_UP, VK_RIGHT, VK_RETURN};
    EXPECT_EQ(Track(script, TPM_RETURNCMD | TPM_RIGHTBUTTON), 1061);
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(more, 0, TRUE, &mii));
    EXPECT_EQ(mii.fType & MFT_OWNERDRAW, 0u);
    EXPECT_EQ(mii.dwItemData, 0u);
}

TEST_F(PlatformWtlextCommandBar, TracksWhileTheMainWindowIsHidden) {
    // The tray menu comes up while the main window sits hidden in the tray.
    owner.ShowWindow(SW_HIDE);
    SetForegroundWindow(owner);
    MenuScript script;
    script.keys = {VK_DOWN, VK_DOWN, VK_RETURN};
    EXPECT_EQ(Track(script, 0x142), 1035);
}

TEST_F(PlatformWtlextCommandBar, EscapeChoosesNothing) {
    MenuScript script;
    script.keys = {VK_ESCAPE};
    EXPECT_EQ(Track(script, TPM_RETURNCMD | TPM_RIGHTBUTTON), 0);
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(PlatformWtlextCommandBar, WithoutReturnCommandTheParentGetsIt) {
    MenuScript script;
    script.keys = {VK_DOWN, VK_RETURN};
    EXPECT_EQ(Track(script, TPM_RIGHTBUTTON), TRUE);
    EXPECT_EQ(owner.commands, std::vector<UINT>{1030});
}

TEST_F(PlatformWtlextCommandBar, ColoursAndImageMap) {
    EXPECT_EQ(bar.GetMenuColor(kCbrMenuBorder), 0xBEA069u);
    EXPECT_EQ(bar.GetMenuColor(kCbrSeparator), 0xC8C8C8u);
    EXPECT_EQ(bar.GetMenuColor(14), CLR_INVALID);
    EXPECT_EQ(bar.GetCommandImage(1030), 12);
    EXPECT_EQ(bar.GetCommandImage(1020), -1);
    bar.SetCommandImage(1030, -1);
    EXPECT_EQ(bar.GetCommandImage(1030), -1);
    EXPECT_EQ(bar.TrackPopupMenu(nullptr, TPM_RETURNCMD, 0, 0), 0);
}

}  // namespace
