// The two options that take effect in the registry of the local machine: starting with Windows
// (a Run value) and standing in for the system's task manager (an Image File Execution Options
// "Debugger" value). Both need administrator rights, which the manifest asks for.
#pragma once
#include <windows.h>
#include <string>

// 1 writes the Run value "Torvane"; any other value deletes it.
void SetAutoStart(UINT32 on);
// True when the Run value holds exactly what SetAutoStart(1) would write now.
bool IsAutoStartSet();
// 1 writes the "Debugger" value of taskmgr.exe; any other value deletes it.
void SetTaskManagerReplacement(UINT32 on);
// The ribbon's "start the system's own task manager" command: lifts the replacement for the
// moment the system starts taskmgr.exe, then puts the configured state back.
void StartSystemTaskManager();

// The texts the two values hold for a program at the given path.
std::wstring BuildAutoStartCommand(const std::wstring& programPath);
std::wstring BuildDebuggerCommand(const std::wstring& programPath);

// Registry locations, for callers that show or check them.
extern const WCHAR kRunKeyPath[];
extern const WCHAR kRunValueName[];
extern const WCHAR kTaskManagerKeyPath[];
extern const WCHAR kDebuggerValueName[];
