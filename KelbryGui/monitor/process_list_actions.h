// What the process list's commands and menu call outside the list: the process actions, the
// cloud hand-over, Explorer, the detail dialog and the command bar's menu tracking. Tests put
// their own answers in with SetProcessListActions, as for the action prompts.
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

struct ProcessListActions {
    HWND (*openDetails)(HWND list, PEX_PROCESS_ITEM item);
    bool (*webSearch)(PEX_PROCESS_ITEM item);
    bool (*trimMemory)(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);
    void (*cloudScan)(LPCWSTR path);
    bool (*terminate)(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);
    bool (*terminateTree)(HWND owner, PEX_PROCESS_ITEM item);
    BOOLEAN (*locateFile)(HWND owner, PCWSTR path);
    BOOLEAN (*isProtected)(ULONG pid);
    // Tracks the popup at the screen point and returns the chosen command (0 for none).
    int (*trackMenu)(HMENU popup, POINT screen);
};

const ProcessListActions& CurrentProcessListActions();
// Replaces the actions (NULL restores the real ones). Returns the previous ones.
ProcessListActions SetProcessListActions(const ProcessListActions* actions);
