// Helpers of the global scan window tests: a plain host window, message pumping, a capture of
// a window with its children as they paint themselves, screenshots and the GDI count.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace global_test {

inline void Pump(DWORD milliseconds = 50) {
    DWORD end = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// A top-level window of the system's static class, for children to live in.
inline HWND MakeHost(int x, int y, int width, int height, DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN) {
    return CreateWindowExW(0, L"STATIC", L"", style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

inline DWORD GdiCount() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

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

// Paints the window (WM_PRINTCLIENT, into a bitmap of its own) and then each visible child
// over it, bottom of the z-order first, at its place.
inline void PrintTree(HWND window, HDC dc, POINT origin) {
    RECT client;
    GetClientRect(window, &client);
    if (client.right > 0 && client.bottom > 0) {
        HDC own = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = SelectObject(own, bitmap);
        BitBlt(own, 0, 0, client.right, client.bottom, dc, origin.x, origin.y, SRCCOPY);  // what lies under it
        SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(own), 0);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(own), PRF_CLIENT);
        BitBlt(dc, origin.x, origin.y, client.right, client.bottom, own, 0, 0, SRCCOPY);
        SelectObject(own, old);
        DeleteObject(bitmap);
        DeleteDC(own);
    }
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!IsWindowVisible(*it)) continue;
        RECT r;
        GetWindowRect(*it, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        PrintTree(*it, dc, POINT{origin.x + r.left, origin.y + r.top});
    }
}

inline Capture CaptureTree(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    Capture capture;
    capture.width = client.right;
    capture.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PrintTree(window, dc, POINT{0, 0});
    GdiFlush();
    auto* pixels = static_cast<DWORD*>(bits);
    capture.pixels.assign(pixels, pixels + capture.width * capture.height);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return capture;
}

// <build>/screenshots/<name>.bmp
inline void SaveShot(const Capture& capture, const char* name) {
    CreateDirectoryA(GLOBAL_SHOT_DIR, nullptr);
    std::string path = std::string(GLOBAL_SHOT_DIR) + "/" + name + ".bmp";
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = capture.width;
    header.biHeight = -capture.height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    DWORD bytes = static_cast<DWORD>(capture.pixels.size() * 4);
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + bytes;
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::vector<DWORD> opaque(capture.pixels);
    for (DWORD& pixel : opaque) pixel |= 0xFF000000;
    fwrite(&file, sizeof(file), 1, out);
    fwrite(&header, sizeof(header), 1, out);
    fwrite(opaque.data(), 1, bytes, out);
    fclose(out);
}

inline Capture Shot(HWND window, const char* name) {
    Pump(30);
    Capture capture = CaptureTree(window);
    SaveShot(capture, name);
    return capture;
}

inline std::wstring WindowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

}  // namespace global_test
