// The fading button: pictures by state, fades between normal and hot, none into or out of pressed.
#include <gtest/gtest.h>

#include "controls/drawing_helpers.h"
#include "controls/fade_state_button.h"
#include <window_capture.h>

#include <message_pump.h>

namespace {

// A strip of four 8x8 pictures, each a different opaque colour.
HBITMAP MakeStrip() {
    void* bits = nullptr;
    HBITMAP strip = CreateTestBitmap(nullptr, 32, 8, &bits);
    auto* pixels = static_cast<DWORD*>(bits);
    const DWORD colours[4] = {0xFF808080, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    // Each row is 32 pixels long and x / 8 picks the colour: x = 17 gives index 2, green. All rows
    // are alike, so it makes no difference whether the bitmap is stored top down or bottom up.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = colours[x / 8];
    return strip;
}

class GuiFadeStateButton : public testing::Test {
protected:
    void SetUp() override {
        parent_ =
            CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(button_.Create(parent_, RECT{0, 0, 20, 20}, L"提示文字", WS_CHILD | WS_VISIBLE, 0, 77), nullptr);
        button_.SetImage(MakeStrip());
        button_.SizeToImage();
    }
    void TearDown() override {
        button_.DestroyWindow();
        DestroyWindow(parent_);
    }
    void Paint() { button_.SendMessage(WM_PAINT, 0, 0); }  // paints through BeginPaint
    void PrintTo(HDC dc) { button_.SendMessage(WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT); }

    HWND parent_ = nullptr;
    CFadeStateButtonCtrl button_;
};

TEST_F(GuiFadeStateButton, SizedToOnePictureWithTheWindowTextAsTooltip) {
    RECT client;
    button_.GetClientRect(&client);
    EXPECT_EQ(client.right, 8);
    EXPECT_EQ(client.bottom, 8);
    EXPECT_EQ(button_.TooltipText(), L"提示文字");
    // Button types are values and not single bits, so the whole type field is compared. Create was
    // given no type, so the control sets owner draw itself.
    EXPECT_EQ(button_.GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
}

// A page hidden while its button fades: the fade ends, and with it the button's timer.
TEST_F(GuiFadeStateButton, AFadeEndsWhenTheButtonIsHidden) {
    Paint();
    button_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    Paint();
    ASSERT_LT(button_.Alpha(), 255) << "normal to hot fades";
    ShowWindow(parent_, SW_HIDE);
    message_pump::Pump(300);
    EXPECT_EQ(button_.Alpha(), 255);
    EXPECT_FALSE(KillTimer(button_.m_hWnd, CFadeStateButtonCtrl::kFadeTimer)) << "no timer left";
}

TEST_F(GuiFadeStateButton, HotFadesInPressedSwitchesAtOnce) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(dc, canvas);

    PrintTo(dc);
    EXPECT_EQ(button_.CurrentPicture(), kPictureNormal);
    EXPECT_EQ(button_.Alpha(), 255);

    button_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    PrintTo(dc);
    EXPECT_EQ(button_.CurrentPicture(), kPictureHot);
    // This print follows the mouse message directly, so the fade has only begun.
    EXPECT_LT(button_.Alpha(), 255) << "normal to hot fades";
    // No messages are dispatched during the sleep, so the fade has to go by elapsed time and not
    // by handled timer messages. The wait must be longer than the fade.
    Sleep(400);
    PrintTo(dc);
    EXPECT_EQ(button_.Alpha(), 255) << "the fade ends";
    // Green is the third picture of the strip, and at full alpha nothing of the normal picture is
    // mixed in.
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(0, 255, 0));

    button_.SendMessage(BM_SETSTATE, TRUE, 0);
    PrintTo(dc);
    EXPECT_EQ(button_.CurrentPicture(), kPicturePressed);
    EXPECT_EQ(button_.Alpha(), 255) << "no fade into pressed";
    button_.SendMessage(BM_SETSTATE, FALSE, 0);
    PrintTo(dc);
    // The mouse message still counts, so releasing the button leads back to hot and not to normal.
    EXPECT_EQ(button_.CurrentPicture(), kPictureHot);
    EXPECT_EQ(button_.Alpha(), 255) << "no fade out of pressed";

    button_.EnableWindow(FALSE);
    PrintTo(dc);
    EXPECT_EQ(button_.CurrentPicture(), kPictureDisabled);

    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST(GuiDrawingHelpers, MessageBoxFontAndNineGridCorners) {
    LOGFONTW font;
    EXPECT_TRUE(GetMessageBoxLogFont(&font));
    EXPECT_NE(font.lfFaceName[0], 0);
    EXPECT_FALSE(GetMessageBoxLogFont(nullptr));

    HBITMAP strip = MakeStrip();
    HDC screen = GetDC(nullptr);
    HDC source = CreateCompatibleDC(screen), target = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ oldSource = SelectObject(source, strip), oldTarget = SelectObject(target, canvas);
    RECT all = {0, 0, 40, 40};
    // White is in none of the pictures, so a pixel that was not drawn can be told apart.
    FillRect(target, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // The picture at x 8..16 (blue) into 40x40: corners stay 2 pixels, the middle stretches.
    DrawNineGridImage(target, 0, 0, 40, 40, source, 8, 0, 16, 8, 255, 2, 2, 2, 2);
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 20, 20), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 39, 39), RGB(0, 0, 255));
    // A destination smaller than the corners: corners only, nothing stretched, no crash.
    FillRect(target, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // The destination is 3 x 3, but two corners of 2 pixels need 4. The white pixel at (20, 20)
    // below shows that nothing spills far outside.
    DrawNineGridImage(target, 10, 10, 13, 13, source, 8, 0, 16, 8, 255, 2, 2, 2, 2);
    EXPECT_EQ(GetPixel(target, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target, 20, 20), RGB(255, 255, 255));

    FillGradientRectV(target, RGB(0, 0, 0), RGB(255, 255, 255), RECT{0, 0, 40, 40});
    // Compares a row near the top with one near the bottom, so the exact rounding of the gradient
    // does not matter.
    EXPECT_LT(GetRValue(GetPixel(target, 5, 2)), GetRValue(GetPixel(target, 5, 37)));
    // Both bitmaps leave their DCs before they are deleted.
    SelectObject(source, oldSource);
    SelectObject(target, oldTarget);
    DeleteObject(canvas);
    DeleteObject(strip);
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(nullptr, screen);
}

}  // namespace
