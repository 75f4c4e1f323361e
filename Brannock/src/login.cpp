// The login at the vendor's server, its keep-alive and logout, and the receive callback that
// stores every server and cloud answer.
#include "sched_internal.h"

namespace brannock {
namespace {

// A login normally moves from unresolved through resolved and login sent to logged in.
// ChooseStepLocked reads the state together with the action, and a pair it has no branch for, such
// as logged out with ActionLogout, yields no step.
enum ServerState : UINT32 {
    StateUnresolved = 0,
    StateResolved = 1,
    StateLoggedIn = 3,
    StateLoginSent = 4,
    StateLoggedOut = 6
};
enum ServerAction : UINT32 { ActionResolve = 1, ActionLogin = 2, ActionLogout = 6 };

// Compared with tickMs() values, while kLiveSeconds is compared with nowSeconds() values.
const ULONGLONG kLoginRetryMs = 10000;
const ULONGLONG kLiveSeconds = 300;
// Doubling stops once the wait reaches this value, so it must stay a power of two for the wait to
// end exactly on it.
const UINT32 kResolveWaitCap = 128;

// Guarded by g_loginLock. Two clocks are mixed here: lastResolveCheck, loginSent and lastKeepAlive
// hold tickMs() values, while loginAnswerTime and lastServerMessage hold nowSeconds() values.
// Subtract each only from a reading of its own clock.
struct LoginState {
    UINT32 state = StateUnresolved;
    UINT32 action = ActionResolve;
    ULONGLONG lastResolveCheck = 0;
    ULONGLONG loginSent = 0;
    ULONGLONG lastKeepAlive = 0;
    // Lets the first check run without a wait, since a lastResolveCheck of 0 is not a real time.
    bool resolveChecked = false;
    UINT32 resolveWaitSeconds = 1;
    ULONGLONG keepAliveSeconds = 180;
    ULONGLONG loginAnswerTime = 0;
    ULONGLONG lastServerMessage = 0;
    NetLoginAnswer answer = {};
};

MX_QUEUED_LOCK g_loginLock = MX_QUEUED_LOCK_INIT;
LoginState g_login;

// The caller holds g_loginLock exclusively. An action of (UINT32)-1 leaves the current action as
// it is.
void SetStateLocked(UINT32 state, UINT32 action) {
    g_login.state = state;
    if (action != (UINT32)-1) g_login.action = action;
    ULONGLONG now = g_clock.tickMs();
    // Sending the login again restarts the retry time; entering another state clears it.
    g_login.loginSent = state == StateLoginSent ? now : 0;
    // Counting from the login puts the first keep-alive a full interval after it.
    if (state == StateLoggedIn) g_login.lastKeepAlive = now;
}

// The step the tick takes now; the sends happen outside the lock.
enum Step { StepNone, StepResolve, StepLogin, StepLogout, StepKeepAlive };

// Needs the exclusive lock, because choosing also updates the timers. A resolve check or
// keep-alive counts as done once chosen, even if it then fails, and is next due after its wait. A
// login is different: only a successful send changes the state, so a failed one is chosen again on
// the next tick.
Step ChooseStepLocked(ULONGLONG now) {
    LoginState& s = g_login;
    if (s.state == StateUnresolved && s.action == ActionResolve) {
        // The wait doubles with each check: the first runs at once and sets it to 2, the second
        // needs more than 2000 ms, the third more than 4000 ms, and so on up to 128 seconds.
        if (s.resolveChecked && now - s.lastResolveCheck <= (ULONGLONG)s.resolveWaitSeconds * 1000) return StepNone;
        s.resolveChecked = true;
        s.lastResolveCheck = now;
        if (s.resolveWaitSeconds < kResolveWaitCap) s.resolveWaitSeconds *= 2;
        return StepResolve;
    }
    if (s.state == StateResolved && s.action == ActionLogin) return StepLogin;
    // An unanswered login is repeated after the retry time: 10000 ms after the send gives no step,
    // 10001 ms gives another login.
    if (s.state == StateLoginSent && s.action == ActionLogin)
        return now - s.loginSent > kLoginRetryMs ? StepLogin : StepNone;
    // Tested before the keep-alive, which matches the same state and could otherwise be chosen
    // instead of the logout.
    if (s.state == StateLoggedIn && s.action == ActionLogout) return StepLogout;
    if (s.state == StateLoggedIn) {
        if (now - s.lastKeepAlive > s.keepAliveSeconds * 1000) {
            s.lastKeepAlive = now;
            return StepKeepAlive;
        }
    }
    return StepNone;
}

// Copies the whole record, so nothing here points into the network's data afterwards. The action
// stays as it was, and both times get the same reading.
void cloudsecOnLoginAnswer(const NetLoginAnswer* answer) {
    ULONGLONG now = g_clock.nowSeconds();
    rtlAcquireQueuedLockExclusive(&g_loginLock);
    g_login.loginAnswerTime = now;
    g_login.lastServerMessage = now;
    g_login.answer = *answer;
    SetStateLocked(StateLoggedIn, (UINT32)-1);
    rtlReleaseQueuedLockExclusive(&g_loginLock);
}

// The fields shift by one: value3 and value4 of this answer replace value2 and value3 of the
// stored login answer. value2 is the delay cloudsecOtherFilesAllowed uses, so the server can
// change it without a new login, but it still counts from loginAnswerTime. Updating
// lastServerMessage is what keeps cloudsecIsServerLive true between logins.
void cloudsecOnTimingAnswer(const NetTimingAnswer* answer) {
    rtlAcquireQueuedLockExclusive(&g_loginLock);
    g_login.answer.value2 = answer->value3;
    g_login.answer.value3 = answer->value4;
    g_login.lastServerMessage = g_clock.nowSeconds();
    if (answer->keepAliveSeconds != g_login.keepAliveSeconds) g_login.keepAliveSeconds = answer->keepAliveSeconds;
    rtlReleaseQueuedLockExclusive(&g_loginLock);
}

// A server rating applies to every traced file with that content.
void cloudsecApplyTrackFileAnswer(const NetTrackFileAnswer* answer) {
    PMX_LIST items = cloudsecSnapshotTrackItemsByMd5(answer->md5);
    if (!items) return;
    for (ULONG i = 0; i < items->Count; ++i) {
        auto item = static_cast<CloudsecTrackItem*>(items->Items[i]);
        // Counts and state change under one hold of the lock, so a reader that takes it sees both
        // or neither. It is released before the command is posted.
        cloudsecLockItems();
        cloudsecSetServerCountsLocked(item, answer->counters);
        item->State = CLOUDSEC_STATE_ANSWERED;
        cloudsecUnlockItems();
        cloudsecNoteChange();
        schedPostCommand(0, CmdServerRating, 0, item);  // the command takes the snapshot's reference
    }
    // Releases the list only; the items' references went with their commands.
    ObrtlDereferenceObject(items);
}

// The field must hold NET_TEXT_UNITS units, as all of them are copied. The last is overwritten
// with a terminator, so an unterminated field loses its final character instead of being read past
// its end. The caller releases the string.
PMX_STRING TextOf(const WCHAR* field) {
    WCHAR copy[NET_TEXT_UNITS];
    memcpy(copy, field, sizeof(copy));
    copy[NET_TEXT_UNITS - 1] = 0;
    return rtlCreateString(copy);
}

bool FieldEmpty(const WCHAR* field) { return field[0] == 0; }

// The list is posted only after every record was stored. With n of 0 the loop does nothing and the
// present list is posted.
void cloudsecStoreEngines(const CloudEngineRecord* records, ULONG n) {
    for (ULONG i = 0; i < n; ++i) {
        const CloudEngineRecord& r = records[i];
        if (FieldEmpty(r.engineName)) return;  // what was stored before stays; nothing is posted
        CloudsecAntiItem* engine = cloudsecNewEngine();
        if (!engine) return;
        engine->EngineName = TextOf(r.engineName);
        engine->Text2 = TextOf(r.text2);
        engine->Country = TextOf(r.country);
        engine->Text4 = TextOf(r.text4);
        engine->EngineVersion = TextOf(r.engineVersion);
        engine->DatabaseVersion = TextOf(r.databaseVersion);
        engine->Value = r.value;
        engine->DatabaseTime = r.databaseTime;
        engine->LastUpdateTime = r.lastUpdateTime;
        engine->Value3 = r.value3;
        cloudsecAddEngine(engine);
        // Drops the reference that cloudsecNewEngine returned.
        ObrtlDereferenceObject(engine);
    }
    cloudsecPostEngineList();
}

// All records are taken as results for one file, the one named in the first record; later paths
// are only tested for being empty. A file not yet tracked gets an item here.
void cloudsecStoreFileResults(const CloudFileResultRecord* records, ULONG n) {
    if (n == 0 || FieldEmpty(records[0].fullPath) || FieldEmpty(records[0].engineName)) return;
    PMX_STRING path = TextOf(records[0].fullPath);
    if (!path) return;
    CloudsecTrackItem* item = cloudsecGetOrCreateTrackItem(path->Buffer);
    if (!item) {
        ObrtlDereferenceObject(path);
        return;
    }
    // A new list is built and swapped in, so readers of the old one keep a valid list.
    PMX_LIST results = cloudsecNewResultList(n);
    // Decides only whether the results are posted. If the third of three records has an empty
    // engine name, the results of the first two are still swapped in, but no command follows.
    bool complete = results != nullptr;
    ULONGLONG now = g_clock.nowSeconds();
    for (ULONG i = 0; results && i < n; ++i) {
        const CloudFileResultRecord& r = records[i];
        if (FieldEmpty(r.fullPath) || FieldEmpty(r.engineName)) {
            complete = false;
            break;
        }
        PMX_STRING engineName = TextOf(r.engineName);
        CloudsecAntiItem* engine = cloudsecFindEngine(rtlGetString(engineName));
        ObrtlDereferenceObject(engineName);
        if (!engine) continue;  // results of unknown engines are skipped
        PMX_STRING text = TextOf(r.resultText);
        CloudsecResultItem* result = cloudsecNewResult(engine, rtlGetString(text), now);
        ObrtlDereferenceObject(text);
        ObrtlDereferenceObject(engine);
        // The list takes over the reference only when the append succeeds; otherwise it is
        // released here.
        if (result && !cloudsecAppendResult(results, result)) ObrtlDereferenceObject(result);
    }
    if (results) cloudsecSwapResults(item, results);
    if (complete) cloudsecPostFileResults(path->Buffer);
    ObrtlDereferenceObject(item);
    ObrtlDereferenceObject(path);
}

// Progress for a file that is not tracked is dropped, whereas cloudsecStoreFileResults would
// create the item.
void cloudsecStoreUploadProgress(const CloudUploadProgress* record) {
    PMX_STRING path = TextOf(record->fullPath);
    CloudsecTrackItem* item = cloudsecReferenceTrackItem(rtlGetString(path));
    if (!item) {
        ObrtlDereferenceObject(path);
        return;
    }
    cloudsecLockItems();
    item->UploadPort = record->uploadPort;
    item->UploadValue = record->value;
    item->UploadValue1 = record->value1;
    item->UploadValue2 = record->value2;
    item->BytesUploaded = record->bytesUploaded;
    // Measured against the tracked size, not the record's own fileSize, which
    // cloudsecOnUploadProgress uses.
    bool finished = item->BytesUploaded >= item->Size;
    cloudsecUnlockItems();
    // Comes before the cancel test below, so that the final progress of a cancelled upload is
    // still posted.
    if (finished) cloudsecUncancelUpload(path->Buffer);
    // The item's reference either goes with the command or is released in the other branch.
    if (!cloudsecIsUploadCancelled(path->Buffer)) schedPostCommand(0, CmdUploadProgress, 0, item);
    else ObrtlDereferenceObject(item);
    ObrtlDereferenceObject(path);
}

// Record arrays arrive in a buffer object whose third word is the records' address.
const void* BufferRecords(void* data) { return static_cast<PMX_BUFFER>(data)->Data; }

// Records in the buffer, bounded by what the buffer really holds.
ULONG BufferCount(void* data, UINT32 size, size_t recordSize) {
    SIZE_T bytes = static_cast<PMX_BUFFER>(data)->AllocatedLength;
    // The smaller length wins and a partial record is dropped: with 300-byte records, a stated
    // size of 1000 and 800 bytes allocated, the count is 2.
    if (size < bytes) bytes = size;
    return (ULONG)(bytes / recordSize);
}

}  // namespace

void cloudsecSetServerState(UINT32 state, UINT32 action) {
    rtlAcquireQueuedLockExclusive(&g_loginLock);
    SetStateLocked(state, action);
    rtlReleaseQueuedLockExclusive(&g_loginLock);
}

// Takes at most one step per call, so a successful resolve is followed by the login on a later
// tick. The network sample is refreshed on every call, whatever the login state.
void cloudsecServerTick() {
    g_net.refreshSample();
    ULONGLONG now = g_clock.tickMs();
    rtlAcquireQueuedLockExclusive(&g_loginLock);
    Step step = ChooseStepLocked(now);
    rtlReleaseQueuedLockExclusive(&g_loginLock);
    switch (step) {
        case StepResolve:
            // On failure the state stays unresolved, and ChooseStepLocked applies the longer wait.
            if (g_net.isServerResolveOk()) cloudsecSetServerState(StateResolved, ActionLogin);
            break;
        case StepLogin: {
            NetLoginRecord login = {};
            if (g_net.sendLogin(&login)) cloudsecSetServerState(StateLoginSent, (UINT32)-1);
            break;
        }
        case StepLogout: {
            NetSessionRecord logout = {};
            g_net.sendLogout(&logout);
            // Set whether or not the send worked. No step matches this pair, so the ticks stay
            // idle until the state is set again.
            cloudsecSetServerState(StateLoggedOut, ActionLogout);
            break;
        }
        case StepKeepAlive: {
            NetSessionRecord keepAlive = {};
            keepAlive.value = 100;
            g_net.keepAlive(&keepAlive);
            break;
        }
        default:
            break;
    }
}

bool cloudsecIsServerLive() {
    ULONGLONG now = g_clock.nowSeconds();
    rtlAcquireQueuedLockShared(&g_loginLock);
    // The signed difference tolerates a clock that was set back: now 1000 and last message 1005
    // give -5, which still counts as live, where an unsigned value would be huge. At exactly 300
    // seconds the server is no longer live.
    bool live = g_login.state == StateLoggedIn && (LONGLONG)(now - g_login.lastServerMessage) < (LONGLONG)kLiveSeconds;
    rtlReleaseQueuedLockShared(&g_loginLock);
    return live;
}

bool cloudsecOtherFilesAllowed() {
    ULONGLONG now = g_clock.nowSeconds();
    rtlAcquireQueuedLockShared(&g_loginLock);
    ULONGLONG delay = g_login.answer.value2;
    // A delay of 0 means not allowed at all. The order test keeps the unsigned subtraction from
    // wrapping. With an answer at 1000 and a delay of 60, files are allowed from 1061.
    bool allowed = g_login.state == StateLoggedIn && delay != 0 && now >= g_login.loginAnswerTime &&
                   now - g_login.loginAnswerTime > delay;
    rtlReleaseQueuedLockShared(&g_loginLock);
    return allowed;
}

// Sets the action and runs one tick on the calling thread, which sends the logout without waiting
// for the next regular tick.
void cloudsecLogoutOnCleanup() {
    rtlAcquireQueuedLockExclusive(&g_loginLock);
    bool loggedIn = g_login.state == StateLoggedIn;
    if (loggedIn) g_login.action = ActionLogout;
    rtlReleaseQueuedLockExclusive(&g_loginLock);
    if (loggedIn) cloudsecServerTick();
}

LoginSnapshot cloudsecLoginSnapshot() {
    rtlAcquireQueuedLockShared(&g_loginLock);
    // Filled by position, so the order must match the members of LoginSnapshot.
    LoginSnapshot s = {
        g_login.state, g_login.action, g_login.keepAliveSeconds, g_login.loginAnswerTime, g_login.lastServerMessage,
        g_login.answer};
    rtlReleaseQueuedLockShared(&g_loginLock);
    return s;
}

void cloudsecResetLoginForTest() {
    rtlAcquireQueuedLockExclusive(&g_loginLock);
    g_login = LoginState();
    rtlReleaseQueuedLockExclusive(&g_loginLock);
}

namespace {

// The answers Brannock stores, one handler each; the result is the callback's result.
int cloudsecOnTrackFileAnswer(void* data) {
    cloudsecApplyTrackFileAnswer(static_cast<NetTrackFileAnswer*>(data));
    return 1;
}
int cloudsecOnSysverAnswer(void* data) {
    cloudsecApplySysverAnswer(static_cast<NetSysverAnswer*>(data));
    return 1;
}
int OnLogin(void* data) {
    cloudsecOnLoginAnswer(static_cast<NetLoginAnswer*>(data));
    return 1;
}
int OnTiming(void* data) {
    cloudsecOnTimingAnswer(static_cast<NetTimingAnswer*>(data));
    return 1;
}
// Accepts the message without reading its data.
int OnDiagnosticsAnswer(void*) { return 1; }

int cloudsecOnEngineList(void* data, UINT32 size) {
    // Here data is an object, not a plain record; the reference holds it while its records are
    // read.
    ObrtlReferenceObject(data);
    cloudsecStoreEngines(static_cast<const CloudEngineRecord*>(BufferRecords(data)),
                         BufferCount(data, size, sizeof(CloudEngineRecord)));
    ObrtlDereferenceObject(data);
    return 1;
}
int cloudsecOnFileResults(void* data, UINT32 size) {
    // Done before the records are looked at, so an empty or unusable answer also ends the pending
    // path.
    cloudsecClearPendingPath();
    ObrtlReferenceObject(data);
    cloudsecStoreFileResults(static_cast<const CloudFileResultRecord*>(BufferRecords(data)),
                             BufferCount(data, size, sizeof(CloudFileResultRecord)));
    ObrtlDereferenceObject(data);
    return 1;
}
// Returns 0 even when the progress was stored, unlike the other handlers.
int cloudsecOnUploadProgress(void* data, UINT32 size) {
    if (size != sizeof(CloudUploadProgress)) return 0;
    auto progress = static_cast<const CloudUploadProgress*>(data);
    if (progress->bytesUploaded >= progress->fileSize) cloudsecClearPendingPath();
    cloudsecStoreUploadProgress(progress);
    return 0;
}

// Server answers are plain records of a fixed size.
struct ServerAnswer {
    UINT32 type;
    UINT32 size;  // 0: any size
    int (*handle)(void* data);
};
// The size check comes before the handler because the handlers cast data without checking it.
const ServerAnswer kServerAnswers[] = {
    {NET_MSG_LOGIN, sizeof(NetLoginAnswer), OnLogin},
    {NET_MSG_KEEPALIVE, sizeof(NetTimingAnswer), OnTiming},
    {NET_MSG_TRACKFILE, sizeof(NetTrackFileAnswer), cloudsecOnTrackFileAnswer},
    {NET_MSG_SYSVERSTAT, sizeof(NetSysverAnswer), cloudsecOnSysverAnswer},
    {0x2000, 0, OnDiagnosticsAnswer},
};

// Cloud answers arrive as record arrays in a buffer object, or as one progress record.
struct CloudAnswer {
    UINT32 type;
    int (*handle)(void* data, UINT32 size);
};
// Has no size column: the array handlers limit themselves through BufferCount, and the progress
// handler compares the size itself.
const CloudAnswer kCloudAnswers[] = {
    {NET_MSG_ENGINE_LIST, cloudsecOnEngineList},
    {NET_MSG_FILE_QUERY, cloudsecOnFileResults},
    {NET_MSG_UPLOAD, cloudsecOnUploadProgress},
};

}  // namespace

// The first entry with the matching type decides. An unknown channel or type, or a server record
// of the wrong size, gives 0 and changes nothing.
int cloudsecOnNetMessage(UINT32 channel, UINT32 type, void* data, UINT32 size) {
    if (!data) return 0;  // the end of an exchange: neither an answer nor a failure
    if (channel == NET_CHANNEL_SERVER) {
        for (const ServerAnswer& answer : kServerAnswers)
            if (answer.type == type) return (answer.size == 0 || answer.size == size) ? answer.handle(data) : 0;
        return 0;
    }
    if (channel == NET_CHANNEL_CLOUD) {
        for (const CloudAnswer& answer : kCloudAnswers)
            if (answer.type == type) return answer.handle(data, size);
    }
    return 0;
}

}  // namespace brannock
