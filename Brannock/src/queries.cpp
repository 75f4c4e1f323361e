// The query exports and the global statistics block.
#include "sched_internal.h"

namespace brannock {
namespace {

// Static because the global statistics command carries its address and can run after the export
// has returned.
SystemInfoBlock g_systemInfo;

// The pid travels as both the command's Pid and its Value. A result of 1 means the command was
// handed over, not that the query has run; results reach the observers later.
int Post(UINT32 pid, UINT32 code) {
    if (!schedHasPort()) return 0;
    schedPostCommand(pid, code, pid, nullptr);
    return 1;
}

// The command carries its own copy, so the caller may free the path on return. The copy is
// released with the command, also when queuing fails.
int PostPath(UINT32 code, PCWSTR path) {
    if (!path || !schedHasPort()) return 0;
    PMX_STRING copy = rtlCreateString(path);
    if (!copy) return 0;
    schedPostCommand(0, code, 0, copy);
    return 1;
}

// Both query-or-upload exports: checks and the pending path on the caller's thread.
int QueryOrUpload(PCWSTR path) {
    // The bounded length test stops at MAX_PATH units: 259 characters pass, 260 are refused.
    if (!path || wcsnlen(path, MAX_PATH) >= MAX_PATH || !schedHasPort()) return 0;
    if (cloudsecFileOverUploadLimit(path)) return 0;
    // Comes after the other checks, so a path they refuse does not become the pending one.
    if (!cloudsecSetPendingPath(path)) return 0;
    return PostPath(CmdQueryOrUpload, path);
}

}  // namespace
}  // namespace brannock

using namespace brannock;

// Gathers the figures on the caller's thread and queues only the notification. It does not test
// for a port and returns 1 in every case.
BRANNOCK_API int schedSysQueryGlobalstat(void) {
    SystemInfoBlock& block = g_systemInfo;
    g_core.querySystemInfo(&block.Core);
    g_net.getSample(&block.ReceivedRing, &block.SentRing);
    UINT32 received = 0, sent = 0, spare = 0;
    g_net.getTotals(&received, &sent, &spare);
    block.BytesReceived = received;
    block.BytesSent = sent;
    block.NewestSampleIndex = (UINT32)g_net.getArrayIndex();
    schedPostCommand(0, CmdGlobalStat, 0, &block);
    return 1;
}

BRANNOCK_API int schedQueryProcModules(UINT32 pid) { return Post(pid, CmdSelectModules); }
BRANNOCK_API int schedQueryProcHandlesTable(UINT32 pid) { return Post(pid, CmdSelectHandles); }
BRANNOCK_API int schedQueryProcThreadslist(UINT32 pid) { return Post(pid, CmdSelectThreads); }
BRANNOCK_API int schedQueryProcNetstat(UINT32 pid) { return Post(pid, CmdSetNetworkFilter); }
BRANNOCK_API int schedQueryProcFilemon(UINT32 pid) { return Post(pid, CmdFilemonQuery); }
BRANNOCK_API int schedQueryProcRegmon(UINT32 pid) { return Post(pid, CmdRegmonQuery); }
BRANNOCK_API int schedQueryGlobalDriversvc(void) { return Post(0, CmdServicePass); }
BRANNOCK_API int schedQueryGlobalNetworkinfo(void) { return Post(0, CmdNetworkPass); }
BRANNOCK_API int schedQueryGlobalProcessTrace(void) { return Post(0, CmdProcessTrace); }
BRANNOCK_API int schedQueryCloudsecAntivirtusList(void) { return Post(0, CmdEngineQuery); }
BRANNOCK_API int schedQueryCloudsecHistory(void) { return Post(0, CmdHistoryQuery); }
BRANNOCK_API int schedQueryGlobalModules(void) { return Post(0, CmdAllFilesQuery); }
BRANNOCK_API int schedQueryCloudsecHistoryFileAntiResult(PCWSTR path) { return PostPath(CmdFileResultsQuery, path); }

// Acts at once on the caller's thread instead of going through the queue.
BRANNOCK_API int schedReleaseCloudsecPendingPath(PCWSTR path) { return cloudsecReleasePendingPath(path) ? 1 : 0; }

// Returns 1 for any non-null path, even when PostPath could not post the command.
BRANNOCK_API int schedCancelUploadCloudsecFile(PCWSTR path) {
    if (!path) return 0;
    PostPath(CmdCancelUpload, path);
    return 1;
}

BRANNOCK_API int schedQueryOrUploadCloudsecFileinfoSerialization(PCWSTR path) { return QueryOrUpload(path); }
BRANNOCK_API int schedQueryOrUploadCloudsecFileinfo(PCWSTR path) { return QueryOrUpload(path); }

// On success the caller owns a reference to the item and must release it; on failure *out is NULL.
BRANNOCK_API int schedQueryFileCloudTraceInfo(PCWSTR path, CloudsecTrackItem** out) {
    if (!out) return 0;
    *out = cloudsecReferenceTrackItem(path);
    return *out ? 1 : 0;
}

// Being tracked is not enough: the item must have a result list, though an empty one counts.
BRANNOCK_API int schedQueryCloudsecHistoryExists(PCWSTR path) {
    CloudsecTrackItem* item = cloudsecReferenceTrackItem(path);
    if (!item) return 0;
    cloudsecLockItemsShared();
    int exists = item->Results ? 1 : 0;
    cloudsecUnlockItemsShared();
    ObrtlDereferenceObject(item);
    return exists;
}

// Needs a live server even when the statistics are already known. Known ones are posted straight
// away; otherwise a request goes out and its answer arrives through cloudsecOnNetMessage. The
// result is 1 even if that send fails.
BRANNOCK_API int schedQueryCloudsecSysverstat(void) {
    if (!cloudsecIsServerLive()) return 0;
    CloudSysverStats known;
    if (cloudsecSysverKnown(&known)) {
        cloudsecPostSysverStats(known);
    } else {
        BYTE block[24] = {};
        g_net.sendSysverStat(block);
    }
    return 1;
}

BRANNOCK_API PMX_LIST schedReferenceTrackItemResults(CloudsecTrackItem* item) {
    if (!item) return nullptr;
    cloudsecLockItemsShared();
    // The reference is taken under the lock, since cloudsecSwapResults could otherwise release the
    // list between the read and the reference. The caller releases it.
    PMX_LIST list = item->Results ? (PMX_LIST)ObrtlReferenceObject(item->Results) : nullptr;
    cloudsecUnlockItemsShared();
    return list;
}
