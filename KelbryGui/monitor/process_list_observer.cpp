#include "monitor/process_list_observer.h"

#include "app/messages.h"
#include "monitor/process_detail_window.h"

#include <iterator>

namespace {

enum Receiver { kToList, kToDetail };

struct CategoryRoute {
    UINT_PTR category;
    Receiver receiver;
    UINT messages[4];  // by action: added, removed, modified, pass finished
};

const CategoryRoute kRoutes[] = {
    {SCHED_CATEGORY_PROCESS, kToList, {UM_PROCESS_ADDED, UM_PROCESS_REMOVED, UM_PROCESS_CHANGED, UM_PROCESS_REFRESH}},
    {SCHED_CATEGORY_MODULE, kToDetail, {UM_MODULE_ADDED, UM_MODULE_REMOVED, UM_MODULE_CHANGED, UM_MODULE_REFRESH}},
    {SCHED_CATEGORY_PROCESS_NETWORK, kToDetail,
     {UM_NETCONN_ADDED, UM_NETCONN_REMOVED, UM_NETCONN_CHANGED, UM_NETCONN_REFRESH}},
};

SRWLOCK g_slotLock = SRWLOCK_INIT;
HWND g_listWindow = nullptr;

void SendIfWindow(HWND window, UINT message, ObserverEvent* event) {
    if (window && IsWindow(window)) SendMessageW(window, message, 0, reinterpret_cast<LPARAM>(event));
}

}  // namespace

void SetProcessListWindow(HWND window) {
    AcquireSRWLockExclusive(&g_slotLock);
    g_listWindow = window;
    ReleaseSRWLockExclusive(&g_slotLock);
}

HWND ProcessListWindow() {
    AcquireSRWLockShared(&g_slotLock);
    HWND window = g_listWindow;
    ReleaseSRWLockShared(&g_slotLock);
    return window;
}

ProcessEventRoute RouteProcessEvent(UINT_PTR category, UINT_PTR action) {
    if (action >= 4) return {};
    for (const CategoryRoute& route : kRoutes) {
        if (route.category != category) continue;
        bool toList = route.receiver == kToList;
        return {route.messages[action], toList, toList && action == SCHED_ACTION_UPDATED};
    }
    return {};
}

void ProcessListObserverProc(ObserverEvent* event) {
    if (!event) return;
    HWND list = ProcessListWindow();
    if (!list || !IsWindow(list)) return;
    ProcessEventRoute route = RouteProcessEvent(event->Category, event->Action);
    if (!route.message) return;
    if (route.toList) SendIfWindow(list, route.message, event);
    if (!route.toList || route.alsoToDetail) SendIfWindow(ProcessDetailWindow(), route.message, event);
}

void NoOpCallback(ObserverEvent*) {}
