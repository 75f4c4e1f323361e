// The detail pages' tab strip and host: notifications and selection, the layout of tabs and
// caption, dragging, painting in both looks, and the host's views; plus a screenshot of a small
// detail page built from the toolkit.
#include <gtest/gtest.h>

#include "controls/bitmap_button.h"
#include "controls/detail_tab.h"
#include "controls/rich_text.h"
#include "controls/separator_line.h"

#include <message_pump.h>
#include <platform_screenshot.h>
#include <skins/skins.h>

#include <string>
#include <vector>

namespace {

// A parent that records the strip's notifications and may refuse selection changes.
class RecordingParent : public ATL::CWindowImpl<RecordingParent> {
public:
    DECLARE_WND_CLASS(L"DetailTabTestParent")
    BEGIN_MSG_MAP(RecordingParent)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    LRESULT OnNotify(UINT, WPARAM, LPARAM lParam, BOOL&) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->code == static_cast<UINT>(NM_CUSTOMDRAW)) return 0;
        codes.push_back(static_cast<int>(hdr->code));
        if (hdr->code == CTCN_SELCHANGING && refuseSelection) return 1;
        return 0;
    }
    void OnFinalMessage(HWND) override {}

    std::vector<int> codes;
    bool refuseSelection = false;
};

class GuiDetailTabStrip : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(parent_.Create(nullptr, RECT{0, 0, 800, 100}, L"strip", WS_POPUP | WS_VISIBLE), nullptr);
        ASSERT_NE(strip_.Create(parent_, RECT{0, 0, 800, 35}, nullptr, WS_CHILD | WS_VISIBLE | 0x4500), nullptr);
    }
    void TearDown() override {
        strip_.DestroyWindow();
        parent_.DestroyWindow();
    }
    int Add(const wchar_t* text) {
        WTL::CTabViewTabItem* item = strip_.CreateNewItem();
        item->SetText(text);
        return strip_.InsertItem(strip_.GetItemCount(), item);
    }
    RECT Tab(int i) {
        RECT r = {};
        strip_.GetItemRect(i, &r);
        return r;
    }
    int Width(int i) { return Tab(i).right - Tab(i).left; }
    void Resize(int width) { strip_.SetWindowPos(nullptr, 0, 0, width, 35, SWP_NOMOVE | SWP_NOZORDER); }
    LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

    RecordingParent parent_;
    CExtDetailTabControl strip_;
};

TEST_F(GuiDetailTabStrip, SelectionIsAnnouncedAndMayBeRefused) {
    EXPECT_EQ(Add(L"网络连接"), 0);
    EXPECT_EQ(parent_.codes, (std::vector<int>{-561, -552, -551}));  // the only tab is selected
    EXPECT_EQ(Add(L"已加载文件"), 1);
    EXPECT_EQ(strip_.GetCurSel(), 0);
    parent_.codes.clear();
    EXPECT_EQ(strip_.SetCurSel(1, true), 0);
    EXPECT_EQ(parent_.codes, (std::vector<int>{-552, -551}));

    parent_.refuseSelection = true;
    EXPECT_EQ(strip_.SetCurSel(0, true), -1);
    EXPECT_EQ(strip_.GetCurSel(), 1);
    parent_.refuseSelection = false;

    // Arrows move the selection; Right on the last tab and Left on the first do nothing.
    parent_.codes.clear();
    strip_.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(parent_.codes.empty());
    strip_.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(strip_.GetCurSel(), 0);
    parent_.codes.clear();
    strip_.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_TRUE(parent_.codes.empty());
    EXPECT_NE(strip_.SendMessage(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);

    // A click selects the tab under the cursor.
    const RECT second = Tab(1);
    strip_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(second.left + 30, 10));
    strip_.SendMessage(WM_LBUTTONUP, 0, At(second.left + 30, 10));
    EXPECT_EQ(strip_.GetCurSel(), 1);
}

TEST_F(GuiDetailTabStrip, TabsShrinkWhenTheyDoNotFit) {
    const wchar_t* texts[] = {L"CPU", L"硬盘读写", L"网络连接", L"已加载文件很长的名字"};
    for (const wchar_t* text : texts) Add(text);
    strip_.SetCurSel(1, false);
    std::vector<int> natural;
    for (int i = 0; i < 4; ++i) natural.push_back(Width(i));
    // At natural width the tabs lie side by side from the left edge.
    EXPECT_EQ(Tab(0).left, 0);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Tab(i).left, Tab(i - 1).right);
    int needed = 5;
    for (int w : natural) needed += w;
    ASSERT_LT(needed, 800);

    // A little too narrow: unselected tabs keep their proportions, the selected one its width.
    Resize(needed - 40);
    EXPECT_EQ(Tab(0).left, 5);
    EXPECT_EQ(Width(1), natural[1]);
    const double v = static_cast<double>(needed - 40 - 10 - natural[1]) / (needed - 10 - natural[1]);
    for (int i : {0, 2, 3}) EXPECT_NEAR(Width(i), natural[static_cast<size_t>(i)] * v, 1) << i;

    // So narrow that the smallest would fall below 22 pixels: equal shares.
    const int narrow = natural[1] + 10 + 3 * 30;
    Resize(narrow);
    EXPECT_EQ(Width(1), natural[1]);
    EXPECT_EQ(Width(0), 30);
    EXPECT_EQ(Width(2), 30);
    EXPECT_EQ(Width(3), 30);

    // Not even room for that: every tab gets the same share, the selected one too.
    Resize(60);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Width(i), (60 - 10) / 4);
}

TEST_F(GuiDetailTabStrip, CaptionGoesRightOfTheTabsWhenItFits) {
    Add(L"网络连接");
    const int needed = Tab(0).right + 5;
    // 3 tags count as one character each, the entity as all six of its characters: 3 + 2 + 6.
    const wchar_t* caption = L"<FONT COLOR=\"#0xFF0000\">12</FONT>&nbsp;<B>";
    EXPECT_EQ(CExtDetailTabControl::CountCaptionCharacters(caption), 11);
    EXPECT_EQ(CExtDetailTabControl::CountCaptionCharacters(L"ab<unterminated"), 3);
    strip_.SetCaptionText(caption);
    RECT r = strip_.GetCaptionRect();
    EXPECT_EQ(r.left, needed + 30);
    EXPECT_EQ(r.right, needed + 30 + 88);
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.bottom, 31);
    const std::wstring longer(101, L'字');
    strip_.SetCaptionText(longer.c_str());  // 808 pixels wanted, 800 there
    EXPECT_TRUE(::IsRectEmpty(&strip_.GetCaptionRect()));
}

TEST_F(GuiDetailTabStrip, DraggedTabMovesPastTheMiddleAndEscapePutsItBack) {
    Add(L"第一页");
    Add(L"第二页");
    Add(L"第三页");
    const RECT first = Tab(0), second = Tab(1);
    const int middle = (second.left + second.right) / 2;
    parent_.codes.clear();
    strip_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(first.left + 10, 10));
    strip_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(middle - 3, 10));
    EXPECT_EQ(strip_.GetItem(0)->GetText(), L"第一页");  // not yet past the middle
    strip_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(middle + 3, 10));
    EXPECT_EQ(strip_.GetItem(1)->GetText(), L"第一页");
    EXPECT_EQ(strip_.GetCurSel(), 1);  // the selected tab took its selection along
    strip_.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(strip_.GetItem(0)->GetText(), L"第一页");
    EXPECT_EQ(strip_.GetCurSel(), 0);
    EXPECT_NE(std::find(parent_.codes.begin(), parent_.codes.end(), -571), parent_.codes.end());
    EXPECT_EQ(parent_.codes.back(), -573);
}

// ---- Painting -------------------------------------------------------------------------

struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    Picture(HWND window, int width, int height) {
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bitmap = ::CreateCompatibleBitmap(screen, width, height);
        old = ::SelectObject(dc, bitmap);
        ::ReleaseDC(nullptr, screen);
        ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    ~Picture() {
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};

TEST_F(GuiDetailTabStrip, LookZeroPaintsTabsGripAndCaptionInSkinColours) {
    Add(L"网络连接");
    Add(L"已加载文件");
    strip_.SetCaptionText(L"<FONT COLOR=\"#0x000000\">此进程建立</FONT>");
    Add(L"第三页");
    strip_.GetItem(2)->SetHighlighted(true);
    const RECT selected = Tab(0), other = Tab(1), marked = Tab(2);
    Picture p(strip_, 800, 35);
    EXPECT_EQ(p.At(marked.left + 20, 6), skins_Querycolor(SKIN_CLR_TAB_HOT_FILL));
    EXPECT_NE(p.At(other.left + 20, 6), skins_Querycolor(SKIN_CLR_TAB_HOT_FILL));
    // Selected tab body (skin 50) below its gradient band; unselected separator (39).
    EXPECT_EQ(p.At(selected.left + 30, 30), skins_Querycolor(SKIN_CLR_TAB_SELECTED_BODY));
    EXPECT_EQ(p.At(other.right - 1, 20), skins_Querycolor(SKIN_CLR_TAB_SEPARATOR));
    // Outline of the strip (style 0x100, skin 33) and a grip dot (34).
    EXPECT_EQ(p.At(0, 20), skins_Querycolor(SKIN_CLR_TAB_OUTLINE));
    EXPECT_EQ(p.At(800 - 14, 9), skins_Querycolor(SKIN_CLR_TAB_GRIP));
    // The upper half fades from white, the lower half is the strip background (32); the
    // caption capsule's outline (47) at its top.
    EXPECT_GE(GetRValue(p.At(400, 1)), 0xF8);
    EXPECT_GE(GetGValue(p.At(400, 1)), 0xF8);
    EXPECT_EQ(p.At(400, 20), skins_Querycolor(SKIN_CLR_TAB_BACKGROUND));
    const RECT caption = strip_.GetCaptionRect();
    EXPECT_EQ(p.At((caption.left + caption.right) / 2, caption.top + 3), skins_Querycolor(SKIN_CLR_CAPTION_OUTLINE));
}

TEST_F(GuiDetailTabStrip, LookOnePaintsTheScanBands) {
    strip_.SetLook(kDetailTabLookScan);
    strip_.ModifyStyle(0x100, 0);
    Add(L"    扫描状态    ");
    const RECT tab = Tab(0);
    Picture p(strip_, 800, 35);
    EXPECT_EQ(p.At(400, 33), static_cast<COLORREF>(0xFCF3E5));            // bottom band
    EXPECT_EQ(p.At(10, 31), static_cast<COLORREF>(0xCBC7BC));             // line left of the tab
    EXPECT_EQ(p.At(tab.left + 30, 29), static_cast<COLORREF>(0xFCF4E3));  // selected fill
}

// ---- The host -------------------------------------------------------------------------

class GuiDetailTabHost : public testing::Test {
protected:
    void SetUp() override {
        owner_ =
            ::CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { ::DestroyWindow(owner_); }
    HWND View(HWND host, const wchar_t* text) {
        return ::CreateWindowW(L"LISTBOX", text, WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 0, 0, 10, 10, host,
                               nullptr, nullptr, nullptr);
    }
    HWND owner_ = nullptr;
};

TEST_F(GuiDetailTabHost, FirstTabShowsTheStripAndSelectionSwitchesViews) {
    CExtDetailTabbed host;
    host.SetReflectNotifications(true);
    host.SetTabStyles(0x4500);
    RECT rc = {0, 0, 500, 300};
    ASSERT_NE(host.Create(owner_, rc, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), nullptr);
    host.GetTabCtrl().ModifyStyle(CTCS_BOTTOM, 0);
    EXPECT_EQ(host.GetTabAreaHeight(), 0);
    EXPECT_FALSE(host.GetTabCtrl().IsWindowVisible());
    EXPECT_EQ(host.GetActiveView(), nullptr);

    HWND cpu = View(host, L"cpu"), disk = View(host, L"disk");
    EXPECT_EQ(host.AddTab(cpu, L"  CPU  "), 0);
    EXPECT_EQ(host.AddTab(disk, L"硬盘读写"), 1);
    EXPECT_EQ(host.GetTabAreaHeight(), 35);
    EXPECT_TRUE(host.GetTabCtrl().IsWindowVisible());
    EXPECT_EQ(host.GetActiveView(), cpu);
    RECT view;
    ::GetWindowRect(cpu, &view);
    ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&view), 2);
    EXPECT_EQ(view.top, 35);
    EXPECT_EQ(view.bottom, 300);
    EXPECT_EQ(view.right, 500);
    EXPECT_FALSE(::IsWindowVisible(disk));

    host.GetTabCtrl().SetCurSel(1, true);
    EXPECT_EQ(host.GetActiveView(), disk);
    EXPECT_TRUE(::IsWindowVisible(disk));
    EXPECT_FALSE(::IsWindowVisible(cpu));

    host.SetCaptionText(L"<FONT COLOR=\"#0x000000\">此进程共加载了</FONT>");
    EXPECT_EQ(host.GetTabCtrl().GetCaptionText(), L"<FONT COLOR=\"#0x000000\">此进程共加载了</FONT>");
    host.DestroyWindow();
}

TEST_F(GuiDetailTabHost, ScanLookUsesTheLowerTabArea) {
    CExtDetailTabbed host;
    host.SetReflectNotifications(true);
    host.SetTabStyles(0x4400);
    host.GetTabCtrl().SetLook(kDetailTabLookScan);
    RECT rc = {0, 0, 500, 300};
    ASSERT_NE(host.Create(owner_, rc, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), nullptr);
    EXPECT_EQ(host.AddTab(View(host, L"scan"), L"    扫描状态    "), 0);
    EXPECT_EQ(host.GetTabAreaHeight(), 32);
    host.DestroyWindow();
}

// ---- A small detail page made of the toolkit, for the eye ---------------------------------

class RichLabel : public ATL::CWindowImpl<RichLabel> {
public:
    DECLARE_WND_CLASS_EX(L"DetailTabTestRichLabel", 0, COLOR_WINDOW)
    BEGIN_MSG_MAP(RichLabel)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT r;
        GetClientRect(&r);
        ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
        render.DrawTransparent(dc, r.left, r.top, r.right, r.bottom, text.c_str(), ::GetSysColor(COLOR_BTNTEXT),
                               reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    void OnFinalMessage(HWND) override {}
    std::wstring text;
    CRichTextRender render;
};

TEST(GuiDetailTabScreenshot, DetailPageOfToolkitControls) {
    RecordingParent page;
    ASSERT_NE(page.Create(nullptr, RECT{40, 40, 700, 500}, L"工具包", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN),
              nullptr);
    HFONT font = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));

    RichLabel label;
    label.text =
        L"<B>explorer.exe</B>  <FONT COLOR=\"#0x808080\">Windows 资源管理器</FONT><BR>"
        L"<FONT COLOR=\"#0xFF0000\" SIZE=2>安全</FONT> <I>italic</I> <UL>underlined</UL> &lt;tag&gt;";
    label.Create(page, RECT{12, 10, 360, 60}, nullptr, WS_CHILD | WS_VISIBLE);

    HWND buttons[2];
    CBitmapBtnEx bitmapButtons[2];
    HBITMAP images[2] = {static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_BUTTON_TERMINATE)),
                         static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_BUTTON_WEBSEARCH))};
    const wchar_t* texts[2] = {L"关闭程序", L"百度一下"};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = ::CreateWindowW(L"BUTTON", texts[i], WS_CHILD | WS_VISIBLE, 440 + i * 100, 12, 90, 28, page,
                                     nullptr, nullptr, nullptr);
        ::SendMessageW(buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        bitmapButtons[i].SubclassWindow(buttons[i]);
        bitmapButtons[i].SetImage(images[i]);
        bitmapButtons[i].SetTextColor(skins_Querycolor(SKIN_CLR_STATUS_TEXT));
        bitmapButtons[i].SetTextIndent(20);
        bitmapButtons[i].InitButton();
    }

    HWND line = ::CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 12, 66, 636, 2, page, nullptr, nullptr, nullptr);
    CSeparatorLine separator;
    separator.SubclassWindow(line);

    CExtDetailTabbed details;
    details.SetReflectNotifications(true);
    details.SetTabStyles(0x4500);
    details.Create(page, RECT{12, 76, 648, 250}, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    details.GetTabCtrl().ModifyStyle(CTCS_BOTTOM, 0);
    const wchar_t* pages[2] = {L"网络连接", L"已加载文件"};
    for (const wchar_t* name : pages) {
        HWND list = ::CreateWindowW(L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0,
                                    10, 10, details, nullptr, nullptr, nullptr);
        ::SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (const wchar_t* row : {L"TCP  127.0.0.1:10081", L"UDP  0.0.0.0:10081", L"kernel32.dll"})
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        details.AddTab(list, name);
    }
    details.SetCaptionText(
        L"<FONT COLOR=\"#0x000000\">此进程建立</FONT><FONT COLOR=\"#0xFF0000\">2</FONT>"
        L"<FONT COLOR=\"#0x000000\">个网络连接</FONT>");

    CExtDetailTabbed scan;
    scan.SetReflectNotifications(true);
    scan.SetTabStyles(0x4400);
    scan.GetTabCtrl().SetLook(kDetailTabLookScan);
    scan.Create(page, RECT{12, 262, 648, 448}, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    HWND files = ::CreateWindowW(L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOINTEGRALHEIGHT, 0, 0,
                                 10, 10, scan, nullptr, nullptr, nullptr);
    scan.AddTab(files, L"    扫描状态    ");
    scan.SetCaptionText(L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">(共有文件12个)</FONT>");

    ::RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    message_pump::Pump(300);
    // The second button as under the mouse, shown in its hover half (the message is sent, so
    // the shared pointer is left alone and nothing is pumped before the capture).
    ::SendMessageW(buttons[1], WM_MOUSEMOVE, 0, MAKELPARAM(45, 14));
    ::RedrawWindow(buttons[1], nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::RedrawWindow(line, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(platform_test::SaveWindowShot(page, L"toolkit_detail_page"));

    scan.DestroyWindow();
    details.DestroyWindow();
    for (HWND button : buttons) ::DestroyWindow(button);
    for (HBITMAP image : images) ::DeleteObject(image);
    page.DestroyWindow();
}

}  // namespace
