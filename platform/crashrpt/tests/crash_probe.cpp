// Test program for the crash reporter: installs it, runs a moment, then crashes. Started
// again with "-min" by the reporter, it leaves a marker file and ends normally.
#include <crashrpt/crashrpt.h>
#include <shlobj.h>
#include <cwchar>

static const wchar_t kAppName[] = L"TorvaneCrashProbe";

static void WriteRestartMarker() {
    wchar_t path[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path))) return;
    wcscat(path, L"\\TorvaneCrashProbe\\restarted.txt");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

static BOOL CALLBACK OnCrash(LPVOID) { return TRUE; }

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && wcscmp(argv[1], L"-min") == 0) {
        WriteRestartMarker();
        return 0;
    }
    CrInstallInfoW info = {};
    info.cb = sizeof(info);
    info.applicationName = kAppName;
    info.applicationVersion = L"1.0.0";
    info.crashCallback = OnCrash;
    info.httpPriority = 1;
    info.flags = 0x14000;
    info.restartCommandLine = L"-min";
    if (crInstallW(&info) != 0) return 2;
    if (crInstallW(&info) == 0) return 3;  // a second install is refused
    Sleep(1200);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
