/*
 * Paints a 15-pixel box in the entry's colour and puts the text 20 pixels from the left edge,
 * clear of the box.
 */
#include "cloud/check_box_lable.h"

#include "cloud/marked_text.h"

void CCheckBoxLable::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT C;
    GetClientRect(&C);
    PaintParentBackground(m_hWnd, dc, C.left, C.top, C.right, C.bottom);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(171, 171, 171));
    HBRUSH brush = ::CreateSolidBrush(boxColour_);
    // GDI objects must not be deleted while selected, so the old pen and brush are kept and put
    // back first.
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    ::Rectangle(dc, C.left, C.top, C.left + 15, C.top + 15);
    ::SetTextColor(dc, RGB(0, 0, 0));
    DrawMarkedText(dc, font_, text_, C.left + 20, C.top + 2, C.right);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(pen);
    ::DeleteObject(brush);
}
