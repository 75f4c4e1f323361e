// The system frame's pages after the process list: services, drivers and process history,
// and the service-item cache that the services and drivers pages share.
#pragma once
#include <windows.h>

// Each creates its page as a child of the page host's view window (style 0x56000000), fills
// its columns and returns the page's window, or nullptr. The page deletes itself when its
// window is destroyed.
HWND CreateServiceListPage(HWND parent);
HWND CreateDriverListPage(HWND parent);
HWND CreateProcHistoryPage(HWND parent);

// The system frame holds the cache for its own lifetime.
void InitServiceItemCache();
void FreeServiceItemCache();
