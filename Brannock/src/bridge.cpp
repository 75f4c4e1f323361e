// The bridge from Kelbrycore's provider events to queued commands, the per-process providers,
// the connection filter and the list of ended processes.
#include "sched_internal.h"
#include <algorithm>
#include <vector>

namespace brannock {

namespace {

void NTAPI PostItem(UINT32 code, UINT32 pid, UINT32 value, PVOID item) {
    schedPostCommand(pid, code, value, ObrtlReferenceObject(item));
}

// ---------------------------------------------------------------- processes

void NTAPI OnProcessAdded(PVOID parameter, PVOID) {
    auto process = static_cast<PEX_PROCESS_ITEM>(parameter);
    if (!process) return;
    ObrtlReferenceObject(process);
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
                if (module && module->FileName) paths.push_back((PMX_STRING)ObrtlReferenceObject(module->FileName));
            }
            ObrtlDereferenceObject(modules);
            for (PMX_STRING path : paths) {
                cloudsecMarkInUse(path->Buffer);
                ObrtlDereferenceObject(path);
            }
        }
    }
}

void NTAPI OnProcessModified(PVOID p, PVOID) {
    if (auto item = static_cast<PEX_PROCESS_ITEM>(p)) PostItem(CmdProcessModified, item->ProcessId, item->ProcessId, item);
}
void NTAPI OnProcessRemoved(PVOID p, PVOID) {
    if (auto item = static_cast<PEX_PROCESS_ITEM>(p)) PostItem(CmdProcessRemoved, item->ProcessId, item->ProcessId, item);
}
void NTAPI OnProcessesUpdated(PVOID, PVOID) { schedPostCommand((UINT32)-1, CmdProcessesUpdated, 0, nullptr); }

// ---------------------------------------------------------------- services

void NTAPI OnServiceAdded(PVOID p, PVOID) { if (p) PostItem(CmdServiceAdded, (UINT32)-1, 0, p); }
void NTAPI OnServiceModified(PVOID p, PVOID) { if (p) PostItem(CmdServiceModified, (UINT32)-1, 0, p); }
void NTAPI OnServiceRemoved(PVOID p, PVOID) { if (p) PostItem(CmdServiceRemoved, (UINT32)-1, 0, p); }
void NTAPI OnServicesUpdated(PVOID, PVOID) { schedPostCommand((UINT32)-1, CmdServicesUpdated, 0, nullptr); }

// ---------------------------------------------------------------- connections

UINT32 g_networkFilterPid = (UINT32)-1;

void PostConnection(UINT32 code, PVOID p) {
    auto item = static_cast<PEX_NETWORK_ITEM>(p);
    if (!item) return;
    PostItem(code, (UINT32)-1, (UINT32)-1, item);
    UINT32 filter = g_networkFilterPid;
    if (filter != (UINT32)-1 && filter == item->ProcessId) PostItem(code, filter, filter, item);
}
void NTAPI OnNetworkItemAdded(PVOID p, PVOID) { PostConnection(CmdNetworkAdded, p); }
void NTAPI OnNetworkItemModified(PVOID p, PVOID) { PostConnection(CmdNetworkModified, p); }
void NTAPI OnNetworkItemRemoved(PVOID p, PVOID) { PostConnection(CmdNetworkRemoved, p); }
void NTAPI OnNetworkItemsUpdated(PVOID, PVOID) {
    schedPostCommand((UINT32)-1, CmdNetworkUpdated, 0, nullptr);
    UINT32 filter = g_networkFilterPid;
    if (filter != (UINT32)-1) schedPostCommand(filter, CmdNetworkUpdated, filter, nullptr);
}

// ---------------------------------------------------------------- file monitor

UINT32 FilemonPid(PVOID p) { return p ? static_cast<PEX_FILEMON_ITEM>(p)->ProcessId : 0; }
void NTAPI OnFilemonAdded(PVOID p, PVOID) { schedPostCommand(FilemonPid(p), CmdFilemonAdded, FilemonPid(p), nullptr); }
void NTAPI OnFilemonModified(PVOID p, PVOID) { schedPostCommand(FilemonPid(p), CmdFilemonModified, FilemonPid(p), nullptr); }
void NTAPI OnFilemonRemoved(PVOID p, PVOID) { schedPostCommand(FilemonPid(p), CmdFilemonRemoved, FilemonPid(p), nullptr); }
void NTAPI OnFilemonUpdated(PVOID, PVOID) { schedPostCommand((UINT32)-1, CmdFilemonUpdated, 0, nullptr); }

struct Subscription {
    PMX_CALLBACK event;
    MX_CALLBACK_FUNCTION function;
};

MX_CALLBACK_REGISTRATION g_subscriptionBlocks[16];

// ---------------------------------------------------------------- per-process providers

// One kind of per-process provider (modules, handles or threads). Each kind keeps its own pid,
// so asking for another process's handles never reports them as the first process's.
struct ProviderSlot {
    PEX_PROVIDER (*const *create)(ULONG);
    VOID (*const *update)(PEX_PROVIDER);
    UINT32 addedCode, modifiedCode, updatedCode;
    PEX_PROVIDER provider;
    UINT32 pid;
    MX_CALLBACK_REGISTRATION blocks[4];
};

void NTAPI OnProviderItem(PVOID item, PVOID context);
void NTAPI OnProviderModified(PVOID item, PVOID context);
void NTAPI OnProviderUpdated(PVOID item, PVOID context);
void NTAPI IgnoreEvent(PVOID, PVOID) {}

ProviderSlot g_modules = {&g_core.createModuleProvider, &g_core.moduleUpdate, CmdModuleAdded, CmdModuleModified, CmdModulesUpdated, nullptr, (UINT32)-1, {}};
ProviderSlot g_handles = {&g_core.createHandleProvider, &g_core.handleUpdate, CmdHandleAdded, CmdHandleModified, CmdHandlesUpdated, nullptr, (UINT32)-1, {}};
ProviderSlot g_threads = {&g_core.createThreadProvider, &g_core.threadUpdate, CmdThreadAdded, CmdThreadModified, CmdThreadsUpdated, nullptr, (UINT32)-1, {}};

void NTAPI OnProviderItem(PVOID item, PVOID context) {
    auto slot = static_cast<ProviderSlot*>(context);
    if (item) PostItem(slot->addedCode, slot->pid, slot->pid, item);
}
void NTAPI OnProviderModified(PVOID item, PVOID context) {
    auto slot = static_cast<ProviderSlot*>(context);
    if (item) PostItem(slot->modifiedCode, slot->pid, slot->pid, item);
}
void NTAPI OnProviderUpdated(PVOID, PVOID context) {
    auto slot = static_cast<ProviderSlot*>(context);
    schedPostCommand(slot->pid, slot->updatedCode, 0, nullptr);
}

void ReleaseProvider(ProviderSlot& slot) {
    if (!slot.provider) return;
    PEX_PROVIDER p = slot.provider;
    rtlUnregisterCallback(&p->AddedEvent, &slot.blocks[0]);
    rtlUnregisterCallback(&p->ModifiedEvent, &slot.blocks[1]);
    rtlUnregisterCallback(&p->RemovedEvent, &slot.blocks[2]);
    rtlUnregisterCallback(&p->UpdatedEvent, &slot.blocks[3]);
    slot.provider = nullptr;
    ObrtlDereferenceObject(p);
}

void SelectProvider(ProviderSlot& slot, UINT32 pid) {
    if (pid != slot.pid) ReleaseProvider(slot);
    if (pid == slot.pid && slot.provider) {
        (*slot.update)(slot.provider);
        return;
    }
    slot.pid = pid;
    PEX_PROVIDER p = (*slot.create)(pid);
    if (!p) return;
    slot.provider = p;
    rtlRegisterCallback(&p->AddedEvent, OnProviderItem, &slot, &slot.blocks[0]);
    rtlRegisterCallback(&p->ModifiedEvent, OnProviderModified, &slot, &slot.blocks[1]);
    rtlRegisterCallback(&p->RemovedEvent, IgnoreEvent, &slot, &slot.blocks[2]);
    rtlRegisterCallback(&p->UpdatedEvent, OnProviderUpdated, &slot, &slot.blocks[3]);
    (*slot.update)(p);
}

} // namespace

void schedSubscribeProviderEvents() {
    static MX_INITONCE once = MX_INITONCE_INIT;
    if (!rtlBeginInitOnce(&once)) return;
    const Subscription subscriptions[] = {
        {&ExProcessAddedEvent, OnProcessAdded},
        {&ExProcessModifiedEvent, OnProcessModified},
        {&ExProcessRemovedEvent, OnProcessRemoved},
        {&ExProcessesUpdatedEvent, OnProcessesUpdated},
        {&ExServiceAddedEvent, OnServiceAdded},
        {&ExServiceModifiedEvent, OnServiceModified},
        {&ExServiceRemovedEvent, OnServiceRemoved},
        {&ExServicesUpdatedEvent, OnServicesUpdated},
        {&ExNetworkItemAddedEvent, OnNetworkItemAdded},
        {&ExNetworkItemModifiedEvent, OnNetworkItemModified},
        {&ExNetworkItemRemovedEvent, OnNetworkItemRemoved},
        {&ExNetworkItemsUpdatedEvent, OnNetworkItemsUpdated},
        {&ExFilemonAddedEvent, OnFilemonAdded},
        {&ExFilemonModifiedEvent, OnFilemonModified},
        {&ExFilemonRemovedEvent, OnFilemonRemoved},
        {&ExFilemonUpdatedEvent, OnFilemonUpdated},
    };
    for (size_t i = 0; i < 16; ++i)
        rtlRegisterCallback(subscriptions[i].event, subscriptions[i].function, nullptr, &g_subscriptionBlocks[i]);
    rtlfEndInitOnce(&once);
}

void schedSelectModuleProvider(UINT32 pid) { SelectProvider(g_modules, pid); }
void schedSelectHandleProvider(UINT32 pid) { SelectProvider(g_handles, pid); }
void schedSelectThreadProvider(UINT32 pid) { SelectProvider(g_threads, pid); }

void schedSetNetworkFilterPid(UINT32 pid) {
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
        return rtlCompareString(static_cast<PEX_PROCESS_RECORD>(a)->ProcessName, static_cast<PEX_PROCESS_RECORD>(b)->ProcessName, TRUE) < 0;
    });
    return list;
}

void schedResetBridgeForTest() {
    ReleaseProvider(g_modules);
    ReleaseProvider(g_handles);
    ReleaseProvider(g_threads);
    g_modules.pid = g_handles.pid = g_threads.pid = (UINT32)-1;
    g_networkFilterPid = (UINT32)-1;
}

} // namespace brannock
