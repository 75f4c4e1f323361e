// File tracing, once per tick: the database load, the files in use, the trace records to the
// server and their re-sends, and the saves.
#include "sched_internal.h"

namespace brannock {
namespace {

const ULONGLONG kResendSeconds = 30;
const ULONGLONG kRetraceSeconds = 172800;  // two days
const ULONGLONG kFirstSaveSeconds = 300;
const ULONGLONG kSaveSpacingSeconds = 60;
const ULONG kOtherFilesPerPass = 6;

bool g_loadDone;
bool g_marked;
// Zero means that tracing has not started; cloudsecPeriodicWork stores the start time on the pass
// after the load.
ULONGLONG g_traceStart;
ULONGLONG g_lastSave;
ULONGLONG g_savedChangeCount = ~0ull;

// The field must hold NET_TEXT_UNITS characters. Longer text is cut to fit and still terminated,
// and a null string gives an empty field.
void CopyText(WCHAR* field, PMX_STRING s) {
    field[0] = 0;
    if (s) wcsncpy_s(field, NET_TEXT_UNITS, s->Buffer, _TRUNCATE);
}

void MarkModulesOf(ULONG pid) {
    PEX_PROVIDER modules = g_core.createModuleProvider(pid);
    if (!modules) return;
    g_core.moduleUpdate(modules);
    PVOID entry;
    ULONG context = 0;
    PMX_LIST paths = rtlCreatePointerList(16);
    while (paths && rtlEnumHashtable(modules->Items, &entry, &context)) {
        auto module = *static_cast<PEX_MODULE_ITEM*>(entry);
        if (module && module->FileName && rtlAddItemList(paths, module->FileName))
            ObrtlReferenceObject(module->FileName);
    }
    ObrtlDereferenceObject(modules);
    for (ULONG i = 0; paths && i < paths->Count; ++i) {
        cloudsecMarkInUse(static_cast<PMX_STRING>(paths->Items[i])->Buffer);
        ObrtlDereferenceObject(paths->Items[i]);
    }
    if (paths) ObrtlDereferenceObject(paths);
}

void MarkDriver(PCWSTR path, void*) { cloudsecMarkInUse(path); }

void SaveDatabase() {
    if (PMX_STRING path = cloudsecDatabasePath()) {
        filetraceSave(path->Buffer);
        ObrtlDereferenceObject(path);
    }
}

// What one pass does with one item, decided under the item lock.
enum ItemStep { Skip, Hash, Send };

ItemStep DecideLocked(CloudsecTrackItem* item, bool executables, ULONGLONG now) {
    switch (item->State) {
        case CLOUDSEC_STATE_UNREADABLE:
            return Skip;
        case CLOUDSEC_STATE_ANSWERED:
            if (now - item->LastSendTime <= kRetraceSeconds || now < item->LastSendTime) return Skip;
            item->State = CLOUDSEC_STATE_HASHED;
            break;
        case CLOUDSEC_STATE_SENT:
            if (now - item->LastSendTime <= kResendSeconds || now < item->LastSendTime) return Skip;
            item->State = CLOUDSEC_STATE_HASHED;
            break;
        default:
            break;
    }
    if ((item->IsExe != 0) != executables) return Skip;
    return item->State == CLOUDSEC_STATE_NEW ? Hash : Send;
}

}  // namespace

PMX_STRING cloudsecDatabasePath() { return g_core.getKnownLocation(26, L"\\Torvane\\filetrace.db"); }

// Needs more than one whole second since the start: for a start at 1000, 1001 is too early and
// 1002 is ready. A clock behind the start also gives false.
bool cloudsecIsTraceReady() {
    ULONGLONG now = g_clock.nowSeconds();
    return g_traceStart != 0 && now >= g_traceStart && now - g_traceStart > 1;
}

void cloudsecMarkFilesInUse() {
    if (g_marked || !cloudsecIsTraceReady()) return;
    // Set before the work, so the marking runs once and is not repeated even if the process
    // enumeration fails.
    g_marked = true;
    PEX_PROCESS_ITEM* processes = nullptr;
    ULONG count = 0;
    if (g_core.enumProcessItems(&processes, &count)) {
        for (ULONG i = 0; i < count; ++i) {
            MarkModulesOf(processes[i]->ProcessId);
            ObrtlDereferenceObject(processes[i]);
        }
        rtlFree(processes);
    }
    g_core.enumDriverImagePaths(MarkDriver, nullptr);
}

// Reads the item's fields without locking; the send pass calls it with the item lock held.
void cloudsecBuildTrackFileInfo(CloudsecTrackItem* item, NetTrackFileRecord* record) {
    ZeroMemory(record, sizeof(*record));
    CopyText(record->fileName, item->BaseName);
    CopyText(record->versionText1, item->VersionInfo.FileVersion);
    CopyText(record->versionText2, item->VersionInfo.CompanyName);
    CopyText(record->versionText3, item->VersionInfo.FileDescription);
    record->fileSize = item->Size;
    record->imageChecksum = item->Checksum;
    memcpy(record->md5, item->Md5, 16);
    memcpy(record->digest2, item->Digest2, 20);
    record->value = 0;
    record->lastWriteTime = item->LastWriteTime;
    record->imageTimeStamp = item->ImageTimeStamp;
    CopyText(record->machineText, item->Machine);
    CopyText(record->subsystemText, item->Subsystem);
}

// Takes one kind of file per call. The snapshot list holds a reference to each item, so items stay
// valid while the lock is released for hashing and sending, and those references are dropped at
// the end.
void cloudsecSendTrackFileInfo(bool executables) {
    if (!cloudsecIsTraceReady() || !cloudsecIsServerLive()) return;
    if (!executables && !cloudsecOtherFilesAllowed()) return;
    PMX_LIST items = cloudsecSnapshotTrackItems();
    if (!items) return;
    ULONG sent = 0;
    for (ULONG i = 0; i < items->Count; ++i) {
        // Only sent records count towards the limit; skipped and unreadable items do not. After
        // six sends the remaining files wait for a later pass, while executables have no limit.
        if (!executables && sent >= kOtherFilesPerPass) break;
        auto item = static_cast<CloudsecTrackItem*>(items->Items[i]);
        ULONGLONG now = g_clock.nowSeconds();
        cloudsecLockItems();
        ItemStep step = DecideLocked(item, executables, now);
        cloudsecUnlockItems();
        if (step == Skip) continue;
        if (step == Hash) {
            BYTE md5[16], digest[20];
            // The file is read without the lock into local buffers, so other users of the lock
            // don't wait for disk access and never see a half-written hash.
            bool hashed = g_core.md5File(item->Path->Buffer, md5, digest, nullptr) >= 0;
            cloudsecLockItems();
            if (hashed) {
                memcpy(item->Md5, md5, 16);
                memcpy(item->Digest2, digest, 20);
                item->State = CLOUDSEC_STATE_HASHED;
            } else {
                // DecideLocked skips this state, so later passes don't try the file again.
                item->State = CLOUDSEC_STATE_UNREADABLE;
            }
            cloudsecUnlockItems();
            cloudsecNoteChange();
            if (!hashed) continue;
            cloudsecAddTrackItemByMd5(item);
        }
        // Called outside the lock and before the record is built, since the record copies the
        // VersionInfo fields.
        cloudsecReadDeferredVersionInfo(item);
        NetTrackFileRecord record;
        cloudsecLockItems();
        // State, send time and record are set under one lock, before the send. An item still in
        // this state after 30 seconds is sent again, counted from the time read before any
        // hashing.
        item->State = CLOUDSEC_STATE_SENT;
        item->LastSendTime = now;
        item->Sends++;
        cloudsecBuildTrackFileInfo(item, &record);
        cloudsecUnlockItems();
        cloudsecNoteChange();
        g_net.sendTrackFile(&record);
        ++sent;
    }
    for (ULONG i = 0; i < items->Count; ++i) ObrtlDereferenceObject(items->Items[i]);
    ObrtlDereferenceObject(items);
}

// Moves in stages over successive calls: the first loads the database, the second records the
// start time, and later ones mark, send and save.
void cloudsecPeriodicWork() {
    if (!g_loadDone) {
        g_loadDone = true;
        if (PMX_STRING path = cloudsecDatabasePath()) {
            ULONG withResults = 0;
            filetraceLoad(path->Buffer, &withResults);
            ObrtlDereferenceObject(path);
            // Files scanned in an earlier run: a history page made before the load fills in.
            if (withResults) cloudsecPostHistory();
        }
        // Takes the count as it stands after the load, so changes made by loading don't cause a
        // save by themselves.
        g_savedChangeCount = cloudsecChangeCount();
        return;
    }
    ULONGLONG now = g_clock.nowSeconds();
    if (g_traceStart == 0) {
        g_traceStart = now;
        return;
    }
    cloudsecMarkFilesInUse();
    cloudsecSendTrackFileInfo(true);
    cloudsecSendTrackFileInfo(false);
    // Saves begin five minutes after the trace start, then follow changes at most once a minute.
    if (now >= g_traceStart && now - g_traceStart > kFirstSaveSeconds && now - g_lastSave >= kSaveSpacingSeconds) {
        ULONGLONG changes = cloudsecChangeCount();
        if (changes != g_savedChangeCount) {
            g_lastSave = now;
            // The count was read before saving, so a change that arrives during the save makes the
            // next comparison differ and is written later.
            g_savedChangeCount = changes;
            SaveDatabase();
        }
    }
}

// Restores the starting values, so the next cloudsecPeriodicWork call begins again with the load.
void cloudsecResetTraceForTest() {
    g_loadDone = false;
    g_marked = false;
    g_traceStart = 0;
    g_lastSave = 0;
    g_savedChangeCount = ~0ull;
}

}  // namespace brannock
