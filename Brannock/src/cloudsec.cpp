// The cloud-security objects (traced files, engines, engine results), their tables and locks,
// the list builders behind the cloud events, the upload cancel list, the pending cloud path
// and the query or upload of one file.
#include "sched_internal.h"
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace brannock {

namespace {

PMX_OBJECT_TYPE g_trackType, g_antiType, g_resultType, g_resultListType;

// A track item with the bookkeeping its tables need behind the public part.
struct TrackItemObject {
    // Must stay the first member: the public pointer and the pointer to the whole object are cast
    // into each other. Every track item therefore has to come from cloudsecNewTrackItem, which
    // allocates the full size.
    CloudsecTrackItem pub;
    // The digest under which the item stands in g_byMd5. The public Md5 may be overwritten before
    // the item is filed anew, and the old entry can then be found just by this copy.
    BYTE filedMd5[16];
    bool inMd5Table;
    bool versionUnread;  // loaded from the trace database: version texts not read from the file yet
};

// The length is given explicitly because a digest may contain zero bytes, at which a plain C
// string would end.
std::string Md5Key(const BYTE* md5) { return std::string(reinterpret_cast<const char*>(md5), 16); }

MX_QUEUED_LOCK g_trackLock = MX_QUEUED_LOCK_INIT;
// This table owns one reference to each item. g_byMd5 and g_order point to the same items without
// references of their own, so an item must leave all three together.
std::unordered_map<std::wstring, CloudsecTrackItem*>* g_byPath;
std::unordered_multimap<std::string, CloudsecTrackItem*>* g_byMd5;
// Keeps the items in the order of insertion, which the hash tables do not; snapshots are built
// from it.
std::vector<CloudsecTrackItem*>* g_order;
ULONGLONG g_changes;

MX_QUEUED_LOCK g_engineLock = MX_QUEUED_LOCK_INIT;
std::vector<CloudsecAntiItem*>* g_engines;

MX_QUEUED_LOCK g_cancelLock = MX_QUEUED_LOCK_INIT;
// Holds a reference to each path string, so an entry stays valid after its track item is gone.
std::vector<PMX_STRING>* g_cancelled;

MX_QUEUED_LOCK g_pendingLock = MX_QUEUED_LOCK_INIT;
// An empty string means that no path is pending.
WCHAR g_pendingPath[MAX_PATH];

// 20 * 1024 * 1024 bytes, or 20 MiB.
const ULONGLONG kUploadLimit = 20971520;

void ReleaseString(PMX_STRING& s) {
    if (s) ObrtlDereferenceObject(s);
    s = nullptr;
}

// Runs when the last reference is dropped. It also has to cope with half-built items, such as one
// whose Path could not be created; the zeroed memory from cloudsecNewTrackItem makes their unset
// fields null.
void NTAPI DeleteTrackItem(PVOID object, ULONG) {
    auto item = static_cast<CloudsecTrackItem*>(object);
    ReleaseString(item->Path);
    ReleaseString(item->BaseName);
    ReleaseString(item->Machine);
    ReleaseString(item->Subsystem);
    rtlDeleteImageVersionInfo(&item->VersionInfo);
    if (item->Results) ObrtlDereferenceObject(item->Results);
}

void NTAPI DeleteAntiItem(PVOID object, ULONG) {
    auto engine = static_cast<CloudsecAntiItem*>(object);
    PMX_STRING* texts[] = {&engine->EngineName, &engine->Text2,         &engine->Country,
                           &engine->Text4,      &engine->EngineVersion, &engine->DatabaseVersion};
    for (auto t : texts) ReleaseString(*t);
}

void NTAPI DeleteResultItem(PVOID object, ULONG) {
    auto result = static_cast<CloudsecResultItem*>(object);
    // The result kept its engine alive even if the engine table had replaced it meanwhile; this
    // ends that hold.
    if (result->Engine) ObrtlDereferenceObject(result->Engine);
    ReleaseString(result->ResultText);
}

// Result lists look like Mobrelix lists to their readers but own their results.
void NTAPI DeleteResultList(PVOID object, ULONG) {
    auto list = static_cast<PMX_LIST>(object);
    // This is the difference from a plain list: dropping the last reference to the list also drops
    // one reference for each result in it.
    for (ULONG i = 0; i < list->Count; ++i) ObrtlDereferenceObject(list->Items[i]);
    rtlFree(list->Items);
}

// Folds A to Z only, independent of locale: L'A' becomes L'a', while a letter such as L'Ä' stays
// as it is.
wchar_t FoldUnit(wchar_t c) { return c >= L'A' && c <= L'Z' ? (wchar_t)(c + (L'a' - L'A')) : c; }

// Equal after lowering A-Z on both sides, the same folding as the table keys.
bool FoldedEquals(PCWSTR a, PCWSTR b) {
    // Two null pointers count as equal, a null and a string do not.
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (FoldUnit(*a) != FoldUnit(*b)) return false;
    // The loop stops at the end of the shorter string. For "ab" and "abc" this compares the
    // terminator with 'c' and gives false; it is true when both ended together.
    return *a == *b;
}

// The part is searched anywhere in the text and must be in lower case, since the text is already
// folded.
bool ContainsText(const std::wstring& folded, const wchar_t* part) { return folded.find(part) != std::wstring::npos; }

bool IsZeroMd5(const BYTE* md5) {
    for (int i = 0; i < 16; ++i)
        if (md5[i]) return false;
    return true;
}

bool ReadFileTimes(PCWSTR path, ULONGLONG* lastWrite, ULONGLONG* size) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        if (lastWrite) *lastWrite = 0;
        if (size) *size = 0;
        return false;
    }
    if (lastWrite)
        *lastWrite = ((ULONGLONG)data.ftLastWriteTime.dwHighDateTime << 32) | data.ftLastWriteTime.dwLowDateTime;
    if (size) *size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    return true;
}

void CopyText(WCHAR* field, PCWSTR text) {
    field[0] = 0;
    // Text that does not fit is cut to NET_TEXT_UNITS - 1 units plus the terminator, so the field
    // must have room for NET_TEXT_UNITS units. A null text leaves the field empty.
    if (text) wcsncpy_s(field, NET_TEXT_UNITS, text, _TRUNCATE);
}

// ---- track-table internals (caller holds the track lock exclusively)

CloudsecTrackItem* FindLocked(const std::wstring& folded) {
    // Only reads the table, so lookups also call it under a shared hold. The result carries no new
    // reference.
    if (!g_byPath) return nullptr;
    auto it = g_byPath->find(folded);
    return it == g_byPath->end() ? nullptr : it->second;
}

void UnfileMd5Locked(CloudsecTrackItem* item) {
    auto obj = reinterpret_cast<TrackItemObject*>(item);
    if (!obj->inMd5Table) return;
    auto range = g_byMd5->equal_range(Md5Key(obj->filedMd5));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == item) {
            g_byMd5->erase(it);
            break;
        }
    }
    obj->inMd5Table = false;
}

void FileMd5Locked(CloudsecTrackItem* item) {
    // Taking the old entry out first means that an item has at most one entry, also when its
    // digest has changed or it is filed twice.
    UnfileMd5Locked(item);
    // An all-zero digest means the file was not hashed. Filing it would make all such files look
    // like copies of each other.
    if (IsZeroMd5(item->Md5)) return;
    auto obj = reinterpret_cast<TrackItemObject*>(item);
    memcpy(obj->filedMd5, item->Md5, 16);
    g_byMd5->emplace(Md5Key(item->Md5), item);
    obj->inMd5Table = true;
}

// Takes the item out of every table; the table's reference passes to the caller.
CloudsecTrackItem* RemoveLocked(const std::wstring& folded) {
    CloudsecTrackItem* item = FindLocked(folded);
    if (!item) return nullptr;
    g_byPath->erase(folded);
    UnfileMd5Locked(item);
    auto pos = std::find(g_order->begin(), g_order->end(), item);
    if (pos != g_order->end()) g_order->erase(pos);
    return item;
}

// Takes over one reference from the caller. The path must not be in the table yet: the assignment
// would overwrite the old pointer without releasing it, and g_order would keep it. Callers look
// the path up or remove it first, under the same hold of the lock.
void InsertLocked(const std::wstring& folded, CloudsecTrackItem* item) {
    (*g_byPath)[folded] = item;
    g_order->push_back(item);
}

// These figures follow from the counts and the result list, so they are worked out again after an
// item was loaded.
void RecomputeRatiosLocked(CloudsecTrackItem* item) {
    cloudsecRecomputeServerRatiosLocked(item);
    item->Suspicion = cloudsecComputeSuspicion(item->Results);
}

// A capacity of 0 is raised to 1, so an empty table still gives an empty list and not a request
// for no slots.
PMX_LIST NewPointerList(ULONG capacity) { return rtlCreatePointerList(capacity ? capacity : 1); }

}  // namespace

bool cloudsecFoldedEquals(PCWSTR a, PCWSTR b) { return FoldedEquals(a, b); }

std::wstring cloudsecFoldPath(PCWSTR path) {
    std::wstring folded = path ? path : L"";
    for (auto& c : folded)
        if (c >= L'A' && c <= L'Z') c = (wchar_t)(c + (L'a' - L'A'));
    return folded;
}

bool cloudsecCreateObjectTypes() {
    if (g_trackType) return true;
    g_trackType = ObrtlCreateObjectType(L"CloudsecTrackItem", DeleteTrackItem);
    if (!g_trackType) return false;
    g_antiType = ObrtlCreateObjectType(L"CloudsecAntiItem", DeleteAntiItem);
    if (!g_antiType) return false;
    g_resultType = ObrtlCreateObjectType(L"CloudsecResultItem", DeleteResultItem);
    if (!g_resultType) return false;
    g_resultListType = ObrtlCreateObjectType(L"CloudsecResultList", DeleteResultList);
    if (!g_resultListType) return false;
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    // The tables come after all four types exist. Functions that find a table pointer null return
    // early instead of using it.
    g_byPath = new std::unordered_map<std::wstring, CloudsecTrackItem*>();
    g_byMd5 = new std::unordered_multimap<std::string, CloudsecTrackItem*>();
    g_order = new std::vector<CloudsecTrackItem*>();
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    rtlAcquireQueuedLockExclusive(&g_engineLock);
    g_engines = new std::vector<CloudsecAntiItem*>();
    rtlReleaseQueuedLockExclusive(&g_engineLock);
    rtlAcquireQueuedLockExclusive(&g_cancelLock);
    g_cancelled = new std::vector<PMX_STRING>();
    rtlReleaseQueuedLockExclusive(&g_cancelLock);
    return true;
}

// One table from each of three lock groups is tested; g_cancelled is the last to be created.
bool cloudsecTablesReady() { return g_byPath && g_engines && g_cancelled; }

// For callers that touch several fields of an item together. cloudsecSetServerCountsLocked, for
// instance, takes no lock and relies on this one being held exclusively.
void cloudsecLockItems() { rtlAcquireQueuedLockExclusive(&g_trackLock); }
void cloudsecUnlockItems() { rtlReleaseQueuedLockExclusive(&g_trackLock); }
void cloudsecLockItemsShared() { rtlAcquireQueuedLockShared(&g_trackLock); }
void cloudsecUnlockItemsShared() { rtlReleaseQueuedLockShared(&g_trackLock); }
// A compare-exchange of 0 with 0 leaves the value unchanged and returns it, which gives an
// undivided 64-bit read in a 32-bit process too.
ULONGLONG cloudsecChangeCount() { return InterlockedCompareExchange64((volatile LONG64*)&g_changes, 0, 0); }
void cloudsecNoteChange() { InterlockedIncrement64((volatile LONG64*)&g_changes); }

// ---------------------------------------------------------------- track items

CloudsecTrackItem* cloudsecNewTrackItem() {
    if (!g_trackType) return nullptr;
    PVOID object = nullptr;
    if (ObrtlCreateObject(&object, sizeof(TrackItemObject), g_trackType) < 0 || !object) return nullptr;
    // Zeroing covers the private part as well, so a new item starts unfiled, with no deferred
    // version texts and in CLOUDSEC_STATE_NEW, which is 0.
    ZeroMemory(object, sizeof(TrackItemObject));
    return static_cast<CloudsecTrackItem*>(object);
}

void cloudsecDeferVersionInfo(CloudsecTrackItem* item) {
    // Written without the lock, so the item should not be reachable by other threads yet.
    reinterpret_cast<TrackItemObject*>(item)->versionUnread = true;
}

bool cloudsecVersionInfoDeferred(CloudsecTrackItem* item) {
    rtlAcquireQueuedLockShared(&g_trackLock);
    bool unread = reinterpret_cast<TrackItemObject*>(item)->versionUnread;
    rtlReleaseQueuedLockShared(&g_trackLock);
    return unread;
}

void cloudsecReadDeferredVersionInfo(CloudsecTrackItem* item) {
    if (!cloudsecVersionInfoDeferred(item)) return;
    // Read outside the lock (it opens the file), filed under it.
    MX_IMAGE_VERSION_INFO info = {};
    PCWSTR path = rtlGetStringOrEmpty(item->Path);
    // When the file is gone, info stays empty but the flag is still cleared below, so the read is
    // not tried again.
    if (*path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) rtlInitializeImageVersionInfo(&info, path);
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    auto obj = reinterpret_cast<TrackItemObject*>(item);
    // Two threads can get this far for one item. The first files its texts and clears the flag;
    // the second sees it cleared and deletes its own copy after the lock is released.
    bool take = obj->versionUnread;
    if (take) {
        rtlDeleteImageVersionInfo(&item->VersionInfo);
        item->VersionInfo = info;
        obj->versionUnread = false;
    }
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    if (!take) rtlDeleteImageVersionInfo(&info);
}

// Returns a pointer without a reference, valid as long as something else holds the item. Use
// cloudsecReferenceTrackItem to keep it.
CloudsecTrackItem* cloudsecFindTrackItem(PCWSTR path) {
    if (!path) return nullptr;
    std::wstring folded = cloudsecFoldPath(path);
    rtlAcquireQueuedLockShared(&g_trackLock);
    CloudsecTrackItem* item = FindLocked(folded);
    rtlReleaseQueuedLockShared(&g_trackLock);
    return item;
}

CloudsecTrackItem* cloudsecReferenceTrackItem(PCWSTR path) {
    if (!path) return nullptr;
    std::wstring folded = cloudsecFoldPath(path);
    rtlAcquireQueuedLockShared(&g_trackLock);
    CloudsecTrackItem* item = FindLocked(folded);
    // Referenced while the lock is held: a removal needs the lock exclusively, so the table's own
    // reference still keeps the item alive at this moment.
    if (item) ObrtlReferenceObject(item);
    rtlReleaseQueuedLockShared(&g_trackLock);
    return item;
}

void cloudsecReadImageInfo(CloudsecTrackItem* item, PCWSTR path) {
    KL_MAPPED_IMAGE image = {};
    if (klLoadMappedImage(path, nullptr, TRUE, &image) < 0) return;
    PIMAGE_NT_HEADERS nt = image.NtHeaders;
    WORD machine = nt->FileHeader.Machine;
    WORD subsystem;
    ULONG checksum;
    WORD magic = nt->OptionalHeader.Magic;
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        auto opt = reinterpret_cast<PIMAGE_OPTIONAL_HEADER64>(&nt->OptionalHeader);
        subsystem = opt->Subsystem;
        checksum = opt->CheckSum;
    } else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        auto opt = reinterpret_cast<PIMAGE_OPTIONAL_HEADER32>(&nt->OptionalHeader);
        subsystem = opt->Subsystem;
        checksum = opt->CheckSum;
    } else {
        klUnloadMappedImage(&image);
        return;
    }
    struct Name {
        WORD value;
        PCWSTR text;
    };
    static const Name machines[] = {{0x14C, L"i386"}, {0x8664, L"AMD64"}, {0x200, L"IA64"}};
    static const Name subsystems[] = {{1, L"Native"},    {2, L"Windows GUI"},      {3, L"Windows CUI"},
                                      {7, L"POSIX CUI"}, {10, L"EFI Application"}, {14, L"Xbox"}};
    PCWSTR machineText = L"Unknown";
    for (const auto& m : machines)
        if (m.value == machine) machineText = m.text;
    PCWSTR subsystemText = L"Unknown";
    for (const auto& s : subsystems)
        if (s.value == subsystem) subsystemText = s.text;
    item->Machine = rtlCreateString(machineText);
    item->Subsystem = rtlCreateString(subsystemText);
    item->Checksum = checksum;
    item->ImageTimeStamp = nt->FileHeader.TimeDateStamp;
    klUnloadMappedImage(&image);
    rtlInitializeImageVersionInfo(&item->VersionInfo, path);
}

CloudsecTrackItem* cloudsecCreateTrackItem(PCWSTR path) {
    if (!path || !*path) return nullptr;
    CloudsecTrackItem* item = cloudsecNewTrackItem();
    if (!item) return nullptr;
    std::wstring folded = cloudsecFoldPath(path);
    item->Path = rtlCreateString(folded.c_str());
    item->BaseName = klrtlGetBaseName(path);
    if (!item->Path) {
        ObrtlDereferenceObject(item);
        return nullptr;
    }
    item->IsExe = ContainsText(folded, L".exe") ? 1 : 0;
    item->Kind = item->IsExe                     ? CLOUDSEC_KIND_EXE
                 : ContainsText(folded, L".dll") ? CLOUDSEC_KIND_DLL
                 : ContainsText(folded, L".sys") ? CLOUDSEC_KIND_SYS
                                                 : CLOUDSEC_KIND_OTHER;
    ReadFileTimes(path, &item->LastWriteTime, &item->Size);
    cloudsecReadImageInfo(item, path);
    item->State = CLOUDSEC_STATE_NEW;
    return item;
}

CloudsecTrackItem* cloudsecGetOrCreateTrackItem(PCWSTR path) {
    if (!path || !*path || !g_byPath) return nullptr;
    // The usual case ends here, under a shared hold and without touching the file.
    if (CloudsecTrackItem* found = cloudsecReferenceTrackItem(path)) return found;
    // Built outside the lock (it reads the file), inserted with a re-check.
    CloudsecTrackItem* created = cloudsecCreateTrackItem(path);
    if (!created) return nullptr;
    std::wstring folded = cloudsecFoldPath(path);
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    // Another thread may have inserted the path while the file was being read. Its item then wins,
    // and the one built here is released below.
    CloudsecTrackItem* item = FindLocked(folded);
    if (!item) {
        InsertLocked(folded, created);  // the table keeps the creation reference
        item = created;
        created = nullptr;
        g_changes++;
    }
    // This reference is the caller's and comes on top of the table's, so a newly inserted item
    // leaves here with two.
    ObrtlReferenceObject(item);
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    if (created) ObrtlDereferenceObject(created);
    return item;
}

void cloudsecAddTrackItemByMd5(CloudsecTrackItem* item) {
    if (!item || !g_byMd5) return;
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    FileMd5Locked(item);
    rtlReleaseQueuedLockExclusive(&g_trackLock);
}

void cloudsecRemoveTrackItem(PCWSTR path) {
    if (!path || !g_byPath) return;
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    CloudsecTrackItem* item = RemoveLocked(cloudsecFoldPath(path));
    if (item) g_changes++;
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    // The table's reference is dropped after the lock is released, so if it was the last, the
    // item's deletion does not run under the lock.
    if (item) ObrtlDereferenceObject(item);
}

void cloudsecInsertLoadedTrackItem(CloudsecTrackItem* item) {
    if (!item || !item->Path || !g_byPath) return;
    std::wstring folded = cloudsecFoldPath(item->Path->Buffer);
    // The table gets a reference of its own; the caller keeps the one it came with and must still
    // release it.
    ObrtlReferenceObject(item);
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    // An item already under this path is replaced, so the loaded one wins. Removal and insertion
    // share one hold of the lock, and no reader finds the path missing in between.
    CloudsecTrackItem* old = RemoveLocked(folded);
    InsertLocked(folded, item);
    // States above NEW include UNREADABLE, but an item without a digest is turned away by the zero
    // test in FileMd5Locked.
    if (item->State > CLOUDSEC_STATE_NEW) FileMd5Locked(item);
    RecomputeRatiosLocked(item);
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    if (old) ObrtlDereferenceObject(old);
}

// The list is a plain one that does not release its items. The receiver has to drop a reference
// for each item as well as the list itself.
PMX_LIST cloudsecSnapshotTrackItems() {
    if (!g_order) return nullptr;
    rtlAcquireQueuedLockShared(&g_trackLock);
    PMX_LIST list = NewPointerList((ULONG)g_order->size());
    if (list) {
        for (CloudsecTrackItem* item : *g_order)
            if (rtlAddItemList(list, item)) ObrtlReferenceObject(item);
    }
    rtlReleaseQueuedLockShared(&g_trackLock);
    return list;
}

PMX_LIST cloudsecSnapshotTrackItemsByMd5(const BYTE md5[16]) {
    // An unhashed digest matches nothing, so it gives null and not an empty list.
    if (!g_byMd5 || IsZeroMd5(md5)) return nullptr;
    rtlAcquireQueuedLockShared(&g_trackLock);
    PMX_LIST list = NewPointerList(2);
    if (list) {
        auto range = g_byMd5->equal_range(Md5Key(md5));
        for (auto it = range.first; it != range.second; ++it)
            if (rtlAddItemList(list, it->second)) ObrtlReferenceObject(it->second);
    }
    rtlReleaseQueuedLockShared(&g_trackLock);
    return list;
}

ULONG cloudsecTrackItemCount() {
    rtlAcquireQueuedLockShared(&g_trackLock);
    ULONG n = g_order ? (ULONG)g_order->size() : 0;
    rtlReleaseQueuedLockShared(&g_trackLock);
    return n;
}

void cloudsecMarkInUse(PCWSTR path) {
    CloudsecTrackItem* item = cloudsecGetOrCreateTrackItem(path);
    if (!item) return;
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    // Counts as a change on the first marking only, so seeing the same module in a hundred
    // processes adds one change.
    if (!item->InUse) g_changes++;
    item->InUse = 1;
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    ObrtlDereferenceObject(item);
}

// ---------------------------------------------------------------- engines and results

CloudsecAntiItem* cloudsecNewEngine() {
    if (!g_antiType) return nullptr;
    PVOID object = nullptr;
    if (ObrtlCreateObject(&object, sizeof(CloudsecAntiItem), g_antiType) < 0 || !object) return nullptr;
    // The text fields start as null, so an engine that is released before it is filled in can
    // still be deleted.
    ZeroMemory(object, sizeof(CloudsecAntiItem));
    return static_cast<CloudsecAntiItem*>(object);
}

CloudsecAntiItem* cloudsecFindEngine(PCWSTR name) {
    if (!name || !g_engines) return nullptr;
    CloudsecAntiItem* found = nullptr;
    rtlAcquireQueuedLockShared(&g_engineLock);
    for (CloudsecAntiItem* engine : *g_engines) {
        // A missing engine name is compared as an empty string.
        if (FoldedEquals(rtlGetStringOrEmpty(engine->EngineName), name)) {
            found = (CloudsecAntiItem*)ObrtlReferenceObject(engine);
            break;
        }
    }
    rtlReleaseQueuedLockShared(&g_engineLock);
    return found;
}

void cloudsecRemoveEngine(PCWSTR name) {
    if (!name || !g_engines) return;
    CloudsecAntiItem* removed = nullptr;
    rtlAcquireQueuedLockExclusive(&g_engineLock);
    for (auto it = g_engines->begin(); it != g_engines->end(); ++it) {
        if (FoldedEquals(rtlGetStringOrEmpty((*it)->EngineName), name)) {
            removed = *it;
            g_engines->erase(it);
            break;
        }
    }
    rtlReleaseQueuedLockExclusive(&g_engineLock);
    if (removed) ObrtlDereferenceObject(removed);
}

void cloudsecAddEngine(CloudsecAntiItem* engine) {
    if (!engine || !g_engines) return;
    PCWSTR name = rtlGetStringOrEmpty(engine->EngineName);
    CloudsecAntiItem* replaced = nullptr;
    // Taken before the old entry is released. If the same object is added again, it is also the
    // one replaced, and this reference keeps it alive.
    ObrtlReferenceObject(engine);
    // Replacing one of the same name and adding happen under one hold of the lock.
    rtlAcquireQueuedLockExclusive(&g_engineLock);
    for (auto it = g_engines->begin(); it != g_engines->end(); ++it) {
        if (FoldedEquals(rtlGetStringOrEmpty((*it)->EngineName), name)) {
            replaced = *it;
            g_engines->erase(it);
            break;
        }
    }
    // A replaced engine moves to the end: with A, B, C in the table, adding a new B gives A, C, B.
    g_engines->push_back(engine);
    rtlReleaseQueuedLockExclusive(&g_engineLock);
    if (replaced) ObrtlDereferenceObject(replaced);
    cloudsecNoteChange();
}

PMX_LIST cloudsecSnapshotEngines() {
    if (!g_engines) return nullptr;
    rtlAcquireQueuedLockShared(&g_engineLock);
    PMX_LIST list = NewPointerList((ULONG)g_engines->size());
    if (list) {
        for (CloudsecAntiItem* engine : *g_engines)
            if (rtlAddItemList(list, engine)) ObrtlReferenceObject(engine);
    }
    rtlReleaseQueuedLockShared(&g_engineLock);
    return list;
}

CloudsecResultItem* cloudsecNewResult(CloudsecAntiItem* engine, PCWSTR text, ULONGLONG time) {
    if (!g_resultType || !engine) return nullptr;
    PVOID object = nullptr;
    if (ObrtlCreateObject(&object, sizeof(CloudsecResultItem), g_resultType) < 0 || !object) return nullptr;
    auto result = static_cast<CloudsecResultItem*>(object);
    // The reference keeps the engine readable for as long as the result exists, even after the
    // engine table has dropped or replaced it.
    result->Engine = (CloudsecAntiItem*)ObrtlReferenceObject(engine);
    result->ResultText = rtlCreateString(text ? text : L"");
    result->Time = time;
    return result;
}

// Like cloudsecNewResult, but shares an existing string by reference instead of creating a new
// one, so many results can point to the same text.
CloudsecResultItem* cloudsecNewResultWithText(CloudsecAntiItem* engine, PMX_STRING text, ULONGLONG time) {
    if (!g_resultType || !engine) return nullptr;
    PVOID object = nullptr;
    if (ObrtlCreateObject(&object, sizeof(CloudsecResultItem), g_resultType) < 0 || !object) return nullptr;
    auto result = static_cast<CloudsecResultItem*>(object);
    result->Engine = (CloudsecAntiItem*)ObrtlReferenceObject(engine);
    result->ResultText = text ? (PMX_STRING)ObrtlReferenceObject(text) : rtlCreateString(L"");
    result->Time = time;
    return result;
}

PMX_LIST cloudsecNewResultList(ULONG capacity) {
    if (!g_resultListType) return nullptr;
    PVOID object = nullptr;
    // The object has the layout of a Mobrelix list but the result list type, so its release runs
    // DeleteResultList.
    if (ObrtlCreateObject(&object, sizeof(MX_LIST), g_resultListType) < 0 || !object) return nullptr;
    auto list = static_cast<PMX_LIST>(object);
    // Set before the slots are allocated: if that fails, releasing the list walks Count entries,
    // which must then be none.
    list->Count = 0;
    // At least 1, because cloudsecAppendResult grows by doubling and 0 would stay 0.
    list->AllocatedCount = capacity ? capacity : 1;
    list->Items = static_cast<PVOID*>(rtlAllocate(sizeof(PVOID) * list->AllocatedCount));
    if (!list->Items) {
        list->AllocatedCount = 0;
        ObrtlDereferenceObject(list);
        return nullptr;
    }
    return list;
}

// Appends to a result list; the list takes over the caller's reference.
bool cloudsecAppendResult(PMX_LIST list, CloudsecResultItem* result) {
    if (!list || !result) return false;
    // A full list doubles, from 4 slots to 8 for example. When false is returned, the list is
    // unchanged and the reference stays with the caller.
    if (list->Count == list->AllocatedCount) {
        ULONG grown = list->AllocatedCount * 2;
        auto items = static_cast<PVOID*>(rtlReAllocate(list->Items, sizeof(PVOID) * grown));
        if (!items) return false;
        list->Items = items;
        list->AllocatedCount = grown;
    }
    list->Items[list->Count++] = result;
    return true;
}

// A whole of 0 gives 0 instead of a division by zero; 10 of 40 gives 0.25.
static double Share(UINT32 part, UINT32 whole) { return whole ? (double)part / (double)whole : 0.0; }

void cloudsecRecomputeServerRatiosLocked(CloudsecTrackItem* item) {
    const CloudsecServerCounts& c = item->Counts;
    item->VelloxIndex = Share(c.SameNameSameFileUsers, c.SameNameUsers);
    item->Ownership = Share(c.SameFileUsers, c.TotalUsers);
}

void cloudsecSetServerCountsLocked(CloudsecTrackItem* item, const UINT32 counters[6]) {
    CloudsecServerCounts& c = item->Counts;
    // The array is read by position, so its order must be that of the CloudsecServerCounts fields.
    c.Md5Reports = counters[0];
    c.Md5ReportsHere = counters[1];
    c.TotalUsers = counters[2];
    c.SameFileUsers = counters[3];
    c.SameNameUsers = counters[4];
    c.SameNameSameFileUsers = counters[5];
    // The ratios are renewed under the same hold of the lock, so a reader who takes the lock sees
    // them match the counts.
    cloudsecRecomputeServerRatiosLocked(item);
}

double cloudsecComputeSuspicion(PMX_LIST results) {
    if (!results || results->Count == 0) return 0.0;
    ULONG found = 0;
    for (ULONG i = 0; i < results->Count; ++i) {
        auto result = static_cast<CloudsecResultItem*>(results->Items[i]);
        // Any text other than "no found", compared without regard to A-Z case, counts as a
        // finding. With 3 such texts among 10 results the share is 0.3.
        if (!FoldedEquals(rtlGetStringOrEmpty(result->ResultText), CLOUDSEC_NOT_FOUND_TEXT)) ++found;
    }
    return (double)found / (double)results->Count;
}

void cloudsecSwapResults(CloudsecTrackItem* item, PMX_LIST results) {
    // Worked out before the lock is taken, which keeps the walk over the list out of the locked
    // part.
    double suspicion = cloudsecComputeSuspicion(results);
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    PMX_LIST old = item->Results;
    // The item takes over the caller's reference to the new list, so the caller must not release
    // it.
    item->Results = results;
    item->HasResults = 1;
    item->Suspicion = suspicion;
    g_changes++;
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    // The item's hold on the old list ends here, outside the lock. A reader with a reference of
    // its own can finish walking that list, and its results go with the last reference.
    if (old) ObrtlDereferenceObject(old);
}

// ---------------------------------------------------------------- list builders

void cloudsecPostEngineList() {
    PMX_LIST list = cloudsecSnapshotEngines();
    // The list and the references to its engines go with the command; nothing is released here.
    if (list) schedPostCommand(0, CmdEngineList, list->Count, list);
}

void cloudsecPostHistory() {
    PMX_LIST all = cloudsecSnapshotTrackItems();
    if (!all) return;
    PMX_LIST history = NewPointerList(100);
    for (ULONG i = 0; i < all->Count; ++i) {
        auto item = static_cast<CloudsecTrackItem*>(all->Items[i]);
        // A kept item passes its snapshot reference on to the history list, and the others give
        // theirs up below. With 5 items of which 2 have results, 3 references are dropped. If the
        // history list could not be created, all are.
        if (history && item->HasResults && rtlAddItemList(history, item)) continue;
        ObrtlDereferenceObject(item);
    }
    // Frees just the list; its items were settled one by one in the loop.
    ObrtlDereferenceObject(all);
    if (history) schedPostCommand(0, CmdHistoryList, history->Count, history);
}

PMX_LIST cloudsecListTrackItems() { return cloudsecSnapshotTrackItems(); }

void cloudsecPostFileResults(PCWSTR path) {
    CloudsecTrackItem* item = cloudsecReferenceTrackItem(path);
    if (!item) return;
    // The reference from the lookup either goes with the command or is dropped in the other
    // branch.
    if (item->Results) schedPostCommand(0, CmdFileResults, 0, item);
    else ObrtlDereferenceObject(item);
}

// ---------------------------------------------------------------- cancel list

void cloudsecCancelUpload(PCWSTR path) {
    CloudsecTrackItem* item = cloudsecReferenceTrackItem(path);
    if (!item) return;
    // An upload that has already sent everything is not added: 500 of 500 bytes leaves the list
    // alone, 499 of 500 adds the path. An untraced path was turned away above.
    if (item->BytesUploaded < item->Size && g_cancelled) {
        ObrtlReferenceObject(item->Path);
        rtlAcquireQueuedLockExclusive(&g_cancelLock);
        g_cancelled->push_back(item->Path);
        rtlReleaseQueuedLockExclusive(&g_cancelLock);
    }
    ObrtlDereferenceObject(item);
}

bool cloudsecIsUploadCancelled(PCWSTR path) {
    if (!path || !g_cancelled) return false;
    bool cancelled = false;
    rtlAcquireQueuedLockShared(&g_cancelLock);
    for (PMX_STRING s : *g_cancelled) {
        if (FoldedEquals(s->Buffer, path)) {
            cancelled = true;
            break;
        }
    }
    rtlReleaseQueuedLockShared(&g_cancelLock);
    return cancelled;
}

void cloudsecUncancelUpload(PCWSTR path) {
    if (!path || !g_cancelled) return;
    PMX_STRING removed = nullptr;
    rtlAcquireQueuedLockExclusive(&g_cancelLock);
    for (auto it = g_cancelled->begin(); it != g_cancelled->end(); ++it) {
        if (FoldedEquals((*it)->Buffer, path)) {
            removed = *it;
            g_cancelled->erase(it);
            break;
        }
    }
    rtlReleaseQueuedLockExclusive(&g_cancelLock);
    if (removed) ObrtlDereferenceObject(removed);
}

// ---------------------------------------------------------------- pending path

namespace {

// Whether the path is the one pending; the caller holds the pending lock.
bool IsPendingPath(PCWSTR path) { return path && g_pendingPath[0] && FoldedEquals(g_pendingPath, path); }

}  // namespace

bool cloudsecSetPendingPath(PCWSTR path) {
    if (!path) return false;
    size_t length = wcsnlen(path, MAX_PATH);
    if (length >= MAX_PATH) return false;
    rtlAcquireQueuedLockExclusive(&g_pendingLock);
    bool refused = IsPendingPath(path);
    if (!refused) wcscpy_s(g_pendingPath, MAX_PATH, path);
    rtlReleaseQueuedLockExclusive(&g_pendingLock);
    return !refused;
}

void cloudsecClearPendingPath() {
    rtlAcquireQueuedLockExclusive(&g_pendingLock);
    g_pendingPath[0] = 0;
    rtlReleaseQueuedLockExclusive(&g_pendingLock);
}

bool cloudsecReleasePendingPath(PCWSTR path) {
    rtlAcquireQueuedLockExclusive(&g_pendingLock);
    bool equal = IsPendingPath(path);
    if (equal) g_pendingPath[0] = 0;
    rtlReleaseQueuedLockExclusive(&g_pendingLock);
    return equal;
}

bool cloudsecPendingPathEquals(PCWSTR path) {
    rtlAcquireQueuedLockShared(&g_pendingLock);
    bool equal = IsPendingPath(path);
    rtlReleaseQueuedLockShared(&g_pendingLock);
    return equal;
}

// ---------------------------------------------------------------- query or upload

void cloudsecQueryOrUploadFile(PCWSTR path) {
    if (!path || !*path) return;
    PMX_STRING baseName = klrtlGetBaseName(path);
    CloudQueryRequest request = {};
    ULONGLONG lastWrite = 0;
    ReadFileTimes(path, &lastWrite, nullptr);

    CloudsecTrackItem* item = cloudsecGetOrCreateTrackItem(path);
    if (!item) {
        ObrtlDereferenceObject(baseName);
        return;
    }
    bool stored = false;
    rtlAcquireQueuedLockShared(&g_trackLock);
    if (item->State >= CLOUDSEC_STATE_HASHED && item->State <= CLOUDSEC_STATE_ANSWERED &&
        item->LastWriteTime == lastWrite) {
        memcpy(request.md5, item->Md5, 16);
        memcpy(request.digest2, item->Digest2, 20);
        request.fileSize = item->Size;
        stored = true;
    }
    rtlReleaseQueuedLockShared(&g_trackLock);

    if (!stored) {
        ULONG64 size = 0;
        bool hashed = g_core.md5File(path, request.md5, request.digest2, &size) >= 0;
        request.fileSize = hashed ? size : 0;
        rtlAcquireQueuedLockExclusive(&g_trackLock);
        if (hashed) {
            memcpy(item->Md5, request.md5, 16);
            memcpy(item->Digest2, request.digest2, 20);
            item->Size = size;
            item->LastWriteTime = lastWrite;
            item->State = CLOUDSEC_STATE_HASHED;
            FileMd5Locked(item);
        } else {
            // Unreadable: never filed under an all-zero digest.
            ZeroMemory(request.md5, 16);
            ZeroMemory(request.digest2, 20);
            UnfileMd5Locked(item);
            item->State = CLOUDSEC_STATE_UNREADABLE;
        }
        g_changes++;
        rtlReleaseQueuedLockExclusive(&g_trackLock);
    }

    rtlAcquireQueuedLockExclusive(&g_trackLock);
    item->Asked = 1;
    item->LastQueryTime = g_clock.nowSeconds();
    g_changes++;
    rtlReleaseQueuedLockExclusive(&g_trackLock);

    CopyText(request.fullPath, path);
    CopyText(request.fileName, rtlGetString(baseName));
    // Submitting the file again lifts an earlier cancellation of its upload.
    cloudsecUncancelUpload(item->Path->Buffer);
    g_net.queryOrUploadFile(&request);
    ObrtlDereferenceObject(item);
    ObrtlDereferenceObject(baseName);
}

bool cloudsecFileOverUploadLimit(PCWSTR path) {
    ULONGLONG size = 0;
    // A file of exactly 20971520 bytes is still within the limit; one byte more is over it. A file
    // whose size cannot be read is reported as not over.
    return ReadFileTimes(path, nullptr, &size) && size > kUploadLimit;
}

void cloudsecResetForTest() {
    std::vector<CloudsecTrackItem*> items;
    rtlAcquireQueuedLockExclusive(&g_trackLock);
    if (g_order) {
        items = *g_order;
        g_order->clear();
        g_byPath->clear();
        g_byMd5->clear();
    }
    for (auto item : items) reinterpret_cast<TrackItemObject*>(item)->inMd5Table = false;
    rtlReleaseQueuedLockExclusive(&g_trackLock);
    for (auto item : items) ObrtlDereferenceObject(item);
    std::vector<CloudsecAntiItem*> engines;
    rtlAcquireQueuedLockExclusive(&g_engineLock);
    if (g_engines) engines.swap(*g_engines);
    rtlReleaseQueuedLockExclusive(&g_engineLock);
    for (auto e : engines) ObrtlDereferenceObject(e);
    std::vector<PMX_STRING> cancelled;
    rtlAcquireQueuedLockExclusive(&g_cancelLock);
    if (g_cancelled) cancelled.swap(*g_cancelled);
    rtlReleaseQueuedLockExclusive(&g_cancelLock);
    for (auto s : cancelled) ObrtlDereferenceObject(s);
    cloudsecClearPendingPath();
    cloudsecForgetSysverStats();
}

}  // namespace brannock
