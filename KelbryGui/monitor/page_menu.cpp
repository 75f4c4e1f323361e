#include "monitor/page_menu.h"

#include "controls/global_command_bar.h"

void TrackPageMenu(HWND target, UINT menuId, POINT screen, void (*prepare)(HMENU popup, void* context), void* context) {
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    if (bar.m_hWnd == nullptr || !IsWindow(bar.m_hWnd)) return;
    HMENU menu = LoadMenuW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(menuId));
    if (menu == nullptr) return;
    int command = 0;
    if (HMENU popup = GetSubMenu(menu, 0)) {
        if (prepare != nullptr) prepare(popup, context);
        command = bar.TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_VERTICAL | TPM_RETURNCMD, screen.x, screen.y);
    }
    DestroyMenu(menu);
    if (command != 0 && IsWindow(target)) SendMessageW(target, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}
