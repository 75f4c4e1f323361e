// Mouse input for GUI tests: real input through SendInput, which reaches whatever window lies
// under the pointer as a user's hand would, and the messages of a press and release sent
// straight to one control.
#pragma once
#include <windows.h>

namespace mouse_input {

// A mouse event at a screen point (absolute coordinates over the primary screen).
inline INPUT MouseEventAt(POINT screen, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = MulDiv(screen.x, 65535, width > 1 ? width - 1 : 1);
    input.mi.dy = MulDiv(screen.y, 65535, height > 1 ? height - 1 : 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

inline bool SendAt(POINT screen, DWORD flags) {
    INPUT input = MouseEventAt(screen, flags);
    return SendInput(1, &input, sizeof(input)) == 1;
}

// Moves the pointer there, then presses and releases the left button.
inline bool ClickAt(POINT screen) {
    INPUT inputs[3] = {MouseEventAt(screen, 0), MouseEventAt(screen, MOUSEEVENTF_LEFTDOWN),
                       MouseEventAt(screen, MOUSEEVENTF_LEFTUP)};
    return SendInput(3, inputs, sizeof(INPUT)) == 3;
}

// Moves the pointer there, then presses and releases the left button twice at once.
inline bool DoubleClickAt(POINT screen) {
    INPUT inputs[5] = {MouseEventAt(screen, 0), MouseEventAt(screen, MOUSEEVENTF_LEFTDOWN),
                       MouseEventAt(screen, MOUSEEVENTF_LEFTUP), MouseEventAt(screen, MOUSEEVENTF_LEFTDOWN),
                       MouseEventAt(screen, MOUSEEVENTF_LEFTUP)};
    return SendInput(5, inputs, sizeof(INPUT)) == 5;
}

// Presses the left button at `from`, moves in steps to `to` with a pause after each, releases.
// A window of the calling thread takes part in the drag only while its messages are pumped:
// call it from another thread then.
inline bool Drag(POINT from, POINT to, int steps, DWORD pauseMs) {
    bool sent = SendAt(from, 0) && SendAt(from, MOUSEEVENTF_LEFTDOWN);
    Sleep(pauseMs);
    for (int i = 1; i <= steps && sent; ++i) {
        const POINT at = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        sent = SendAt(at, 0);
        Sleep(pauseMs);
    }
    return SendAt(to, MOUSEEVENTF_LEFTUP) && sent;
}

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
