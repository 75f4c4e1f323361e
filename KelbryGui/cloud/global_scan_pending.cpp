// Until the global scan exists, command 1028 shows nothing.
#include "cloud/global_scan_page.h"

HWND CreateCloudGlobalScanPage(HWND) { return nullptr; }
