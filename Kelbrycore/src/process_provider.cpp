// The process provider's diff: one pass compares a snapshot with the table of items by pid and
// creation time, refreshes the figures of the known processes, creates items for new ones,
// turns vanished ones into records, and then raises the events.
#include "process_provider.h"

#include <algorithm>
#include <unordered_set>

namespace kc {

// The item with the provider's own state behind it; the object body starts with the item.
struct ProcessProvider::Node {
    EX_PROCESS_ITEM Item;
    ULONG Seen;           // number of the last pass that listed it
    bool HasPrevious;     // a pass has refreshed its figures before
    ULONG64 LastCpuTime;  // kernel + user of the previous pass
    double UsageSum;      // sum of the per-pass CPU shares
    ULONG UsageSamples;
    SIZE_T InitialPrivateBytes;
    SIZE_T InitialWorkingSetSize;
    SIZE_T InitialVirtualSize;
    SIZE_T MaxPrivateBytes;
    SIZE_T MaxWorkingSetSize;
    SIZE_T MaxVirtualSize;
};

struct ProcessProvider::Pass {
    ULONG64 SystemDelta;  // CPU time of the machine since the previous pass (0: first pass)
    ULONG64 TimeDelta;    // wall time since the previous pass, 100 ns
    ULONG64 Time;
    CpuTimes Cpu;
};

namespace {

constexpr WCHAR kIdleName[] = L"System Idle Process";
constexpr WCHAR kDpcName[] = L"Deferred Procedure Calls";
constexpr WCHAR kInterruptName[] = L"Interrupts";

// Entries that stand for processor time, not for a process that could be opened or queried.
bool IsPseudo(ULONG pid) { return pid == EX_PID_IDLE || pid == EX_PID_DPCS || pid == EX_PID_INTERRUPTS; }

void InitRing(EX_FLOAT_RING& r) {
    memset(&r, 0, sizeof(r));
    r.Size = EX_HISTORY_SIZE;
}
void InitRing(EX_ULONG_RING& r) {
    memset(&r, 0, sizeof(r));
    r.Size = EX_HISTORY_SIZE;
}
template <typename Ring, typename T>
void Push(Ring& r, T value) {
    // The first sample goes to slot 0; Index names the newest one.
    ULONG next = r.Count == 0 ? 0 : (r.Index + 1) % r.Size;
    r.Data[next] = value;
    r.Index = next;
    if (r.Count < r.Size) ++r.Count;
}

FLOAT Share(ULONG64 part, ULONG64 whole) {
    if (!whole) return 0.0f;
    double v = (double)part / (double)whole;
    return (FLOAT)std::clamp(v, 0.0, 1.0);
}

// A counter that went backwards gives 0, where plain unsigned subtraction would wrap to a huge
// number.
ULONG64 Delta(ULONG64 now, ULONG64 before) { return now > before ? now - before : 0; }

ULONG64 RatePerSecond(ULONG64 bytes, ULONG64 ticks) {
    if (!ticks) return 0;
    return (ULONG64)((double)bytes * 10000000.0 / (double)ticks);
}

}  // namespace

ProcessProvider::ProcessProvider(SystemSource& source, ProcessEvents events, size_t recordLimit)
    : source_(source), events_(events), recordLimit_(recordLimit) {
    rtlInitializeQueuedLock(&lock_);
    InitRing(kernelRing_);
    InitRing(userRing_);
    InitRing(maxPidRing_);
    EnsureObjectTypes();
}

ProcessProvider::~ProcessProvider() { Clear(); }

void ProcessProvider::Clear() {
    std::vector<Node*> nodes;
    std::deque<PEX_PROCESS_RECORD> records;
    rtlAcquireQueuedLockExclusive(&lock_);
    for (auto& [pid, node] : table_) nodes.push_back(node);
    table_.clear();
    records.swap(records_);
    realProcessCount_ = 0;
    havePrevious_ = false;
    rtlReleaseQueuedLockExclusive(&lock_);
    for (Node* n : nodes) ObrtlDereferenceObject(&n->Item);
    for (PEX_PROCESS_RECORD r : records) ObrtlDereferenceObject(r);
}

void ProcessProvider::AddPseudoSamples(ProcessSnapshot& snapshot) {
    // The idle process is listed by the system as pid 0 with the idle time as its kernel time;
    // when the system leaves it out, it is made up from the processor times. DPCs and
    // interrupts are never listed and always made up.
    bool haveIdle = false;
    for (const ProcessSample& s : snapshot.Processes)
        if (s.ProcessId == EX_PID_IDLE) haveIdle = true;
    auto add = [&](ULONG pid, const WCHAR* name, ULONG64 kernel) {
        ProcessSample s;
        s.ProcessId = pid;
        s.ParentProcessId = pid;
        s.KernelTime = kernel;
        s.Name = name;
        s.NameLength = (ULONG)wcslen(name);
        snapshot.Processes.push_back(s);
    };
    if (!haveIdle) add(EX_PID_IDLE, kIdleName, snapshot.Cpu.Idle);
    add(EX_PID_DPCS, kDpcName, snapshot.Cpu.Dpc);
    add(EX_PID_INTERRUPTS, kInterruptName, snapshot.Cpu.Interrupt);
}

ProcessProvider::Node* ProcessProvider::CreateNode(const ProcessSample& sample, bool* gone) {
    *gone = false;
    ProcessDetails details;
    DetailResult result = DetailResult::Complete;
    bool pseudo = IsPseudo(sample.ProcessId);
    if (!pseudo && sample.ProcessId != EX_PID_SYSTEM)
        result = source_.QueryProcessDetails(sample.ProcessId, sample.CreateTime, details);
    if (result == DetailResult::Gone) {
        // It ended between the snapshot and the query: the next snapshot will not list it.
        *gone = true;
        return nullptr;
    }
    auto* node = (Node*)CreateZeroedObject(sizeof(Node), EnsureObjectTypes().ProcessItem);
    if (!node) return nullptr;
    EX_PROCESS_ITEM& item = node->Item;
    item.ProcessId = sample.ProcessId;
    item.ParentProcessId = sample.ParentProcessId;
    item.SessionId = sample.SessionId;
    item.CreateTime = sample.CreateTime;
    if (pseudo) item.Flags |= EX_PROCESS_PSEUDO;
    if (result == DetailResult::Partial) item.Flags |= EX_PROCESS_ACCESS_DENIED;
    if (details.Critical) item.Flags |= EX_PROCESS_CRITICAL;
    if (details.Wow64) item.Flags |= EX_PROCESS_WOW64;
    std::wstring_view name(sample.Name ? sample.Name : L"", sample.Name ? sample.NameLength : 0);
    if (sample.ProcessId == EX_PID_IDLE && name.empty()) name = kIdleName;
    if (name.empty() && !details.FileName.empty()) {
        size_t slash = details.FileName.find_last_of(L"\\/");
        name = std::wstring_view(details.FileName).substr(slash == std::wstring::npos ? 0 : slash + 1);
    }
    item.ProcessName = MakeString(name);
    if (!details.FileName.empty()) {
        item.FileName = MakeString(details.FileName);
        size_t slash = details.FileName.find_last_of(L'\\');
        if (slash != std::wstring::npos)
            item.FolderPath = MakeString(std::wstring_view(details.FileName).substr(0, slash + 1));
        VersionTexts v = LookupVersionTexts(details.FileName);
        item.CompanyName = v.CompanyName;
        item.Description = v.Description;
        item.Version = v.Version;
        item.DisplayName = v.ProductName;
    }
    item.CommandLine = MakeString(details.CommandLine);
    node->InitialPrivateBytes = sample.PrivateBytes;
    node->InitialWorkingSetSize = sample.WorkingSetSize;
    node->InitialVirtualSize = sample.VirtualSize;
    return node;
}

void ProcessProvider::Refresh(Node* node, const ProcessSample& s, const Pass& pass, bool* changed) {
    EX_PROCESS_ITEM& item = node->Item;
    ULONG64 cpuTime = s.KernelTime + s.UserTime;
    FLOAT usage = 0.0f;
    ULONG64 read = 0, write = 0, other = 0;
    if (node->HasPrevious && pass.SystemDelta) {
        usage = Share(Delta(cpuTime, node->LastCpuTime), pass.SystemDelta);
        node->UsageSum += usage;
        node->UsageSamples++;
    }
    if (node->HasPrevious && pass.TimeDelta) {
        read = RatePerSecond(Delta(s.ReadTransferCount, item.ReadTransferCount), pass.TimeDelta);
        write = RatePerSecond(Delta(s.WriteTransferCount, item.WriteTransferCount), pass.TimeDelta);
        other = RatePerSecond(Delta(s.OtherTransferCount, item.OtherTransferCount), pass.TimeDelta);
    }
    bool different = usage != item.CpuUsage || cpuTime != node->LastCpuTime ||
                     s.WorkingSetSize != item.WorkingSetSize || s.PrivateBytes != item.PrivateBytes ||
                     s.VirtualSize != item.VirtualSize || s.ReadTransferCount != item.ReadTransferCount ||
                     s.WriteTransferCount != item.WriteTransferCount ||
                     s.OtherTransferCount != item.OtherTransferCount || s.NumberOfThreads != item.NumberOfThreads ||
                     s.HandleCount != item.HandleCount;
    *changed = node->HasPrevious && different;
    if (!different && node->HasPrevious) return;

    item.CpuUsage = usage;
    if (usage > item.CpuPeakUsage) item.CpuPeakUsage = usage;
    item.CpuAverageUsage = node->UsageSamples ? (FLOAT)(node->UsageSum / node->UsageSamples) : 0.0f;
    item.KernelTime = s.KernelTime;
    item.UserTime = s.UserTime;
    item.NumberOfThreads = s.NumberOfThreads;
    item.HandleCount = s.HandleCount;
    item.BasePriority = s.BasePriority;
    item.ReadTransferCount = s.ReadTransferCount;
    item.WriteTransferCount = s.WriteTransferCount;
    item.OtherTransferCount = s.OtherTransferCount;
    item.PeakReadTransferRate = std::max(item.PeakReadTransferRate, read);
    item.PeakWriteTransferRate = std::max(item.PeakWriteTransferRate, write);
    item.PeakOtherTransferRate = std::max(item.PeakOtherTransferRate, other);
    item.WorkingSetSize = s.WorkingSetSize;
    item.PeakWorkingSetSize = std::max(s.PeakWorkingSetSize, s.WorkingSetSize);
    item.PrivateBytes = s.PrivateBytes;
    item.PeakPrivateBytes = std::max(s.PeakPrivateBytes, s.PrivateBytes);
    item.VirtualSize = s.VirtualSize;
    item.PeakVirtualSize = std::max(s.PeakVirtualSize, s.VirtualSize);
    node->MaxPrivateBytes = std::max(node->MaxPrivateBytes, item.PeakPrivateBytes);
    node->MaxWorkingSetSize = std::max(node->MaxWorkingSetSize, item.PeakWorkingSetSize);
    node->MaxVirtualSize = std::max(node->MaxVirtualSize, item.PeakVirtualSize);
    node->LastCpuTime = cpuTime;
}

void ProcessProvider::MarkParents(std::vector<Node*>& added) {
    // The parent id is valid when it names a different process that started no later than the
    // child (a later one has merely been given the pid of the real, ended parent).
    std::unordered_map<ULONG, ULONG64> newTimes;
    newTimes.reserve(added.size());
    for (Node* n : added) newTimes.emplace(n->Item.ProcessId, n->Item.CreateTime);
    for (Node* n : added) {
        EX_PROCESS_ITEM& item = n->Item;
        if (item.Flags & EX_PROCESS_PSEUDO && item.ProcessId != EX_PID_IDLE) continue;
        if (item.ParentProcessId == item.ProcessId) continue;
        ULONG64 parentTime;
        auto fresh = newTimes.find(item.ParentProcessId);
        if (fresh != newTimes.end()) {
            parentTime = fresh->second;
        } else {
            auto known = table_.find(item.ParentProcessId);
            if (known == table_.end() || known->second->Seen != passNumber_) continue;
            parentTime = known->second->Item.CreateTime;
        }
        if (parentTime <= item.CreateTime) item.Flags |= EX_PROCESS_PARENT_VALID;
    }
}

PEX_PROCESS_RECORD ProcessProvider::CreateRecord(Node* node, ULONG64 exitTime) {
    auto* r = (PEX_PROCESS_RECORD)CreateZeroedObject(sizeof(EX_PROCESS_RECORD), EnsureObjectTypes().ProcessRecord);
    if (!r) return nullptr;
    const EX_PROCESS_ITEM& item = node->Item;
    r->Sequence = nextSequence_++;
    r->ProcessId = item.ProcessId;
    r->ParentProcessId = item.ParentProcessId;
    r->Flags = item.Flags;
    r->CreateTime = item.CreateTime;
    r->ExitTime = exitTime;
    if (item.ProcessName) r->ProcessName = AddRef(item.ProcessName);
    if (item.FileName) r->FileName = AddRef(item.FileName);
    if (item.CommandLine) r->CommandLine = AddRef(item.CommandLine);
    r->CpuAverageUsage = item.CpuAverageUsage;
    r->CpuPeakUsage = item.CpuPeakUsage;
    ULONG64 lifetime = item.CreateTime && exitTime > item.CreateTime ? exitTime - item.CreateTime : 0;
    r->AverageReadTransferRate = RatePerSecond(item.ReadTransferCount, lifetime);
    r->AverageWriteTransferRate = RatePerSecond(item.WriteTransferCount, lifetime);
    r->AverageOtherTransferRate = RatePerSecond(item.OtherTransferCount, lifetime);
    r->PeakReadTransferRate = item.PeakReadTransferRate;
    r->PeakWriteTransferRate = item.PeakWriteTransferRate;
    r->PeakOtherTransferRate = item.PeakOtherTransferRate;
    r->InitialPrivateBytes = node->InitialPrivateBytes;
    r->PeakPrivateBytes = node->MaxPrivateBytes;
    r->InitialWorkingSetSize = node->InitialWorkingSetSize;
    r->PeakWorkingSetSize = node->MaxWorkingSetSize;
    r->InitialVirtualSize = node->InitialVirtualSize;
    r->PeakVirtualSize = node->MaxVirtualSize;
    return r;
}

void ProcessProvider::SampleGlobal(const Pass& pass, const std::vector<Node*>& seen) {
    if (!pass.SystemDelta) return;
    ULONG64 idle = Delta(pass.Cpu.Idle, previousCpu_.Idle);
    ULONG64 kernel = Delta(pass.Cpu.Kernel, previousCpu_.Kernel);
    ULONG64 user = Delta(pass.Cpu.User, previousCpu_.User);
    cpuUsage_ = 1.0f - Share(idle, pass.SystemDelta);
    cpuKernel_ = Share(Delta(kernel, idle), pass.SystemDelta);
    cpuUser_ = Share(user, pass.SystemDelta);
    ULONG busiest = EX_PID_NONE;
    FLOAT most = 0.0f;
    for (Node* n : seen) {
        if (n->Item.Flags & EX_PROCESS_PSEUDO) continue;
        if (n->Item.CpuUsage > most) {
            most = n->Item.CpuUsage;
            busiest = n->Item.ProcessId;
        }
    }
    Push(kernelRing_, cpuKernel_);
    Push(userRing_, cpuUser_);
    Push(maxPidRing_, busiest);
}

void ProcessProvider::Update() {
    if (!source_.TakeProcessSnapshot(snapshot_)) return;
    AddPseudoSamples(snapshot_);

    Pass pass = {};
    pass.Time = snapshot_.Time;
    pass.Cpu = snapshot_.Cpu;
    if (havePrevious_) {
        pass.SystemDelta = Delta(snapshot_.Cpu.Total(), previousCpu_.Total());
        pass.TimeDelta = Delta(snapshot_.Time, previousTime_);
    }
    ULONG passNumber = passNumber_ + 1;

    std::vector<Node*> added, modified, removed, seen;
    seen.reserve(snapshot_.Processes.size());
    size_t knownSeen = 0;
    bool reused = false;
    std::unordered_set<ULONG> newPids;
    // Pids listed twice in one snapshot keep their first entry.
    for (const ProcessSample& s : snapshot_.Processes) {
        auto it = table_.find(s.ProcessId);
        if (it != table_.end() && it->second->Seen == passNumber) continue;
        if (it != table_.end() && it->second->Item.CreateTime == s.CreateTime) {
            Node* node = it->second;
            bool changed = false;
            Refresh(node, s, pass, &changed);
            node->Seen = passNumber;
            node->HasPrevious = true;
            seen.push_back(node);
            ++knownSeen;
            if (changed) modified.push_back(node);
            continue;
        }
        if (it != table_.end()) reused = true;  // same pid, new process: the old one goes below
        if (!newPids.insert(s.ProcessId).second) continue;
        bool gone = false;
        Node* node = CreateNode(s, &gone);
        if (!node) continue;
        bool ignored;
        Refresh(node, s, pass, &ignored);
        node->Seen = passNumber;
        node->HasPrevious = true;
        added.push_back(node);
        seen.push_back(node);
    }

    std::vector<PEX_PROCESS_RECORD> expired;
    rtlAcquireQueuedLockExclusive(&lock_);
    passNumber_ = passNumber;
    if (reused || knownSeen != table_.size()) {
        for (auto it = table_.begin(); it != table_.end();) {
            if (it->second->Seen != passNumber) {
                removed.push_back(it->second);
                it = table_.erase(it);
            } else {
                ++it;
            }
        }
    }
    MarkParents(added);
    for (Node* n : added) table_[n->Item.ProcessId] = n;
    for (Node* n : removed) {
        if (n->Item.Flags & EX_PROCESS_PSEUDO) continue;
        if (PEX_PROCESS_RECORD r = CreateRecord(n, pass.Time)) records_.push_back(r);
    }
    while (records_.size() > recordLimit_) {
        expired.push_back(records_.front());
        records_.pop_front();
    }
    realProcessCount_ = 0;
    for (Node* n : seen)
        if (!(n->Item.Flags & EX_PROCESS_PSEUDO)) ++realProcessCount_;
    SampleGlobal(pass, seen);
    havePrevious_ = true;
    previousCpu_ = snapshot_.Cpu;
    previousTime_ = snapshot_.Time;
    rtlReleaseQueuedLockExclusive(&lock_);

    for (PEX_PROCESS_RECORD r : expired) ObrtlDereferenceObject(r);
    // The table's references keep added and modified items alive: only this thread changes it.
    for (Node* n : removed) rtlInvokeCallback(events_.Removed, &n->Item);
    for (Node* n : added) rtlInvokeCallback(events_.Added, &n->Item);
    for (Node* n : modified) rtlInvokeCallback(events_.Modified, &n->Item);
    rtlInvokeCallback(events_.Updated, nullptr);
    for (Node* n : removed) ObrtlDereferenceObject(&n->Item);
}

PEX_PROCESS_ITEM ProcessProvider::Reference(ULONG processId) {
    PEX_PROCESS_ITEM item = nullptr;
    rtlAcquireQueuedLockShared(&lock_);
    auto it = table_.find(processId);
    if (it != table_.end()) item = (PEX_PROCESS_ITEM)ObrtlReferenceObject(&it->second->Item);
    rtlReleaseQueuedLockShared(&lock_);
    return item;
}

std::wstring ProcessProvider::FileNameOf(ULONG processId, ULONG* flags) {
    std::wstring name;
    *flags = 0;
    rtlAcquireQueuedLockShared(&lock_);
    auto it = table_.find(processId);
    if (it != table_.end()) {
        name = std::wstring(View(it->second->Item.FileName));
        *flags = it->second->Item.Flags;
    }
    rtlReleaseQueuedLockShared(&lock_);
    return name;
}

bool ProcessProvider::Enumerate(PEX_PROCESS_ITEM** items, PULONG count) {
    if (!items || !count) return false;
    rtlAcquireQueuedLockShared(&lock_);
    size_t n = table_.size();
    auto* array = (PEX_PROCESS_ITEM*)rtlAllocate(sizeof(PEX_PROCESS_ITEM) * (n ? n : 1));
    if (array) {
        size_t i = 0;
        for (auto& [pid, node] : table_) array[i++] = (PEX_PROCESS_ITEM)ObrtlReferenceObject(&node->Item);
    }
    rtlReleaseQueuedLockShared(&lock_);
    if (!array) return false;
    *items = array;
    *count = (ULONG)n;
    return true;
}

bool ProcessProvider::EnumerateRecords(PEX_PROCESS_RECORD** records, PULONG count) {
    if (!records || !count) return false;
    rtlAcquireQueuedLockShared(&lock_);
    size_t n = records_.size();
    auto* array = (PEX_PROCESS_RECORD*)rtlAllocate(sizeof(PEX_PROCESS_RECORD) * (n ? n : 1));
    if (array)
        for (size_t i = 0; i < n; ++i) array[i] = (PEX_PROCESS_RECORD)ObrtlReferenceObject(records_[i]);
    rtlReleaseQueuedLockShared(&lock_);
    if (!array) return false;
    *records = array;
    *count = (ULONG)n;
    return true;
}

PEX_PROCESS_RECORD ProcessProvider::FindRecord(ULONG sequence) {
    PEX_PROCESS_RECORD found = nullptr;
    rtlAcquireQueuedLockShared(&lock_);
    // Sequences grow with the deque's order: a binary search finds one.
    auto it = std::lower_bound(records_.begin(), records_.end(), sequence,
                               [](PEX_PROCESS_RECORD r, ULONG s) { return r->Sequence < s; });
    if (it != records_.end() && (*it)->Sequence == sequence) found = (PEX_PROCESS_RECORD)ObrtlReferenceObject(*it);
    rtlReleaseQueuedLockShared(&lock_);
    return found;
}

void ProcessProvider::QueryGlobal(PEX_SYSTEM_INFO info) {
    if (!info) return;
    MEMORYSTATUSEX memory = {sizeof(memory)};
    bool haveMemory = GlobalMemoryStatusEx(&memory) != FALSE;
    rtlAcquireQueuedLockShared(&lock_);
    info->NumberOfProcesses = realProcessCount_;
    info->CpuUsage = cpuUsage_;
    info->CpuKernelUsage = cpuKernel_;
    info->CpuUserUsage = cpuUser_;
    rtlReleaseQueuedLockShared(&lock_);
    info->PhysicalMemoryTotal = haveMemory ? memory.ullTotalPhys : 0;
    info->PhysicalMemoryInUse = haveMemory ? memory.ullTotalPhys - memory.ullAvailPhys : 0;
    info->CommitInUse = haveMemory ? memory.ullTotalPageFile - memory.ullAvailPageFile : 0;
    info->CpuKernelHistory = &kernelRing_;
    info->CpuUserHistory = &userRing_;
    info->MaxCpuProcessIdHistory = &maxPidRing_;
}

}  // namespace kc
