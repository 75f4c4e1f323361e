// Actions on processes and texts that the views offer in their menus and buttons. Every
// question and failure goes through the shell effects (app/shell_effects.h).
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

#include <string>

// The actions act on a process only while its pid still names it: a question may stay open
// for minutes, and meanwhile the process may end and its pid go to a new one. Each item is
// checked just before it is acted on; one that has ended is reported and counts as a failure.

// Opens the process and ends it; the status of whichever step failed.
NTSTATUS OpenAndTerminateProcess(ULONG pid);

// Ends the processes after one confirmation. Protected system processes are skipped. A
// failure is reported; with more than one item the user may stop the rest. True when nothing
// failed.
bool TerminateProcesses(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);

// Ends a process and, recursively, every process it started (by parent id, only processes
// started after their parent). A protected process anywhere stops the action.
bool TerminateProcessTree(HWND owner, PEX_PROCESS_ITEM item);

// Empties the working sets of the processes; a protected process ends the action with false.
bool TrimProcessMemory(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);

// Whether the system still lists the item's pid with the item's creation time.
bool ProcessStillRuns(PEX_PROCESS_ITEM item);
// "进程<name> (PID <pid>) 已经结束。" as a report.
void ReportProcessEnded(HWND owner, PEX_PROCESS_ITEM item);

// "未能 <verb> <name> (PID <pid>)" with the status and the choice to go on: true to go on.
bool ShowProcessActionFailure(PEX_PROCESS_ITEM item, HWND owner, LPCWSTR verb, NTSTATUS status);
// The same text as a report only.
void ReportProcessActionFailure(PEX_PROCESS_ITEM item, HWND owner, LPCWSTR verb, NTSTATUS status);
std::wstring ProcessActionFailureText(PEX_PROCESS_ITEM item, LPCWSTR verb);

// Opens the web search for the process's name in the browser. False for a NULL item.
bool SearchProcessOnWeb(PEX_PROCESS_ITEM item);

// The search address for a name: the name UTF-8 and percent-encoded in the query value, the
// whole address at most 260 characters (a longer name is cut at a character boundary).
std::wstring BuildWebSearchAddress(LPCWSTR name);
// The vendor's engine-information address for an engine name, encoded and bounded the same way.
std::wstring BuildEngineInfoAddress(LPCWSTR engine);

// Puts at most capacity - 1 characters of the text on the clipboard.
void CopyTextToClipboard(HWND owner, LPCWSTR text, ULONG capacity);
