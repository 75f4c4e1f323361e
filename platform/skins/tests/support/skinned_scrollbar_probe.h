// Reads what the skin shows of a window's scroll bar from the screen: its track, its two arrow
// squares and its thumb, by the skin's colours. Tests of skinned windows use it to tell the
// skin's bar from the system's and to see that each part lies where it belongs.
#pragma once

#include <windows.h>

namespace platform_test {

// The skin's scroll-bar colours.
constexpr COLORREF kSkinTrack = RGB(238, 244, 252);
constexpr COLORREF kSkinArrow = RGB(70, 110, 170);
constexpr COLORREF kSkinArrowDisabled = RGB(180, 192, 208);
constexpr COLORREF kSkinThumb = RGB(168, 200, 238);

struct ScrollbarLook {
    bool shown = false;                             // the system reports the bar
    bool skinnedTrack = false;                      // the track colour shows between the arrow squares
    bool arrowAtStart = false, arrowAtEnd = false;  // an arrow is drawn in each end square
    bool thumbShown = false;                        // the thumb colour shows between the arrow squares
    bool thumbInArrows = false;                     // ... and in an arrow square, where it never belongs
};

// Counts the pixels of one colour in a rectangle of the screen.
inline int CountScreenPixels(HDC screen, const RECT& r, COLORREF colour) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) count += GetPixel(screen, x, y) == colour;
    return count;
}

// The look of the window's vertical (OBJID_VSCROLL) or horizontal (OBJID_HSCROLL) bar as it is
// on the screen now. The arrow squares are as long as the system's arrow buttons.
inline ScrollbarLook ReadSkinnedScrollbar(HWND window, LONG object) {
    ScrollbarLook look;
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    if (!GetScrollBarInfo(window, object, &info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return look;
    look.shown = true;
    const bool vertical = object == OBJID_VSCROLL;
    const RECT bar = info.rcScrollBar;
    const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int arrow = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    if (2 * arrow > length) arrow = length / 2;
    RECT start = bar, end = bar, track = bar;
    if (vertical) {
        start.bottom = start.top + arrow;
        end.top = end.bottom - arrow;
        track.top = start.bottom;
        track.bottom = end.top;
    } else {
        start.right = start.left + arrow;
        end.left = end.right - arrow;
        track.left = start.right;
        track.right = end.left;
    }
    HDC screen = GetDC(nullptr);
    const COLORREF arrowColour = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) ? kSkinArrowDisabled : kSkinArrow;
    look.skinnedTrack = CountScreenPixels(screen, track, kSkinTrack) > 0;
    look.arrowAtStart = CountScreenPixels(screen, start, arrowColour) > 0;
    look.arrowAtEnd = CountScreenPixels(screen, end, arrowColour) > 0;
    look.thumbShown = CountScreenPixels(screen, track, kSkinThumb) > 0;
    look.thumbInArrows =
        CountScreenPixels(screen, start, kSkinThumb) > 0 || CountScreenPixels(screen, end, kSkinThumb) > 0;
    ReleaseDC(nullptr, screen);
    return look;
}

}  // namespace platform_test
