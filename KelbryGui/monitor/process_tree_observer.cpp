#include "monitor/process_tree_observer.h"

#include "monitor/process_tree.h"

void ProcessTreeObserverProc(ObserverEvent* event) {
    InitProcessTree();
    if (!event || event->Category != SCHED_CATEGORY_PROCESS) return;
    auto* item = reinterpret_cast<PEX_PROCESS_ITEM>(event->ItemOrCount);
    if (!item) return;
    if (event->Action == SCHED_ACTION_ADDED) ProcessTreeAddNode(item);
    else if (event->Action == SCHED_ACTION_REMOVED) ProcessTreeRemoveNode(item->ProcessId);
}
