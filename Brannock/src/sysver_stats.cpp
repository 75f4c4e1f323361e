// The system-version statistics: how many machines the server knows with this machine's
// Windows, a newer one or an older one, as its last answer gave them.
#include "sched_internal.h"

namespace brannock {

namespace {

MX_QUEUED_LOCK g_sysverLock = MX_QUEUED_LOCK_INIT;
CloudSysverStats g_sysver;

}  // namespace

bool cloudsecSysverKnown(CloudSysverStats* copy) {
    rtlAcquireQueuedLockShared(&g_sysverLock);
    bool known = g_sysver.MachinesKnown != 0;
    if (copy) *copy = g_sysver;
    rtlReleaseQueuedLockShared(&g_sysverLock);
    return known;
}

// The observers read the block on the worker while the next answer may be stored on
// Kelbrynet's: each notification carries its own copy, released with its command.
void cloudsecPostSysverStats(const CloudSysverStats& stats) {
    if (void* block = rtlAllocateCopy(&stats, sizeof(stats))) schedPostCommand(0, CmdSysverStats, 0, block);
}

void cloudsecApplySysverAnswer(const NetSysverAnswer* answer) {
    rtlAcquireQueuedLockExclusive(&g_sysverLock);
    ZeroMemory(&g_sysver, sizeof(g_sysver));
    g_sysver.MachinesKnown = answer->count1;
    g_sysver.MachinesSame = answer->count2;
    g_sysver.MachinesNewer = answer->count3;
    g_sysver.MachinesOlder = answer->count4;
    if (answer->count1) {
        g_sysver.SameShare = (double)answer->count2 / (double)answer->count1;
        g_sysver.NewerShare = (double)answer->count3 / (double)answer->count1;
    }
    const CloudSysverStats stored = g_sysver;
    rtlReleaseQueuedLockExclusive(&g_sysverLock);
    cloudsecPostSysverStats(stored);
}

void cloudsecForgetSysverStats() {
    rtlAcquireQueuedLockExclusive(&g_sysverLock);
    ZeroMemory(&g_sysver, sizeof(g_sysver));
    rtlReleaseQueuedLockExclusive(&g_sysverLock);
}

}  // namespace brannock
