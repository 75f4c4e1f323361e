// The observer registry: channel -> callbacks in registration order.
#include "sched_internal.h"
#include <map>
#include <vector>

namespace brannock {

namespace {
MX_QUEUED_LOCK g_observerLock = MX_QUEUED_LOCK_INIT;
// A channel stays in the map once registered, so it keeps counting as observed.
std::map<UINT32, std::vector<ObserverProc>>* g_channels;

std::map<UINT32, std::vector<ObserverProc>>& Channels() {
    // Created at the first registration, which may come before start-up; always under the lock.
    if (!g_channels) g_channels = new std::map<UINT32, std::vector<ObserverProc>>();
    return *g_channels;
}
}  // namespace

bool schedHasObservers(UINT32 channel) {
    rtlAcquireQueuedLockShared(&g_observerLock);
    bool has = g_channels && g_channels->count(channel) != 0;
    rtlReleaseQueuedLockShared(&g_observerLock);
    return has;
}

// Reads the entry at index under the lock; false past the end.
static bool ObserverAt(UINT32 channel, size_t index, ObserverProc* proc) {
    bool found = false;
    rtlAcquireQueuedLockShared(&g_observerLock);
    if (g_channels) {
        auto it = g_channels->find(channel);
        if (it != g_channels->end() && index < it->second.size()) {
            *proc = it->second[index];
            found = true;
        }
    }
    rtlReleaseQueuedLockShared(&g_observerLock);
    return found;
}

void schedNotifyObservers(UINT32 channel, ObserverEvent* event) {
    ObserverProc proc;
    // The lock is never held while a callback runs; the count is read again after each call.
    for (size_t i = 0; ObserverAt(channel, i, &proc); ++i) {
        if (proc) proc(event);
    }
}

void schedRemoveObserver(UINT32 channel, ObserverProc proc) {
    if (!proc) return;
    rtlAcquireQueuedLockExclusive(&g_observerLock);
    if (g_channels) {
        auto it = g_channels->find(channel);
        if (it != g_channels->end()) {
            auto& procs = it->second;
            for (auto p = procs.begin(); p != procs.end(); ++p) {
                if (*p == proc) {
                    procs.erase(p);
                    break;
                }
            }
        }
    }
    rtlReleaseQueuedLockExclusive(&g_observerLock);
}

void schedResetObserversForTest() {
    rtlAcquireQueuedLockExclusive(&g_observerLock);
    if (g_channels) g_channels->clear();
    rtlReleaseQueuedLockExclusive(&g_observerLock);
}

}  // namespace brannock

using namespace brannock;

BRANNOCK_API int schedObserverRegister(UINT32 channel, ObserverProc proc) {
    if (!proc) return 0;
    rtlAcquireQueuedLockExclusive(&g_observerLock);
    Channels()[channel].push_back(proc);
    rtlReleaseQueuedLockExclusive(&g_observerLock);
    return 1;
}

BRANNOCK_API int schedObserverRemove(UINT32 channel, ObserverProc proc) {
    schedPostCommand(0, CmdRemoveObserver, channel, (PVOID)proc);
    return 1;
}
