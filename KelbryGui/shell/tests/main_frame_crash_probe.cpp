// Installs the program's crash reporter and crashes. Started again with "-min" by the reporter,
// it leaves "crash-probe-restarted.txt" in the program's application-data folder and ends.
#include "shell/crash_reporter_setup.h"

#include <shlobj.h>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1 && wcscmp(argv[1], L"-min") == 0) {
        wchar_t path[MAX_PATH];
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path))) return 1;
        wcscat(path, L"\\Torvane\\crash-probe-restarted.txt");
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return 0;
    }
    InstallCrashReporter();
    Sleep(1200);  // the reporter restarts only a program that ran a moment: no restart loops
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
