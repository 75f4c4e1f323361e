// What the views ask of the scheduling core, and the two answers of the file system and the
// settings that go with them. The real members call Brannock's exports; tests put their
// stand-ins in with SetCoreQueries and put the previous table back.
#pragma once
#include <windows.h>
#include <brannock/brannock.h>

struct CoreQueries {
    int (*queryNetstat)(UINT32 pid);
    int (*queryModules)(UINT32 pid);
    // 1 and a referenced track item, or 0 when the path is not traced.
    int (*queryTraceInfo)(PCWSTR path, CloudsecTrackItem** item);
    // Drops the reference that queryTraceInfo handed out.
    void (*releaseItem)(CloudsecTrackItem* item);
    int (*historyExists)(PCWSTR path);
    // The cloud query of the file, serialised by the core.
    void (*submitFile)(PCWSTR path);
    BOOL (*fileExists)(PCWSTR path);
    // The "AutoDefense" setting.
    BOOL (*autoDefenseOn)();
    // The modules of every process, and with withDrivers the drivers and services too.
    void (*gatherFiles)(bool withDrivers);
    void (*askEngineList)();
    // 0 while the server login is not live.
    int (*askSysverStats)();
    int (*queryServices)();
    int (*queryProcessTrace)();
};

const CoreQueries& CurrentCoreQueries();
// Replaces the table (NULL restores the real one). Returns the previous one.
CoreQueries SetCoreQueries(const CoreQueries* queries);

// A traced file's item asked of the current table, released through the same table with the
// holder; Item() is null when the path is not traced.
class TracedFileItem {
public:
    explicit TracedFileItem(PCWSTR path) : release_(CurrentCoreQueries().releaseItem) {
        if (CurrentCoreQueries().queryTraceInfo(path, &item_) != 1) item_ = nullptr;
    }
    ~TracedFileItem() {
        if (item_) release_(item_);
    }
    TracedFileItem(const TracedFileItem&) = delete;
    TracedFileItem& operator=(const TracedFileItem&) = delete;
    CloudsecTrackItem* Item() const { return item_; }

private:
    void (*release_)(CloudsecTrackItem* item);
    CloudsecTrackItem* item_ = nullptr;
};
