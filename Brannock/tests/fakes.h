// Synthetic Kelbrycore snapshots, a recording network library, a settable clock and a
// recording observer for the scheduling-core tests.
#pragma once
#include "sched_internal.h"
#include <string>
#include <map>
#include <vector>

namespace fakes {

// Objects of this type count their deletions, so tests can see every reference returned.
extern LONG g_deleted;
PMX_OBJECT_TYPE CountedType();
template <typename T>
T* NewCounted() {
    PVOID p = nullptr;
    ObrtlCreateObject(&p, sizeof(T), CountedType());
    ZeroMemory(p, sizeof(T));
    return static_cast<T*>(p);
}
PEX_PROCESS_ITEM MakeProcess(ULONG pid, PCWSTR path);
PEX_MODULE_ITEM MakeModule(PCWSTR path);
PEX_NETWORK_ITEM MakeConnection(ULONG pid);
PEX_PROCESS_RECORD MakeRecord(PCWSTR name);

// A scripted Kelbrycore: process passes report what the test put into the next pass.
struct Core {
    std::vector<PEX_PROCESS_ITEM> added, removed;             // raised by the next process pass
    std::vector<std::pair<ULONG, std::wstring>> modules;      // (pid, path) for module providers
    std::map<ULONG, std::vector<std::wstring>> modulesByPid;  // the same for large snapshots
    std::vector<PEX_NETWORK_ITEM> connections;                // raised as added by every network pass
    std::vector<std::wstring> deadNames;                      // records of ended processes
    std::vector<std::wstring> unreadable;                     // paths whose hashing fails
    std::vector<std::wstring> drivers;
    std::wstring databasePath;
    int processPasses = 0, servicePasses = 0, networkPasses = 0, providersCreated = 0, md5Calls = 0;
};
extern Core g_core;
void InstallCore();

struct Net {
    int resolveOk = 0;
    int logins = 0, logouts = 0, keepAlives = 0, sysverQueries = 0, engineQueries = 0, refreshes = 0;
    int acceptLogin = 1;
    std::vector<NetTrackFileRecord> tracked;
    std::vector<CloudQueryRequest> queries;
};
extern Net g_net;
void InstallNet();

struct Clock {
    ULONGLONG seconds = 1700000000;
    ULONGLONG ms = 1000000;
    void Advance(ULONGLONG s) {
        seconds += s;
        ms += s * 1000;
    }
};
extern Clock g_clock;
void InstallClock();

// Every event a recording observer saw, with the pid of the item it carried.
struct Seen {
    UINT32 channel;
    ObserverEvent event;
};
extern std::vector<Seen> g_seen;
void RecordChannel1(ObserverEvent* e);
void RecordChannel2(ObserverEvent* e);
void RecordChannel4(ObserverEvent* e);
void RecordChannel8(ObserverEvent* e);
void RecordChannel16(ObserverEvent* e);
void RecordChannel32(ObserverEvent* e);
std::vector<Seen> SeenOn(UINT32 channel);

// A fresh scheduling core with the fakes installed and a queue run by the test itself.
void ResetAll();

std::wstring TempDir();
std::wstring WriteTempFile(const std::wstring& name, const std::string& content);

}  // namespace fakes
