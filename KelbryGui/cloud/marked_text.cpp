/*
 * Two GDI helpers for controls that draw themselves. The first walks a string with a moving
 * position, draws and measures one character at a time, and turns each bracket into a colour
 * change instead of a glyph. The second covers a rectangle with a brush made from the parent's
 * background, or with the window colour when there is no such brush.
 */
#include "cloud/marked_text.h"

#include "controls/drawing_helpers.h"

void DrawMarkedText(HDC dc, HFONT font, const std::wstring& text, int x0, int y0, int limit) {
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::GetTextColor(dc);
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    int x = x0, y = y0;
    for (wchar_t c : text) {
        if (c == L'[') {
            ::SetTextColor(dc, RGB(255, 0, 0));
            continue;
        }
        if (c == L']') {
            ::SetTextColor(dc, RGB(0, 0, 0));
            continue;
        }
        ::TextOutW(dc, x, y, &c, 1);
        // The character's own width: the font's widest character (which fonts with a large
        // fallback repertoire make far wider than a Chinese character) would spread the text.
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, &c, 1, &size);
        // When measuring fails or gives 0, the font's metrics supply the step: the widest width
        // from code 256 up, the average below. With no step the next character would land on this
        // one.
        x += size.cx > 0 ? size.cx : (c >= 256 ? metrics.tmMaxCharWidth : metrics.tmAveCharWidth);
        if (x > limit) {
            y += metrics.tmHeight + metrics.tmExternalLeading;
            x = x0;
        }
    }
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    if (oldFont) ::SelectObject(dc, oldFont);
}

void PaintParentBackground(HWND control, HDC dc, int left, int top, int right, int bottom) {
    HBRUSH brush = CreateParentBackgroundBrush(control, ::GetParent(control));
    if (brush == nullptr) {
        RECT r = {left, top, right, bottom};
        ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    // The brush has to leave the context before it is deleted, because GDI does not delete a
    // selected object properly.
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
}
