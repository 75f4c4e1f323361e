// The process list's observers on the scheduling worker. They reach the list through its window
// handle, kept in a slot under a lock, and never through the list object, which may be going.
#pragma once
#include <windows.h>
#include <brannock/brannock.h>

// The list's window while it exists (set in its WM_CREATE, cleared first thing in WM_DESTROY),
// kept in a WindowSlot. Clearing leaves a slot that another list has taken since.
void SetProcessListWindow(HWND window);
void ClearProcessListWindow(HWND window);

// Channel 1: process events go to the list, module and connection events of one process to the
// process detail dialog, each as a synchronous message (lParam the event); the pass-finished
// process event goes to both. Nothing while the list's window is gone.
void ProcessListObserverProc(ObserverEvent* event);

// Channel 32: does nothing. Registering it makes the scheduling core do its cloud work, so the
// list's cloud columns fill in while no cloud page is open.
void NoOpCallback(ObserverEvent* event);

// The message that an event of a category and action becomes, and whether it goes to the list
// (else to the detail dialog); 0 for events that go nowhere.
struct ProcessEventRoute {
    UINT message;
    bool toList;
    bool alsoToDetail;
};
ProcessEventRoute RouteProcessEvent(UINT_PTR category, UINT_PTR action);
