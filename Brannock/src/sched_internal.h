// The scheduling core's internal operations, shared between its source files.
#pragma once
#include <brannock/brannock.h>
#include "core_api.h"
#include "seams.h"
#include <string>

namespace brannock {

// ------------------------------------------------------------------ commands (frame.cpp)

enum SchedCode : UINT32 {
    CmdRemoveObserver = 1,
    CmdServicePass = 3,
    CmdNetworkPass = 4,
    CmdSelectModules = 7,
    CmdSelectHandles = 8,
    CmdSelectThreads = 9,
    CmdSetNetworkFilter = 10,
    CmdFilemonQuery = 11,
    CmdRegmonQuery = 12,
    CmdGlobalStat = 13,
    CmdProcessTrace = 14,
    CmdEngineQuery = 15,
    CmdQueryOrUpload = 16,
    CmdHistoryQuery = 17,
    CmdFileResultsQuery = 18,
    CmdAllFilesQuery = 19,
    CmdCancelUpload = 20,
    CmdProcessAdded = 21,
    CmdProcessRemoved = 22,
    CmdProcessModified = 23,
    CmdProcessesUpdated = 24,
    CmdModuleAdded = 25,
    CmdModuleModified = 27,
    CmdModulesUpdated = 28,
    CmdHandleAdded = 29,
    CmdHandleModified = 31,
    CmdHandlesUpdated = 32,
    CmdThreadAdded = 33,
    CmdThreadModified = 35,
    CmdThreadsUpdated = 36,
    CmdFilemonAdded = 37,
    CmdFilemonRemoved = 38,
    CmdFilemonModified = 39,
    CmdFilemonUpdated = 40,
    CmdServiceAdded = 41,
    CmdServiceRemoved = 42,
    CmdServiceModified = 43,
    CmdServicesUpdated = 44,
    CmdNetworkAdded = 45,
    CmdNetworkRemoved = 46,
    CmdNetworkModified = 47,
    CmdNetworkUpdated = 48,
    CmdEngineList = 50,
    CmdUploadProgress = 52,
    CmdHistoryList = 53,
    CmdFileResults = 54,
    CmdSysverStats = 55,
    CmdServerRating = 56,
};

// One queued command; the overlapped header comes first because the port carries it.
struct SchedCommand {
    OVERLAPPED Overlapped;
    UINT32 Pid;
    UINT32 Value;
    PVOID Data;
    UINT32 Code;
};

// Queues a command; when it cannot be queued, what it carries is released at once.
void schedPostCommand(UINT32 pid, UINT32 code, UINT32 value, PVOID data);
// Runs one command and frees it (worker only).
void schedDispatchCommand(SchedCommand* command);
// Releases what a command carries, as the dispatcher does after the observers.
void schedReleaseCommandData(UINT32 code, UINT32 pid, PVOID data);
void schedPeriodicRefresh();
void schedTick();
bool schedHasPort();
void schedOpenQueueForTest();
int schedRunQueuedForTest();  // runs what is queued on the caller's thread
void schedCloseQueueForTest();
void schedResetFrameForTest();

// ------------------------------------------------------------------ observers (observers.cpp)

bool schedHasObservers(UINT32 channel);
void schedNotifyObservers(UINT32 channel, ObserverEvent* event);
void schedRemoveObserver(UINT32 channel, ObserverProc proc);
void schedResetObserversForTest();

// ------------------------------------------------------------------ provider bridge (bridge.cpp)

void schedSubscribeProviderEvents();
void schedSelectModuleProvider(UINT32 pid);
void schedSelectHandleProvider(UINT32 pid);
void schedSelectThreadProvider(UINT32 pid);
void schedSetNetworkFilterPid(UINT32 pid);
PMX_LIST schedListProcessTrace();
void schedResetBridgeForTest();

// ------------------------------------------------------------------ cloud objects (cloudsec.cpp)

bool cloudsecCreateObjectTypes();
bool cloudsecTablesReady();
CloudsecTrackItem* cloudsecFindTrackItem(PCWSTR path);         // not referenced
CloudsecTrackItem* cloudsecReferenceTrackItem(PCWSTR path);    // referenced
CloudsecTrackItem* cloudsecCreateTrackItem(PCWSTR path);       // referenced, in no table
CloudsecTrackItem* cloudsecGetOrCreateTrackItem(PCWSTR path);  // referenced
void cloudsecAddTrackItemByMd5(CloudsecTrackItem* item);
void cloudsecRemoveTrackItem(PCWSTR path);
void cloudsecInsertLoadedTrackItem(CloudsecTrackItem* item);
CloudsecTrackItem* cloudsecNewTrackItem();  // zeroed, referenced
// Version texts of loaded items are read from their files when first needed, not at the load.
void cloudsecDeferVersionInfo(CloudsecTrackItem* item);  // before it is in a table
bool cloudsecVersionInfoDeferred(CloudsecTrackItem* item);
void cloudsecReadDeferredVersionInfo(CloudsecTrackItem* item);  // worker; no lock held
// Every track item, referenced, in table order; the caller releases each and the list.
PMX_LIST cloudsecSnapshotTrackItems();
// Every track item that carries this MD5, referenced.
PMX_LIST cloudsecSnapshotTrackItemsByMd5(const BYTE md5[16]);
ULONG cloudsecTrackItemCount();
void cloudsecMarkInUse(PCWSTR path);
void cloudsecLockItems();
void cloudsecUnlockItems();
void cloudsecLockItemsShared();
void cloudsecUnlockItemsShared();
// The track-table change counter: it grows with every change worth saving.
ULONGLONG cloudsecChangeCount();
void cloudsecNoteChange();

CloudsecAntiItem* cloudsecNewEngine();              // zeroed, referenced
CloudsecAntiItem* cloudsecFindEngine(PCWSTR name);  // referenced or NULL
void cloudsecAddEngine(CloudsecAntiItem* engine);   // replaces one of that name
void cloudsecRemoveEngine(PCWSTR name);
PMX_LIST cloudsecSnapshotEngines();  // referenced items
CloudsecResultItem* cloudsecNewResult(CloudsecAntiItem* engine, PCWSTR text, ULONGLONG time);
// Likewise, referencing a text string object that others may share (none: an empty text).
CloudsecResultItem* cloudsecNewResultWithText(CloudsecAntiItem* engine, PMX_STRING text, ULONGLONG time);
PMX_LIST cloudsecNewResultList(ULONG capacity);  // releases its items when deleted
double cloudsecComputeSuspicion(PMX_LIST results);
// Stores the server's six counts (in its answer's order) and the index and ownership made of
// them; the caller holds the item lock.
void cloudsecSetServerCountsLocked(CloudsecTrackItem* item, const UINT32 counters[6]);
void cloudsecRecomputeServerRatiosLocked(CloudsecTrackItem* item);
// Puts a new result list in place (under the item lock) and releases the old one.
void cloudsecSwapResults(CloudsecTrackItem* item, PMX_LIST results);
// Appends to a result list, which takes over the caller's reference.
bool cloudsecAppendResult(PMX_LIST list, CloudsecResultItem* result);
void cloudsecApplySysverAnswer(const NetSysverAnswer* answer);
bool cloudsecFileOverUploadLimit(PCWSTR path);

void cloudsecPostEngineList();
void cloudsecPostHistory();
PMX_LIST cloudsecListTrackItems();
void cloudsecPostFileResults(PCWSTR path);
void cloudsecCancelUpload(PCWSTR path);
bool cloudsecIsUploadCancelled(PCWSTR path);
void cloudsecUncancelUpload(PCWSTR path);

bool cloudsecSetPendingPath(PCWSTR path);  // false when refused
void cloudsecClearPendingPath();
bool cloudsecPendingPathEquals(PCWSTR path);
bool cloudsecReleasePendingPath(PCWSTR path);  // clears it only when it is this path
void cloudsecQueryOrUploadFile(PCWSTR path);

bool cloudsecSysverKnown(CloudSysverStats* copy);
void cloudsecPostSysverStats(const CloudSysverStats& stats);  // command 55 with a copy of them
void cloudsecForgetSysverStats();

void cloudsecReadImageInfo(CloudsecTrackItem* item, PCWSTR path);
void cloudsecResetForTest();

// Lower-cases A-Z only.
std::wstring cloudsecFoldPath(PCWSTR path);
bool cloudsecFoldedEquals(PCWSTR a, PCWSTR b);

// ------------------------------------------------------------------ login (login.cpp)

struct LoginSnapshot {
    UINT32 State;
    UINT32 Action;
    ULONGLONG KeepAliveSeconds;
    ULONGLONG LoginAnswerTime;
    ULONGLONG LastServerMessageTime;
    NetLoginAnswer LoginAnswer;
};

void cloudsecSetServerState(UINT32 state, UINT32 action);
void cloudsecServerTick();
bool cloudsecIsServerLive();
bool cloudsecOtherFilesAllowed();
void cloudsecLogoutOnCleanup();
int cloudsecOnNetMessage(UINT32 channel, UINT32 type, void* data, UINT32 size);
LoginSnapshot cloudsecLoginSnapshot();
void cloudsecResetLoginForTest();

// ------------------------------------------------------------------ tracing (filetrace.cpp)

void cloudsecPeriodicWork();
bool cloudsecIsTraceReady();
void cloudsecMarkFilesInUse();
void cloudsecSendTrackFileInfo(bool executables);
void cloudsecBuildTrackFileInfo(CloudsecTrackItem* item, NetTrackFileRecord* record);
void cloudsecResetTraceForTest();
// The database's place in the application-data folder; NULL when it cannot be built.
PMX_STRING cloudsecDatabasePath();

// ------------------------------------------------------------------ database (filetrace_db.cpp)

bool filetraceSave(PCWSTR path);
// True when the file was read (its records may still be damaged); *withResults, when asked, counts
// the loaded items that have engine results.
bool filetraceLoad(PCWSTR path, ULONG* withResults = nullptr);

}  // namespace brannock
