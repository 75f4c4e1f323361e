/*
 * Stands in for the core library, the network library and the clock by filling the function tables
 * that the scheduling code calls through. A test writes its script into fakes::g_core, g_net and
 * g_clock; the fake functions read it, raise the provider callbacks and count or copy what they
 * are given. The events these callbacks lead to wait in a queue until the test runs it, and the
 * recording observers then copy them into g_seen. ResetAll has to come first in each test, since
 * it empties the scripts, installs the tables and opens the queue.
 */
#include "fakes.h"
#include <algorithm>

namespace fakes {

// ResetAll leaves this count running from test to test, so a test reads it first and compares the
// difference.
LONG g_deleted;
Core g_core;
Net g_net;
Clock g_clock;
std::vector<Seen> g_seen;

// Runs when an object is deleted, not when a reference is dropped: an item with two references
// adds one, after the second release.
static void NTAPI CountDelete(PVOID, ULONG) { InterlockedIncrement(&g_deleted); }

// The type is created on first use and not during static initialization, which would come before
// ResetAll has initialized the base library.
PMX_OBJECT_TYPE CountedType() {
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"BrannockTestObject", CountDelete);
    return type;
}

// The caller receives the creation reference. Fields not set here are zero from NewCounted, and a
// null path leaves FileName null.
PEX_PROCESS_ITEM MakeProcess(ULONG pid, PCWSTR path) {
    auto p = NewCounted<EX_PROCESS_ITEM>();
    p->ProcessId = pid;
    p->FileName = path ? rtlCreateString(path) : nullptr;
    return p;
}

PEX_MODULE_ITEM MakeModule(PCWSTR path) {
    auto m = NewCounted<EX_MODULE_ITEM>();
    m->FileName = rtlCreateString(path);
    return m;
}

PEX_NETWORK_ITEM MakeConnection(ULONG pid) {
    auto n = NewCounted<EX_NETWORK_ITEM>();
    n->ProcessId = pid;
    return n;
}

PEX_PROCESS_RECORD MakeRecord(PCWSTR name) {
    auto r = NewCounted<EX_PROCESS_RECORD>();
    r->ProcessName = rtlCreateString(name);
    return r;
}

// ---------------------------------------------------------------- scripted Kelbrycore

static BOOLEAN NTAPI PointerEqual(PVOID a, PVOID b) { return *(PVOID*)a == *(PVOID*)b; }
// Both functions get the address of a table slot that holds a pointer, so one dereference gives
// the item, and equality means the same object. The star dereferences the slot and does not
// multiply. The hash keeps the low 32 bits, so different items may collide, and PointerEqual then
// decides.
static ULONG NTAPI PointerHash(PVOID a) { return (ULONG)(ULONG_PTR) * (PVOID*)a; }

static NTSTATUS FakeInit(LONG) { return 0; }
static VOID FakeCleanup() {}
// Raises added items first, then removed ones, and the update last, which closes the pass even
// when nothing changed.
static VOID FakeProcessUpdate(PVOID) {
    g_core.processPasses++;
    // The script is copied and cleared before the callbacks run, so an item that a test adds later
    // belongs to the next pass and nothing is reported twice.
    auto added = g_core.added;
    auto removed = g_core.removed;
    g_core.added.clear();
    g_core.removed.clear();
    for (auto p : added) {
        rtlInvokeCallback(&ExProcessAddedEvent, p);
        // Gives back the reference the script held. A subscriber that needs the item after its
        // callback must have taken its own.
        ObrtlDereferenceObject(p);
    }
    for (auto p : removed) {
        rtlInvokeCallback(&ExProcessRemovedEvent, p);
        ObrtlDereferenceObject(p);
    }
    rtlInvokeCallback(&ExProcessesUpdatedEvent, nullptr);
}
static VOID FakeServiceUpdate(PVOID) {
    g_core.servicePasses++;
    rtlInvokeCallback(&ExServicesUpdatedEvent, nullptr);
}
static VOID FakeNetworkUpdate(PVOID) {
    g_core.networkPasses++;
    // The connections stay in the script and keep their references, so the next pass reports them
    // again. ResetAll releases them.
    for (auto n : g_core.connections) rtlInvokeCallback(&ExNetworkItemAddedEvent, n);
    rtlInvokeCallback(&ExNetworkItemsUpdatedEvent, nullptr);
}

// Serves module, handle and thread providers alike. The zeroed RunCount makes the next update the
// first pass, and the events are initialized before the provider is returned because callers
// register on them. Providers are of the counted type too, so deleting one also raises g_deleted.
static PEX_PROVIDER FakeCreateProvider(ULONG pid) {
    g_core.providersCreated++;
    PVOID p = nullptr;
    ObrtlCreateObject(&p, sizeof(EX_PROVIDER), CountedType());
    auto provider = static_cast<PEX_PROVIDER>(p);
    ZeroMemory(provider, sizeof(*provider));
    provider->ProcessId = pid;
    provider->Items = rtlCreateHashtable(sizeof(PVOID), PointerEqual, PointerHash, 8);
    rtlInitializeCallback(&provider->AddedEvent);
    rtlInitializeCallback(&provider->ModifiedEvent);
    rtlInitializeCallback(&provider->RemovedEvent);
    rtlInitializeCallback(&provider->UpdatedEvent);
    return provider;
}

// The first pass reports every module as added; later passes report nothing new.
static VOID FakeProviderUpdate(PEX_PROVIDER provider) {
    if (provider->RunCount++ == 0) {
        for (auto& m : g_core.modules) {
            if (m.first != provider->ProcessId) continue;
            PEX_MODULE_ITEM item = MakeModule(m.second.c_str());
            // The entry is the pointer itself, so its address is passed. The item is not released
            // here and therefore outlives the callback.
            rtlAddEntryHashtable(provider->Items, &item);
            rtlInvokeCallback(&provider->AddedEvent, item);
        }
        auto more = g_core.modulesByPid.find(provider->ProcessId);
        if (more != g_core.modulesByPid.end()) {
            for (auto& path : more->second) {
                PEX_MODULE_ITEM item = MakeModule(path.c_str());
                rtlAddEntryHashtable(provider->Items, &item);
                rtlInvokeCallback(&provider->AddedEvent, item);
            }
        }
    }
    // Fires on later passes too, where no item was added.
    rtlInvokeCallback(&provider->UpdatedEvent, nullptr);
}

// Builds one process for each distinct pid in modules: entries for 100, 100 and 200 give two
// processes. Pids found only in modulesByPid are not listed. The caller receives the array and a
// reference to each process.
static BOOLEAN FakeEnumProcessItems(PEX_PROCESS_ITEM** items, PULONG count) {
    std::vector<ULONG> pids;
    for (auto& m : g_core.modules)
        if (std::find(pids.begin(), pids.end(), m.first) == pids.end()) pids.push_back(m.first);
    *count = (ULONG)pids.size();
    *items = static_cast<PEX_PROCESS_ITEM*>(rtlAllocate(sizeof(PVOID) * (pids.size() + 1)));
    for (size_t i = 0; i < pids.size(); ++i) (*items)[i] = MakeProcess(pids[i], nullptr);
    return TRUE;
}

static BOOLEAN FakeEnumNetwork(ULONG pid, PEX_NETWORK_ITEM** items, PULONG count) {
    std::vector<PEX_NETWORK_ITEM> mine;
    for (auto n : g_core.connections)
        if (n->ProcessId == pid) mine.push_back(n);
    *count = (ULONG)mine.size();
    *items = static_cast<PEX_NETWORK_ITEM*>(rtlAllocate(sizeof(PVOID) * (mine.size() + 1)));
    // The script still owns these connections, so the caller gets an extra reference to each. The
    // extra slot in the array keeps its size above zero when no connection matches.
    for (size_t i = 0; i < mine.size(); ++i) (*items)[i] = (PEX_NETWORK_ITEM)ObrtlReferenceObject(mine[i]);
    return TRUE;
}

static BOOLEAN FakeEnumDead(PEX_PROCESS_RECORD** records, PULONG count) {
    *count = (ULONG)g_core.deadNames.size();
    *records = static_cast<PEX_PROCESS_RECORD*>(rtlAllocate(sizeof(PVOID) * (g_core.deadNames.size() + 1)));
    // New records are made on each call, so the caller owns them and the script can be queried
    // again.
    for (size_t i = 0; i < g_core.deadNames.size(); ++i) (*records)[i] = MakeRecord(g_core.deadNames[i].c_str());
    return TRUE;
}

static VOID FakeDerefRecord(PEX_PROCESS_RECORD r) {
    // The name goes first, because the record may be freed by its own release and could not be
    // read afterwards.
    if (r) ObrtlDereferenceObject(r->ProcessName);
    ObrtlDereferenceObject(r);
}

static VOID FakeSystemInfo(PEX_SYSTEM_INFO info) {
    ZeroMemory(info, sizeof(*info));
    info->NumberOfProcesses = 42;
}

static NTSTATUS FakeMd5(PCWSTR path, PUCHAR md5, PUCHAR sha1, PULONG64 size) {
    // Counted before the check below, so a refused path also counts as an attempt.
    g_core.md5Calls++;
    // Both sides are folded, so a test may write an unreadable path in other letter case. Paths
    // not on the list are hashed from the real file.
    std::wstring folded = brannock::cloudsecFoldPath(path);
    for (auto& u : g_core.unreadable)
        if (brannock::cloudsecFoldPath(u.c_str()) == folded) return (NTSTATUS)0xC0000022;
    return klrtlMd5File(path, md5, sha1, size);
}

static void FakeDrivers(void (*visit)(PCWSTR, void*), void* context) {
    for (auto& d : g_core.drivers) visit(d.c_str(), context);
}

static PMX_STRING FakeKnownLocation(ULONG, PCWSTR) {
    // Ignores the requested location. An empty databasePath means that no location is known, which
    // is reported as null.
    return g_core.databasePath.empty() ? nullptr : rtlCreateString(g_core.databasePath.c_str());
}

void InstallCore() {
    // Starts from the real table, so entries not replaced below still reach the real library.
    brannock::CoreApi api = brannock::KelbrycoreApi();
    api.init = FakeInit;
    api.cleanup = FakeCleanup;
    api.processUpdate = FakeProcessUpdate;
    api.serviceUpdate = FakeServiceUpdate;
    api.networkUpdate = FakeNetworkUpdate;
    api.createModuleProvider = api.createHandleProvider = api.createThreadProvider = FakeCreateProvider;
    api.moduleUpdate = api.handleUpdate = api.threadUpdate = FakeProviderUpdate;
    api.enumProcessItems = FakeEnumProcessItems;
    api.enumNetworkItemsByProcessId = FakeEnumNetwork;
    api.enumDeadProcessRecords = FakeEnumDead;
    api.dereferenceProcessRecord = FakeDerefRecord;
    api.querySystemInfo = FakeSystemInfo;
    api.md5File = FakeMd5;
    api.enumDriverImagePaths = FakeDrivers;
    api.getKnownLocation = FakeKnownLocation;
    brannock::g_core = api;
}

// ---------------------------------------------------------------- recording network library

static int FakeNetInit(NetEventCallback) { return 1; }
static int FakeNetTerm() { return 0; }
// Fails until a test sets resolveOk, as its default is 0.
static int FakeResolve() { return g_net.resolveOk; }
static int FakeLogin(NetLoginRecord*) {
    g_net.logins++;
    return g_net.acceptLogin;
}
static int FakeLogout(NetSessionRecord*) {
    g_net.logouts++;
    return 1;
}
static int FakeKeepAlive(NetSessionRecord* r) {
    // Records with another value are answered with success but not counted.
    if (r->value == 100) g_net.keepAlives++;
    return 1;
}
static int FakeTrack(NetTrackFileRecord* r) {
    // Stored by value, so a test can look at the fields after the call has returned.
    g_net.tracked.push_back(*r);
    return 1;
}
static int FakeSysver(void*) {
    g_net.sysverQueries++;
    return 1;
}
static int FakeEngines() {
    g_net.engineQueries++;
    return 1;
}
static int FakeQuery(CloudQueryRequest* r) {
    g_net.queries.push_back(*r);
    return 1;
}
static int FakeSample(NetThroughputSample** a, NetThroughputSample** b) {
    *a = *b = nullptr;
    return 1;
}
static int FakeTotals(UINT32* a, UINT32* b, UINT32* c) {
    // A missing third pointer fails the call before the first two are written.
    if (!c) return 0;
    *a = 7;
    *b = 9;
    return 1;
}
static int FakeRefresh() {
    g_net.refreshes++;
    return 1;
}
static int FakeIndex() { return 3; }

void InstallNet() {
    // The entries are matched by position. Several of these functions have the same signature, so
    // two swapped names would still compile.
    brannock::NetApi api = {FakeNetInit, FakeNetTerm, FakeResolve, FakeLogin,  FakeLogout, FakeKeepAlive, FakeTrack,
                            FakeSysver,  FakeEngines, FakeQuery,   FakeSample, FakeTotals, FakeRefresh,   FakeIndex};
    brannock::g_net = api;
}

// Reads g_clock at the time of the call, so Advance takes effect without installing the clock
// again.
static ULONGLONG ClockSeconds() { return g_clock.seconds; }
static ULONGLONG ClockMs() { return g_clock.ms; }
void InstallClock() { brannock::g_clock = brannock::ClockApi{ClockSeconds, ClockMs}; }

// ---------------------------------------------------------------- recording observers

static void Record(UINT32 channel, ObserverEvent* e) { g_seen.push_back({channel, *e}); }
// An observer is handed the event without its channel, so each recorded channel needs a function
// of its own.
void RecordChannel1(ObserverEvent* e) { Record(1, e); }
void RecordChannel2(ObserverEvent* e) { Record(2, e); }
void RecordChannel4(ObserverEvent* e) { Record(4, e); }
void RecordChannel8(ObserverEvent* e) { Record(8, e); }
void RecordChannel16(ObserverEvent* e) { Record(16, e); }
void RecordChannel32(ObserverEvent* e) { Record(32, e); }

std::vector<Seen> SeenOn(UINT32 channel) {
    std::vector<Seen> out;
    for (auto& s : g_seen)
        if (s.channel == channel) out.push_back(s);
    return out;
}

void ResetAll() {
    static bool started = false;
    // The libraries, the event subscriptions and the object types are set up once per process. The
    // rest of the function runs for every test.
    if (!started) {
        rtlInitializeBaseLibrary();
        coreInitializeCoreLibrary(-1);
        brannock::schedSubscribeProviderEvents();
        brannock::cloudsecCreateObjectTypes();
        started = true;
    }
    brannock::schedCloseQueueForTest();
    brannock::schedResetObserversForTest();
    brannock::schedResetBridgeForTest();
    brannock::cloudsecResetForTest();
    brannock::cloudsecResetLoginForTest();
    brannock::cloudsecResetTraceForTest();
    // Must come before the assignment below, which would lose the pointers and with them the
    // references.
    for (auto n : g_core.connections) ObrtlDereferenceObject(n);
    g_core = Core();
    g_net = Net();
    g_clock = Clock();
    g_seen.clear();
    InstallCore();
    InstallNet();
    InstallClock();
    // Opened last, so commands are accepted only once the fakes are in place.
    brannock::schedOpenQueueForTest();
}

std::wstring TempDir() {
    WCHAR base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // GetTempPathW ends its result with a backslash, so none is added.
    std::wstring dir = std::wstring(base) + L"brannock-tests";
    // The call fails when the folder is already there, which is fine, so the result is not looked
    // at.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::wstring WriteTempFile(const std::wstring& name, const std::string& content) {
    std::wstring path = TempDir() + L"\\" + name;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    if (!content.empty()) WriteFile(f, content.data(), (DWORD)content.size(), &put, nullptr);
    CloseHandle(f);
    return path;
}

}  // namespace fakes
