// Process-wide crash reporter: an unhandled-exception filter that writes a minidump and can
// start the program again.
#include <crashrpt/crashrpt.h>

#include <dbghelp.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

// A crash right after start would otherwise restart the program in a loop.
const ULONGLONG kMinimumUptimeForRestartMs = 1000;

// One record for the whole process: crInstallW fills it, OnUnhandledException and its helpers read
// it, and crUninstall puts it back to these defaults.
struct ReporterState {
    bool installed = false;
    std::wstring applicationName;
    std::wstring restartCommandLine;
    CrCrashCallback crashCallback = nullptr;
    UINT_PTR flags = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
    ULONGLONG installTick = 0;
};

ReporterState g_state;
SRWLOCK g_lock = SRWLOCK_INIT;
// Set to 1 by the first crash and not reset, so the reporter handles one crash per process.
volatile LONG g_handlingCrash = 0;

// Returns an empty string when the application-data folder can't be found, which makes WriteDump
// give up.
std::wstring DumpFolder() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) return {};
    std::wstring folder = std::wstring(appData) + L"\\" + g_state.applicationName;
    // The result is ignored because a folder that already exists also counts as an error; a real
    // failure shows up when the dump file can't be created.
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return folder;
}

// The name starts with a backslash so it can be appended to the folder; process 1234 crashing at
// 09:05:07 gets a name ending in "-090507-1234.dmp".
std::wstring DumpFileName(const std::wstring& folder) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[96];
    swprintf(name, 96, L"\\crash-%04u%02u%02u-%02u%02u%02u-%lu.dmp", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, GetCurrentProcessId());
    return folder + name;
}

void WriteDump(EXCEPTION_POINTERS* exception) {
    std::wstring folder = DumpFolder();
    if (folder.empty()) return;
    HANDLE file = CreateFileW(DumpFileName(folder).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = exception;
    info.ClientPointers = FALSE;
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, exception ? &info : nullptr,
                      nullptr, nullptr);
    CloseHandle(file);
}

void RestartProgram() {
    wchar_t exe[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    // A return of MAX_PATH means the path was cut short, and a truncated path must not be started.
    if (n == 0 || n >= MAX_PATH) return;
    // The quotes keep a path with spaces together as the first argument, so "-min" arrives as
    // argv[1].
    std::wstring commandLine = L"\"" + std::wstring(exe) + L"\"";
    if (!g_state.restartCommandLine.empty()) commandLine += L" " + g_state.restartCommandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write to the command line, so it gets the string's own buffer rather than
    // c_str().
    if (CreateProcessW(exe, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    // A second crash while we report the first (in the callback, say) just ends the process.
    if (InterlockedExchange(&g_handlingCrash, 1) != 0) return EXCEPTION_EXECUTE_HANDLER;
    if (g_state.crashCallback) g_state.crashCallback(nullptr);
    WriteDump(exception);
    // With 1200 ms since the install the restart goes ahead; with 999 ms it is skipped, though the
    // dump is still written.
    bool ranLongEnough = GetTickCount64() - g_state.installTick >= kMinimumUptimeForRestartMs;
    if ((g_state.flags & CR_INST_APP_RESTART) && ranLongEnough) RestartProgram();
    // This ends the process with the exception code as its exit code; previousFilter is not
    // called.
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

CRASHRPT_API int WINAPI crInstallW(const CrInstallInfoW* info) {
    if (!info || (info->cb & 0xFFFF) < sizeof(CrInstallInfoW) || !info->applicationName || !info->applicationName[0])
        return -1;
    AcquireSRWLockExclusive(&g_lock);
    int result = -2;
    if (!g_state.installed) {
        g_state.applicationName = info->applicationName;
        g_state.restartCommandLine = info->restartCommandLine ? info->restartCommandLine : L"";
        g_state.crashCallback = info->crashCallback;
        g_state.flags = info->flags;
        g_state.installTick = GetTickCount64();
        g_state.previousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
        g_state.installed = true;
        result = 0;
    }
    ReleaseSRWLockExclusive(&g_lock);
    return result;
}

CRASHRPT_API int WINAPI crUninstall(void) {
    AcquireSRWLockExclusive(&g_lock);
    int result = -1;
    if (g_state.installed) {
        SetUnhandledExceptionFilter(g_state.previousFilter);
        // Clearing the record also clears the installed flag, so crInstallW can succeed again.
        g_state = ReporterState();
        result = 0;
    }
    ReleaseSRWLockExclusive(&g_lock);
    return result;
}
