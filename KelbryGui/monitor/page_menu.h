// Popup menus of the system pages, tracked through the main window's command bar.
#pragma once
#include <windows.h>

// Shows the first popup of the menu resource at the screen point (right button, returning the
// command) after prepare(popup, context) has greyed what it must; the chosen command goes to
// target as WM_COMMAND with lParam 0. Nothing without the command bar or the menu.
void TrackPageMenu(HWND target, UINT menuId, POINT screen, void (*prepare)(HMENU popup, void* context), void* context);
