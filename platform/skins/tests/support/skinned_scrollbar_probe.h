// Reads what the skin shows of a window's scroll bar from the screen: its track, its two arrow
// squares and its thumb, by the skin's colours. Tests of skinned windows use it to tell the
// skin's bar from the system's and to see that each part lies where it belongs.
#pragma once

#include <windows.h>

#include <screen_pixels.h>
#include <window_capture.h>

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

// The bar's pixels as the screen showed them at one moment; parts of it counted by colour.
class BarPixels {
public:
    explicit BarPixels(const RECT& bar) : origin_{bar.left, bar.top} {
        pixels_.width = bar.right - bar.left;
        pixels_.height = bar.bottom - bar.top;
        pixels_.pixels = ScreenPixels(bar);
    }
    // The pixels of that colour in the part r (screen coordinates) of the bar.
    int Count(RECT r, COLORREF colour) const {
        if (pixels_.pixels.empty()) return 0;
        OffsetRect(&r, -origin_.x, -origin_.y);
        return pixels_.Count(r, colour);
    }

private:
    POINT origin_;
    Capture pixels_;
};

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
    const BarPixels screen(bar);
    const COLORREF arrowColour = (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) ? kSkinArrowDisabled : kSkinArrow;
    look.skinnedTrack = screen.Count(track, kSkinTrack) > 0;
    look.arrowAtStart = screen.Count(start, arrowColour) > 0;
    look.arrowAtEnd = screen.Count(end, arrowColour) > 0;
    look.thumbShown = screen.Count(track, kSkinThumb) > 0;
    look.thumbInArrows = screen.Count(start, kSkinThumb) > 0 || screen.Count(end, kSkinThumb) > 0;
    return look;
}

}  // namespace platform_test
