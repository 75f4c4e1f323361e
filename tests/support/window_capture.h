// Pictures for GUI tests: what a window paints of itself into a memory bitmap (WM_PRINTCLIENT
// runs the same painting code as WM_PAINT, and windows of other tests on the same screen cannot
// cover it), read back pixel by pixel, and the folder the screenshots go to.
#pragma once
#include <windows.h>

#include <bmp_file.h>
#include <program_folder.h>

#include <string>
#include <vector>

// Top-down 32-bit pixels, 0x00RRGGBB as GDI leaves them.
struct Capture {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    COLORREF At(int x, int y) const {
        DWORD p = pixels[y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of the rectangle that have that colour.
    int Count(const RECT& r, COLORREF colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom && y < height; ++y)
            for (int x = r.left; x < r.right && x < width; ++x)
                if (At(x, y) == colour) ++n;
        return n;
    }
};

// A top-down 32-bit DIB section, width x height, compatible with dc (may be NULL); *bits
// receives its pixels, row after row.
inline HBITMAP CreateTestBitmap(HDC dc, int width, int height, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    *bits = nullptr;
    return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// What paint(dc) draws into a width x height bitmap.
template <class Paint>
Capture CapturePainting(int width, int height, Paint paint) {
    Capture capture;
    capture.width = width;
    capture.height = height;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateTestBitmap(screen, width, height, &bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    paint(dc);
    GdiFlush();
    auto* pixels = static_cast<DWORD*>(bits);
    if (pixels) capture.pixels.assign(pixels, pixels + width * height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return capture;
}

// The client area as the window paints it.
inline Capture CaptureClient(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return CapturePainting(client.right, client.bottom, [window](HDC dc) {
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
}

// The "screenshots" folder next to the test program, made when missing.
inline std::wstring ScreenshotFolder() {
    const std::wstring folder = ProgramFolder() + L"screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// A file of that name in the screenshots folder.
inline std::wstring ScreenshotPath(const std::wstring& fileName) { return ScreenshotFolder() + L"\\" + fileName; }

// The capture as <screenshots>\<name>.bmp; false when the file cannot be written.
inline bool SaveCapture(const Capture& capture, const std::wstring& name) {
    return WriteOpaqueBmp32(ScreenshotPath(name + L".bmp"), capture.width, capture.height, capture.pixels.data());
}
