// Until the services, drivers and history pages exist, their commands show nothing.
#include "monitor/system_pages.h"

HWND CreateServiceListPage(HWND) { return nullptr; }
HWND CreateDriverListPage(HWND) { return nullptr; }
HWND CreateProcHistoryPage(HWND) { return nullptr; }
void InitServiceItemCache() {}
void FreeServiceItemCache() {}
