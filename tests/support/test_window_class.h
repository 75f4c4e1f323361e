// Window classes that GUI tests make their host and recording windows of.
#pragma once
#include <windows.h>

// Registers the class in the test program; registering it again leaves the first in place, so a
// helper may call this each time it makes a window.
inline void RegisterTestWindowClass(const wchar_t* name, WNDPROC procedure = DefWindowProcW,
                                    HBRUSH background = nullptr) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    windowClass.hbrBackground = background;
    RegisterClassW(&windowClass);
}
