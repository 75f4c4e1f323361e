// Queued locks, init-once, callback objects and serialized lists.
#include <mobrelix/mobrelix.h>

static_assert(sizeof(MX_QUEUED_LOCK) == sizeof(SRWLOCK), "a queued lock is a slim reader-writer lock");
static_assert(sizeof(MX_INITONCE) == sizeof(INIT_ONCE), "init-once is the system's one-time initialisation");

namespace {

PSRWLOCK Srw(PMX_QUEUED_LOCK lock) { return reinterpret_cast<PSRWLOCK>(lock); }

}  // namespace

MOBRELIX_API VOID rtlInitializeQueuedLock(PMX_QUEUED_LOCK Lock) {
    if (Lock) InitializeSRWLock(Srw(Lock));
}

MOBRELIX_API VOID rtlAcquireQueuedLockExclusive(PMX_QUEUED_LOCK Lock) {
    if (Lock) AcquireSRWLockExclusive(Srw(Lock));
}

MOBRELIX_API VOID rtlAcquireQueuedLockShared(PMX_QUEUED_LOCK Lock) {
    if (Lock) AcquireSRWLockShared(Srw(Lock));
}

MOBRELIX_API VOID rtlReleaseQueuedLockExclusive(PMX_QUEUED_LOCK Lock) {
    if (Lock) ReleaseSRWLockExclusive(Srw(Lock));
}

MOBRELIX_API VOID rtlReleaseQueuedLockShared(PMX_QUEUED_LOCK Lock) {
    if (Lock) ReleaseSRWLockShared(Srw(Lock));
}

MOBRELIX_API BOOLEAN rtlTryAcquireQueuedLockExclusive(PMX_QUEUED_LOCK Lock) {
    return Lock && TryAcquireSRWLockExclusive(Srw(Lock));
}

MOBRELIX_API BOOLEAN rtlBeginInitOnce(PMX_INITONCE InitOnce) {
    if (!InitOnce) return FALSE;
    BOOL pending = FALSE;
    if (!InitOnceBeginInitialize(reinterpret_cast<PINIT_ONCE>(InitOnce), 0, &pending, nullptr)) return FALSE;
    return pending ? TRUE : FALSE;
}

MOBRELIX_API VOID rtlfEndInitOnce(PMX_INITONCE InitOnce) {
    if (InitOnce) InitOnceComplete(reinterpret_cast<PINIT_ONCE>(InitOnce), 0, nullptr);
}

// ---- Callback objects ---------------------------------------------------------------------
//
// The registration list is only touched under the event's exclusive lock, and the lock is
// dropped while a function runs. A raise pins the registration it is about to call (Busy)
// so that an unregistration cannot unlink it under the raiser's feet; the last pin to go
// unlinks a registration that was unregistered meanwhile. A raise keeps a chain of the
// registrations this thread is running, so that an unregistration from inside a callback
// does not wait for itself.

namespace {

struct RunningFrame {
    PMX_CALLBACK_REGISTRATION Registration;
    RunningFrame* Outer;
};

thread_local RunningFrame* t_running;

bool RunningOnThisThread(PMX_CALLBACK_REGISTRATION registration) {
    for (RunningFrame* frame = t_running; frame; frame = frame->Outer) {
        if (frame->Registration == registration) return true;
    }
    return false;
}

void Unlink(PMX_CALLBACK_REGISTRATION registration) {
    PLIST_ENTRY entry = &registration->ListEntry;
    entry->Blink->Flink = entry->Flink;
    entry->Flink->Blink = entry->Blink;
    entry->Flink = entry->Blink = entry;  // marks "unlinked"
}

PMX_CALLBACK_REGISTRATION FromEntry(PLIST_ENTRY entry) {
    return CONTAINING_RECORD(entry, MX_CALLBACK_REGISTRATION, ListEntry);
}

// Under the lock: pins and returns the first live registration from `entry` on, or NULL.
PMX_CALLBACK_REGISTRATION PinNext(PMX_CALLBACK callback, PLIST_ENTRY entry) {
    for (; entry != &callback->ListHead; entry = entry->Flink) {
        PMX_CALLBACK_REGISTRATION registration = FromEntry(entry);
        if (!registration->Unregistering) {
            registration->Busy++;
            return registration;
        }
    }
    return nullptr;
}

// Under the lock: drops a pin; the last pin of an unregistered registration unlinks it.
void Unpin(PMX_CALLBACK_REGISTRATION registration) {
    if (--registration->Busy == 0 && registration->Unregistering) Unlink(registration);
}

}  // namespace

MOBRELIX_API VOID rtlInitializeCallback(PMX_CALLBACK Callback) {
    if (!Callback) return;
    Callback->ListHead.Flink = Callback->ListHead.Blink = &Callback->ListHead;
    rtlInitializeQueuedLock(&Callback->ListLock);
}

MOBRELIX_API VOID rtlDeleteCallback(PMX_CALLBACK Callback) {
    if (!Callback) return;
    rtlAcquireQueuedLockExclusive(&Callback->ListLock);
    Callback->ListHead.Flink = Callback->ListHead.Blink = &Callback->ListHead;
    rtlReleaseQueuedLockExclusive(&Callback->ListLock);
}

MOBRELIX_API PMX_CALLBACK_REGISTRATION rtlRegisterCallback(PMX_CALLBACK Callback, MX_CALLBACK_FUNCTION Function,
                                                           PVOID Context, PMX_CALLBACK_REGISTRATION Registration) {
    if (!Callback || !Function || !Registration) return nullptr;
    Registration->Function = Function;
    Registration->Context = Context;
    Registration->Busy = 0;
    Registration->Unregistering = 0;
    rtlAcquireQueuedLockExclusive(&Callback->ListLock);
    if (!Callback->ListHead.Flink) {
        // An event in zeroed data that nobody initialised: make it usable rather than crash.
        Callback->ListHead.Flink = Callback->ListHead.Blink = &Callback->ListHead;
    }
    PLIST_ENTRY entry = &Registration->ListEntry;
    entry->Flink = &Callback->ListHead;
    entry->Blink = Callback->ListHead.Blink;
    Callback->ListHead.Blink->Flink = entry;
    Callback->ListHead.Blink = entry;
    rtlReleaseQueuedLockExclusive(&Callback->ListLock);
    return Registration;
}

MOBRELIX_API VOID rtlUnregisterCallback(PMX_CALLBACK Callback, PMX_CALLBACK_REGISTRATION Registration) {
    if (!Callback || !Registration) return;
    rtlAcquireQueuedLockExclusive(&Callback->ListLock);
    Registration->Unregistering = 1;
    if (Registration->Busy == 0) {
        if (Registration->ListEntry.Flink != &Registration->ListEntry) Unlink(Registration);
        rtlReleaseQueuedLockExclusive(&Callback->ListLock);
        return;
    }
    if (RunningOnThisThread(Registration)) {
        // The raise that runs us unlinks it when it moves on.
        rtlReleaseQueuedLockExclusive(&Callback->ListLock);
        return;
    }
    // Another thread is running it: wait until that raise has let go, then the caller may
    // reuse the block.
    while (Registration->ListEntry.Flink != &Registration->ListEntry) {
        rtlReleaseQueuedLockExclusive(&Callback->ListLock);
        Sleep(1);
        rtlAcquireQueuedLockExclusive(&Callback->ListLock);
    }
    rtlReleaseQueuedLockExclusive(&Callback->ListLock);
}

MOBRELIX_API VOID rtlInvokeCallback(PMX_CALLBACK Callback, PVOID Parameter) {
    if (!Callback || !Callback->ListHead.Flink) return;
    rtlAcquireQueuedLockExclusive(&Callback->ListLock);
    PMX_CALLBACK_REGISTRATION registration = PinNext(Callback, Callback->ListHead.Flink);
    rtlReleaseQueuedLockExclusive(&Callback->ListLock);
    while (registration) {
        if (!registration->Unregistering) {
            RunningFrame frame = {registration, t_running};
            t_running = &frame;
            registration->Function(Parameter, registration->Context);
            t_running = frame.Outer;
        }
        rtlAcquireQueuedLockExclusive(&Callback->ListLock);
        PMX_CALLBACK_REGISTRATION next = PinNext(Callback, registration->ListEntry.Flink);
        Unpin(registration);
        rtlReleaseQueuedLockExclusive(&Callback->ListLock);
        registration = next;
    }
}

// ---- Serialized lists ----------------------------------------------------------------------
// A critical section is recursive, which lets the holder of the list's lock call the list's
// own functions (a drain that dequeues while it holds the lock).

MOBRELIX_API BOOLEAN InitializeSerializedList(PMX_SERIALIZED_LIST List) {
    if (!List) return FALSE;
    List->ListHead.Flink = List->ListHead.Blink = &List->ListHead;
    InitializeCriticalSection(&List->Lock);
    List->Count = 0;
    List->Initialized = TRUE;
    return TRUE;
}

MOBRELIX_API VOID LockSerializedList(PMX_SERIALIZED_LIST List) {
    if (List && List->Initialized) EnterCriticalSection(&List->Lock);
}

MOBRELIX_API VOID UnlockSerializedList(PMX_SERIALIZED_LIST List) {
    if (List && List->Initialized) LeaveCriticalSection(&List->Lock);
}

MOBRELIX_API VOID InsertAtTailOfSerializedList(PMX_SERIALIZED_LIST List, PLIST_ENTRY Entry) {
    if (!List || !List->Initialized || !Entry) return;
    EnterCriticalSection(&List->Lock);
    Entry->Flink = &List->ListHead;
    Entry->Blink = List->ListHead.Blink;
    List->ListHead.Blink->Flink = Entry;
    List->ListHead.Blink = Entry;
    List->Count++;
    LeaveCriticalSection(&List->Lock);
}

MOBRELIX_API PLIST_ENTRY SlDequeueHead(PMX_SERIALIZED_LIST List) {
    if (!List || !List->Initialized) return nullptr;
    EnterCriticalSection(&List->Lock);
    PLIST_ENTRY entry = List->ListHead.Flink;
    if (entry == &List->ListHead) {
        entry = nullptr;
    } else {
        List->ListHead.Flink = entry->Flink;
        entry->Flink->Blink = &List->ListHead;
        entry->Flink = entry->Blink = entry;
        List->Count--;
    }
    LeaveCriticalSection(&List->Lock);
    return entry;
}

MOBRELIX_API BOOLEAN IsSerializedListEmpty(PMX_SERIALIZED_LIST List) {
    if (!List || !List->Initialized) return TRUE;
    EnterCriticalSection(&List->Lock);
    BOOLEAN empty = List->ListHead.Flink == &List->ListHead;
    LeaveCriticalSection(&List->Lock);
    return empty;
}

MOBRELIX_API PLIST_ENTRY HeadOfSerializedList(PMX_SERIALIZED_LIST List) {
    if (!List || !List->Initialized) return List ? &List->ListHead : nullptr;
    EnterCriticalSection(&List->Lock);
    PLIST_ENTRY entry = List->ListHead.Flink;
    LeaveCriticalSection(&List->Lock);
    return entry;
}

MOBRELIX_API VOID RemoveFromSerializedList(PMX_SERIALIZED_LIST List, PLIST_ENTRY Entry) {
    if (!List || !List->Initialized || !Entry || Entry == &List->ListHead) return;
    EnterCriticalSection(&List->Lock);
    if (Entry->Flink != Entry && Entry->Flink && Entry->Blink) {
        Entry->Blink->Flink = Entry->Flink;
        Entry->Flink->Blink = Entry->Blink;
        Entry->Flink = Entry->Blink = Entry;
        List->Count--;
    }
    LeaveCriticalSection(&List->Lock);
}

MOBRELIX_API ULONG CountOfSerializedList(PMX_SERIALIZED_LIST List) {
    if (!List || !List->Initialized) return 0;
    return static_cast<ULONG>(List->Count);
}

MOBRELIX_API VOID TerminateSerializedList(PMX_SERIALIZED_LIST List) {
    if (!List || !List->Initialized) return;
    List->Initialized = FALSE;
    DeleteCriticalSection(&List->Lock);
}
