// The global scan page of the cloud-scan frame, as the frame creates it.
#pragma once
#include <windows.h>

// Creates the global scan view as a child of the frame's page host (style 0x56000000) and
// returns its window, or nullptr. The view deletes itself when its window is destroyed.
HWND CreateCloudGlobalScanPage(HWND parent);
