// The separator line of the detail dialogs: a static control whose top pixel row is drawn as
// a line that fades in from the left and out to the right.
#pragma once

#include <atlwtl/atlwtl.h>

class CSeparatorLine : public ATL::CWindowImpl<CSeparatorLine, WTL::CStatic> {
public:
    // The value a separator keeps in its window user data.
    static constexpr LONG_PTR kUserData = 11;
    // Width of each fading end, in pixels.
    static constexpr int kFadeWidth = 100;

    CSeparatorLine() = default;

    // Takes over a static control of a dialog.
    BOOL SubclassWindow(HWND control);

    // Draws the line into the top pixel row of the rectangle: a gradient from the left colour
    // to the middle colour over the first 100 pixels, the middle colour, and a gradient to the
    // right colour over the last 100 pixels (on narrow lines the two gradients overlap).
    static void DrawLine(HDC dc, const RECT& rect, COLORREF left, COLORREF middle, COLORREF right);

    BEGIN_MSG_MAP(CSeparatorLine)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    END_MSG_MAP()

private:
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);

    COLORREF left_ = 0xD6D6D6;
    COLORREF middle_ = 0x6B6B6B;
    COLORREF right_ = 0xD6D6D6;
};
