// Brannock: the scheduling core of Torvane.
//
// One worker thread does all of Brannock's work: it runs queued commands, Kelbrycore's provider
// passes, every observer callback and a tick after each full second without commands. Views
// register an ObserverProc on a channel; queries are queued and answered by an ObserverEvent on
// that channel, on the worker. A few exports answer at once from Brannock's tables (marked
// "synchronous" below).
//
// Ownership: items and lists carried by an ObserverEvent are valid during the call only; an
// observer that keeps one takes its own reference (ObrtlReferenceObject), and one that keeps a
// list's items references each. Exports that hand out an object add a reference for the caller,
// who releases it with ObrtlDereferenceObject.
#pragma once
#include <windows.h>
#include <mobrelix/mobrelix.h>
#include <kelbrycore/kelbrycore.h>
#include <kelbrynet/kelbrynet.h>

#ifdef __cplusplus
#define BRANNOCK_EXTERN_C extern "C"
#else
#define BRANNOCK_EXTERN_C
#endif

#ifdef BRANNOCK_BUILD
#define BRANNOCK_API BRANNOCK_EXTERN_C __declspec(dllexport)
#else
#define BRANNOCK_API BRANNOCK_EXTERN_C __declspec(dllimport)
#endif

// ---------------------------------------------------------------------------------------------
// Channels (one registration names one channel)

#define SCHED_CHANNEL_PROCESS 1        // processes and the details of the process last asked for
#define SCHED_CHANNEL_SERVICE 2        // services and drivers
#define SCHED_CHANNEL_NETWORK 4        // connections of all processes
#define SCHED_CHANNEL_PROCESS_TRACE 8  // records of processes that have ended
#define SCHED_CHANNEL_GLOBALSTAT 16    // global statistics, once per tick
#define SCHED_CHANNEL_CLOUDSEC 32      // cloud security

// Event categories
#define SCHED_CATEGORY_PROCESS 0          // item: EX_PROCESS_ITEM (channel 1)
#define SCHED_CATEGORY_MODULE 1           // item: EX_MODULE_ITEM (channel 1)
#define SCHED_CATEGORY_HANDLE 2           // item: EX_HANDLE_ITEM (channel 1)
#define SCHED_CATEGORY_THREAD 3           // item: EX_THREAD_ITEM (channel 1)
#define SCHED_CATEGORY_PROCESS_NETWORK 4  // item: EX_NETWORK_ITEM of one process (channel 1)
#define SCHED_CATEGORY_FILEMON 5          // pid only (channel 1)
#define SCHED_CATEGORY_SERVICE 7          // item: EX_SERVICE_ITEM (channel 2)
#define SCHED_CATEGORY_NETWORK 8          // item: EX_NETWORK_ITEM of any process (channel 4)
#define SCHED_CATEGORY_GLOBALSTAT 9       // param: SystemInfoBlock* (channel 16)
#define SCHED_CATEGORY_PROCESS_TRACE 10   // param: PMX_LIST of EX_PROCESS_RECORD* by name (channel 8)
#define SCHED_CATEGORY_CLOUDSEC 12        // param: sub-kind (channel 32)

// Actions
#define SCHED_ACTION_ADDED 0
#define SCHED_ACTION_REMOVED 1
#define SCHED_ACTION_MODIFIED 2
#define SCHED_ACTION_UPDATED 3  // pass finished; always 3 in category 12

// Cloud sub-kinds (category 12, in the param word)
#define SCHED_CLOUD_ENGINE_LIST 0      // count, PMX_LIST of CloudsecAntiItem*
#define SCHED_CLOUD_FILE_RESULTS 1     // 0, CloudsecTrackItem* whose results were stored or asked for
#define SCHED_CLOUD_UPLOAD_PROGRESS 2  // 0, CloudsecTrackItem* with the progress fields
#define SCHED_CLOUD_HISTORY 3          // count, PMX_LIST of CloudsecTrackItem* that have results
#define SCHED_CLOUD_ALL_FILES 4        // count, PMX_LIST of every CloudsecTrackItem*
#define SCHED_CLOUD_SYSVER_STATS 5     // 0, CloudSysverStats*
#define SCHED_CLOUD_SERVER_RATING 6    // 0, CloudsecTrackItem* with the server's counts

// ---------------------------------------------------------------------------------------------
// Events

// Five pointer-sized words; a word that carries an object holds its address, a parameter of -1
// is sign-extended (read it as (LONG)(INT_PTR)Param or compare with SCHED_PARAM_ALL).
typedef struct ObserverEvent {
    UINT_PTR Category;
    UINT_PTR Action;
    UINT_PTR Param;  // pid, 0 for services, -1 for global connections; category 9 the
                     // SystemInfoBlock, 10 the record list, 12 the sub-kind
    UINT_PTR ItemOrCount;
    UINT_PTR ListOrItem;
} ObserverEvent;

#define SCHED_PARAM_ALL ((UINT_PTR)(INT_PTR)-1)

// Runs on the Brannock worker; may still be called for a short while after schedObserverRemove
// returned, so a view clears its own state first and makes the callback do nothing meanwhile.
typedef void (*ObserverProc)(ObserverEvent* event);

// ---------------------------------------------------------------------------------------------
// Global statistics (category 9): refilled on the worker in every tick; copy it in the callback.

typedef struct SystemInfoBlock {
    EX_SYSTEM_INFO Core;   // Kelbrycore's figures and CPU history rings
    UINT64 BytesReceived;  // only the low 32 bits are filled
    UINT64 BytesSent;
    NetThroughputSample* ReceivedRing;  // NET_THROUGHPUT_SLOTS samples each
    NetThroughputSample* SentRing;
    UINT32 NewestSampleIndex;  // index of the newest sample in both rings
} SystemInfoBlock;

// The machine's Windows version among other users' (sub-kind 5), in the order of the server's
// answer. Counts as known while MachinesKnown is not 0.
typedef struct CloudSysverStats {
    double SameShare;      // MachinesSame / MachinesKnown
    double NewerShare;     // MachinesNewer / MachinesKnown
    UINT64 MachinesKnown;  // machines whose system the server knows
    UINT64 MachinesSame;   // with the same system as this one
    UINT64 MachinesNewer;  // with a newer one
    UINT64 MachinesOlder;  // with an older one
} CloudSysverStats;

// ---------------------------------------------------------------------------------------------
// Cloud-security objects (Mobrelix reference-counted objects; read only outside Brannock).

// An antivirus engine of the cloud service.
typedef struct CloudsecAntiItem {
    PMX_STRING EngineName;
    PMX_STRING Text2;
    PMX_STRING Country;
    PMX_STRING Text4;
    PMX_STRING EngineVersion;
    PMX_STRING DatabaseVersion;
    UINT32 Value;           // the engine record's 16-bit field
    UINT64 DatabaseTime;    // seconds since 1970
    UINT64 LastUpdateTime;  // seconds since 1970
    UINT64 Value3;
} CloudsecAntiItem;

// One engine's verdict on one file.
typedef struct CloudsecResultItem {
    CloudsecAntiItem* Engine;  // referenced by the result
    PMX_STRING ResultText;     // the virus name, or "no found" when nothing was found
    UINT64 Time;               // when the result was stored, seconds since 1970
} CloudsecResultItem;

#define CLOUDSEC_NOT_FOUND_TEXT L"no found"

// CloudsecTrackItem.Kind
#define CLOUDSEC_KIND_EXE 0
#define CLOUDSEC_KIND_DLL 1
#define CLOUDSEC_KIND_SYS 2
#define CLOUDSEC_KIND_OTHER 3

// CloudsecTrackItem.State
#define CLOUDSEC_STATE_NEW 0         // not hashed yet
#define CLOUDSEC_STATE_HASHED 1      // hashed, trace record due
#define CLOUDSEC_STATE_SENT 2        // trace record sent, waiting for the server
#define CLOUDSEC_STATE_ANSWERED 3    // rated by the server
#define CLOUDSEC_STATE_UNREADABLE 4  // the file could not be read; never sent

// The six counts of the server's answer to a traced file, in the answer's order.
typedef struct CloudsecServerCounts {
    UINT32 Md5Reports;             // reports of this MD5 from every machine
    UINT32 Md5ReportsHere;         // reports of this MD5 from this machine
    UINT32 TotalUsers;             // machines the server knows
    UINT32 SameFileUsers;          // machines that reported this MD5
    UINT32 SameNameUsers;          // machines that reported a file of this name
    UINT32 SameNameSameFileUsers;  // of those, the machines whose copy has this MD5
} CloudsecServerCounts;

// One traced program file. Numeric fields may change while a view holds the item (the server's
// and the cloud service's answers arrive on another thread); the string fields never change.
// Results: take the list with schedReferenceTrackItemResults, not from the field, so that a
// new answer replacing it cannot free it while the list is walked.
typedef struct CloudsecTrackItem {
    PMX_STRING Path;  // full path, lower case in A-Z
    BYTE Md5[16];     // all zero until hashed
    BYTE Digest2[20];
    BYTE IsExe;  // the path contains ".exe"
    BYTE InUse;  // seen loaded by a process, or a driver's image
    BYTE Asked;  // submitted to the cloud query
    PMX_STRING BaseName;
    UINT32 Kind;                        // CLOUDSEC_KIND_*
    UINT64 Size;                        // bytes
    MX_IMAGE_VERSION_INFO VersionInfo;  // fields NULL when the file is no image or has none; for an
                                        // item from filetrace.db, NULL until Brannock first needs them
    PMX_STRING Machine;                 // "i386", "AMD64", "IA64", "Unknown"; NULL when no image
    PMX_STRING Subsystem;               // "Windows GUI", ...; NULL when no image
    UINT64 Checksum;
    UINT64 LastWriteTime;         // FILETIME
    UINT64 ImageTimeStamp;        // seconds since 1970
    UINT32 State;                 // CLOUDSEC_STATE_*
    UINT64 LastSendTime;          // seconds since 1970
    UINT32 Sends;                 // trace records sent
    double VelloxIndex;           // SameNameSameFileUsers / SameNameUsers (0 when that is 0)
    double Ownership;             // SameFileUsers / TotalUsers (0 when that is 0)
    CloudsecServerCounts Counts;  // the server's trace answer
    UINT32 HasResults;            // 1 once engine results were stored
    UINT64 LastQueryTime;         // seconds since 1970 of the last cloud query
    double Suspicion;             // share of results that found something (0..1)
    PMX_LIST Results;             // CloudsecResultItem*; NULL until results arrive (see above)
    UINT32 UploadPort;
    UINT32 UploadValue;
    UINT64 UploadValue1;
    UINT64 UploadValue2;
    UINT64 BytesUploaded;
} CloudsecTrackItem;

// ---------------------------------------------------------------------------------------------
// Start and stop (GUI thread, once each)

// Always 1. Register channel-1 observers before it to hear the first process pass.
BRANNOCK_API int schedStartupLibrary(HINSTANCE instance, UINT32 flag);
// Stops the worker, saves filetrace.db, logs out and stops Kelbrynet and Kelbrycore. A second
// call returns 1 and does nothing.
BRANNOCK_API int schedCleanupLibrary(void);

// ---------------------------------------------------------------------------------------------
// Observers

// Synchronous; 0 for a NULL proc. The same proc may be registered twice and is then called twice.
BRANNOCK_API int schedObserverRegister(UINT32 channel, ObserverProc proc);
// Queues the removal of the first matching registration; returns 1.
BRANNOCK_API int schedObserverRemove(UINT32 channel, ObserverProc proc);

// ---------------------------------------------------------------------------------------------
// Queued queries: they return 1 when the request was queued, 0 otherwise; the answer comes as
// an ObserverEvent on the channel named.

BRANNOCK_API int schedQueryProcModules(UINT32 pid);       // channel 1, category 1
BRANNOCK_API int schedQueryProcHandlesTable(UINT32 pid);  // channel 1, category 2
BRANNOCK_API int schedQueryProcThreadslist(UINT32 pid);   // channel 1, category 3
BRANNOCK_API int schedQueryProcNetstat(UINT32 pid);       // channel 1 category 4 and channel 4; -1 clears
BRANNOCK_API int schedQueryProcFilemon(UINT32 pid);       // no answer
BRANNOCK_API int schedQueryProcRegmon(UINT32 pid);        // no answer
BRANNOCK_API int schedQueryGlobalDriversvc(void);         // channel 2, category 7
BRANNOCK_API int schedQueryGlobalNetworkinfo(void);       // channel 4, category 8
BRANNOCK_API int schedQueryGlobalProcessTrace(void);      // channel 8, category 10
BRANNOCK_API int schedQueryCloudsecAntivirtusList(void);  // channel 32, sub-kind 0 (twice: known, then answered)
BRANNOCK_API int schedQueryCloudsecHistory(void);         // channel 32, sub-kind 3
BRANNOCK_API int schedQueryCloudsecHistoryFileAntiResult(PCWSTR path);  // sub-kind 1 when results exist
BRANNOCK_API int schedQueryGlobalModules(void);                         // channel 32, sub-kind 4
BRANNOCK_API int schedCancelUploadCloudsecFile(PCWSTR path);            // 0 for NULL; no answer

// The cloud query of one file (both exports do the same; call the second only when the first
// returned 1). 0 for NULL, a path of 260 units or more, a file larger than 20 MiB, or a path
// equal to the one still pending (without regard to case).
BRANNOCK_API int schedQueryOrUploadCloudsecFileinfoSerialization(PCWSTR path);
BRANNOCK_API int schedQueryOrUploadCloudsecFileinfo(PCWSTR path);
// For a caller that gave up waiting for the answer to its query of this file: when the path is
// the pending one (without regard to case), it is pending no longer, so that the next request
// for the file goes out. 1 when it was pending; another file's pending path stays.
BRANNOCK_API int schedReleaseCloudsecPendingPath(PCWSTR path);

// Fills the global statistics and posts them on channel 16 (run by the tick).
BRANNOCK_API int schedSysQueryGlobalstat(void);

// ---------------------------------------------------------------------------------------------
// Synchronous queries

// 1 and a referenced item, or 0 when out is NULL or the path is not traced.
BRANNOCK_API int schedQueryFileCloudTraceInfo(PCWSTR path, CloudsecTrackItem** out);
// 1 when the path is traced and has a result list (also an empty one).
BRANNOCK_API int schedQueryCloudsecHistoryExists(PCWSTR path);
// 0 while the server login is not live; else 1, and sub-kind 5 follows on channel 32.
BRANNOCK_API int schedQueryCloudsecSysverstat(void);
// The item's current result list, referenced (release it with ObrtlDereferenceObject; its items
// stay valid while the list is held), or NULL when the item has none.
BRANNOCK_API PMX_LIST schedReferenceTrackItemResults(CloudsecTrackItem* item);
