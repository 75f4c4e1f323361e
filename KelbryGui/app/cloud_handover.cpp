#include "app/cloud_handover.h"

#include "app/messages.h"

#include <deque>
#include <string>

namespace {
HWND g_mainWindow = nullptr;
CloudScanTarget* g_cloudScanTarget = nullptr;
std::deque<std::wstring> g_waitingPaths;
bool g_handingOver = false;  // a hand-over runs further down the stack (its prompt's loop)
}  // namespace

HWND GetMainWindow() { return g_mainWindow; }
void SetMainWindow(HWND window) { g_mainWindow = window; }
void SetCloudScanTarget(CloudScanTarget* target) { g_cloudScanTarget = target; }
void ClearCloudScanTarget(CloudScanTarget* target) {
    if (g_cloudScanTarget == target) g_cloudScanTarget = nullptr;
}

void HandOverPathToCloudScan(LPCWSTR path) {
    if (!IsWindow(g_mainWindow)) return;
    SendMessageW(g_mainWindow, UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_SCAN, 0);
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
