// Shared by the page and frame tests: the program's libraries started once, a shown top-level
// window to put pages and frames in, message pumping and clicks on named page controls.
#pragma once
#include "app/settings.h"
#include "shell/dui_child_window.h"

#include <atlwtl/atlwtl.h>
#include <gtest/gtest.h>
#include <mobrelix/mobrelix.h>

#include <message_pump.h>
#include <window_capture.h>
#include <commctrl.h>

#include <string>
#include <test_window_class.h>

namespace dui_test {

inline WTL::CAppModule& Module() {
    static WTL::CAppModule module;
    return module;
}

inline WTL::CMessageLoop& Loop() {
    static WTL::CMessageLoop loop;
    return loop;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        rtlInitializeBaseLibrary();
        Module().Init(nullptr, GetModuleHandleW(nullptr));
        Module().AddMessageLoop(&Loop());
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        cfgInitialize();
    }
};

// Runs the queue as the program's message loop does, its filters first.
inline void PumpFor(DWORD milliseconds) {
    message_pump::Pump(milliseconds, [](MSG* msg) { return Loop().PreTranslateMessage(msg) != FALSE; });
}

// A shown top-level window of a given client size.
class HostWindow {
public:
    HostWindow(int cx = 640, int cy = 440) {
        RegisterTestWindowClass(L"DuiTestHost", DefWindowProcW, GetSysColorBrush(COLOR_WINDOW));
        RECT rc = {0, 0, cx, cy};
        AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
        hWnd = CreateWindowExW(0, L"DuiTestHost", L"pages", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20,
                               rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
        PumpFor(10);
    }
    ~HostWindow() {
        if (IsWindow(hWnd)) DestroyWindow(hWnd);
        PumpFor(5);
    }
    HWND hWnd = nullptr;
};

// The page object behind a page window.
template <class T>
T* PageOf(HWND page) {
    auto* base = reinterpret_cast<CDuiBaseWindowWnd*>(GetWindowLongPtrW(page, GWLP_USERDATA));
    return dynamic_cast<T*>(base);
}

// Paints the page (its first paint sends "windowinit").
inline void Paint(HWND page) {
    InvalidateRect(page, nullptr, FALSE);
    UpdateWindow(page);
}

inline bool ClickControl(CDuiChildWndTemplate* page, LPCWSTR name) {
    CControlUI* control = page->PaintManager().FindControl(name);
    if (!control || !control->IsVisible()) return false;
    const RECT& rc = control->GetPos();
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    SendMessageW(page->GetHWND(), WM_MOUSEMOVE, 0, at);
    SendMessageW(page->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(page->GetHWND(), WM_LBUTTONUP, 0, at);
    return true;
}

inline int CurrentSwitchItem(CDuiChildWndTemplate* page) {
    CControlUI* control = page->PaintManager().FindControl(L"switch");
    auto* tabs = control ? static_cast<CTabLayoutUI*>(control->GetInterface(L"TabLayout")) : nullptr;
    return tabs ? tabs->GetCurSel() : -2;
}

// Saves what a page paints (through WM_PRINTCLIENT, so windows of other tests on the same
// screen cannot cover it) as a BMP in the "screenshots" folder next to the test.
inline bool SavePageShot(HWND page, const wchar_t* name) {
    const Capture shot = CaptureClient(page);
    if (shot.pixels.empty()) return false;
    return SaveCapture(shot, name);
}

}  // namespace dui_test
