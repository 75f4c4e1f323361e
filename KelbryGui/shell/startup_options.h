// The start-up options of the program, read once from the command line.
#pragma once
#include <windows.h>

// Launch modes, as the usage reports carry them.
enum LaunchMode : UINT32 {
    kLaunchHidden = 1,
    kLaunchNormal = 2,
    kLaunchAsTaskManager = 4,
};

// Statistics actions of the installer's calls ("-StatInstall", "-StatUninstall").
enum StatisticsAction : UINT32 {
    kStatisticsInstall = 1,
    kStatisticsUninstall = 2,
};

constexpr size_t kHandOverPathUnits = 261;  // at most 260 characters and the terminator

struct StartupOptions {
    BYTE gui;             // 0 ends the program after the single-instance test
    BYTE statisticsMode;  // send one install/uninstall report and end
    BYTE hidden;          // start with the main window hidden
    BYTE show;            // start with the main window shown and centred
    UINT32 statisticsAction;
    UINT32 launchMode;
    BYTE handOverPending;  // the path below waits for the main window
    WCHAR handOverPath[kHandOverPathUnits];
};

// The process-wide options; zeroed and filled once by ParseCommandLine.
extern StartupOptions g_startupOptions;

// Sends a path to the running instance. Returns false when no instance runs (the path is
// then kept as pending in the options).
typedef bool (*HandOverSender)(const wchar_t* path);

// Fills `options` from an argument vector (argv[0] is the program). "taskmgr.exe" in the first
// argument marks a start in place of the task manager; "open" with exactly one path hands the
// path over; otherwise options start with '-' or '/' and the last one wins.
void ParseArguments(int argc, const wchar_t* const* argv, StartupOptions* options, HandOverSender sender);

// Fills g_startupOptions from the process's command line, handing a path over to a running
// instance when asked to.
void ParseCommandLine();
