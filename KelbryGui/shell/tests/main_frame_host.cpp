// The program as Torvane.exe runs it, with one addition for the tests: the single-file scan
// that a handed-over path reaches writes the path into the file that TORVANE_HANDOVER_RECORD
// names (UTF-16, one line per path). The program's own scan page registers itself as the
// target when it is made; the host puts the recorder back before every message the thread
// handles, so the recorder is the target whenever a path arrives.
#include "app/cloud_handover.h"
#include "shell/run.h"

#include <string>

namespace {

class RecordingScanTarget : public CloudScanTarget {
public:
    void StartFileScan(LPCWSTR path) override {
        wchar_t record[MAX_PATH] = {};
        if (!GetEnvironmentVariableW(L"TORVANE_HANDOVER_RECORD", record, MAX_PATH)) return;
        HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        std::wstring line = std::wstring(path) + L"\n";
        DWORD written = 0;
        WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(file);
    }
};

RecordingScanTarget g_recorder;

LRESULT CALLBACK KeepRecorderOnSent(int code, WPARAM wParam, LPARAM lParam) {
    SetCloudScanTarget(&g_recorder);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK KeepRecorderOnPosted(int code, WPARAM wParam, LPARAM lParam) {
    SetCloudScanTarget(&g_recorder);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    SetCloudScanTarget(&g_recorder);
    SetWindowsHookExW(WH_CALLWNDPROC, KeepRecorderOnSent, nullptr, GetCurrentThreadId());
    SetWindowsHookExW(WH_GETMESSAGE, KeepRecorderOnPosted, nullptr, GetCurrentThreadId());
    return RunProgram(instance, showCommand);
}
