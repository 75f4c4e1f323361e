// The per-process providers: modules, threads and handles of one process. Each keeps its items
// in a Mobrelix hashtable of item pointers (the public first word of the provider) and diffs
// every pass against it.
#include "internal.h"
#include "ntapi.h"
#include "snapshot.h"

#include <tlhelp32.h>
#include <vector>

namespace kc {
namespace {

// Tracks the modules, threads or handles of one process and reports what changed between passes.
// RunPass advances the pass number and calls the update routine for the provider's kind, which
// matches fresh samples against the hashtable, stamps the items it saw and sweeps out the rest.
// Findings collect in PassEvents and are raised after the table work is done. The table holds one
// reference per item; removal moves that reference to the Removed list, and Raise drops it after
// the callbacks. Passes on one provider take no lock, so callers must not overlap them.
enum class Kind : ULONG { Module, Thread, Handle };

struct ProviderObject {
    EX_PROVIDER Public;
    Kind ProviderKind;
    ULONG Pass;
    bool HavePrevious;  // threads: CPU times of the previous pass
    ULONG64 PreviousCpuTotal;
};

// Items carry the number of the last pass that saw them behind their public part.
template <typename Item>
struct Node {
    Item Public;
    ULONG Seen;
};
using ModuleNode = Node<EX_MODULE_ITEM>;
using ThreadNode = Node<EX_THREAD_ITEM>;
using HandleNode = Node<EX_HANDLE_ITEM>;

template <typename Item>
Node<Item>* NodeOf(PVOID entry) {
    return (Node<Item>*)*(Item**)entry;
}

BOOLEAN NTAPI ModuleEqual(PVOID a, PVOID b) {
    return (*(PEX_MODULE_ITEM*)a)->BaseAddress == (*(PEX_MODULE_ITEM*)b)->BaseAddress;
}
ULONG NTAPI ModuleHash(PVOID e) {
    ULONG_PTR base = (ULONG_PTR)(*(PEX_MODULE_ITEM*)e)->BaseAddress;
    return rtlHashInt32((ULONG)(base >> 12) ^ (ULONG)(base >> 32));
}
BOOLEAN NTAPI ThreadEqual(PVOID a, PVOID b) {
    return (*(PEX_THREAD_ITEM*)a)->ThreadId == (*(PEX_THREAD_ITEM*)b)->ThreadId;
}
ULONG NTAPI ThreadHash(PVOID e) { return rtlHashInt32((*(PEX_THREAD_ITEM*)e)->ThreadId); }
BOOLEAN NTAPI HandleEqual(PVOID a, PVOID b) { return (*(PEX_HANDLE_ITEM*)a)->Handle == (*(PEX_HANDLE_ITEM*)b)->Handle; }
ULONG NTAPI HandleHash(PVOID e) { return rtlHashInt32((ULONG)((*(PEX_HANDLE_ITEM*)e)->Handle >> 2)); }

ProviderObject* CreateProvider(Kind kind, ULONG processId) {
    EnsureObjectTypes();
    auto* p = (ProviderObject*)CreateZeroedObject(sizeof(ProviderObject), EnsureObjectTypes().Provider);
    if (!p) return nullptr;
    p->ProviderKind = kind;
    p->Public.ProcessId = processId;
    switch (kind) {
        case Kind::Module:
            p->Public.Items = rtlCreateHashtable(sizeof(PVOID), ModuleEqual, ModuleHash, 64);
            break;
        case Kind::Thread:
            p->Public.Items = rtlCreateHashtable(sizeof(PVOID), ThreadEqual, ThreadHash, 32);
            break;
        case Kind::Handle:
            p->Public.Items = rtlCreateHashtable(sizeof(PVOID), HandleEqual, HandleHash, 128);
            break;
    }
    for (PMX_CALLBACK c :
         {&p->Public.AddedEvent, &p->Public.ModifiedEvent, &p->Public.RemovedEvent, &p->Public.UpdatedEvent})
        rtlInitializeCallback(c);
    if (!p->Public.Items) {
        ObrtlDereferenceObject(p);
        return nullptr;
    }
    return p;
}

// What a pass found, raised once the table is consistent again.
struct PassEvents {
    std::vector<PVOID> Added, Modified, Removed;
};

void Raise(ProviderObject* p, PassEvents& events) {
    for (PVOID item : events.Removed) rtlInvokeCallback(&p->Public.RemovedEvent, item);
    for (PVOID item : events.Added) rtlInvokeCallback(&p->Public.AddedEvent, item);
    for (PVOID item : events.Modified) rtlInvokeCallback(&p->Public.ModifiedEvent, item);
    rtlInvokeCallback(&p->Public.UpdatedEvent, nullptr);
    for (PVOID item : events.Removed) ObrtlDereferenceObject(item);
}

// Takes out of the table every item that the pass did not see.
template <typename Item>
void SweepUnseen(ProviderObject* p, PassEvents& events) {
    std::vector<PVOID> gone;
    PVOID entry;
    ULONG context = 0;
    while (rtlEnumHashtable(p->Public.Items, &entry, &context))
        if (NodeOf<Item>(entry)->Seen != p->Pass) gone.push_back(*(PVOID*)entry);
    for (PVOID item : gone) {
        PVOID key = item;
        rtlRemoveEntryHashtable(p->Public.Items, &key);
        events.Removed.push_back(item);
    }
}

bool AddToTable(ProviderObject* p, PVOID item) {
    PVOID entry = item;
    return rtlAddEntryHashtable(p->Public.Items, &entry) != nullptr;
}

// ---- modules

struct ModuleSample {
    PVOID Base;
    SIZE_T Size;
    std::wstring Name;
    std::wstring Path;
};

bool EnumModules(ULONG pid, std::vector<ModuleSample>& out) {
    // The pseudo processes load nothing; and to the toolhelp snapshot pid 0 means the calling
    // process, which is not what a caller asking for the idle process means.
    if (pid == EX_PID_IDLE || (LONG)pid < 0) return false;
    HANDLE snap = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 5; ++attempt) {
        snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid);
        if (snap != INVALID_HANDLE_VALUE || GetLastError() != ERROR_BAD_LENGTH) break;
    }
    if (snap == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W entry = {sizeof(entry)};
    for (BOOL ok = Module32FirstW(snap, &entry); ok; ok = Module32NextW(snap, &entry))
        out.push_back({entry.modBaseAddr, entry.modBaseSize, entry.szModule, entry.szExePath});
    CloseHandle(snap);
    return true;
}

PEX_MODULE_ITEM CreateModuleItem(const ModuleSample& s, bool main) {
    auto* node = (ModuleNode*)CreateZeroedObject(sizeof(ModuleNode), EnsureObjectTypes().ModuleItem);
    if (!node) return nullptr;
    EX_MODULE_ITEM& m = node->Public;
    m.BaseAddress = s.Base;
    m.Size = s.Size;
    m.Flags = main ? EX_MODULE_MAIN : 0;
    m.Name = MakeString(s.Name);
    m.FileName = MakeString(s.Path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!s.Path.empty() && GetFileAttributesExW(s.Path.c_str(), GetFileExInfoStandard, &data))
        m.FileSize = ((ULONG64)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    VersionTexts v = LookupVersionTexts(s.Path);
    m.CompanyName = v.CompanyName;
    m.Description = v.Description;
    m.Version = v.Version;
    if (v.ProductName) ObrtlDereferenceObject(v.ProductName);
    return &m;
}

void UpdateModules(ProviderObject* p, PassEvents& events) {
    std::vector<ModuleSample> samples;
    EnumModules(p->Public.ProcessId, samples);
    for (size_t i = 0; i < samples.size(); ++i) {
        const ModuleSample& s = samples[i];
        EX_MODULE_ITEM probe = {};
        probe.BaseAddress = s.Base;
        PVOID key = &probe;
        if (PVOID entry = rtlFindEntryHashtable(p->Public.Items, &key)) {
            ModuleNode* node = NodeOf<EX_MODULE_ITEM>(entry);
            if (EqualsIgnoreCase(View(node->Public.FileName), s.Path)) {
                node->Seen = p->Pass;
                continue;
            }
            // Another library now sits at that address: the old one was unloaded.
            PVOID old = *(PVOID*)entry;
            rtlRemoveEntryHashtable(p->Public.Items, &key);
            events.Removed.push_back(old);
        }
        PEX_MODULE_ITEM item = CreateModuleItem(s, i == 0);
        if (!item) continue;
        ((ModuleNode*)item)->Seen = p->Pass;
        if (!AddToTable(p, item)) {
            ObrtlDereferenceObject(item);
            continue;
        }
        events.Added.push_back(item);
    }
    SweepUnseen<EX_MODULE_ITEM>(p, events);
}

// ---- threads

void UpdateThreads(ProviderObject* p, PassEvents& events) {
    ProcessSnapshot snapshot;
    if (!RealSystemSource().TakeProcessSnapshot(snapshot)) return;
    ULONG64 total = snapshot.Cpu.Total();
    ULONG64 systemDelta = p->HavePrevious && total > p->PreviousCpuTotal ? total - p->PreviousCpuTotal : 0;
    p->HavePrevious = true;
    p->PreviousCpuTotal = total;
    for (const ProcessSample& proc : snapshot.Processes) {
        if (proc.ProcessId != p->Public.ProcessId) continue;
        for (ULONG i = 0; i < proc.ThreadCount; ++i) {
            const ThreadSample& t = snapshot.Threads[proc.FirstThread + i];
            EX_THREAD_ITEM probe = {};
            probe.ThreadId = t.ThreadId;
            PVOID key = &probe;
            ThreadNode* node = nullptr;
            bool fresh = false;
            if (PVOID entry = rtlFindEntryHashtable(p->Public.Items, &key)) {
                node = NodeOf<EX_THREAD_ITEM>(entry);
                if (node->Public.CreateTime != t.CreateTime) {
                    PVOID old = *(PVOID*)entry;
                    rtlRemoveEntryHashtable(p->Public.Items, &key);
                    events.Removed.push_back(old);
                    node = nullptr;
                }
            }
            if (!node) {
                node = (ThreadNode*)CreateZeroedObject(sizeof(ThreadNode), EnsureObjectTypes().ThreadItem);
                if (!node) continue;
                node->Public.ThreadId = t.ThreadId;
                node->Public.ProcessId = t.ProcessId;
                node->Public.CreateTime = t.CreateTime;
                node->Public.StartAddress = t.StartAddress;
                if (!AddToTable(p, &node->Public)) {
                    ObrtlDereferenceObject(&node->Public);
                    continue;
                }
                fresh = true;
            }
            EX_THREAD_ITEM& item = node->Public;
            ULONG64 before = item.KernelTime + item.UserTime;
            ULONG64 now = t.KernelTime + t.UserTime;
            FLOAT usage =
                (!fresh && systemDelta && now > before) ? (FLOAT)((double)(now - before) / (double)systemDelta) : 0.0f;
            bool changed = now != before || usage != item.CpuUsage || t.State != item.State ||
                           t.WaitReason != item.WaitReason || t.Priority != item.Priority ||
                           t.ContextSwitches != item.ContextSwitches;
            item.KernelTime = t.KernelTime;
            item.UserTime = t.UserTime;
            item.ContextSwitches = t.ContextSwitches;
            item.Priority = t.Priority;
            item.BasePriority = t.BasePriority;
            item.State = t.State;
            item.WaitReason = t.WaitReason;
            item.CpuUsage = usage > 1.0f ? 1.0f : usage;
            node->Seen = p->Pass;
            if (fresh) events.Added.push_back(&item);
            else if (changed) events.Modified.push_back(&item);
        }
        break;
    }
    SweepUnseen<EX_THREAD_ITEM>(p, events);
}

// ---- handles

void UpdateHandles(ProviderObject* p, PassEvents& events) {
    NTSTATUS status;
    auto* info =
        (nt::HandleInformationEx*)nt::QuerySystemAll(nt::SystemExtendedHandleInformationClass, &status, 0x100000);
    if (info) {
        for (ULONG_PTR i = 0; i < info->NumberOfHandles; ++i) {
            const nt::HandleEntryEx& h = info->Handles[i];
            if (h.UniqueProcessId != p->Public.ProcessId) continue;
            EX_HANDLE_ITEM probe = {};
            probe.Handle = h.HandleValue;
            PVOID key = &probe;
            HandleNode* node = nullptr;
            if (PVOID entry = rtlFindEntryHashtable(p->Public.Items, &key)) {
                node = NodeOf<EX_HANDLE_ITEM>(entry);
                if (node->Public.Object != h.Object || node->Public.ObjectTypeIndex != h.ObjectTypeIndex) {
                    // The handle value was closed and reused for another object.
                    PVOID old = *(PVOID*)entry;
                    rtlRemoveEntryHashtable(p->Public.Items, &key);
                    events.Removed.push_back(old);
                    node = nullptr;
                }
            }
            if (node) {
                bool changed =
                    node->Public.GrantedAccess != h.GrantedAccess || node->Public.Attributes != h.HandleAttributes;
                node->Public.GrantedAccess = h.GrantedAccess;
                node->Public.Attributes = h.HandleAttributes;
                node->Seen = p->Pass;
                if (changed) events.Modified.push_back(&node->Public);
                continue;
            }
            node = (HandleNode*)CreateZeroedObject(sizeof(HandleNode), EnsureObjectTypes().HandleItem);
            if (!node) continue;
            node->Public.Handle = h.HandleValue;
            node->Public.Object = h.Object;
            node->Public.GrantedAccess = h.GrantedAccess;
            node->Public.Attributes = h.HandleAttributes;
            node->Public.ObjectTypeIndex = h.ObjectTypeIndex;
            node->Seen = p->Pass;
            if (!AddToTable(p, &node->Public)) {
                ObrtlDereferenceObject(&node->Public);
                continue;
            }
            events.Added.push_back(&node->Public);
        }
        rtlFree(info);
    }
    SweepUnseen<EX_HANDLE_ITEM>(p, events);
}

void RunPass(PEX_PROVIDER provider, Kind kind) {
    auto* p = (ProviderObject*)provider;
    if (!p || p->ProviderKind != kind) return;
    ObrtlReferenceObject(p);
    p->Pass++;
    p->Public.RunCount++;
    PassEvents events;
    switch (kind) {
        case Kind::Module:
            UpdateModules(p, events);
            break;
        case Kind::Thread:
            UpdateThreads(p, events);
            break;
        case Kind::Handle:
            UpdateHandles(p, events);
            break;
    }
    Raise(p, events);
    ObrtlDereferenceObject(p);
}

}  // namespace

void DeleteProviderObject(PVOID object) {
    auto* p = (ProviderObject*)object;
    if (p->Public.Items) {
        std::vector<PVOID> items;
        PVOID entry;
        ULONG context = 0;
        while (rtlEnumHashtable(p->Public.Items, &entry, &context)) items.push_back(*(PVOID*)entry);
        for (PVOID item : items) ObrtlDereferenceObject(item);
        ObrtlDereferenceObject(p->Public.Items);
        p->Public.Items = nullptr;
    }
    for (PMX_CALLBACK c :
         {&p->Public.AddedEvent, &p->Public.ModifiedEvent, &p->Public.RemovedEvent, &p->Public.UpdatedEvent})
        rtlDeleteCallback(c);
}

}  // namespace kc

using kc::Kind;

PEX_MODULE_PROVIDER exCreateModuleProvider(ULONG processId) {
    return (PEX_MODULE_PROVIDER)kc::CreateProvider(Kind::Module, processId);
}
PEX_HANDLE_PROVIDER exCreateHandleProvider(ULONG processId) {
    return (PEX_HANDLE_PROVIDER)kc::CreateProvider(Kind::Handle, processId);
}
PEX_THREAD_PROVIDER exCreateThreadProvider(ULONG processId) {
    return (PEX_THREAD_PROVIDER)kc::CreateProvider(Kind::Thread, processId);
}
VOID exModuleProviderUpdate(PEX_MODULE_PROVIDER provider) { kc::RunPass(provider, Kind::Module); }
VOID exHandleProviderUpdate(PEX_HANDLE_PROVIDER provider) { kc::RunPass(provider, Kind::Handle); }
VOID exThreadProviderUpdate(PEX_THREAD_PROVIDER provider) { kc::RunPass(provider, Kind::Thread); }
