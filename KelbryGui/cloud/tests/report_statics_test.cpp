// The report page's small controls: the pie's slices and labels, the tip line's red number,
// wrapping and unmatched brackets, and the legend boxes.
#include <gtest/gtest.h>

#include "cloud/check_box_lable.h"
#include "cloud/pie_static.h"
#include "cloud/tip_static.h"
#include "global_test_support.h"

#include <objbase.h>
#include <propidl.h>
#include <gdiplus.h>
#include <skins/skins.h>

#include <algorithm>
#include <cmath>

using namespace global_test;

namespace {

// Three clearly different colours, so that one pixel tells which slice it belongs to; they are
// given to the pie in this order.
constexpr COLORREF kSame = RGB(246, 209, 76), kOlder = RGB(78, 173, 217), kNewer = RGB(223, 223, 231);

class GuiGlobalReportStatics : public testing::Test {
protected:
    // GDI+ has to be started before its first use and is shared by all tests of the suite, so it
    // runs from here to TearDownTestSuite and not once per test.
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
    void SetUp() override { host_ = MakeHost(30, 30, 320, 200); }
    // Destroying the host also destroys child windows still in it, for instance when a failed
    // ASSERT left a test early.
    void TearDown() override { DestroyWindow(host_); }

    static ULONG_PTR token_;
    HWND host_ = nullptr;
};
ULONG_PTR GuiGlobalReportStatics::token_ = 0;

// The ranges are wide so that smoothed edges of red text still count. The slice colours stay
// outside: kSame has a green value of 209, far above 110.
bool IsRed(COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110; }
// Black and dark grey count, but neither the blue of kOlder nor the outline grey of 171, so the
// legend test finds only text with it.
bool IsDark(COLORREF c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; }

// Columns of the capture holding red / dark pixels within the rows.
void InkColumns(const Capture& c, int top, int bottom, int* firstRed, int* lastRed, int* firstDark, int* lastDark) {
    *firstRed = *firstDark = c.width;
    *lastRed = *lastDark = -1;
    // When a colour is not found, its first column stays at the capture's width and its last at
    // -1, which callers can test for.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < c.width; ++x) {
            // The comma keeps both updates in the one statement that the if governs.
            if (IsRed(c.At(x, y))) *firstRed = std::min(*firstRed, x), *lastRed = std::max(*lastRed, x);
            if (IsDark(c.At(x, y))) *firstDark = std::min(*firstDark, x), *lastDark = std::max(*lastDark, x);
        }
}

TEST_F(GuiGlobalReportStatics, PieSlicesStartAtTwelveAndFollowCounterClockwise) {
    CPieStatic pie;
    ASSERT_NE(pie.Create(host_, RECT{20, 20, 160, 160}, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    pie.SetFont(skins_QueryFont(SKIN_FONT_NORMAL));
    const int values[] = {20, 50, 30};
    const COLORREF colours[] = {kSame, kOlder, kNewer};
    // Of a sum of 100, the values take 72, 180 and 108 degrees, so the slices end at 72, 252 and
    // 360.
    pie.SetData(values, colours, 3);
    // Points 52 px from the centre (70, 70) in the middle of each slice, counted from twelve
    // o'clock counter-clockwise: 36, 162 and 306 degrees.
    Capture c = Shot(pie, "global_pie_20_50_30");
    // Taking the sine away from x makes growing angles run to the left, and taking the cosine away
    // from y puts 0 degrees at the top: 0 gives (70, 18) and 90 gives (18, 70).
    auto at = [&](double degrees) {
        double r = degrees / 180 * 3.14159265;
        return c.At(static_cast<int>(70 - 52 * std::sin(r)), static_cast<int>(70 - 52 * std::cos(r)));
    };
    EXPECT_EQ(at(36), kSame);
    EXPECT_EQ(at(162), kOlder);
    EXPECT_EQ(at(306), kNewer);
    EXPECT_EQ(at(80), kOlder) << "the second slice begins at 72 degrees";

    // Labels halfway between the centre and the rim at each slice's middle, 10 px up and left.
    RECT P = {5, 5, 135, 135};
    // The rim point at 36 degrees is about (31.8, 17.4) for centre 70 and radius 65. Cut to whole
    // numbers, (70 + 31) / 2 = 50 and (70 + 17) / 2 = 43, and 10 less gives (40, 33).
    POINT first = pie.LabelOrigin(P, 0);
    EXPECT_EQ(first.x, 40);
    EXPECT_EQ(first.y, 33);
    // Odd values: the label angles lag by the halves lost to integer division.
    const int odd[] = {25, 25, 50};
    pie.SetData(odd, colours, 3);
    POINT second = pie.LabelOrigin(P, 1);
    double px, py;
    // The true middle of the second slice is 25 + 12.5 = 37.5 percent; three lost halves bring it
    // to 36, which is 129.6 degrees.
    CPieStatic::GetEllipsePoint(P, 65, 65, 36.0 / 100 * 360, &px, &py);
    EXPECT_EQ(second.x, (65 + static_cast<int>(px) + 5) / 2 - 10);
    pie.DestroyWindow();
}

TEST_F(GuiGlobalReportStatics, FullPieInTheFirstColour) {
    CPieStatic pie;
    ASSERT_NE(pie.Create(host_, RECT{20, 20, 160, 160}, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    // The two zero values must draw nothing, not even a thin line in their colours, which the
    // counts over the whole circle check.
    const int values[] = {100, 0, 0};
    const COLORREF colours[] = {kSame, kOlder, kNewer};
    pie.SetData(values, colours, 3);
    Capture c = Shot(pie, "global_pie_first_state");
    RECT circle = {5, 5, 135, 135};
    EXPECT_EQ(c.Count(circle, kOlder), 0);
    EXPECT_EQ(c.Count(circle, kNewer), 0);
    // The four points lie 50 px above, left, right and below the centre (70, 70), well inside the
    // radius of 65.
    for (POINT p : {POINT{70, 20}, POINT{20, 70}, POINT{120, 70}, POINT{70, 120}}) EXPECT_EQ(c.At(p.x, p.y), kSame);
    pie.DestroyWindow();
}

TEST_F(GuiGlobalReportStatics, EllipsePointsByQuadrant) {
    RECT P = {0, 0, 200, 100};  // centre (100, 50), half axes 100 and 50
    // The angle is the real direction from the centre, not the ellipse's parameter: at 45 degrees
    // both offsets are 1 / sqrt(1/100² + 1/50²) = 44.72, up and to the left. The top is asked for
    // at 0.001 degrees instead of 0.
    struct Case {
        double degrees, x, y;
    } cases[] = {
        {0.001, 100, 0}, {90, 0, 50}, {180, 100, 100}, {270, 200, 50}, {45, 100 - 44.72, 50 - 44.72},
    };
    for (const Case& c : cases) {
        double x, y;
        CPieStatic::GetEllipsePoint(P, 100, 50, c.degrees, &x, &y);
        EXPECT_NEAR(x, c.x, 0.5) << c.degrees;
        EXPECT_NEAR(y, c.y, 0.5) << c.degrees;
    }
}

TEST_F(GuiGlobalReportStatics, TipLineShowsTheBracketedNumberInRed) {
    CTipStatic tip;
    ASSERT_NE(tip.Create(host_, RECT{0, 0, 300, 60}, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    tip.SetFont(skins_QueryFont(SKIN_FONT_NORMAL));
    tip.SetFramePicture(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_TIP_FRAME)));
    tip.SetText(L"目前有[30%]的人比您的WINDOWS系统先进！");
    Capture c = Shot(tip, "global_tip_line");
    int firstRed, lastRed, firstDark, lastDark;
    // Only rows 6 to 29 are searched, which leaves out the top edge of the frame picture.
    InkColumns(c, 6, 30, &firstRed, &lastRed, &firstDark, &lastDark);
    // An ASSERT, because the comparisons below mean nothing when lastRed is still -1.
    ASSERT_GE(lastRed, 0) << "the number is red";
    EXPECT_LT(firstDark, firstRed) << "black before it";
    EXPECT_GT(lastDark, lastRed) << "and after it";
    EXPECT_LT(lastRed - firstRed, 40) << "only \"30%\" is red, the brackets are not drawn";

    // Too long for one line: it goes on at the left on the next line.
    tip.SetWindowPos(nullptr, 0, 0, 120, 60, SWP_NOMOVE | SWP_NOZORDER);
    tip.SetText(L"目前有[30%]的人比您的WINDOWS系统先进！");
    Capture wrapped = CaptureTree(tip);
    // 0 can stand for "no dark row yet" because the scan starts at row 6. The first dark pixel
    // sets both top and bottom, later ones only bottom.
    int top = 0, bottom = 0;
    for (int y = 6; y < 54; ++y)
        for (int x = 6; x < 114; ++x)
            if (IsDark(wrapped.At(x, y))) (top == 0 ? top : bottom) = y, bottom = y;
    // Dark rows more than 16 apart cannot come from one line of this text, so a second line must
    // have been drawn.
    EXPECT_GT(bottom - top, 16) << "two lines";

    // An opening bracket without its end leaves the rest red.
    tip.SetWindowPos(nullptr, 0, 0, 300, 60, SWP_NOMOVE | SWP_NOZORDER);
    tip.SetText(L"ab[cdefgh");
    Capture open = CaptureTree(tip);
    InkColumns(open, 6, 30, &firstRed, &lastRed, &firstDark, &lastDark);
    // Only "ab" before the bracket is dark, so the last red column lies to the right of the last
    // dark one.
    EXPECT_GT(lastRed, lastDark);
    tip.DestroyWindow();
}

TEST_F(GuiGlobalReportStatics, LegendBoxInItsColourBeforeItsText) {
    CCheckBoxLable legend;
    ASSERT_NE(legend.Create(host_, RECT{10, 10, 110, 30}, nullptr, WS_CHILD | WS_VISIBLE), nullptr);
    legend.SetFont(skins_QueryFont(SKIN_FONT_NORMAL));
    legend.SetText(L"先进的系统");
    legend.SetBoxColour(kOlder);
    Capture c = Shot(legend, "global_legend");
    // (7, 7) lies inside the box, while column 0 below is its outline.
    EXPECT_EQ(c.At(7, 7), kOlder);
    EXPECT_EQ(c.At(0, 7), RGB(171, 171, 171)) << "the box outline";
    int firstRed, lastRed, firstDark, lastDark;
    InkColumns(c, 0, 20, &firstRed, &lastRed, &firstDark, &lastDark);
    // Neither the box colour nor its outline counts as dark, so the first dark column belongs to
    // the text.
    EXPECT_GE(firstDark, 20) << "the text starts 20 px in";
    legend.DestroyWindow();
}

TEST_F(GuiGlobalReportStatics, RepaintsTakeNoGdiObjects) {
    CPieStatic pie;
    CTipStatic tip;
    pie.Create(host_, RECT{0, 0, 140, 140}, nullptr, WS_CHILD | WS_VISIBLE);
    tip.Create(host_, RECT{150, 0, 300, 60}, nullptr, WS_CHILD | WS_VISIBLE);
    tip.SetFramePicture(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_TIP_FRAME)));
    const int values[] = {20, 50, 30};
    const COLORREF colours[] = {kSame, kOlder, kNewer};
    pie.SetData(values, colours, 3);
    // Lets the first paints finish before the count, so that objects kept from then on are already
    // included.
    Pump(20);
    DWORD before = GdiCount();
    for (int i = 0; i < 500; ++i) {
        pie.InvalidateRect(nullptr, FALSE);
        tip.InvalidateRect(nullptr, FALSE);
        pie.UpdateWindow();
        tip.UpdateWindow();
    }
    // Both controls paint 500 times, so one object lost per paint in either of them would go far
    // beyond the slack of two.
    EXPECT_LE(GdiCount(), before + 2);
    pie.DestroyWindow();
    tip.DestroyWindow();
}

}  // namespace
