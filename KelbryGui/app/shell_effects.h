// Everything the views do outside the program: the browser, Explorer, the clipboard, the file
// dialog, the clock, the questions and reports, the cloud hand-over and the actions on
// processes. The real members call the shell, Kelbrycore, Mobrelix and the program's own
// actions; tests put their stand-ins in with SetShellEffects and put the previous table back.
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>
#include <skins/skins.h>

#include <string>

struct ShellEffects {
    // Opens an address in the browser.
    void (*openAddress)(LPCWSTR address);
    // Opens the folder of a file in Explorer with the file selected.
    BOOLEAN (*exploreFile)(HWND owner, PCWSTR path);
    // Puts at most capacity - 1 characters of the text on the clipboard.
    void (*copyText)(HWND owner, LPCWSTR text, ULONG capacity);
    // The open-file dialog: true and the chosen path, false when the user cancels.
    bool (*chooseFile)(HWND owner, std::wstring* path);
    // Seconds since 1970, UTC.
    UINT64 (*now)();

    // The questions and reports: the skinned task dialog and Mobrelix's status boxes.
    struct Prompts {
        // The task dialog: returns the id of the pressed button (0 when closed without one).
        int (*ask)(HWND owner, LPCWSTR title, LPCWSTR heading, LPCWSTR content, const TaskCommonButton* buttons,
                   UINT count, int defaultId, int icon);
        // A failure with the choice to go on: true when the user goes on.
        bool (*askToContinue)(HWND owner, LPCWSTR text, LONG status, ULONG win32Error);
        // A failure report.
        void (*report)(HWND owner, LPCWSTR text, LONG status, ULONG win32Error);
    } prompts;

    // Hands a file to the single-file cloud scan.
    void (*handOverToCloudScan)(LPCWSTR path);

    // The process actions of the menus (app/process_actions.h).
    bool (*searchProcessOnWeb)(PEX_PROCESS_ITEM item);
    bool (*trimProcessMemory)(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);
    bool (*terminateProcesses)(HWND owner, PEX_PROCESS_ITEM* items, ULONG count);
    bool (*terminateProcessTree)(HWND owner, PEX_PROCESS_ITEM item);
    // Opens one process and ends it.
    NTSTATUS (*terminateProcess)(ULONG pid);
    // Whether Kelbrycore counts the process as a protected system process.
    BOOLEAN (*isProtected)(ULONG pid);
};

const ShellEffects& CurrentShellEffects();
// Replaces the table (NULL restores the real one). Returns the previous one.
ShellEffects SetShellEffects(const ShellEffects* effects);
