// Helpers of the window tests: running the message queue and saving a window's picture.
#pragma once

#include <atlwtl/atlwtl.h>
#include <bmp_file.h>
#include <message_pump.h>
#include <screen_pixels.h>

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

// Writes the picture as a 32-bit BMP file; false when the file cannot be written.
inline bool SaveBmp(const Picture& pic, const std::wstring& path) {
    if (pic.width <= 0 || pic.height <= 0) return false;
    BITMAPINFOHEADER info = {sizeof(BITMAPINFOHEADER), pic.width, -pic.height, 1, 32, BI_RGB};
    return WriteBmpFile(path, info, pic.pixels.data());
}

// Folder for screenshots inside the build tree (created on demand).
inline std::wstring ScreenshotPath(const wchar_t* name) {
#ifdef ATLWTL_SCREENSHOT_DIR
    std::string dir = ATLWTL_SCREENSHOT_DIR;
#else
    std::string dir = ".";
#endif
    std::wstring wdir(dir.begin(), dir.end());
    if (!wdir.empty() && wdir[0] == L'/') wdir = L"Z:" + wdir;  // the build tree as Wine sees it
    ::CreateDirectoryW(wdir.c_str(), nullptr);
    return wdir + L"/" + name;
}

}  // namespace atlwtl_test
