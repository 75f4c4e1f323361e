/*
 * Keeps the main window and the registered scan page, and passes a path to that page after
 * bringing it up.
 */
#include "shell/cloud_handover.h"

#include "shell/messages.h"

namespace {
HWND g_mainWindow = nullptr;
CloudScanTarget* g_cloudScanTarget = nullptr;
}  // namespace

HWND GetMainWindow() { return g_mainWindow; }
void SetMainWindow(HWND window) { g_mainWindow = window; }
void SetCloudScanTarget(CloudScanTarget* target) { g_cloudScanTarget = target; }
void ClearCloudScanTarget(CloudScanTarget* target) {
    if (g_cloudScanTarget == target) g_cloudScanTarget = nullptr;
}

void HandOverPathToCloudScan(LPCWSTR path) {
    if (!IsWindow(g_mainWindow)) return;
    // Sent, not posted, so a page that this switch creates can register before the target is read.
    SendMessageW(g_mainWindow, UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_SCAN, 0);
    if (g_cloudScanTarget) g_cloudScanTarget->StartFileScan(path ? path : L"");
}
