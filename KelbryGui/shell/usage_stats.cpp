#include "shell/usage_stats.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include <mobrelix/mobrelix.h>

#include "app/settings.h"

const WCHAR kStatisticsIdentifier[] = L"40718263591047382615904738261590";

namespace {

// Set by the start report, read by the exit report.
UINT64 g_startTime = 0;

// The buffer is emptied first, so a program path that cannot be read leaves an empty version text.
void ProgramVersionText(WCHAR* buffer, ULONG units) {
    buffer[0] = L'\0';
    std::vector<WCHAR> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return;
        // A cut path returns the full buffer size, so only a smaller length means a complete one;
        // the buffer doubles from 260 up to 33280 units before giving up.
        if (length < path.size()) break;
        if (path.size() >= 32768) return;
        path.resize(path.size() * 2);
    }
    rtlGetFileVersionBuildString(path.data(), buffer, units);
}

void Send(UINT32 action, UINT32 launchMode, UINT64 runTimeSeconds) {
    InstallBehaviorRecord record;
    FillInstallBehaviorRecord(&record, kStatisticsIdentifier, action, launchMode, runTimeSeconds);
    net_statistics_installbehavior(&record);
}

}  // namespace

void FillInstallBehaviorRecord(InstallBehaviorRecord* record, const WCHAR* identifier, UINT32 action, UINT32 launchMode,
                               UINT64 runTimeSeconds) {
    memset(record, 0, sizeof(*record));
    if (identifier) {
        size_t units = wcsnlen(identifier, ARRAYSIZE(record->identifier) - 1);
        memcpy(record->identifier, identifier, units * sizeof(WCHAR));
    }
    record->action = action;
    record->time = CurrentUnixTime();
    WCHAR version[NET_TEXT_UNITS];
    ProgramVersionText(version, ARRAYSIZE(version));
    // The record is packed: its fields are copied as bytes.
    memcpy(record->versionText, version, (wcslen(version) + 1) * sizeof(WCHAR));
    record->launchMode = launchMode;
    record->runTimeSeconds = runTimeSeconds;
}

void ReportInstallBehavior(UINT32 action) { Send(action, 0, 0); }

void ReportFirstRun() { Send(kUsageFirstRun, 0, 0); }

void ReportStart(UINT32 launchMode) {
    g_startTime = CurrentUnixTime();
    Send(kUsageStart, launchMode, 0);
}

void ReportAlive(UINT32 launchMode) { Send(kUsageAlive, launchMode, 0); }

void ReportExit(UINT32 launchMode) { Send(kUsageExit, launchMode, CurrentUnixTime() - g_startTime); }

bool IsFirstRun() { return !cfgDataFilesExist(); }
