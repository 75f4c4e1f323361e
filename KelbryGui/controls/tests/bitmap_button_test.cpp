// The bitmap button: normal and hover halves of its image over the parent's background, its
// text, and where its tooltip text comes from.
#include <gtest/gtest.h>

#include "controls/bitmap_button.h"
#include <window_capture.h>

#include <commctrl.h>

#include <string>

namespace {

constexpr COLORREF kNormal = RGB(0, 0, 255);
constexpr COLORREF kHover = RGB(0, 255, 0);

// 40 x 20: the upper half blue, the lower half green, both opaque.
HBITMAP MakeImage() {
    DWORD* pixels = nullptr;
    HBITMAP image = CreateTestBitmap(nullptr, 40, 20, reinterpret_cast<void**>(&pixels));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) pixels[y * 40 + x] = y < 10 ? 0xFF0000FF : 0xFF00FF00;
    return image;
}

class GuiBitmapButton : public testing::Test {
protected:
    void SetUp() override {
        parent_ = ::CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr, nullptr,
                                  nullptr);
        image_ = MakeImage();
    }
    void TearDown() override {
        ::DestroyWindow(parent_);
        ::DeleteObject(image_);
    }
    HWND MakeButton(const wchar_t* text) {
        return ::CreateWindowW(L"BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 30, parent_, nullptr,
                               nullptr, nullptr);
    }
    // What the button paints, as the colour at a point of its client area.
    COLORREF PaintedAt(CBitmapBtnEx& button, int x, int y) {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP canvas = ::CreateCompatibleBitmap(screen, 80, 30);
        HGDIOBJ old = ::SelectObject(dc, canvas);
        button.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::SelectObject(dc, old);
        ::DeleteObject(canvas);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        return c;
    }
    static int ToolCount(HWND tooltip) { return static_cast<int>(::SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0)); }
    static std::wstring ToolText(HWND tooltip, HWND button) {
        wchar_t text[300] = {};
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = button;
        tool.uId = reinterpret_cast<UINT_PTR>(button);
        tool.lpszText = text;
        ::SendMessageW(tooltip, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
        return text;
    }

    HWND parent_ = nullptr;
    HBITMAP image_ = nullptr;
};

TEST_F(GuiBitmapButton, HoverShowsTheLowerHalfUntilTheMouseLeaves) {
    CBitmapBtnEx button;
    ASSERT_TRUE(button.SubclassWindow(MakeButton(L"")));
    button.SetImage(image_);
    button.InitButton();
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_EQ(PaintedAt(button, 40, 15), kNormal);

    // Sent, not posted: the real pointer stays where it is (tests share the display), and no
    // message is pumped until the leave below.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 15));
    ASSERT_TRUE(button.IsMouseOver());
    EXPECT_EQ(PaintedAt(button, 40, 15), kHover);
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(button.IsMouseOver());
    EXPECT_EQ(PaintedAt(button, 5, 5), kNormal);
    button.DestroyWindow();
}

TEST_F(GuiBitmapButton, TextIsDrawnInItsColourOverTheImage) {
    CBitmapBtnEx button;
    ASSERT_TRUE(button.SubclassWindow(MakeButton(L"██████")));
    button.SetImage(image_);
    button.SetTextColor(RGB(255, 0, 0));
    button.SetTextIndent(20);
    button.InitButton();
    // The text is centred in what the indent leaves of the client area (20 to 80).
    bool red = false;
    for (int x = 45; x < 60 && !red; ++x) red = PaintedAt(button, x, 15) == RGB(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_EQ(PaintedAt(button, 2, 2), kNormal);
    button.DestroyWindow();
}

TEST_F(GuiBitmapButton, TextThatFitsBesideTheIndentIsNotCut) {
    CBitmapBtnEx button;
    ASSERT_TRUE(button.SubclassWindow(MakeButton(L"")));
    HDC dc = ::GetDC(button);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(button.SendMessage(WM_GETFONT)) ?: ::GetStockObject(SYSTEM_FONT));
    // As many blocks as fit into the 60 pixels right of the indent.
    std::wstring text;
    int width = 0;
    for (SIZE size = {};
         ::GetTextExtentPoint32W(dc, (text + L"█").c_str(), static_cast<int>(text.size()) + 1, &size) && size.cx <= 56;)
        text += L"█", width = size.cx;
    ::SelectObject(dc, old);
    ::ReleaseDC(button, dc);
    ASSERT_GE(text.size(), 2u);
    button.SetWindowTextW(text.c_str());
    button.SetImage(image_);
    button.SetTextColor(RGB(255, 0, 0));
    button.SetTextIndent(20);
    button.InitButton();
    int rightmost = -1;
    for (int x = 0; x < 80; ++x)
        if (PaintedAt(button, x, 15) == RGB(255, 0, 0)) rightmost = x;
    // Centred between 20 and 80, not run off the right side.
    EXPECT_NEAR(rightmost, 20 + 30 + width / 2 - 1, 2);
    button.DestroyWindow();
}

// A parent whose background is the highlight colour.
class HighlightParent : public ATL::CWindowImpl<HighlightParent> {
public:
    DECLARE_WND_CLASS_EX(L"BitmapButtonTestParent", 0, COLOR_HIGHLIGHT)
    BEGIN_MSG_MAP(HighlightParent)
    END_MSG_MAP()
    void OnFinalMessage(HWND) override {}
};

TEST_F(GuiBitmapButton, TransparentPartsOfTheImageShowTheParentBackground) {
    HighlightParent parent;
    ASSERT_NE(parent.Create(nullptr, RECT{50, 50, 250, 150}, L"", WS_POPUP | WS_VISIBLE), nullptr);
    // The left half of the image is fully transparent.
    DWORD* pixels = nullptr;
    HBITMAP image = CreateTestBitmap(nullptr, 40, 20, reinterpret_cast<void**>(&pixels));
    for (int i = 0; i < 40 * 20; ++i) pixels[i] = (i % 40) < 20 ? 0 : 0xFF0000FF;
    CBitmapBtnEx button;
    ASSERT_TRUE(button.SubclassWindow(
        ::CreateWindowW(L"BUTTON", L"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, parent, nullptr, nullptr, nullptr)));
    button.SetImage(image);
    button.InitButton();
    EXPECT_EQ(PaintedAt(button, 10, 15), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PaintedAt(button, 70, 15), kNormal);
    button.DestroyWindow();
    parent.DestroyWindow();
    ::DeleteObject(image);
}

struct ToolTipCase {
    const wchar_t* presetText;  // SetToolTipText before InitButton (nullptr: none)
    const wchar_t* windowText;
    int tools;
    const wchar_t* shown;
};

// The first row shows that a preset text wins over the window text. The last two expect no tool
// when there is nothing to show.
const ToolTipCase kToolTipCases[] = {
    {L"强制中止该进程", L"关闭程序", 1, L"强制中止该进程"},
    {nullptr, L"关闭程序", 1, L"关闭程序"},
    {nullptr, L"", 0, L""},
    {L"", L"", 0, L""},
};

TEST_F(GuiBitmapButton, ToolTipTextComesFromTheOwnerOrTheWindowText) {
    for (const ToolTipCase& c : kToolTipCases) {
        SCOPED_TRACE(testing::Message() << "case #" << (&c - kToolTipCases));
        CBitmapBtnEx button;
        ASSERT_TRUE(button.SubclassWindow(MakeButton(c.windowText)));
        if (c.presetText) button.SetToolTipText(c.presetText);
        button.InitButton();
        EXPECT_EQ(button.GetToolTipWindow(), nullptr) << "the tooltip waits for the mouse";
        button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ASSERT_NE(button.GetToolTipWindow(), nullptr);
        EXPECT_EQ(ToolCount(button.GetToolTipWindow()), c.tools);
        if (c.tools) {
            EXPECT_EQ(ToolText(button.GetToolTipWindow(), button), c.shown);
        }
        button.DestroyWindow();
    }
}

TEST_F(GuiBitmapButton, NewToolTipTextReplacesTheToolAndDestroyTakesTheWindow) {
    CBitmapBtnEx button;
    ASSERT_TRUE(button.SubclassWindow(MakeButton(L"内存优化")));
    button.InitButton();
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    HWND tooltip = button.GetToolTipWindow();
    button.SetToolTipText(L"对此进程所占用的内存进行优化");
    EXPECT_EQ(ToolCount(tooltip), 1);
    EXPECT_EQ(ToolText(tooltip, button), L"对此进程所占用的内存进行优化");
    button.SetToolTipText(L"");
    EXPECT_EQ(ToolCount(tooltip), 0);
    button.DestroyWindow();
    EXPECT_FALSE(::IsWindow(tooltip));
}

}  // namespace
