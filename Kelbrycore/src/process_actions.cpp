// Process snapshots, opening and ending processes, and the test for the system's own
// critical processes.
#include "internal.h"
#include "ntapi.h"
#include "process_provider.h"

namespace kc {
// Wraps process calls of the system behind NTSTATUS results and decides whether ending a process
// would endanger the system. That decision asks the process provider first for the flags and path
// it already holds, then queries the process itself if no path is known, and finally compares the
// path with a short list of system images.
ProcessProvider* Processes();

namespace {

// The system cannot run without these; they live in the system folder.
constexpr const WCHAR* kCriticalImages[] = {L"smss.exe",     L"csrss.exe",    L"wininit.exe",
                                            L"winlogon.exe", L"services.exe", L"lsass.exe"};

bool IsCriticalImage(std::wstring_view fileName) {
    static const std::wstring systemFolder = WindowsDirectory() + L"\\System32\\";
    if (fileName.size() <= systemFolder.size()) return false;
    if (!EqualsIgnoreCase(fileName.substr(0, systemFolder.size()), systemFolder)) return false;
    std::wstring_view name = fileName.substr(systemFolder.size());
    for (const WCHAR* critical : kCriticalImages)
        if (EqualsIgnoreCase(name, critical)) return true;
    return false;
}

}  // namespace
}  // namespace kc

using namespace kc;

NTSTATUS psEnumProcesses(PVOID* buffer) {
    if (!buffer) return nt::StatusInvalidParameter;
    *buffer = nullptr;
    NTSTATUS status;
    *buffer = nt::QuerySystemAll(nt::SystemProcessInformationClass, &status, 0x40000);
    return status;
}

NTSTATUS psOpenProcess(PHANDLE handle, ACCESS_MASK access, ULONG processId) {
    if (!handle) return nt::StatusInvalidParameter;
    *handle = OpenProcess(access, FALSE, processId);
    if (*handle) return nt::StatusSuccess;
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return nt::StatusAccessDenied;
    if (error == ERROR_INVALID_PARAMETER) return nt::StatusInvalidParameter;
    return nt::FromWin32(error);
}

NTSTATUS psTerminateProcess(HANDLE process, NTSTATUS exitStatus) {
    if (!process) return nt::StatusInvalidParameter;
    return NtTerminateProcess(process, exitStatus);
}

BOOLEAN klrtlIsDangerousProcess(ULONG processId) {
    if (processId == EX_PID_IDLE || processId == EX_PID_SYSTEM || (LONG)processId < 0) return TRUE;
    ULONG flags = 0;
    std::wstring fileName = Processes()->FileNameOf(processId, &flags);
    if (flags & EX_PROCESS_CRITICAL) return TRUE;
    if (fileName.empty()) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
        if (!process) return FALSE;
        WCHAR path[MAX_PATH * 4];
        DWORD length = ARRAYSIZE(path);
        if (QueryFullProcessImageNameW(process, 0, path, &length)) fileName.assign(path, length);
        ULONG breakOnTermination = 0;
        if (nt::Succeeded(nt::QueryProcess(process, nt::ProcessBreakOnTerminationClass, &breakOnTermination,
                                           sizeof(breakOnTermination), nullptr)) &&
            breakOnTermination) {
            CloseHandle(process);
            return TRUE;
        }
        CloseHandle(process);
    }
    return IsCriticalImage(fileName) ? TRUE : FALSE;
}
