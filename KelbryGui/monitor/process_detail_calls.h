// What the process detail dialog asks of the scheduling core and the shell. The real calls are
// Brannock's queries and Kelbrycore's shell helpers; tests answer them through
// SetProcessDetailCalls.
#pragma once
#include <windows.h>
#include <brannock/brannock.h>

struct ProcessDetailCalls {
    int (*queryNetstat)(UINT32 pid);
    int (*queryModules)(UINT32 pid);
    // 1 and a referenced track item, or 0 when the path is not traced.
    int (*queryTraceInfo)(PCWSTR path, CloudsecTrackItem** item);
    BOOLEAN (*exploreFile)(HWND owner, PCWSTR path);
    BOOLEAN (*shellExecute)(HWND owner, PCWSTR target, PCWSTR parameters);
    void (*handOverToCloudScan)(LPCWSTR path);
};

const ProcessDetailCalls& CurrentProcessDetailCalls();
// Replaces the calls (NULL restores the real ones). Returns the previous ones.
ProcessDetailCalls SetProcessDetailCalls(const ProcessDetailCalls* calls);
