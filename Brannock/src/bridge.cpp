// The bridge from Kelbrycore's provider events to queued commands, the per-process providers,
// the connection filter and the list of ended processes.
#include "sched_internal.h"
#include <algorithm>
#include <vector>

namespace brannock {

namespace {

// The added reference travels with the queued command, so the item outlives the provider's
// callback. The callers choose pid and value: a process event passes its pid as both, a service
// event passes (UINT32)-1 and 0.
void NTAPI PostItem(UINT32 code, UINT32 pid, UINT32 value, PVOID item) {
    schedPostCommand(pid, code, value, ObrtlReferenceObject(item));
}

// ---------------------------------------------------------------- processes

void NTAPI schedOnProcessAdded(PVOID parameter, PVOID) {
    auto process = static_cast<PEX_PROCESS_ITEM>(parameter);
    if (!process) return;
    // This reference belongs to the command posted below, just as the one PostItem takes.
    ObrtlReferenceObject(process);
    // Tracing comes before posting, so code that handles the command can already look the image up
    // in the trace table. A process without an image name skips this step.
    if (process->FileName && process->FileName->Length) {
        ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(process->FileName->Buffer));
    }
    schedPostCommand(process->ProcessId, CmdProcessAdded, process->ProcessId, process);
    if (cloudsecIsTraceReady()) {
        // A temporary provider without callbacks: its pass posts nothing.
        PEX_PROVIDER modules = g_core.createModuleProvider(process->ProcessId);
        if (modules) {
            g_core.moduleUpdate(modules);
            PVOID entry;
            ULONG context = 0;
            std::vector<PMX_STRING> paths;
            while (rtlEnumHashtable(modules->Items, &entry, &context)) {
                auto module = *static_cast<PEX_MODULE_ITEM*>(entry);
                // The path strings belong to the module items, which may go away with the
                // provider. A reference to each keeps them usable after the provider is released.
                if (module && module->FileName) paths.push_back((PMX_STRING)ObrtlReferenceObject(module->FileName));
            }
            ObrtlDereferenceObject(modules);
            for (PMX_STRING path : paths) {
                // Marking runs after the provider is gone because a path seen for the first time
                // makes the trace table open and read the file, which can take a while.
                cloudsecMarkInUse(path->Buffer);
                ObrtlDereferenceObject(path);
            }
        }
    }
}

void NTAPI schedOnProcessModified(PVOID p, PVOID) {
    if (auto item = static_cast<PEX_PROCESS_ITEM>(p))
        PostItem(CmdProcessModified, item->ProcessId, item->ProcessId, item);
}
void NTAPI schedOnProcessRemoved(PVOID p, PVOID) {
    if (auto item = static_cast<PEX_PROCESS_ITEM>(p))
        PostItem(CmdProcessRemoved, item->ProcessId, item->ProcessId, item);
}
void NTAPI schedOnProcessesUpdated(PVOID, PVOID) { schedPostCommand((UINT32)-1, CmdProcessesUpdated, 0, nullptr); }

// ---------------------------------------------------------------- services

void NTAPI schedOnServiceAdded(PVOID p, PVOID) {
    if (p) PostItem(CmdServiceAdded, (UINT32)-1, 0, p);
}
void NTAPI schedOnServiceModified(PVOID p, PVOID) {
    if (p) PostItem(CmdServiceModified, (UINT32)-1, 0, p);
}
void NTAPI schedOnServiceRemoved(PVOID p, PVOID) {
    if (p) PostItem(CmdServiceRemoved, (UINT32)-1, 0, p);
}
void NTAPI schedOnServicesUpdated(PVOID, PVOID) { schedPostCommand((UINT32)-1, CmdServicesUpdated, 0, nullptr); }

// ---------------------------------------------------------------- connections

UINT32 g_networkFilterPid = (UINT32)-1;

// One connection event can become two commands: a global one under (UINT32)-1 and a second one
// under the owner's pid when that pid is the filter. With filter 1234, a connection of process
// 1234 is posted twice and one of process 1300 once. Each post takes its own reference.
void PostConnection(UINT32 code, PVOID p) {
    auto item = static_cast<PEX_NETWORK_ITEM>(p);
    if (!item) return;
    PostItem(code, (UINT32)-1, (UINT32)-1, item);
    // The filter is read once into a local, so the test and the post use the same pid even if the
    // filter changes in between.
    UINT32 filter = g_networkFilterPid;
    if (filter != (UINT32)-1 && filter == item->ProcessId) PostItem(code, filter, filter, item);
}
void NTAPI schedOnNetworkItemAdded(PVOID p, PVOID) { PostConnection(CmdNetworkAdded, p); }
void NTAPI schedOnNetworkItemModified(PVOID p, PVOID) { PostConnection(CmdNetworkModified, p); }
void NTAPI schedOnNetworkItemRemoved(PVOID p, PVOID) { PostConnection(CmdNetworkRemoved, p); }
void NTAPI schedOnNetworkItemsUpdated(PVOID, PVOID) {
    schedPostCommand((UINT32)-1, CmdNetworkUpdated, 0, nullptr);
    // The filtered process gets its own end-of-pass command, because its connections were also
    // posted under its pid.
    UINT32 filter = g_networkFilterPid;
    if (filter != (UINT32)-1) schedPostCommand(filter, CmdNetworkUpdated, filter, nullptr);
}

// ---------------------------------------------------------------- file monitor

UINT32 FilemonPid(PVOID p) { return p ? static_cast<PEX_FILEMON_ITEM>(p)->ProcessId : 0; }
void NTAPI schedOnFilemonAdded(PVOID p, PVOID) {
    schedPostCommand(FilemonPid(p), CmdFilemonAdded, FilemonPid(p), nullptr);
}
void NTAPI schedOnFilemonModified(PVOID p, PVOID) {
    schedPostCommand(FilemonPid(p), CmdFilemonModified, FilemonPid(p), nullptr);
}
void NTAPI schedOnFilemonRemoved(PVOID p, PVOID) {
    schedPostCommand(FilemonPid(p), CmdFilemonRemoved, FilemonPid(p), nullptr);
}
void NTAPI schedOnFilemonUpdated(PVOID, PVOID) { schedPostCommand((UINT32)-1, CmdFilemonUpdated, 0, nullptr); }

struct Subscription {
    PMX_CALLBACK event;
    MX_CALLBACK_FUNCTION function;
};

// One block for each row of the table in schedSubscribeProviderEvents. This size, the number of
// rows and the loop bound there must change together.
MX_CALLBACK_REGISTRATION g_subscriptionBlocks[16];

// ---------------------------------------------------------------- per-process providers

// One kind of per-process provider (modules, handles or threads). Each kind keeps its own pid,
// so asking for another process's handles never reports them as the first process's.
struct ProviderCallbacks {
    MX_CALLBACK_FUNCTION added, modified, updated;
};

struct ProviderSlot {
    ProviderCallbacks callbacks;
    PEX_PROVIDER (*const* create)(ULONG);
    VOID (*const* update)(PEX_PROVIDER);
    UINT32 addedCode, modifiedCode, updatedCode;
    PEX_PROVIDER provider;
    UINT32 pid;
    MX_CALLBACK_REGISTRATION blocks[4];
};

void NTAPI schedIgnoreEvent(PVOID, PVOID) {}

// The callbacks of one kind of per-process provider: each passes its slot on.
#define SCHED_PROVIDER_CALLBACKS(kind, slot)                                                                   \
    void NTAPI schedOn##kind##Added(PVOID item, PVOID) { PostProviderItem(slot, slot.addedCode, item); }       \
    void NTAPI schedOn##kind##Modified(PVOID item, PVOID) { PostProviderItem(slot, slot.modifiedCode, item); } \
    void NTAPI schedOn##kind##sUpdated(PVOID, PVOID) { schedPostCommand(slot.pid, slot.updatedCode, 0, nullptr); }

// Declared ahead because the slots below name these callbacks in their initialisers, while the
// callback bodies name the slots.
void NTAPI schedOnModuleAdded(PVOID, PVOID);
void NTAPI schedOnModuleModified(PVOID, PVOID);
void NTAPI schedOnModulesUpdated(PVOID, PVOID);
void NTAPI schedOnHandleAdded(PVOID, PVOID);
void NTAPI schedOnHandleModified(PVOID, PVOID);
void NTAPI schedOnHandlesUpdated(PVOID, PVOID);
void NTAPI schedOnThreadAdded(PVOID, PVOID);
void NTAPI schedOnThreadModified(PVOID, PVOID);
void NTAPI schedOnThreadsUpdated(PVOID, PVOID);

ProviderSlot g_modules = {{schedOnModuleAdded, schedOnModuleModified, schedOnModulesUpdated},
                          &g_core.createModuleProvider,
                          &g_core.moduleUpdate,
                          CmdModuleAdded,
                          CmdModuleModified,
                          CmdModulesUpdated,
                          nullptr,
                          (UINT32)-1,
                          {}};
ProviderSlot g_handles = {{schedOnHandleAdded, schedOnHandleModified, schedOnHandlesUpdated},
                          &g_core.createHandleProvider,
                          &g_core.handleUpdate,
                          CmdHandleAdded,
                          CmdHandleModified,
                          CmdHandlesUpdated,
                          nullptr,
                          (UINT32)-1,
                          {}};
ProviderSlot g_threads = {{schedOnThreadAdded, schedOnThreadModified, schedOnThreadsUpdated},
                          &g_core.createThreadProvider,
                          &g_core.threadUpdate,
                          CmdThreadAdded,
                          CmdThreadModified,
                          CmdThreadsUpdated,
                          nullptr,
                          (UINT32)-1,
                          {}};

// The pid comes from the slot and not from the item, so the slot's pid must be set before its
// provider runs a pass.
void PostProviderItem(const ProviderSlot& slot, UINT32 code, PVOID item) {
    if (item) PostItem(code, slot.pid, slot.pid, item);
}

// Expanded here because the bodies need PostProviderItem and the finished slots. For Module the
// pasted names are schedOnModuleAdded, schedOnModuleModified and schedOnModulesUpdated.
SCHED_PROVIDER_CALLBACKS(Module, g_modules)
SCHED_PROVIDER_CALLBACKS(Handle, g_handles)
SCHED_PROVIDER_CALLBACKS(Thread, g_threads)

void ReleaseProvider(ProviderSlot& slot) {
    if (!slot.provider) return;
    PEX_PROVIDER p = slot.provider;
    // The events are fields of the provider, so the callbacks are taken off while the slot's
    // reference still keeps it alive. The blocks are then free for the next provider.
    rtlUnregisterCallback(&p->AddedEvent, &slot.blocks[0]);
    rtlUnregisterCallback(&p->ModifiedEvent, &slot.blocks[1]);
    rtlUnregisterCallback(&p->RemovedEvent, &slot.blocks[2]);
    rtlUnregisterCallback(&p->UpdatedEvent, &slot.blocks[3]);
    slot.provider = nullptr;
    ObrtlDereferenceObject(p);
}

// Changing from pid 100 to 200 releases the old provider, creates one for 200 and runs its first
// pass. Asking for 200 again finds the provider in place and runs just another pass on it.
void SelectProvider(ProviderSlot& slot, UINT32 pid) {
    if (pid != slot.pid) ReleaseProvider(slot);
    if (pid == slot.pid && slot.provider) {
        (*slot.update)(slot.provider);
        return;
    }
    // Stored before creation: if that fails, the slot has the new pid but no provider, and the
    // next request for the same pid tries to create one again.
    slot.pid = pid;
    PEX_PROVIDER p = (*slot.create)(pid);
    if (!p) return;
    slot.provider = p;
    const ProviderCallbacks& callbacks = slot.callbacks;
    // The callbacks are registered before the first pass, or the items that pass adds would go
    // unreported.
    rtlRegisterCallback(&p->AddedEvent, callbacks.added, &slot, &slot.blocks[0]);
    rtlRegisterCallback(&p->ModifiedEvent, callbacks.modified, &slot, &slot.blocks[1]);
    rtlRegisterCallback(&p->RemovedEvent, schedIgnoreEvent, &slot, &slot.blocks[2]);
    rtlRegisterCallback(&p->UpdatedEvent, callbacks.updated, &slot, &slot.blocks[3]);
    (*slot.update)(p);
}

}  // namespace

void schedSubscribeProviderEvents() {
    static MX_INITONCE once = MX_INITONCE_INIT;
    // Later calls leave here, so no block is registered twice and no event is posted in duplicate.
    if (!rtlBeginInitOnce(&once)) return;
    const Subscription subscriptions[] = {
        {&ExProcessAddedEvent, schedOnProcessAdded},
        {&ExProcessModifiedEvent, schedOnProcessModified},
        {&ExProcessRemovedEvent, schedOnProcessRemoved},
        {&ExProcessesUpdatedEvent, schedOnProcessesUpdated},
        {&ExServiceAddedEvent, schedOnServiceAdded},
        {&ExServiceModifiedEvent, schedOnServiceModified},
        {&ExServiceRemovedEvent, schedOnServiceRemoved},
        {&ExServicesUpdatedEvent, schedOnServicesUpdated},
        {&ExNetworkItemAddedEvent, schedOnNetworkItemAdded},
        {&ExNetworkItemModifiedEvent, schedOnNetworkItemModified},
        {&ExNetworkItemRemovedEvent, schedOnNetworkItemRemoved},
        {&ExNetworkItemsUpdatedEvent, schedOnNetworkItemsUpdated},
        {&ExFilemonAddedEvent, schedOnFilemonAdded},
        {&ExFilemonModifiedEvent, schedOnFilemonModified},
        {&ExFilemonRemovedEvent, schedOnFilemonRemoved},
        {&ExFilemonUpdatedEvent, schedOnFilemonUpdated},
    };
    for (size_t i = 0; i < 16; ++i)
        rtlRegisterCallback(subscriptions[i].event, subscriptions[i].function, nullptr, &g_subscriptionBlocks[i]);
    rtlfEndInitOnce(&once);
}

void schedSelectModuleProvider(UINT32 pid) { SelectProvider(g_modules, pid); }
void schedSelectHandleProvider(UINT32 pid) { SelectProvider(g_handles, pid); }
void schedSelectThreadProvider(UINT32 pid) { SelectProvider(g_threads, pid); }

void schedSetNetworkFilterPid(UINT32 pid) {
    // The filter is set before the pass starts, so the events of that pass are already posted
    // under the pid as well. A value of (UINT32)-1 switches the filter off and starts no pass.
    g_networkFilterPid = pid;
    if (pid != (UINT32)-1) g_core.networkUpdate(nullptr);
}

PMX_LIST schedListProcessTrace() {
    PEX_PROCESS_RECORD* records = nullptr;
    ULONG count = 0;
    if (!g_core.enumDeadProcessRecords(&records, &count)) return nullptr;
    PMX_LIST list = rtlCreatePointerList(count ? count : 1);
    if (!list) {
        for (ULONG i = 0; i < count; ++i) g_core.dereferenceProcessRecord(records[i]);
        rtlFree(records);
        return nullptr;
    }
    for (ULONG i = 0; i < count; ++i) rtlAddItemList(list, records[i]);
    rtlFree(records);
    std::stable_sort(list->Items, list->Items + list->Count, [](PVOID a, PVOID b) {
        return rtlCompareString(static_cast<PEX_PROCESS_RECORD>(a)->ProcessName,
                                static_cast<PEX_PROCESS_RECORD>(b)->ProcessName, TRUE) < 0;
    });
    return list;
}

void schedResetBridgeForTest() {
    // The providers go first, then the pids return to their starting value, so the next selection
    // creates a fresh provider. The global subscriptions stay, as they are set up once.
    ReleaseProvider(g_modules);
    ReleaseProvider(g_handles);
    ReleaseProvider(g_threads);
    g_modules.pid = g_handles.pid = g_threads.pid = (UINT32)-1;
    g_networkFilterPid = (UINT32)-1;
}

}  // namespace brannock
