#include "monitor/process_list_observer.h"

#include "app/messages.h"
#include "app/window_slot.h"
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
    {SCHED_CATEGORY_PROCESS_NETWORK,
     kToDetail,
     {UM_NETCONN_ADDED, UM_NETCONN_REMOVED, UM_NETCONN_CHANGED, UM_NETCONN_REFRESH}},
};

WindowSlot g_listSlot;

}  // namespace

void SetProcessListWindow(HWND window) { g_listSlot.Set(window); }
void ClearProcessListWindow(HWND window) { g_listSlot.Clear(window); }

ProcessEventRoute RouteProcessEvent(UINT_PTR category, UINT_PTR action) {
    // The action indexes messages[4] below, so larger values must stop here.
    if (action >= 4) return {};
    for (const CategoryRoute& route : kRoutes) {
        if (route.category != category) continue;
        bool toList = route.receiver == kToList;
        // Of the process events, only the pass-finished one is also sent to the dialog.
        return {route.messages[action], toList, toList && action == SCHED_ACTION_UPDATED};
    }
    return {};
}

void ProcessListObserverProc(ObserverEvent* event) {
    if (!event) return;
    const HWND list = g_listSlot.LiveWindow();
    if (!list) return;
    ProcessEventRoute route = RouteProcessEvent(event->Category, event->Action);
    if (!route.message) return;
    const LPARAM lParam = reinterpret_cast<LPARAM>(event);
    if (route.toList) ::SendMessageW(list, route.message, 0, lParam);
    if (!route.toList || route.alsoToDetail) SendToProcessDetail(route.message, 0, lParam);
}

void NoOpCallback(ObserverEvent*) {}
