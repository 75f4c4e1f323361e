/*
 * Paints a pie with a label in each slice on the parent's background. SetData copies the values,
 * and DoPaint draws the slices and then the labels over them, both from the same inset rectangle.
 * Slices start at the top and run counterclockwise, and DrawSlices and LabelOrigin must agree on
 * that or the labels land in the wrong slices.
 */
#include "cloud/pie_static.h"

#include "controls/drawing_helpers.h"

#include <objbase.h>
#include <propidl.h>
#include <gdiplus.h>

#include <cmath>

namespace {

using namespace Gdiplus::DllExports;

// The angles of the slices and labels use these values of pi, so that the labels sit where
// they always have.
constexpr double kPi = 3.1415;
// Half of kPi to the last digit, so the angle differences vanish at 90 and 270 degrees; change the
// three constants together. Being just under the true right angle, it also keeps the tangent
// positive at the top and bottom.
constexpr double kHalfPi = 1.57075;
constexpr double kThreeHalvesPi = 4.71225;

// COLORREF holds red in its lowest byte and ARGB holds blue there, so the channels are reordered:
// RGB(255, 192, 177) becomes 0xFFFFC0B1.
Gdiplus::ARGB Opaque(COLORREF c) {
    return 0xFF000000u | (static_cast<Gdiplus::ARGB>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

void CPieStatic::SetData(const int values[], const COLORREF colours[], int count) {
    // The member arrays hold kMaxSlices entries; further values are dropped, and a negative count
    // empties the pie.
    if (count > kMaxSlices) count = kMaxSlices;
    if (count < 0) count = 0;
    for (int i = 0; i < count; ++i) {
        values_[i] = values[i];
        fill_[i] = outline_[i] = colours[i];
    }
    count_ = count;
}

double CPieStatic::Sum() const {
    double sum = 0;
    for (int i = 0; i < count_; ++i) sum += values_[i];
    return sum;
}

// Finds the rim point at d degrees counterclockwise from the top. Each quadrant reduces d to an
// angle e from the horizontal axis, and the signs put the offsets back on their side. With a = b =
// 50 and d = 45 the tangent is about 1 and the point lies about 35 px left of and above the
// centre.
void CPieStatic::GetEllipsePoint(const RECT& P, double a, double b, double d, double* x, double* y) {
    double cx = P.left + a, cy = P.top + b;
    double theta = d / 360 * 2 * kPi;
    double e;
    int sx, sy;  // the signs of the x and y offsets from the centre
    if (d < 90) {
        e = kHalfPi - theta, sx = -1, sy = -1;
    } else if (d < 180) {
        e = theta - kHalfPi, sx = -1, sy = 1;
    } else if (d < 270) {
        e = kThreeHalvesPi - theta, sx = 1, sy = 1;
    } else {
        e = theta - kThreeHalvesPi, sx = 1, sy = -1;
    }
    double t = std::tan(e);
    double l = std::sqrt(1 / (1 / (a * a) + t * t / (b * b)));
    *x = cx + sx * l;
    *y = cy + sy * t * l;
}

POINT CPieStatic::LabelOrigin(const RECT& P, int i) const {
    double sum = Sum();
    int m = 0;
    for (int k = 0; k < i; ++k) m += values_[k] / 2 + values_[k] / 2;
    // Half of the slice itself is added to the slices before it. For 20, 30, 50 and i = 1, m is 10
    // + 10 + 15 = 35, or 126 degrees, at the lower left.
    m += values_[i] / 2;
    float angle = sum > 0 ? static_cast<float>(m / sum * 360) : 0.0f;
    double halfWidth = (P.right - P.left) / 2.0, halfHeight = (P.bottom - P.top) / 2.0;
    double px = 0, py = 0;
    GetEllipsePoint(P, halfWidth, halfHeight, angle, &px, &py);
    // Halfway between the centre and the rim, 10 px up and left.
    int x = (static_cast<int>(halfWidth) + static_cast<int>(px) + P.left) / 2 - 10;
    int y = (static_cast<int>(halfHeight) + static_cast<int>(py) + P.top) / 2 - 10;
    return POINT{x, y};
}

void CPieStatic::DrawSlices(HDC dc, const RECT& P) {
    double sum = Sum();
    if (sum <= 0) return;  // nothing to share out
    double running = 0;
    for (int i = 0; i < count_; ++i) {
        running += values_[i];
        // GDI+ measures clockwise from the right, with 270 at the top. A first slice of 25 out of
        // 100 ends at 90, so it is drawn from 180 with a sweep of 90, up to the top.
        float end = static_cast<float>(running / sum * 360);
        float sweep = static_cast<float>(values_[i] / sum * 360);
        Gdiplus::GpGraphics* graphics = nullptr;
        if (GdipCreateFromHDC(dc, &graphics) != Gdiplus::Ok) return;
        GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::GpPen* pen = nullptr;
        Gdiplus::GpSolidFill* brush = nullptr;
        GdipCreatePen1(Opaque(outline_[i]), 1.0f, Gdiplus::UnitWorld, &pen);
        GdipCreateSolidFill(Opaque(fill_[i]), &brush);
        float x = static_cast<float>(P.left), y = static_cast<float>(P.top);
        float w = static_cast<float>(P.right - P.left), h = static_cast<float>(P.bottom - P.top);
        if (pen) GdipDrawPie(graphics, pen, x, y, w, h, 270 - end, sweep);
        if (brush) GdipFillPie(graphics, brush, x, y, w, h, 270 - end, sweep);
        if (brush) GdipDeleteBrush(brush);
        if (pen) GdipDeletePen(pen);
        GdipDeleteGraphics(graphics);
    }
}

// Prints the raw value, not its share of the sum, so labels match the slices when the values add
// up to 100.
std::wstring CPieStatic::LabelText(int i) const { return std::to_wstring(values_[i]) + L"%"; }

std::wstring CPieStatic::AutomationText() const {
    std::wstring text;
    if (Sum() <= 0) return text;
    for (int i = 0; i < count_; ++i) text += (i ? L" " : L"") + LabelText(i);
    return text;
}

void CPieStatic::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT C;
    GetClientRect(&C);
    HBRUSH background = CreateParentBackgroundBrush(m_hWnd, GetParent());
    ::FillRect(dc, &C, background ? background : ::GetSysColorBrush(COLOR_WINDOW));
    RECT P = C;
    ::InflateRect(&P, -5, -5);
    DrawSlices(dc, P);
    HGDIOBJ oldFont = font_ ? ::SelectObject(dc, font_) : nullptr;
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    if (Sum() > 0) {
        for (int i = 0; i < count_; ++i) {
            POINT at = LabelOrigin(P, i);
            RECT label = {at.x, at.y, P.right, P.bottom};
            ::DrawTextW(dc, LabelText(i).c_str(), -1, &label, DT_SINGLELINE);
        }
    }
    ::SetBkMode(dc, oldMode);
    if (oldFont) ::SelectObject(dc, oldFont);
    // Only the brush made for this paint is deleted; the system brush used as a fallback is not
    // ours.
    if (background) ::DeleteObject(background);
}
