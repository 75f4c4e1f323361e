// The two windows that the process list opens outside itself: the detail dialog and the
// command bar's popup menu. Tests put their own in with SetProcessListActions; everything else
// the list's commands do goes through the shell effects (app/shell_effects.h).
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

struct ProcessListActions {
    HWND (*openDetails)(HWND list, PEX_PROCESS_ITEM item);
    // Tracks the popup at the screen point and returns the chosen command (0 for none).
    int (*trackMenu)(HMENU popup, POINT screen);
};

const ProcessListActions& CurrentProcessListActions();
// Replaces the actions (NULL restores the real ones). Returns the previous ones.
ProcessListActions SetProcessListActions(const ProcessListActions* actions);
