#include "controls/detail_dialog_handlers.h"

void OnDetailDialogClose(HWND dialog) {
    if (!IsWindow(dialog)) return;
    if (HWND owner = GetAncestor(dialog, GA_ROOTOWNER); owner != nullptr && owner != dialog) ShowWindow(owner, SW_SHOW);
    ShowWindow(dialog, SW_HIDE);
}

void OnDetailDialogGetMinMaxInfo(LPARAM minMaxInfo, SIZE minimum) {
    auto* info = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
    if (info == nullptr) return;
    info->ptMinTrackSize.x = minimum.cx;
    info->ptMinTrackSize.y = minimum.cy;
}

void ShowDetailDialogInFront(HWND dialog) {
    if (!IsWindow(dialog)) return;
    ShowWindow(dialog, SW_SHOW);
    // Posted messages come before input and painting, but after the message being handled.
    PostMessageW(dialog, kDetailDialogBringForward, 0, 0);
}

void OnDetailDialogBringForward(HWND dialog) {
    if (!IsWindow(dialog) || !IsWindowVisible(dialog)) return;  // closed meanwhile
    SetWindowPos(dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(dialog);
}

void OnDetailDialogMouseMove(HWND dialog, WPARAM keys) {
    // Only a press and drag moves the dialog; a mere pass of the mouse must not start the
    // system's move loop.
    if (keys & MK_LBUTTON) SendMessageW(dialog, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}
