// Handlers that the modeless detail dialogs share (driver, cloud history, engine detail).
#pragma once
#include <windows.h>

// The smallest size a detail dialog may be dragged to.
constexpr int kDetailDialogMinWidth = 600;
constexpr int kDetailDialogMinHeight = 374;

// WM_CLOSE: the dialog only hides; its top-level owner (the main window) is shown. The
// window stays, so the next details reuse it.
void OnDetailDialogClose(HWND dialog);

// WM_GETMINMAXINFO: sets the minimum tracking size. Default processing should follow.
void OnDetailDialogGetMinMaxInfo(LPARAM minMaxInfo);

// Shows the dialog and brings it in front of the program's other windows, also when it was on
// the screen already. The list whose double click opened it takes the focus back while that
// click is still being handled, which puts the main window on top again (under Wine the screen
// then shows the main window above the dialog). So the dialog comes forward once more after
// that click has been handled: it is posted kDetailDialogBringForward.
void ShowDetailDialogInFront(HWND dialog);

// The dialog passes this message to OnDetailDialogBringForward, which activates it on top.
constexpr UINT kDetailDialogBringForward = WM_APP + 0x7E5;
void OnDetailDialogBringForward(HWND dialog);
