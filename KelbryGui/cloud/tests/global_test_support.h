// Helpers of the global scan window tests: a plain host window, message pumping, a capture of
// a window with its children as they paint themselves, screenshots and the GDI count.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "gdi_ledger.h"

#include <message_pump.h>
#include <window_capture.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace global_test {

using message_pump::Pump;

// A top-level window of the system's static class, for children to live in.
inline HWND MakeHost(int x, int y, int width, int height, DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN) {
    return CreateWindowExW(0, L"STATIC", L"", style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

// The ledger counts from program start, so that objects made before a measurement and replaced
// during it leave it as they found it.
inline const bool kGdiLedgerInstalled = (gdi_ledger::Install(), true);

// Live GDI objects, DCs and icons made by our own code and the skin (see gdi_ledger.h).
inline DWORD GdiCount() {
    gdi_ledger::Install();
    return static_cast<DWORD>(gdi_ledger::LiveCount());
}

// Paints the windows into one memory bitmap `times` times over (WM_PRINTCLIENT runs the same
// painting code as WM_PAINT, without sending each frame to the display); returns the growth of
// the live GDI objects across the paints.
inline long RepaintGrowth(std::initializer_list<HWND> windows, int times) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1200, 800);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (HWND window : windows) SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    long before = static_cast<long>(GdiCount());
    for (int i = 0; i < times; ++i)
        for (HWND window : windows) SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    long growth = static_cast<long>(GdiCount()) - before;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return growth;
}

using ::Capture;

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
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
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
    return CapturePainting(client.right, client.bottom, [window](HDC dc) { PrintTree(window, dc, POINT{0, 0}); });
}

// <screenshots>/<name>.bmp
inline void SaveShot(const Capture& capture, const char* name) {
    EXPECT_TRUE(SaveCapture(capture, WidePath(name))) << name;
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
