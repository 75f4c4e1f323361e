// Test program: "ProcessTreeProbe.exe <depth>" starts one copy of itself with depth - 1 (while
// depth > 0) and then waits, so that a test gets a process tree of depth + 1 levels.
#include <windows.h>
#include <string>

int wmain(int argc, wchar_t** argv) {
    int depth = argc > 1 ? _wtoi(argv[1]) : 0;
    if (depth > 0) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + std::to_wstring(depth - 1);
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(self, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    Sleep(60000);
    return 0;
}
