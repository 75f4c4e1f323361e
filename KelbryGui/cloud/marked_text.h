// Drawing shared by the small controls of the global scan pages: a text whose parts between
// "[" and "]" show in red, wrapped character by character, and the parent's background under
// a control.
#pragma once
#include <windows.h>

#include <string>

// Draws the text from (x0, y0) in the font, one character at a time; "[" switches to red and
// "]" back to black (neither is drawn). A character that ends beyond `limit` moves the next
// one to the start of a new line. The device context is left as it was.
void DrawMarkedText(HDC dc, HFONT font, const std::wstring& text, int x0, int y0, int limit);

// Fills the rectangle with the parent's background under the control.
void PaintParentBackground(HWND control, HDC dc, int left, int top, int right, int bottom);
