// Start-up and clean-up, the completion-port command queue, the worker and its tick, and the
// dispatcher that turns commands into observer events.
#include "sched_internal.h"
#include <ole2.h>
#include <process.h>

namespace brannock {

namespace {
// Null before start-up and again once clean-up begins. schedPostCommand then queues nothing and
// releases the data it was given.
HANDLE g_port;
HANDLE g_worker;
volatile LONG g_cleanedUp;
HINSTANCE g_instance;
UINT32 g_startupFlag;

// A packet is a command only when this key comes with a non-null OVERLAPPED, and a quit only when
// key 0 comes with a null one. Any other pairing just wakes the reader and is ignored.
const ULONG_PTR kCommandKey = 1;
const ULONG_PTR kQuitKey = 0;
const DWORD kTickMs = 1000;

ObserverEvent MakeEvent(UINT_PTR category, UINT_PTR action, UINT_PTR param, UINT_PTR item, UINT_PTR list) {
    ObserverEvent event = {};
    event.Category = category;
    event.Action = action;
    event.Param = param;
    event.ItemOrCount = item;
    event.ListOrItem = list;
    return event;
}

// Goes through a signed LONG so that pid 0xFFFFFFFF widens to an all-ones word in a 64-bit build
// instead of 0x00000000FFFFFFFF. A pid such as 1234 stays 1234.
UINT_PTR PidWord(UINT32 pid) { return (UINT_PTR)(INT_PTR)(LONG)pid; }

void Notify(UINT32 channel, ObserverEvent event) { schedNotifyObservers(channel, &event); }

// Drops one reference per item before the list's own, so the caller must own a reference to each
// item as well as to the list.
void ReleaseListAndItems(PMX_LIST list) {
    if (!list) return;
    for (ULONG i = 0; i < list->Count; ++i) ObrtlDereferenceObject(list->Items[i]);
    ObrtlDereferenceObject(list);
}

// Category 4 pass finished for one process: the list of its connections.
void NotifyProcessConnections(UINT32 pid) {
    PEX_NETWORK_ITEM* items = nullptr;
    ULONG count = 0;
    PMX_LIST list = nullptr;
    if (g_core.enumNetworkItemsByProcessId(pid, &items, &count)) {
        list = rtlCreatePointerList(count ? count : 1);
        for (ULONG i = 0; i < count; ++i) {
            if (!list || !rtlAddItemList(list, items[i])) ObrtlDereferenceObject(items[i]);
        }
        rtlFree(items);
    }
    Notify(SCHED_CHANNEL_PROCESS,
           MakeEvent(SCHED_CATEGORY_PROCESS_NETWORK, SCHED_ACTION_UPDATED, PidWord(pid), 0, (UINT_PTR)list));
    ReleaseListAndItems(list);
}

// Both NeededChannel and RunCommand search this table, so one row sets the observer check and the
// event together. The reference in Data is released separately, by the code's case in
// schedReleaseCommandData.
struct ItemEventRow {
    UINT32 code;
    UINT32 channel;
    UINT32 category;
    UINT32 action;
};

// Provider commands that only wrap their item into an event.
const ItemEventRow kItemEvents[] = {
    {CmdProcessAdded, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_PROCESS, SCHED_ACTION_ADDED},
    {CmdProcessRemoved, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_PROCESS, SCHED_ACTION_REMOVED},
    {CmdProcessModified, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_PROCESS, SCHED_ACTION_MODIFIED},
    {CmdModuleAdded, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_MODULE, SCHED_ACTION_ADDED},
    {CmdModuleModified, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_MODULE, SCHED_ACTION_MODIFIED},
    {CmdHandleAdded, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_HANDLE, SCHED_ACTION_ADDED},
    {CmdHandleModified, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_HANDLE, SCHED_ACTION_MODIFIED},
    {CmdThreadAdded, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_THREAD, SCHED_ACTION_ADDED},
    {CmdThreadModified, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_THREAD, SCHED_ACTION_MODIFIED},
    {CmdServiceAdded, SCHED_CHANNEL_SERVICE, SCHED_CATEGORY_SERVICE, SCHED_ACTION_ADDED},
    {CmdServiceRemoved, SCHED_CHANNEL_SERVICE, SCHED_CATEGORY_SERVICE, SCHED_ACTION_REMOVED},
    {CmdServiceModified, SCHED_CHANNEL_SERVICE, SCHED_CATEGORY_SERVICE, SCHED_ACTION_MODIFIED},
};

// Pass-finished commands: {category, 3, param, 0, 0}.
struct PassEventRow {
    UINT32 code;
    UINT32 channel;
    UINT32 category;
    // Copied into the event as it stands; the pid of the command is not used for these rows.
    UINT_PTR param;
};
const PassEventRow kPassEvents[] = {
    {CmdProcessesUpdated, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_PROCESS, 0},
    {CmdModulesUpdated, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_MODULE, 0},
    {CmdHandlesUpdated, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_HANDLE, 0},
    {CmdThreadsUpdated, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_THREAD, 0},
    {CmdFilemonUpdated, SCHED_CHANNEL_PROCESS, SCHED_CATEGORY_FILEMON, SCHED_PARAM_ALL},
    {CmdServicesUpdated, SCHED_CHANNEL_SERVICE, SCHED_CATEGORY_SERVICE, 0},
};

// Cloud commands: {12, 3, sub-kind, value, data}.
struct CloudEventRow {
    UINT32 code;
    UINT32 subKind;
    bool listOfObjects;  // release each item and the list; else release the one item
};
const CloudEventRow kCloudEvents[] = {
    {CmdEngineList, SCHED_CLOUD_ENGINE_LIST, true},      {CmdUploadProgress, SCHED_CLOUD_UPLOAD_PROGRESS, false},
    {CmdHistoryList, SCHED_CLOUD_HISTORY, true},         {CmdFileResults, SCHED_CLOUD_FILE_RESULTS, false},
    {CmdServerRating, SCHED_CLOUD_SERVER_RATING, false},
};

// Pid -1 stands for the view of all connections, which has its own channel. RunCommand splits on
// the same value, so the channel checked for observers is the one that gets notified.
UINT32 NetworkChannel(UINT32 pid) { return pid == (UINT32)-1 ? SCHED_CHANNEL_NETWORK : SCHED_CHANNEL_PROCESS; }

// The channel whose observers a command needs, or 0 for commands that always run.
UINT32 NeededChannel(UINT32 code, UINT32 pid) {
    for (const auto& row : kItemEvents)
        if (row.code == code) return row.channel;
    for (const auto& row : kPassEvents)
        if (row.code == code) return row.channel;
    for (const auto& row : kCloudEvents)
        if (row.code == code) return SCHED_CHANNEL_CLOUDSEC;
    switch (code) {
        case CmdSelectModules:
        case CmdSelectHandles:
        case CmdSelectThreads:
        case CmdSetNetworkFilter:
        case CmdFilemonAdded:
            return SCHED_CHANNEL_PROCESS;
        case CmdGlobalStat:
            return SCHED_CHANNEL_GLOBALSTAT;
        case CmdProcessTrace:
            return SCHED_CHANNEL_PROCESS_TRACE;
        case CmdEngineQuery:
        case CmdQueryOrUpload:
        case CmdAllFilesQuery:
        case CmdSysverStats:
            return SCHED_CHANNEL_CLOUDSEC;
        case CmdNetworkAdded:
        case CmdNetworkRemoved:
        case CmdNetworkModified:
        case CmdNetworkUpdated:
            return NetworkChannel(pid);
        default:
            return 0;
    }
}

UINT32 NetworkAction(UINT32 code) {
    return code == CmdNetworkAdded     ? SCHED_ACTION_ADDED
           : code == CmdNetworkRemoved ? SCHED_ACTION_REMOVED
                                       : SCHED_ACTION_MODIFIED;
}

void RunCommand(SchedCommand* c) {
    for (const auto& row : kItemEvents) {
        if (row.code == c->Code) {
            Notify(row.channel, MakeEvent(row.category, row.action, PidWord(c->Pid == (UINT32)-1 ? 0 : c->Pid),
                                          (UINT_PTR)c->Data, 0));
            return;
        }
    }
    for (const auto& row : kPassEvents) {
        if (row.code == c->Code) {
            Notify(row.channel, MakeEvent(row.category, SCHED_ACTION_UPDATED, row.param, 0, 0));
            return;
        }
    }
    for (const auto& row : kCloudEvents) {
        if (row.code == c->Code) {
            Notify(SCHED_CHANNEL_CLOUDSEC,
                   MakeEvent(SCHED_CATEGORY_CLOUDSEC, SCHED_ACTION_UPDATED, row.subKind, c->Value, (UINT_PTR)c->Data));
            return;
        }
    }
    switch (c->Code) {
        case CmdRemoveObserver:
            schedRemoveObserver(c->Value, (ObserverProc)c->Data);
            break;
        case CmdServicePass:
            g_core.serviceUpdate(nullptr);
            break;
        case CmdNetworkPass:
            g_core.networkUpdate(nullptr);
            break;
        case CmdSelectModules:
            schedSelectModuleProvider(c->Pid);
            break;
        case CmdSelectHandles:
            schedSelectHandleProvider(c->Pid);
            break;
        case CmdSelectThreads:
            schedSelectThreadProvider(c->Pid);
            break;
        case CmdSetNetworkFilter:
            schedSetNetworkFilterPid(c->Pid);
            break;
        case CmdGlobalStat:
            Notify(SCHED_CHANNEL_GLOBALSTAT, MakeEvent(SCHED_CATEGORY_GLOBALSTAT, 0, (UINT_PTR)c->Data, 0, 0));
            break;
        case CmdProcessTrace: {
            PMX_LIST list = schedListProcessTrace();
            if (!list) break;
            Notify(SCHED_CHANNEL_PROCESS_TRACE, MakeEvent(SCHED_CATEGORY_PROCESS_TRACE, 0, (UINT_PTR)list, 0, 0));
            for (ULONG i = 0; i < list->Count; ++i) g_core.dereferenceProcessRecord((PEX_PROCESS_RECORD)list->Items[i]);
            ObrtlDereferenceObject(list);
            break;
        }
        case CmdEngineQuery:
            cloudsecPostEngineList();
            g_net.queryEngines();
            break;
        case CmdQueryOrUpload:
            cloudsecQueryOrUploadFile(rtlGetString((PMX_STRING)c->Data));
            break;
        case CmdHistoryQuery:
            cloudsecPostHistory();
            break;
        case CmdFileResultsQuery:
            cloudsecPostFileResults(rtlGetString((PMX_STRING)c->Data));
            break;
        case CmdAllFilesQuery: {
            PMX_LIST list = cloudsecListTrackItems();
            if (!list) break;
            Notify(SCHED_CHANNEL_CLOUDSEC, MakeEvent(SCHED_CATEGORY_CLOUDSEC, SCHED_ACTION_UPDATED,
                                                     SCHED_CLOUD_ALL_FILES, list->Count, (UINT_PTR)list));
            ReleaseListAndItems(list);
            break;
        }
        case CmdCancelUpload:
            cloudsecCancelUpload(rtlGetString((PMX_STRING)c->Data));
            break;
        case CmdFilemonAdded:
            Notify(SCHED_CHANNEL_PROCESS, MakeEvent(SCHED_CATEGORY_FILEMON, SCHED_ACTION_ADDED, PidWord(c->Pid), 0, 0));
            break;
        case CmdNetworkAdded:
        case CmdNetworkRemoved:
        case CmdNetworkModified:
            if (c->Pid == (UINT32)-1)
                Notify(SCHED_CHANNEL_NETWORK, MakeEvent(SCHED_CATEGORY_NETWORK, NetworkAction(c->Code), SCHED_PARAM_ALL,
                                                        (UINT_PTR)c->Data, 0));
            else
                Notify(SCHED_CHANNEL_PROCESS, MakeEvent(SCHED_CATEGORY_PROCESS_NETWORK, NetworkAction(c->Code),
                                                        PidWord(c->Pid), (UINT_PTR)c->Data, 0));
            break;
        case CmdNetworkUpdated:
            if (c->Pid == (UINT32)-1)
                Notify(SCHED_CHANNEL_NETWORK,
                       MakeEvent(SCHED_CATEGORY_NETWORK, SCHED_ACTION_UPDATED, SCHED_PARAM_ALL, 0, 0));
            else NotifyProcessConnections(c->Pid);
            break;
        case CmdSysverStats:
            Notify(SCHED_CHANNEL_CLOUDSEC, MakeEvent(SCHED_CATEGORY_CLOUDSEC, SCHED_ACTION_UPDATED,
                                                     SCHED_CLOUD_SYSVER_STATS, 0, (UINT_PTR)c->Data));
            break;
        default:
            break;
    }
}

unsigned __stdcall schedWorkerThread(void*) {
    // Each successful initialisation needs its own uninitialise, including one that returns
    // S_FALSE because COM was already set up on this thread. The results are kept for that, and
    // undone in reverse order at the end.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT ole = OleInitialize(nullptr);
    // Gives observers a first refresh at once instead of after the first full tick interval.
    schedPeriodicRefresh();
    // Commands run as soon as they are posted; the tick runs once a second whatever the
    // commands do, so an answer never waits for the tick and a busy queue never starves it.
    DWORD nextTick = GetTickCount() + kTickMs;
    for (;;) {
        DWORD now = GetTickCount();
        // The signed difference survives the wrap of GetTickCount. With nextTick 0x00000200 and
        // now 0xFFFFFF00 it gives 0x300, a wait of 768 ms; comparing the two values directly would
        // make the tick look long overdue.
        LONG wait = (LONG)(nextTick - now);
        if (wait <= 0) {
            schedTick();
            // Counted from the end of the tick, so a slow one causes no burst of catch-up ticks:
            // after a tick of 1500 ms the next is due 2500 ms after that one began.
            nextTick = GetTickCount() + kTickMs;
            continue;
        }
        // One packet is taken at a time, so the tick deadline is checked again after every
        // command.
        OVERLAPPED_ENTRY entry = {};
        ULONG taken = 0;
        // Alertable: an APC ends the wait early and nothing else happens.
        if (!GetQueuedCompletionStatusEx(g_port, &entry, 1, &taken, (DWORD)wait, TRUE) || taken == 0) continue;
        if (entry.lpCompletionKey == kCommandKey && entry.lpOverlapped) {
            schedDispatchCommand(reinterpret_cast<SchedCommand*>(entry.lpOverlapped));
            continue;
        }
        if (entry.lpCompletionKey == kQuitKey && !entry.lpOverlapped) break;
    }
    if (SUCCEEDED(ole)) OleUninitialize();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

}  // namespace

bool schedHasPort() { return g_port != nullptr; }

void schedReleaseCommandData(UINT32 code, UINT32 pid, PVOID data) {
    if (!data) return;
    switch (code) {
        case CmdProcessAdded:
        case CmdProcessRemoved:
        case CmdProcessModified:
        case CmdModuleAdded:
        case CmdModuleModified:
        case CmdHandleAdded:
        case CmdHandleModified:
        case CmdThreadAdded:
        case CmdThreadModified:
        case CmdServiceAdded:
        case CmdServiceRemoved:
        case CmdServiceModified:
        case CmdNetworkAdded:
        case CmdNetworkRemoved:
        case CmdNetworkModified:
        case CmdUploadProgress:
        case CmdFileResults:
        case CmdServerRating:
        case CmdQueryOrUpload:
        case CmdFileResultsQuery:
        case CmdCancelUpload:
            ObrtlDereferenceObject(data);
            break;
        case CmdEngineList:
        case CmdHistoryList:
            ReleaseListAndItems((PMX_LIST)data);
            break;
        case CmdSysverStats:
            rtlFree(data);
            break;  // a copy made for this command
        default:
            break;  // observers, blocks owned by Brannock
    }
}

// Takes over the caller's reference to data whatever happens: it is released here if nothing can
// be queued, otherwise by the dispatcher or the drain at clean-up. The caller must not release it
// again.
void schedPostCommand(UINT32 pid, UINT32 code, UINT32 value, PVOID data) {
    SchedCommand* command = nullptr;
    if (g_port) command = static_cast<SchedCommand*>(rtlAllocate(sizeof(SchedCommand)));
    if (!command) {
        schedReleaseCommandData(code, pid, data);
        return;
    }
    ZeroMemory(command, sizeof(*command));
    command->Pid = pid;
    command->Value = value;
    command->Data = data;
    command->Code = code;
    // Readers cast the OVERLAPPED pointer straight back to SchedCommand, so Overlapped must remain
    // the first member. The byte count of 1 is not read by them.
    if (!PostQueuedCompletionStatus(g_port, 1, kCommandKey, &command->Overlapped)) {
        rtlFree(command);
        schedReleaseCommandData(code, pid, data);
    }
}

// Consumes the command. Without observers on its channel a CmdProcessAdded is not delivered, yet
// its item reference is still dropped and the block freed.
void schedDispatchCommand(SchedCommand* command) {
    if (!command) return;
    UINT32 channel = NeededChannel(command->Code, command->Pid);
    if (channel == 0 || schedHasObservers(channel)) RunCommand(command);
    schedReleaseCommandData(command->Code, command->Pid, command->Data);
    rtlFree(command);
}

// The process pass is skipped when nobody observes that channel; the global statistics query is
// made regardless.
void schedPeriodicRefresh() {
    if (schedHasObservers(SCHED_CHANNEL_PROCESS)) g_core.processUpdate(nullptr);
    schedSysQueryGlobalstat();
}

// Runs on the worker between commands, so queued commands wait until it returns.
void schedTick() {
    schedPeriodicRefresh();
    cloudsecServerTick();
    cloudsecPeriodicWork();
}

}  // namespace brannock

using namespace brannock;

// The port is created after the providers and the network are set up, so commands posted during
// those steps are released rather than queued. The result is 1 even when no port could be created.
BRANNOCK_API int schedStartupLibrary(HINSTANCE instance, UINT32 flag) {
    g_instance = instance;
    g_startupFlag = flag;
    cloudsecClearPendingPath();
    g_core.init(-1);
    schedSubscribeProviderEvents();
    cloudsecCreateObjectTypes();
    g_net.init(cloudsecOnNetMessage);
    g_port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
    if (!g_port) return 1;
    // Carries no command: the null OVERLAPPED makes the worker pass over it.
    PostQueuedCompletionStatus(g_port, 0, kCommandKey, nullptr);
    g_worker = (HANDLE)_beginthreadex(nullptr, 0, schedWorkerThread, nullptr, 0, nullptr);
    return 1;
}

// Must not be called on the worker thread, for instance from an observer callback, because it
// waits there for the worker to end. Only the first call does the work; later ones return 1 at
// once.
BRANNOCK_API int schedCleanupLibrary(void) {
    if (InterlockedExchange(&g_cleanedUp, 1)) return 1;
    if (g_port) PostQueuedCompletionStatus(g_port, 0, kQuitKey, nullptr);
    // The worker calls into g_core, g_net and the cloud tables, so it must have ended before the
    // save and the shutdown calls below. Commands queued ahead of the quit packet still run first.
    if (g_worker) WaitForSingleObject(g_worker, INFINITE);
    if (PMX_STRING path = cloudsecDatabasePath()) {
        filetraceSave(path->Buffer);
        ObrtlDereferenceObject(path);
    }
    cloudsecLogoutOnCleanup();
    g_net.term();
    g_core.cleanup();
    // Commands still queued behind the quit packet never run; release what they carry.
    HANDLE port = g_port;
    // Cleared before draining, so that a late schedPostCommand releases its data instead of adding
    // to a queue about to close.
    g_port = nullptr;
    if (port) {
        DWORD bytes;
        ULONG_PTR key;
        LPOVERLAPPED overlapped = nullptr;
        // The zero timeout ends the loop once the queue is empty. A FALSE result with a non-null
        // pointer still means a packet was taken, so it is handled too.
        while (GetQueuedCompletionStatus(port, &bytes, &key, &overlapped, 0) || overlapped) {
            if (key == kCommandKey && overlapped) {
                SchedCommand* c = reinterpret_cast<SchedCommand*>(overlapped);
                schedReleaseCommandData(c->Code, c->Pid, c->Data);
                rtlFree(c);
            }
            // The loop condition reads this pointer, so one already freed must not linger into the
            // next round.
            overlapped = nullptr;
        }
    }
    if (g_worker) CloseHandle(g_worker);
    BOOL closed = port ? CloseHandle(port) : TRUE;
    g_worker = nullptr;
    return closed ? 1 : 0;
}

namespace brannock {

// Test hooks: a queue without a worker, run on the caller's thread, and a fresh library state.
void schedOpenQueueForTest() {
    if (!g_port) g_port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
}

// Runs until the queue is empty, including commands posted by the ones being run. Only real
// commands count: three commands and one wake-up packet return 3.
int schedRunQueuedForTest() {
    int ran = 0;
    for (;;) {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED overlapped = nullptr;
        BOOL got = GetQueuedCompletionStatus(g_port, &bytes, &key, &overlapped, 0);
        if (!got && !overlapped) return ran;
        if (key == kCommandKey && overlapped) {
            schedDispatchCommand(reinterpret_cast<SchedCommand*>(overlapped));
            ++ran;
        }
    }
}

void schedCloseQueueForTest() {
    if (!g_port) return;
    // Dispatching what is left also frees the command blocks and the references they hold.
    schedRunQueuedForTest();
    CloseHandle(g_port);
    g_port = nullptr;
}

// Forgets the handles without closing them, so close the queue or run the clean-up first.
void schedResetFrameForTest() {
    g_cleanedUp = 0;
    g_port = g_worker = nullptr;
}

}  // namespace brannock
