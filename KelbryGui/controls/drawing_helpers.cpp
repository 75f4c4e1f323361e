/*
 * Fetches system fonts, fits a window to a client height and paints pictures and gradients through
 * plain GDI calls. The functions keep no state between calls; DrawNineGridImage sends all nine of
 * its parts through the Blend helper. Fonts and brushes are handed out as new GDI objects, while
 * device contexts and bitmaps made on the way are released before the function returns. Selected
 * objects are put back first, because GDI does not delete a bitmap that is still selected into a
 * device context.
 */
#include "controls/drawing_helpers.h"

namespace {

// The size the system expects of NONCLIENTMETRICSW without the padded-border member.
constexpr UINT kNonClientMetricsBytes = 500;

// The early return lets DrawNineGridImage pass parts whose size came out as zero or negative and
// have them skipped, so it needs no tests of its own. AC_SRC_ALPHA multiplies alpha with the
// source's per-pixel alpha and expects a 32-bit source with premultiplied colours.
void Blend(HDC destination, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh, BYTE alpha) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    GdiAlphaBlend(destination, x, y, w, h, source, sx, sy, sw, sh, blend);
}

}  // namespace

BOOL GetMessageBoxLogFont(LOGFONTW* font) {
    if (!font) return FALSE;
    ZeroMemory(font, sizeof(*font));
    // The union gives the system the full 500 bytes to write to, whatever the size of the
    // structure itself.
    union {
        NONCLIENTMETRICSW metrics;
        BYTE bytes[kNonClientMetricsBytes];
    } buffer = {};
    // cbSize must be a size the system knows, otherwise the call fails and the font stays zeroed.
    buffer.metrics.cbSize = kNonClientMetricsBytes;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, kNonClientMetricsBytes, &buffer, 0)) return FALSE;
    *font = buffer.metrics.lfMessageFont;
    return TRUE;
}

HFONT CreateSystemFont(SystemFont which, HWND window, TEXTMETRICW* metrics) {
    NONCLIENTMETRICSW nonClient = {};
    nonClient.cbSize = sizeof(nonClient);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(nonClient), &nonClient, 0);
    const LOGFONTW& logFont = which == SystemFont::Menu     ? nonClient.lfMenuFont
                              : which == SystemFont::Status ? nonClient.lfStatusFont
                                                            : nonClient.lfMessageFont;
    HFONT font = CreateFontIndirectW(&logFont);
    // Text metrics depend on the device, so the font is selected into the window's own DC,
    // measured, and taken out again before the DC is released.
    if (metrics) {
        HDC dc = GetDC(window);
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetricsW(dc, metrics);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    return font;
}

void SetClientHeight(HWND window, int height) {
    RECT client;
    GetClientRect(window, &client);
    // SetWindowPos takes outer sizes, so the wanted client rectangle is first grown by the frame
    // that the window's styles imply. With a frame of 8 on each side and a caption of 23, a height
    // of 200 becomes 239.
    RECT outer = {0, 0, client.right, height};
    AdjustWindowRectEx(&outer, (DWORD)GetWindowLongW(window, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongW(window, GWL_EXSTYLE));
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HBRUSH CreateParentBackgroundBrush(HWND child, HWND parent) {
    RECT parentRect, childRect;
    if (!GetWindowRect(parent, &parentRect) || !GetWindowRect(child, &childRect)) return nullptr;
    int parentWidth = parentRect.right - parentRect.left, parentHeight = parentRect.bottom - parentRect.top;
    int childWidth = childRect.right - childRect.left, childHeight = childRect.bottom - childRect.top;
    if (parentWidth <= 0 || parentHeight <= 0 || childWidth <= 0 || childHeight <= 0) return nullptr;

    HDC parentDc = GetDC(parent);
    HDC whole = CreateCompatibleDC(parentDc);
    HBITMAP wholeBitmap = CreateCompatibleBitmap(parentDc, parentWidth, parentHeight);
    HGDIOBJ oldWhole = SelectObject(whole, wholeBitmap);
    // The parent paints itself into the memory bitmap, background first and its client content on
    // top, so a parent that draws in either message is captured.
    SendMessageW(parent, WM_ERASEBKGND, (WPARAM)whole, 0);
    SendMessageW(parent, WM_PRINTCLIENT, (WPARAM)whole, PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);

    // A RECT is passed as two points, which turns the child's screen corners into the parent's
    // client coordinates for the BitBlt below.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&childRect), 2);
    HDC part = CreateCompatibleDC(parentDc);
    HBITMAP partBitmap = CreateCompatibleBitmap(parentDc, childWidth, childHeight);
    HGDIOBJ oldPart = SelectObject(part, partBitmap);
    BitBlt(part, 0, 0, childWidth, childHeight, whole, childRect.left, childRect.top, SRCCOPY);
    SelectObject(part, oldPart);
    HBRUSH brush = CreatePatternBrush(partBitmap);

    DeleteObject(partBitmap);  // the brush keeps its own copy
    DeleteDC(part);
    SelectObject(whole, oldWhole);
    DeleteObject(wholeBitmap);
    DeleteDC(whole);
    ReleaseDC(parent, parentDc);
    return brush;
}

void DrawNineGridImage(HDC destination, int left, int top, int right, int bottom, HDC source, int sourceLeft,
                       int sourceTop, int sourceRight, int sourceBottom, BYTE alpha, int l, int t, int r, int b) {
    const int dw = right - left, dh = bottom - top;
    const int sw = sourceRight - sourceLeft, sh = sourceBottom - sourceTop;
    // Corners at their own size.
    Blend(destination, left, top, l, t, source, sourceLeft, sourceTop, l, t, alpha);
    Blend(destination, right - r, top, r, t, source, sourceRight - r, sourceTop, r, t, alpha);
    Blend(destination, left, bottom - b, l, b, source, sourceLeft, sourceBottom - b, l, b, alpha);
    Blend(destination, right - r, bottom - b, r, b, source, sourceRight - r, sourceBottom - b, r, b, alpha);
    // A 100 by 40 destination with margins 10, 5, 10 and 5 leaves a middle of 80 by 30. At a width
    // of 15 the middle would be -5 wide, and Blend drops the top, bottom and centre parts.
    const int midW = dw - l - r, midH = dh - t - b, sourceMidW = sw - l - r, sourceMidH = sh - t - b;
    // Edges stretched along, then the centre.
    Blend(destination, left + l, top, midW, t, source, sourceLeft + l, sourceTop, sourceMidW, t, alpha);
    Blend(destination, left + l, bottom - b, midW, b, source, sourceLeft + l, sourceBottom - b, sourceMidW, b, alpha);
    Blend(destination, left, top + t, l, midH, source, sourceLeft, sourceTop + t, l, sourceMidH, alpha);
    Blend(destination, right - r, top + t, r, midH, source, sourceRight - r, sourceTop + t, r, sourceMidH, alpha);
    Blend(destination, left + l, top + t, midW, midH, source, sourceLeft + l, sourceTop + t, sourceMidW, sourceMidH,
          alpha);
}

BOOL FillGradientRectV(HDC dc, COLORREF top, COLORREF bottom, const RECT& rect, BYTE alpha) {
    TRIVERTEX v[2] = {};
    v[0].x = rect.left;
    v[0].y = rect.top;
    // TRIVERTEX channels are 16 bits wide, so the byte moves to the high half: 0x80 becomes
    // 0x8000.
    v[0].Red = (COLOR16)(GetRValue(top) << 8);
    v[0].Green = (COLOR16)(GetGValue(top) << 8);
    v[0].Blue = (COLOR16)(GetBValue(top) << 8);
    v[0].Alpha = (COLOR16)(alpha << 8);
    v[1].x = rect.right;
    v[1].y = rect.bottom;
    v[1].Red = (COLOR16)(GetRValue(bottom) << 8);
    v[1].Green = (COLOR16)(GetGValue(bottom) << 8);
    v[1].Blue = (COLOR16)(GetBValue(bottom) << 8);
    v[1].Alpha = (COLOR16)(alpha << 8);
    // The two numbers are indices into v: the upper left corner, then the lower right.
    GRADIENT_RECT r = {0, 1};
    return GdiGradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
}
