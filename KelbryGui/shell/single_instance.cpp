/*
 * Uses a named mutex to detect a running copy, whose window is then restored and brought forward;
 * otherwise the handle stays open as this process's mark.
 */
#include "shell/single_instance.h"

#include "shell/path_handover.h"

namespace {
HANDLE g_instanceMutex = nullptr;
}

bool CheckSingleInstance() {
    g_instanceMutex = CreateMutexW(nullptr, FALSE, L"Torvane");
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;

    // Keeping this handle would hold the name after the other instance ends.
    if (g_instanceMutex) CloseHandle(g_instanceMutex);
    g_instanceMutex = nullptr;
    if (HWND window = FindWindowW(kMainWindowClass, nullptr)) {
        bool visible = IsWindowVisible(window) != FALSE;
        if (!visible) PostMessageW(window, WM_SHOWWINDOW, 1, 9);
        if (!visible || IsIconic(window)) ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
    return true;
}

void ReleaseSingleInstance() {
    if (g_instanceMutex) CloseHandle(g_instanceMutex);
    g_instanceMutex = nullptr;
}
