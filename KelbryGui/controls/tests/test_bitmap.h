// Bitmaps that the control tests draw into and read back pixel by pixel.
#pragma once
#include <windows.h>

// A top-down 32-bit DIB section, width x height, compatible with dc (may be NULL); *bits
// receives its pixels, row after row.
inline HBITMAP CreateTestBitmap(HDC dc, int width, int height, void** bits)
{
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  *bits = nullptr;
  return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}
