// Test program: "GlobalScanChild.exe [dll]" loads the DLL when one is named, then waits, so that
// a test has a running program (and module) of its own files. Once every module it will have
// is loaded it opens the event "GlobalScanChildReady-<pid>", which tests may wait for.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) LoadLibraryW(argv[1]);
    const std::wstring ready = L"GlobalScanChildReady-" + std::to_wstring(GetCurrentProcessId());
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, ready.c_str());
    Sleep(300000);
    if (event) CloseHandle(event);
    return 0;
}
