// Screen capture for GUI tests: saves what a window shows on the screen as a 24-bit BMP in
// the "screenshots" folder next to the test program.
#pragma once

#include <windows.h>

#include <bmp_file.h>
#include <window_capture.h>

#include <string>
#include <vector>

namespace platform_test {

using ::ScreenshotFolder;

// Copies the window's screen rectangle (with its frame) into <folder>\<name>.bmp.
inline bool SaveWindowShot(HWND window, const wchar_t* name) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    UpdateWindow(window);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;  // bottom-up, as BMP files store it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
        GdiFlush();
        SelectObject(memory, old);
    }
    ok = ok && WriteBmpFile(ScreenshotFolder() + L"\\" + name + L".bmp", info.bmiHeader, bits);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace platform_test
