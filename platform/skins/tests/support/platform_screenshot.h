// Screen capture for GUI tests: saves what a window shows on the screen as a BMP in the
// "screenshots" folder next to the test program.
#pragma once

#include <windows.h>

#include <screen_shot.h>
#include <window_capture.h>

#include <string>

namespace platform_test {

// Copies the window's screen rectangle (with its frame) into <folder>\<name>.bmp.
inline bool SaveWindowShot(HWND window, const wchar_t* name) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    UpdateWindow(window);
    return SaveScreenRect(r, ScreenshotPath(std::wstring(name) + L".bmp"));
}

}  // namespace platform_test
