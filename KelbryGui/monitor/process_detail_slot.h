// The program's one process detail dialog as its window module keeps it.
#pragma once
#include <windows.h>

// The dialog's window is being destroyed: the observers on the worker no longer reach it and
// the next opening makes a new dialog. GUI thread.
void ForgetProcessDetailWindow(HWND window);

class CProcDetailcontext;
// The dialog object while its window exists, else nullptr. GUI thread.
CProcDetailcontext* OpenedProcessDetail();
