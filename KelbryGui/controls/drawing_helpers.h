// Drawing routines shared by the views, dialogs and controls (GUI thread only).
#pragma once
#include <windows.h>

// The system's message-box font (lfMessageFont), the base of the views' fonts. FALSE, and a
// zeroed font, when the system does not answer.
BOOL GetMessageBoxLogFont(LOGFONTW* font);

// Which of the system's non-client fonts.
enum class SystemFont { Menu, Status, Message };

// A new font (owned by the caller) made from one of the system's non-client fonts; its text
// metrics on `window`'s device context go to *metrics when given.
HFONT CreateSystemFont(SystemFont which, HWND window, TEXTMETRICW* metrics);

// Resizes the window so that its client area is `height` high, keeping its width.
void SetClientHeight(HWND window, int height);

// A new pattern brush (owned by the caller) of the part of the parent's background that lies
// under the child, so that a child can paint "transparently" over its parent. NULL on failure.
HBRUSH CreateParentBackgroundBrush(HWND child, HWND parent);

// Draws the source rectangle into the destination rectangle in nine parts: the corners at their
// own size (left/top/right/bottom widths), the edges stretched along, the centre both ways; each
// part alpha-blended with the constant alpha and the source's per-pixel alpha. A destination
// smaller than the corners gets the corners only.
void DrawNineGridImage(HDC destination, int left, int top, int right, int bottom, HDC source, int sourceLeft,
                       int sourceTop, int sourceRight, int sourceBottom, BYTE alpha, int leftWidth, int topHeight,
                       int rightWidth, int bottomHeight);

// Fills the rectangle with a vertical gradient from the top colour to the bottom colour; alpha is
// what a 32-bit bitmap receives in its alpha channel.
BOOL FillGradientRectV(HDC dc, COLORREF top, COLORREF bottom, const RECT& rect, BYTE alpha = 0xFF);
