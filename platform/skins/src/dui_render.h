// Drawing primitives of the DirectUI engine: colours with alpha, image descriptions, images
// loaded through GDI+ into premultiplied DIBs.
#pragma once

#include <skins/dui_manager.h>

#include <string>

namespace dui {

struct ImageDescription {
    std::wstring file;
    RECT source = {0, 0, 0, 0};
    RECT dest = {0, 0, 0, 0};
    bool hasSource = false;
    bool hasDest = false;
};

// Parses "file='...' source='...' dest='...'" or a plain file name. False for an empty text.
bool ParseImageDescription(const std::wstring& text, ImageDescription& image);
// Fills a rectangle with an ARGB colour (alpha 0: nothing; below 255: blended).
void FillArgb(HDC dc, const RECT& rc, DWORD argb);
void FrameArgb(HDC dc, const RECT& rc, DWORD argb, int width);
// Draws an image description into `rc` (the control's rectangle).
bool DrawImageDescription(HDC dc, CPaintManagerUI* manager, const RECT& rc, const std::wstring& text);
// Loads an image file into a 32-bit top-down premultiplied DIB; nullptr on failure.
HBITMAP LoadImageFile(const std::wstring& path, SIZE* size);
inline COLORREF ToColorRef(DWORD argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }
std::wstring Utf8ToWide(const char* text);

}  // namespace dui
