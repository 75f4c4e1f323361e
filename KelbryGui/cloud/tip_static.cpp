#include "cloud/tip_static.h"

#include "cloud/marked_text.h"

CTipStatic::~CTipStatic() {
    if (frame_) ::DeleteObject(frame_);
}

void CTipStatic::SetFramePicture(HBITMAP picture) {
    // Setting the picture already held must not delete it, since it stays in use.
    if (frame_ && frame_ != picture) ::DeleteObject(frame_);
    frame_ = picture;
}

// The frame picture in thirds: corners at their size, edges stretched; its middle is unused.
void CTipStatic::DrawFrame(HDC dc, const RECT& C) {
    BITMAP info = {};
    if (frame_ == nullptr || ::GetObjectW(frame_, sizeof(info), &info) == 0) return;
    int w = info.bmWidth, h = info.bmHeight;
    int cw = w / 3, ch = h / 3, w2 = 2 * w / 3, h2 = 2 * h / 3;
    struct Piece {
        int x, y, width, height, sx, sy;
    } pieces[] = {
        {0, 0, cw, ch, 0, 0},
        {cw, 0, C.right - w2 - C.left, ch, cw, 0},
        {C.right - cw, 0, cw, ch, w2, 0},
        {0, ch, cw, C.bottom - h2, 0, ch},
        {C.right - cw, ch, cw, C.bottom - h2, w2, ch},
        {0, C.bottom - ch, cw, ch, 0, h2},
        {cw, C.bottom - ch, C.right - w2, ch, cw, h2},
        {C.right - cw, C.bottom - ch, cw, ch, w2, h2},
    };
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, frame_);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (const Piece& p : pieces)
        if (p.width > 0 && p.height > 0)
            ::AlphaBlend(dc, p.x, p.y, p.width, p.height, memory, p.sx, p.sy, cw, ch, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

std::wstring CTipStatic::AutomationText() const {
    std::wstring shown;
    for (wchar_t c : text_)
        if (c != L'[' && c != L']') shown += c;
    return shown;
}

void CTipStatic::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT C;
    GetClientRect(&C);
    PaintParentBackground(m_hWnd, dc, C.left, C.top, C.right, C.bottom);
    DrawFrame(dc, C);
    RECT inner = C;
    ::InflateRect(&inner, -6, -6);
    ::FillRect(dc, &inner, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetTextColor(dc, RGB(0, 0, 0));
    DrawMarkedText(dc, font_, text_, inner.left, inner.top + 5, inner.right - 8);
}
