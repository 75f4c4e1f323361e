#include "controls/separator_line.h"

#include <algorithm>

namespace {

TRIVERTEX Vertex(int x, int y, COLORREF color) {
    TRIVERTEX v = {};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(color) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(color) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(color) << 8);
    v.Alpha = 0xFF00;
    return v;
}

void FillGradientH(HDC dc, int left, int right, int top, int bottom, COLORREF from, COLORREF to) {
    if (right <= left || bottom <= top) return;
    TRIVERTEX vertices[2] = {Vertex(left, top, from), Vertex(right, bottom, to)};
    GRADIENT_RECT rect = {0, 1};
    ::GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H);
}

}  // namespace

BOOL CSeparatorLine::SubclassWindow(HWND control) {
    if (control == nullptr) return FALSE;
    ::SetWindowLongPtrW(control, GWLP_USERDATA, kUserData);
    return ATL::CWindowImpl<CSeparatorLine, WTL::CStatic>::SubclassWindow(control);
}

void CSeparatorLine::DrawLine(HDC dc, const RECT& rect, COLORREF left, COLORREF middle, COLORREF right) {
    const int top = rect.top, bottom = rect.top + 1;
    FillGradientH(dc, rect.left, std::min<LONG>(rect.left + kFadeWidth, rect.right), top, bottom, left, middle);
    if (rect.right - kFadeWidth > rect.left + kFadeWidth) {
        RECT solid = {rect.left + kFadeWidth, top, rect.right - kFadeWidth, bottom};
        const COLORREF old = ::SetBkColor(dc, middle);
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &solid, nullptr, 0, nullptr);
        ::SetBkColor(dc, old);
    }
    FillGradientH(dc, std::max<LONG>(rect.right - kFadeWidth, rect.left), rect.right, top, bottom, middle, right);
}

// The line is all the separator draws; the static control paints the rest as always.
LRESULT CSeparatorLine::OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) {
    RECT client;
    GetClientRect(&client);
    HDC dc = ::GetDC(m_hWnd);
    if (dc != nullptr) {
        DrawLine(dc, client, left_, middle_, right_);
        ::ReleaseDC(m_hWnd, dc);
    }
    return 0;
}
