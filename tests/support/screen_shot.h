// Screenshots of what the screen shows, written as opaque 32-bit BMP files.
#pragma once
#include <windows.h>

#include <bmp_file.h>
#include <screen_pixels.h>

#include <string>
#include <vector>

// That rectangle of the screen into the file (its folder is made when missing); false for an
// empty rectangle or a file that cannot be written.
inline bool SaveScreenRect(const RECT& rect, const std::wstring& path) {
    const std::vector<DWORD> pixels = ScreenPixels(rect);
    if (pixels.empty()) return false;
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    return WriteOpaqueBmp32(path, rect.right - rect.left, rect.bottom - rect.top, pixels.data());
}

// The whole screen, with the task bar and the tray.
inline bool SaveScreen(const std::wstring& path) {
    return SaveScreenRect({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, path);
}
