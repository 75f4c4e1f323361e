#include "monitor/process_detail_window.h"

#include "app/window_slot.h"
#include "controls/detail_dialog_handlers.h"
#include "monitor/process_detail_dialog.h"
#include "monitor/process_detail_slot.h"

#include <algorithm>

namespace {

constexpr int kDialogHeight = 650;

// The window handle that the observers read on the worker; the dialog object itself is only
// used on the GUI thread.
WindowSlot g_slot;

CProcDetailcontext* g_dialog = nullptr;

// At the main window's left and top, as wide as it and 650 high, never below the minimum.
void PlaceUnderMainWindow(CProcDetailcontext& dialog, HWND list) {
    HWND main = ::GetAncestor(list, GA_ROOT);
    RECT frame = {};
    if (!main || !::GetWindowRect(main, &frame)) return;
    const int width = std::max<int>(frame.right - frame.left, CProcDetailcontext::kMinWidth);
    const int height = std::max<int>(kDialogHeight, CProcDetailcontext::kMinHeight);
    dialog.SetWindowPos(nullptr, frame.left, frame.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

CProcDetailcontext* CreateDialogFor(HWND list) {
    auto* dialog = new CProcDetailcontext();
    if (!dialog->Create(list)) {
        delete dialog;
        return nullptr;
    }
    dialog->DeleteWithWindow();
    g_slot.Set(dialog->m_hWnd);
    PlaceUnderMainWindow(*dialog, list);
    dialog->LayOutNow();
    return dialog;
}

}  // namespace

void ForgetProcessDetailWindow(HWND window) {
    g_slot.Clear(window);
    if (g_dialog && g_dialog->m_hWnd == window) g_dialog = nullptr;
}

HWND OpenProcessDetail(HWND list, EX_PROCESS_ITEM* item) {
    CProcDetailcontext* dialog = g_dialog;
    if (!dialog) {
        dialog = CreateDialogFor(list);
        if (!dialog) return nullptr;
        g_dialog = dialog;
    }
    dialog->SetProcess(item);
    ShowDetailDialogInFront(dialog->m_hWnd);
    return dialog->m_hWnd;
}

HWND ProcessDetailWindow() { return g_slot.Window(); }

LRESULT SendToProcessDetail(UINT message, WPARAM wParam, LPARAM lParam) { return g_slot.Send(message, wParam, lParam); }

void CloseProcessDetail() {
    // The pointer is not reset here; that happens in ForgetProcessDetailWindow.
    if (g_dialog) g_dialog->CloseForGood();
}

CProcDetailcontext* OpenedProcessDetail() { return g_dialog; }
