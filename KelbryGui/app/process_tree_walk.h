// The walk of "terminate process tree" over one process snapshot.
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

#include <set>
#include <vector>

// One process of the snapshot, as the tree walk needs it.
struct SnapshotEntry {
    ULONG pid;
    ULONG parentPid;
    ULONG64 createTime;  // FILETIME
};

// The records of a psEnumProcesses chain.
std::vector<SnapshotEntry> ReadSnapshot(PVOID buffer);

enum class Walk { GoOn, Stop };

// Ends a process and then its children, depth first, in snapshot order. A protected process
// stops the whole walk; a failure is reported with the choice to go on. The ending and the
// protection check go through the shell effects (terminateProcess, isProtected).
class TreeTermination {
public:
    TreeTermination(HWND owner, std::vector<SnapshotEntry> snapshot) : owner_(owner), snapshot_(std::move(snapshot)) {}

    Walk Terminate(PEX_PROCESS_ITEM item, ULONG pid, ULONG64 createTime);
    bool Succeeded() const { return succeeded_; }

private:
    Walk TerminateChildren(ULONG pid, ULONG64 createTime);

    HWND owner_;
    std::vector<SnapshotEntry> snapshot_;
    std::set<ULONG> visited_;  // guards against a loop of reused ids
    bool succeeded_ = true;
};
