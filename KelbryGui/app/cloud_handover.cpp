#include "app/cloud_handover.h"

#include "app/messages.h"
#include "app/window_slot.h"

#include <deque>
#include <string>

namespace {
WindowSlot g_mainWindow;
CloudScanTarget* g_cloudScanTarget = nullptr;
std::deque<std::wstring> g_waitingPaths;
bool g_handingOver = false;  // a hand-over runs further down the stack (its prompt's loop)
}  // namespace

HWND GetMainWindow() { return g_mainWindow.Window(); }
void SetMainWindow(HWND window) { g_mainWindow.Set(window); }
void ClearMainWindow(HWND window) { g_mainWindow.Clear(window); }
void SetCloudScanTarget(CloudScanTarget* target) { g_cloudScanTarget = target; }
void ClearCloudScanTarget(CloudScanTarget* target) {
    if (g_cloudScanTarget == target) g_cloudScanTarget = nullptr;
}

void HandOverPathToCloudScan(LPCWSTR path) {
    HWND main = g_mainWindow.LiveWindow();
    if (!main) return;
    SendMessageW(main, UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_SCAN, 0);
    if (g_cloudScanTarget) g_cloudScanTarget->StartFileScan(path ? path : L"");
}

void HandOverPathsInTurn(LPCWSTR path) {
    g_waitingPaths.push_back(path ? path : L"");
    if (g_handingOver) return;  // the running one takes it once its prompt is closed
    g_handingOver = true;
    while (!g_waitingPaths.empty()) {
        const std::wstring next = std::move(g_waitingPaths.front());
        g_waitingPaths.pop_front();
        HandOverPathToCloudScan(next.c_str());
    }
    g_handingOver = false;
}
