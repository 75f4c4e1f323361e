// Helpers of the window tests: running the message queue, a window's picture and its screenshot.
#pragma once

#include <atlwtl/atlwtl.h>
#include <message_pump.h>
#include <screen_pixels.h>
#include <screen_shot.h>
#include <window_capture.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace atlwtl_test {

using message_pump::PumpUntil;

// The window's current picture (whole window, frame included) as top-down 32-bit pixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;  // 0x00RRGGBB

    COLORREF At(int x, int y) const {
        DWORD p = pixels.at(static_cast<size_t>(y) * width + x);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// What the screen shows over the window (frame, children and popups above it included).
inline Picture CaptureWindow(HWND hWnd) {
    Picture pic;
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    pic.width = rc.right - rc.left;
    pic.height = rc.bottom - rc.top;
    if (pic.width <= 0 || pic.height <= 0) return pic;
    pic.pixels = ScreenPixels(rc);
    for (auto& p : pic.pixels) p &= 0x00FFFFFF;
    return pic;
}

// What the screen shows over the window, freshly painted, as <screenshots>\<fileName>.
inline bool SaveWindowShot(HWND hWnd, const std::wstring& fileName) {
    ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rc;
    return ::GetWindowRect(hWnd, &rc) && SaveScreenRect(rc, ScreenshotPath(fileName));
}

}  // namespace atlwtl_test
