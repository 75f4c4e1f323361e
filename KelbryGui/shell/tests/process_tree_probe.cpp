// Test program: "ProcessTreeProbe.exe <depth> [<milliseconds>]" starts one copy of itself with
// depth - 1 (while depth > 0) and the same lifetime, and then lives that long (a minute when it
// is not given), so that a test gets a process tree of depth + 1 levels.
#include <windows.h>
#include <string>

int wmain(int argc, wchar_t** argv) {
    int depth = argc > 1 ? _wtoi(argv[1]) : 0;
    DWORD lifetime = argc > 2 ? static_cast<DWORD>(_wtoi(argv[2])) : 60000;
    if (depth > 0) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + std::to_wstring(depth - 1);
        if (argc > 2) commandLine += L" " + std::to_wstring(lifetime);
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    Sleep(lifetime);
    return 0;
}
