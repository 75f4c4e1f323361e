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
