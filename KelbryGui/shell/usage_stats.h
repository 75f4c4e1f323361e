// Usage reports of the program's own life (install, uninstall, first run, start, alive, exit),
// sent to the vendor's statistics endpoint through the network library. Nothing is checked or
// shown: a report that cannot be sent is lost.
#pragma once
#include <windows.h>
#include <kelbrynet/kelbrynet.h>

#include "app/system_clock.h"

enum UsageAction : UINT32 {
    kUsageInstall = 1,
    kUsageUninstall = 2,
    kUsageFirstRun = 4,
    kUsageStart = 8,
    kUsageAlive = 16,
    kUsageExit = 32,
};

// The program's statistics identifier, the same in every report (32 decimal digits).
extern const WCHAR kStatisticsIdentifier[];
// Interval of the alive report (the main window's timer 4).
constexpr UINT kAliveReportIntervalMs = 300000;

// Zeroes the whole record, then fills identifier, action, the current time, this program's
// version text, launch mode and run time.
void FillInstallBehaviorRecord(InstallBehaviorRecord* record, const WCHAR* identifier, UINT32 action, UINT32 launchMode,
                               UINT64 runTimeSeconds);

// Statistics mode: one install or uninstall report (launch mode 0, run time 0).
void ReportInstallBehavior(UINT32 action);
void ReportFirstRun();
// Also sets the start time that the exit report measures the run time from.
void ReportStart(UINT32 launchMode);
void ReportAlive(UINT32 launchMode);
void ReportExit(UINT32 launchMode);

// True when neither config.xml nor filetrace.db exists yet.
bool IsFirstRun();
