// Until the process detail dialog exists, the details open nothing.
#include "monitor/process_detail_window.h"

HWND OpenProcessDetail(HWND, EX_PROCESS_ITEM*) { return nullptr; }
HWND ProcessDetailWindow() { return nullptr; }
void CloseProcessDetail() {}
