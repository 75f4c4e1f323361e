// The one process detail dialog (resource 2002) as the process list reaches it.
#pragma once
#include <windows.h>

struct _EX_PROCESS_ITEM;
typedef struct _EX_PROCESS_ITEM EX_PROCESS_ITEM;

// Creates the dialog on first use with the list as its parent, places it at the main window's
// left and top edges (the main window's width, 650 high), shows the process and shows the
// dialog. Returns the dialog's window, or nullptr when it could not be created. GUI thread.
HWND OpenProcessDetail(HWND list, EX_PROCESS_ITEM* item);

// The dialog's window while it exists, else nullptr. Safe on any thread.
HWND ProcessDetailWindow();
// Sends the message to the dialog while its window exists; 0 otherwise. Safe on any thread:
// the process list's observer forwards module and connection events with it from the
// scheduling worker.
LRESULT SendToProcessDetail(UINT message, WPARAM wParam, LPARAM lParam);

// Destroys the dialog when it exists (the process list's WM_DESTROY). GUI thread.
void CloseProcessDetail();
