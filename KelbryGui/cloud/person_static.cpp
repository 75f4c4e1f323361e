/*
 * Paints a caption with a percentage and, under it, a grid of alpha-blended icons whose number
 * follows from the value. Only the value setter repaints; the name, colour, font and icon are just
 * stored and show at the next paint.
 */
#include "cloud/person_static.h"

#include "cloud/global_format.h"
#include "cloud/marked_text.h"

#include <cstdlib>

namespace {
constexpr int kIconsPerRow = 10;
constexpr int kRowGap = 5;
}  // namespace

// 44 gives 4 icons, 45 gives 4 + 1 = 5.
int CPersonStatic::IconCount(int value) { return value / 10 + (value % 10 > 4 ? 1 : 0); }

void CPersonStatic::SetValue(int value) {
    value_ = value;
    // Before the window exists the value is only kept, and the first paint shows it.
    if (m_hWnd == nullptr) return;
    Invalidate();
    UpdateWindow();
}

void CPersonStatic::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT r;
    GetClientRect(&r);
    PaintParentBackground(m_hWnd, dc, r.left, r.top, r.right, r.bottom);
    HGDIOBJ oldFont = font_ ? ::SelectObject(dc, font_) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColour_);
    std::wstring caption = FormatWide(L"%ls(%d%%)", name_.c_str(), value_);
    RECT text = r;
    ::DrawTextW(dc, caption.c_str(), -1, &text, 0);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    // The metrics are read before the old font returns, since they place the first icon row under
    // the caption.
    if (oldFont) ::SelectObject(dc, oldFont);

    BITMAP info = {};
    if (!icon_ || ::GetObjectW(icon_.Get(), sizeof(info), &info) == 0) return;
    int width = r.right - r.left;
    // Ten icons have nine gaps between them: a bar 200 px wide with 16 px icons gives (200 - 160)
    // / 9 = 4 px.
    int gap = std::abs(width - kIconsPerRow * info.bmWidth) / (kIconsPerRow - 1);
    int top = r.top + metrics.tmHeight + metrics.tmExternalLeading;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, icon_.Get());
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    int n = IconCount(value_);
    for (int i = 0; i < n; ++i) {
        int column = i % kIconsPerRow, row = i / kIconsPerRow;
        int x = r.left + column * (info.bmWidth + gap);
        int y = top + row * (info.bmHeight + kRowGap);
        ::AlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight, blend);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
