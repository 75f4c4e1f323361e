/*
 * Hides a closed detail dialog and limits how small it can be dragged, keeping no state of its
 * own.
 */
#include "controls/detail_dialog_handlers.h"

void OnDetailDialogClose(HWND dialog) {
    if (!IsWindow(dialog)) return;
    // A dialog without an owner gets itself back from GetAncestor, so only a different window is
    // shown.
    if (HWND owner = GetAncestor(dialog, GA_ROOTOWNER); owner != nullptr && owner != dialog)
        ShowWindow(owner, SW_SHOW);
    ShowWindow(dialog, SW_HIDE);
}

void OnDetailDialogGetMinMaxInfo(LPARAM minMaxInfo) {
    auto* info = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
    if (info == nullptr) return;
    info->ptMinTrackSize.x = kDetailDialogMinWidth;
    info->ptMinTrackSize.y = kDetailDialogMinHeight;
}
