// The cloud pages' label: its four contents, when it repaints, and the pictures it owns.
#include <gtest/gtest.h>

#include "cloud/cloudsec_assist_label_ctrl.h"
#include <window_capture.h>
#include "gdi_objects.h"

#include <memory>
#include <vector>

namespace {

// A solid 32-bit picture, opaque, owned by the caller.
HBITMAP SolidBitmap(int width, int height, COLORREF color) {
    DWORD* pixels = nullptr;
    HBITMAP bitmap = CreateTestBitmap(nullptr, width, height, reinterpret_cast<void**>(&pixels));
    // COLORREF keeps red in its low byte while the bitmap's pixels keep blue there, so the
    // channels are reordered: RGB(200, 0, 0) becomes 0xFFC80000.
    const DWORD value = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    for (int i = 0; i < width * height; ++i) pixels[i] = value;
    return bitmap;
}

// Gives each test a visible parent window and keeps the labels it makes alive until TearDown.
class GuiAssistLabel : public testing::Test {
protected:
    void SetUp() override {
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                                  nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        // The labels go first, while their parent window still exists.
        labels_.clear();
        DestroyWindow(parent_);
    }
    CCloudsecAssistLabelCtrl& Make(int mode, RECT rect = {10, 10, 310, 60}) {
        // Holding the labels by pointer keeps the returned reference valid when a later call makes
        // the vector grow.
        labels_.push_back(std::make_unique<CCloudsecAssistLabelCtrl>(mode));
        EXPECT_NE(labels_.back()->Create(parent_, rect), nullptr);
        return *labels_.back();
    }
    // The label's client area as it paints it.
    static std::vector<DWORD> Capture(CCloudsecAssistLabelCtrl& label) {
        std::vector<DWORD> pixels = CaptureClient(label).pixels;
        // The top byte is masked off, so comparisons see colour only.
        for (DWORD& p : pixels) p &= 0xFFFFFF;
        return pixels;
    }
    // Asks for the update region without erasing or validating it, so the check does not change
    // what it measures.
    static bool Pending(HWND window) { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

    HWND parent_ = nullptr;
    std::vector<std::unique_ptr<CCloudsecAssistLabelCtrl>> labels_;
};

TEST_F(GuiAssistLabel, IsTheSkinnedStaticSuperclassWithItsMark) {
    CCloudsecAssistLabelCtrl& label = Make(CCloudsecAssistLabelCtrl::kPlainText);
    wchar_t name[64] = {};
    GetClassNameW(label, name, 64);
    EXPECT_STREQ(name, L"WTL_cloudsec_assist_label_ctrl");
    // The upper half holds the general window styles, here WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS
    // and WS_CLIPCHILDREN; the lower half belongs to the class and is left out.
    EXPECT_EQ(label.GetStyle() & 0xFFFF0000u, 0x56000000u);
    EXPECT_EQ(GetWindowLongPtrW(label, GWLP_USERDATA), 11);
    label.SetWindowText(L"窗口文字");
    EXPECT_EQ(label.GetText1(), L"") << "the window text is not the label's text";
    // What automation reads is what the label shows.
    auto shown = [](HWND window) {
        wchar_t text[128] = {};
        GetWindowTextW(window, text, 128);
        return std::wstring(text);
    };
    // The window text set above does not come back, so reading the text yields the label's own
    // content, still empty here.
    EXPECT_EQ(shown(label), L"");
    label.SetLabelText(L"一行");
    EXPECT_EQ(shown(label), L"一行");
    CCloudsecAssistLabelCtrl& panel = Make(CCloudsecAssistLabelCtrl::kPictureWithTexts);
    panel.SetLabelText(L"<FONT COLOR=\"#0x000000\">文件名: </FONT>a.exe<BR>", L"<B>校验码</B>");
    // The tags are gone from the text read back, and two line breaks stand between the first text,
    // which ends in <BR>, and the second.
    EXPECT_EQ(shown(panel), L"文件名: a.exe\n\n校验码");
}

TEST_F(GuiAssistLabel, RepaintsOnlyWhenATextThatCountsChanges) {
    struct Case {
        int mode;
        const wchar_t* first;
        const wchar_t* second;
        bool repaint;
    };
    const Case cases[] = {
        {CCloudsecAssistLabelCtrl::kPlainText, L"一", nullptr, false},
        {CCloudsecAssistLabelCtrl::kPlainText, L"一", L"其他", false},  // text 2 does not count in mode 1
        {CCloudsecAssistLabelCtrl::kPlainText, L"二", nullptr, true},
        {CCloudsecAssistLabelCtrl::kPictureWithTexts, L"一", L"乙", false},
        {CCloudsecAssistLabelCtrl::kPictureWithTexts, L"一", L"丙", true},
        {CCloudsecAssistLabelCtrl::kFormattedText, L"一", L"丙", false},
    };
    for (const Case& c : cases) {
        CCloudsecAssistLabelCtrl& label = Make(c.mode);
        label.SetLabelText(L"一", L"乙");
        // Creation and the first texts leave an update pending; clearing it makes the check below
        // depend on the second SetLabelText alone.
        ValidateRect(label, nullptr);
        label.SetLabelText(c.first, c.second);
        EXPECT_EQ(Pending(label), c.repaint) << c.mode << " " << static_cast<const void*>(c.second);
    }
    CCloudsecAssistLabelCtrl& plain = Make(CCloudsecAssistLabelCtrl::kPlainText);
    plain.SetLabelText(L"一", L"乙");
    // In this mode the second text is not even kept, so it cannot count as a change later.
    EXPECT_EQ(plain.GetText2(), L"");
}

TEST_F(GuiAssistLabel, PictureModeTakesItsOwnCopyAndTheCopysSize) {
    CCloudsecAssistLabelCtrl& label = Make(CCloudsecAssistLabelCtrl::kPicture);
    HBITMAP picture = SolidBitmap(48, 48, RGB(200, 0, 0));
    label.SetBitmap(picture);
    DeleteObject(picture);  // the label keeps its copy
    RECT client;
    label.GetClientRect(&client);
    // The label was created 300 by 50 and has taken the size of the picture.
    EXPECT_EQ(client.right, 48);
    EXPECT_EQ(client.bottom, 48);
    const std::vector<DWORD> pixels = Capture(label);
    // Row 24, column 24 is the middle of the 48 by 48 picture; the index is right only because the
    // client is now 48 pixels wide.
    EXPECT_EQ(pixels[24 * 48 + 24], 0xC80000u);

    // A picture that cannot be copied leaves the size as it was; the background form drops it.
    label.SetBitmap(nullptr);
    // A null picture given to SetBitmap keeps the old one, whereas SetBackgroundBitmap below
    // clears it.
    EXPECT_NE(label.GetBitmap(), nullptr);
    label.SetBackgroundBitmap(nullptr);
    EXPECT_EQ(label.GetBitmap(), nullptr);
    label.GetClientRect(&client);
    // Dropping the picture does not bring the earlier size back.
    EXPECT_EQ(client.right, 48);
}

TEST_F(GuiAssistLabel, PictureWithAnEmptyFirstTextShowsOnlyThePicture) {
    CCloudsecAssistLabelCtrl& label = Make(CCloudsecAssistLabelCtrl::kPictureWithTexts);
    HBITMAP picture = SolidBitmap(80, 80, RGB(240, 240, 250));
    label.SetBackgroundBitmap(picture);
    DeleteObject(picture);
    // Taken before any text is set, as the reference for the picture alone.
    const std::vector<DWORD> bare = Capture(label);
    label.SetLabelText(L"", L"第二段文字");
    // An empty first text suppresses the second one too, although that is not empty.
    EXPECT_EQ(Capture(label), bare);
    label.SetLabelText(L"第一段文字", L"第二段文字");
    // Shows that the capture does notice text, without which the equality above would prove
    // little.
    EXPECT_NE(Capture(label), bare);
}

TEST_F(GuiAssistLabel, PlainTextDrawsInItsColour) {
    CCloudsecAssistLabelCtrl& label = Make(CCloudsecAssistLabelCtrl::kPlainText, {0, 0, 200, 30});
    label.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    label.SetTextColor(RGB(0, 0, 255));
    label.SetLabelText(L"云扫描完成!");
    const std::vector<DWORD> pixels = Capture(label);
    int blue = 0;
    // Counts pixels whose blue exceeds red by more than 48. White and grey have equal channels and
    // drop out, while pure blue (255 against 0) and the stronger blends at glyph edges count.
    for (DWORD p : pixels) blue += static_cast<int>(p & 0xFF) > static_cast<int>((p >> 16) & 0xFF) + 0x30;
    EXPECT_GT(blue, 30);
}

TEST_F(GuiAssistLabel, RepaintsAndReplacedPicturesTakeNoGdiObjects) {
    CCloudsecAssistLabelCtrl& label = Make(CCloudsecAssistLabelCtrl::kPictureWithTexts);
    HBITMAP picture = SolidBitmap(64, 64, RGB(0, 120, 0));
    label.SetLabelText(L"<B>病毒</B>", L"文件");
    // One paint before the baseline lets objects that are created on first use and then kept enter
    // the first count.
    Capture(label);
    const DWORD before = CountGdiObjects();
    for (int i = 0; i < 200; ++i) {
        label.SetBackgroundBitmap(picture);
        label.SetBitmap(picture);
        // Moves the label between x = 10, 11 and 12 and sets its size again, so moving and sizing
        // are part of each round.
        SetWindowPos(label, nullptr, 10 + i % 3, 10, 300, 50, SWP_NOZORDER | SWP_NOACTIVATE);
        Capture(label);
    }
    const DWORD after = CountGdiObjects();
    // One object lost per round would add 200, far above the allowance of 3. The test's own
    // picture exists at both counts and cancels out.
    EXPECT_LE(after, before + 3);
    DeleteObject(picture);
}

}  // namespace
