// Mouse input for GUI tests: the messages of a press and release sent straight to one control.
#pragma once
#include <windows.h>

namespace mouse_input {

// What a control gets from a double click on it: press, release, the second press as a
// double click, release.
inline void DoubleClickControl(HWND control) {
    const LPARAM at = MAKELPARAM(5, 5);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(control, WM_LBUTTONUP, 0, at);
    SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageW(control, WM_LBUTTONUP, 0, at);
}

}  // namespace mouse_input
