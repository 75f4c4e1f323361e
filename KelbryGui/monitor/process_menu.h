// The process menu (resource 204) of the process list and which of its items are greyed for a
// process.
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

// Whether a process may not be ended or trimmed (klrtlIsDangerousProcess in the program).
typedef BOOLEAN (*ProtectedProcessQuery)(ULONG pid);

// True when the command is greyed for the item: details and locate for the pseudo pids, the
// cloud scan without an image path, end, end tree and trim for protected processes.
bool IsProcessCommandGreyed(UINT command, const EX_PROCESS_ITEM& item, ProtectedProcessQuery isProtected);

// Enables or greys every item of the menu for the item.
void ApplyProcessMenuRules(HMENU popup, const EX_PROCESS_ITEM& item, ProtectedProcessQuery isProtected);
