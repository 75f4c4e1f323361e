// Every "提交云扫描" action of the program and the path hand-over of a second start end here.
#pragma once
#include <windows.h>

// The main window, set once it exists and cleared when it is destroyed. Kept in a WindowSlot,
// so any thread may read it; clearing leaves a slot that another window has taken since.
HWND GetMainWindow();
void SetMainWindow(HWND window);
void ClearMainWindow(HWND window);

// The single-file scan page registers itself while its window exists.
class CloudScanTarget {
public:
    virtual void StartFileScan(LPCWSTR path) = 0;

protected:
    ~CloudScanTarget() = default;
};
void SetCloudScanTarget(CloudScanTarget* target);
// Clears the target only while it is this one (a newer page may have registered since).
void ClearCloudScanTarget(CloudScanTarget* target);

// Selects the single-file cloud scan page (through the ribbon) and starts the scan of the path
// there. Nothing when the main window does not exist.
void HandOverPathToCloudScan(LPCWSTR path);
// The same for paths that other starts of the program hand over, one at a time: a path that
// arrives while the page asks about an earlier one waits until that prompt has been closed.
// GUI thread only.
void HandOverPathsInTurn(LPCWSTR path);
