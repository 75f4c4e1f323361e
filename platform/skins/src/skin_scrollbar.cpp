// The window keeps its system scroll bars for hit testing, tracking and keyboard use; after the
// system may have drawn them, the skin paints its own look over their rectangles. The system
// draws a bar whenever the program sets its scroll state, and a window may set it several times
// within one message and end where it started, so the skin cannot wait for a change of state:
// it paints after every paint of the window and of its frame, after scrolling and tracking, and
// after any other message that changed the state.
#include "skin_scrollbar.h"

#include "skin_theme.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

namespace skins {
namespace {

// EnableSkinnedScrollbars attaches a subclass and a heap-allocated ScrollbarSkin to a window; from
// then on the subclass procedure lets the system handle a message first and paints over the
// result. PaintBars reads both bars, compares them with the state kept from the previous look and
// passes those that need it to PaintBar, which draws track, arrows and thumb through a window DC.
// The kept state belongs to the subclass and is deleted on WM_NCDESTROY, so nothing may use it
// after that.
constexpr UINT_PTR kSubclassId = 0x534B4E53;  // "SKNS"
// Marks a window whose scroll bars are skinned already.
constexpr wchar_t kMarkProperty[] = L"Torvane.SkinnedScrollbars";

struct BarState {
    SCROLLBARINFO info;
};

struct ScrollbarSkin {
    BarState bars[2];  // vertical, horizontal
};

bool ReadBar(HWND window, LONG object, SCROLLBARINFO& info) {
    info = SCROLLBARINFO{};
    info.cbSize = sizeof(info);
    if (!GetScrollBarInfo(window, object, &info)) return false;
    return (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0 &&
           info.rcScrollBar.right > info.rcScrollBar.left && info.rcScrollBar.bottom > info.rcScrollBar.top;
}

bool SameBar(const SCROLLBARINFO& a, const SCROLLBARINFO& b) {
    return EqualRect(&a.rcScrollBar, &b.rcScrollBar) && a.xyThumbTop == b.xyThumbTop &&
           a.xyThumbBottom == b.xyThumbBottom && a.rgstate[0] == b.rgstate[0];
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawArrow(HDC dc, const RECT& r, bool vertical, bool forward, COLORREF color) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    POINT p[3];
    const int s = 3;
    if (vertical) {
        const int d = forward ? 1 : -1;
        p[0] = {cx - s - 1, cy - d * 2};
        p[1] = {cx + s + 1, cy - d * 2};
        p[2] = {cx, cy + d * (s - 1)};
    } else {
        const int d = forward ? 1 : -1;
        p[0] = {cx - d * 2, cy - s - 1};
        p[1] = {cx - d * 2, cy + s + 1};
        p[2] = {cx + d * (s - 1), cy};
    }
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    ::Polygon(dc, p, 3);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Where the parts of a bar lie, in window coordinates.
struct BarParts {
    RECT bar, first, second, thumb;
    bool hasThumb;
};

// The arrow buttons are as long as the system's (Wine reports the thumb's length where Windows
// reports the arrows'), at most half the bar each; the thumb stays between them.
BarParts LayOutBar(const RECT& bar, const SCROLLBARINFO& info, bool vertical) {
    BarParts parts{bar, bar, bar, bar, false};
    const LONG start = vertical ? bar.top : bar.left;
    const LONG end = vertical ? bar.bottom : bar.right;
    LONG arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    if (2 * arrow > end - start) arrow = (end - start) / 2;
    const LONG trackStart = start + arrow, trackEnd = end - arrow;
    const LONG thumbStart = std::max(trackStart, start + static_cast<LONG>(info.xyThumbTop));
    const LONG thumbEnd = std::min(trackEnd, start + static_cast<LONG>(info.xyThumbBottom));
    const bool disabled = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
    parts.hasThumb = !disabled && thumbEnd > thumbStart;
    if (vertical) {
        parts.first.bottom = trackStart;
        parts.second.top = trackEnd;
        parts.thumb.top = thumbStart;
        parts.thumb.bottom = thumbEnd;
    } else {
        parts.first.right = trackStart;
        parts.second.left = trackEnd;
        parts.thumb.left = thumbStart;
        parts.thumb.right = thumbEnd;
    }
    return parts;
}

void PaintBar(HWND window, HDC dc, const SCROLLBARINFO& info, bool vertical) {
    RECT window_rect;
    GetWindowRect(window, &window_rect);
    RECT bar = info.rcScrollBar;
    OffsetRect(&bar, -window_rect.left, -window_rect.top);
    const BarParts parts = LayOutBar(bar, info, vertical);
    const bool disabled = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
    const COLORREF track = RGB(238, 244, 252);
    const COLORREF arrow = disabled ? RGB(180, 192, 208) : RGB(70, 110, 170);
    FillSolid(dc, bar, track);
    DrawArrow(dc, parts.first, vertical, false, arrow);
    DrawArrow(dc, parts.second, vertical, true, arrow);
    if (!parts.hasThumb) return;

    RECT thumb = parts.thumb;
    if (vertical) InflateRect(&thumb, -3, -1);
    else InflateRect(&thumb, -1, -3);
    HBRUSH brush = CreateSolidBrush(RGB(168, 200, 238));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(120, 160, 214));
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    ::RoundRect(dc, thumb.left, thumb.top, thumb.right, thumb.bottom, 6, 6);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void PaintBars(HWND window, ScrollbarSkin& skin, bool always) {
    static const LONG kObjects[2] = {OBJID_VSCROLL, OBJID_HSCROLL};
    HDC dc = nullptr;
    for (int i = 0; i < 2; ++i) {
        SCROLLBARINFO info;
        const bool shown = ReadBar(window, kObjects[i], info);
        const bool changed = !SameBar(info, skin.bars[i].info);
        skin.bars[i].info = info;
        if (!shown || (!always && !changed)) continue;
        if (dc == nullptr) dc = GetWindowDC(window);
        if (dc == nullptr) return;
        PaintBar(window, dc, info, i == 0);
    }
    if (dc) ReleaseDC(window, dc);
}

LRESULT CALLBACK SkinSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                  DWORD_PTR data) {
    auto* skin = reinterpret_cast<ScrollbarSkin*>(data);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, SkinSubclassProc, id);
        RemovePropW(window, kMarkProperty);
        delete skin;
        return DefSubclassProc(window, message, wparam, lparam);
    }
    const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    if (!IsWindow(window)) return result;
    switch (message) {
        case WM_PAINT:
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_SIZE:
            // A window sets its scroll state while it changes and repaints afterwards.
            PaintBars(window, *skin, true);
            break;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
        case WM_NCLBUTTONDBLCLK:
        case WM_VSCROLL:
        case WM_HSCROLL:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // The system redrew its own bar while tracking or scrolling.
            PaintBars(window, *skin, true);
            break;
        default:
            // Programs change the scroll state with SetScrollInfo, which redraws the system bar.
            PaintBars(window, *skin, false);
            break;
    }
    return result;
}

}  // namespace

bool EnableSkinnedScrollbars(HWND window) {
    if (window == nullptr || !IsWindow(window)) return false;
    if (GetPropW(window, kMarkProperty) != nullptr) return true;
    auto skin = std::make_unique<ScrollbarSkin>();
    if (!SetWindowSubclass(window, SkinSubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(skin.get())))
        return false;
    skin.release();
    SetPropW(window, kMarkProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return true;
}

}  // namespace skins
