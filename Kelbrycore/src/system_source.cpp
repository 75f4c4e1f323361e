// The snapshot source that reads this machine through the native system interface.
#include "internal.h"
#include "ntapi.h"
#include "snapshot.h"

namespace kc {
namespace nt {

PVOID QuerySystemAll(ULONG infoClass, NTSTATUS* status, ULONG initialSize) {
    ULONG size = initialSize;
    for (int attempt = 0; attempt < 8; ++attempt) {
        PVOID buffer = rtlAllocate(size);
        if (!buffer) {
            *status = StatusNoMemory;
            return nullptr;
        }
        ULONG needed = 0;
        NTSTATUS s = QuerySystem(infoClass, buffer, size, &needed);
        if (Succeeded(s)) {
            *status = s;
            return buffer;
        }
        rtlFree(buffer);
        if (s != StatusInfoLengthMismatch && s != StatusBufferTooSmall && s != StatusBufferOverflow) {
            *status = s;
            return nullptr;
        }
        // Processes may start between the two calls: leave some room.
        ULONG next = needed > size ? needed + needed / 4 : size * 2;
        if (next <= size) {
            *status = StatusNoMemory;
            return nullptr;
        }
        size = next;
    }
    *status = StatusInfoLengthMismatch;
    return nullptr;
}

}  // namespace nt

namespace {

ULONG64 ToU64(const LARGE_INTEGER& v) { return (ULONG64)v.QuadPart; }

bool ReadCpuTimes(CpuTimes& cpu) {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    ULONG count = si.dwNumberOfProcessors ? si.dwNumberOfProcessors : 1;
    std::vector<nt::ProcessorPerformanceInformation> perf(count);
    ULONG returned = 0;
    NTSTATUS s = nt::QuerySystem(nt::SystemProcessorPerformanceInformationClass, perf.data(),
                                 (ULONG)(perf.size() * sizeof(perf[0])), &returned);
    if (nt::Succeeded(s) && returned >= sizeof(perf[0])) {
        cpu = {};
        for (ULONG i = 0; i < returned / sizeof(perf[0]); ++i) {
            cpu.Idle += ToU64(perf[i].IdleTime);
            cpu.Kernel += ToU64(perf[i].KernelTime);
            cpu.User += ToU64(perf[i].UserTime);
            cpu.Dpc += ToU64(perf[i].DpcTime);
            cpu.Interrupt += ToU64(perf[i].InterruptTime);
        }
        return true;
    }
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return false;
    auto u64 = [](const FILETIME& f) { return ((ULONG64)f.dwHighDateTime << 32) | f.dwLowDateTime; };
    cpu = {};
    cpu.Idle = u64(idle);
    cpu.Kernel = u64(kernel);
    cpu.User = u64(user);
    return true;
}

class RealSource final : public SystemSource {
public:
    bool TakeProcessSnapshot(ProcessSnapshot& snapshot) override {
        NTSTATUS status;
        PVOID buffer = nt::QuerySystemAll(nt::SystemProcessInformationClass, &status, 0x40000);
        if (!buffer) return false;
        snapshot.Processes.clear();
        snapshot.Threads.clear();
        snapshot.Time = CurrentFileTime();
        ReadCpuTimes(snapshot.Cpu);
        // The names stay in the raw buffer, which the snapshot keeps.
        size_t total = 0;
        for (auto* p = (const BYTE*)buffer;;) {
            auto* info = (const EX_SYSTEM_PROCESS_INFORMATION*)p;
            total += info->ImageNameLength + sizeof(WCHAR);
            if (!info->NextEntryOffset) break;
            p += info->NextEntryOffset;
        }
        snapshot.Storage.resize(total);
        BYTE* names = snapshot.Storage.data();
        for (auto* p = (const BYTE*)buffer;;) {
            auto* info = (const EX_SYSTEM_PROCESS_INFORMATION*)p;
            ProcessSample s;
            s.ProcessId = (ULONG)(ULONG_PTR)info->UniqueProcessId;
            s.ParentProcessId = (ULONG)(ULONG_PTR)info->InheritedFromUniqueProcessId;
            s.SessionId = info->SessionId;
            s.HandleCount = info->HandleCount;
            s.NumberOfThreads = info->NumberOfThreads;
            s.BasePriority = info->BasePriority;
            s.CreateTime = ToU64(info->CreateTime);
            s.KernelTime = ToU64(info->KernelTime);
            s.UserTime = ToU64(info->UserTime);
            s.ReadTransferCount = ToU64(info->ReadTransferCount);
            s.WriteTransferCount = ToU64(info->WriteTransferCount);
            s.OtherTransferCount = ToU64(info->OtherTransferCount);
            s.WorkingSetSize = info->WorkingSetSize;
            s.PeakWorkingSetSize = info->PeakWorkingSetSize;
            s.PrivateBytes = info->PagefileUsage;
            s.PeakPrivateBytes = info->PeakPagefileUsage;
            s.VirtualSize = info->VirtualSize;
            s.PeakVirtualSize = info->PeakVirtualSize;
            if (info->ImageNameBuffer && info->ImageNameLength) {
                memcpy(names, info->ImageNameBuffer, info->ImageNameLength);
                s.Name = (const WCHAR*)names;
                s.NameLength = info->ImageNameLength / sizeof(WCHAR);
                names += info->ImageNameLength + sizeof(WCHAR);
            }
            s.FirstThread = (ULONG)snapshot.Threads.size();
            s.ThreadCount = info->NumberOfThreads;
            auto* threads = (const nt::ThreadInformation*)(info + 1);
            for (ULONG i = 0; i < info->NumberOfThreads; ++i) {
                const nt::ThreadInformation& t = threads[i];
                ThreadSample ts;
                ts.ThreadId = (ULONG)(ULONG_PTR)t.ClientId.UniqueThread;
                ts.ProcessId = s.ProcessId;
                ts.StartAddress = t.StartAddress;
                ts.CreateTime = ToU64(t.CreateTime);
                ts.KernelTime = ToU64(t.KernelTime);
                ts.UserTime = ToU64(t.UserTime);
                ts.ContextSwitches = t.ContextSwitches;
                ts.Priority = t.Priority;
                ts.BasePriority = t.BasePriority;
                ts.State = t.ThreadState;
                ts.WaitReason = t.WaitReason;
                snapshot.Threads.push_back(ts);
            }
            snapshot.Processes.push_back(s);
            if (!info->NextEntryOffset) break;
            p += info->NextEntryOffset;
        }
        rtlFree(buffer);
        return true;
    }

    DetailResult QueryProcessDetails(ULONG pid, ULONG64 createTime, ProcessDetails& details) override {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        if (!process) process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process) {
            DWORD error = GetLastError();
            if (error == ERROR_INVALID_PARAMETER) return DetailResult::Gone;
            details.FileName = ImageNameWithoutOpening(pid);
            return DetailResult::Partial;
        }
        DetailResult result = DetailResult::Complete;
        FILETIME created, exited, kernel, user;
        if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
            ULONG64 c = ((ULONG64)created.dwHighDateTime << 32) | created.dwLowDateTime;
            // A different creation time: the process ended and its pid was given to a new one.
            if (createTime && c && c != createTime) {
                CloseHandle(process);
                return DetailResult::Gone;
            }
        }
        WCHAR path[32768];
        DWORD length = ARRAYSIZE(path);
        if (QueryFullProcessImageNameW(process, 0, path, &length)) details.FileName.assign(path, length);
        else details.FileName = ImageNameWithoutOpening(pid);
        details.CommandLine = CommandLineOf(process);
        ULONG breakOnTermination = 0;
        if (nt::Succeeded(nt::QueryProcess(process, nt::ProcessBreakOnTerminationClass, &breakOnTermination,
                                           sizeof(breakOnTermination), nullptr)))
            details.Critical = breakOnTermination != 0;
        BOOL wow64 = FALSE;
        if (IsWow64Process(process, &wow64)) details.Wow64 = wow64 != FALSE;
        DWORD exitCode = 0;
        if (GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE) result = DetailResult::Gone;
        CloseHandle(process);
        return result;
    }

private:
    // The image path through the system's process-id query, which needs no handle.
    static std::wstring ImageNameWithoutOpening(ULONG pid) {
        std::vector<WCHAR> buffer(1024);
        for (int attempt = 0; attempt < 2; ++attempt) {
            nt::ProcessIdInformation info = {};
            info.ProcessId = (HANDLE)(ULONG_PTR)pid;
            info.ImageName.Buffer = buffer.data();
            info.ImageName.MaximumLength = (USHORT)(buffer.size() * sizeof(WCHAR));
            NTSTATUS s = nt::QuerySystem(nt::SystemProcessIdInformationClass, &info, sizeof(info), nullptr);
            if (nt::Succeeded(s))
                return NativeToWin32(std::wstring(info.ImageName.Buffer, info.ImageName.Length / sizeof(WCHAR)));
            if (s != nt::StatusInfoLengthMismatch || info.ImageName.MaximumLength == 0) break;
            buffer.resize(info.ImageName.MaximumLength / sizeof(WCHAR) + 1);
        }
        return {};
    }

    // "\Device\HarddiskVolume2\x" to "C:\x" through the drive letters' device names.
    static std::wstring NativeToWin32(const std::wstring& path) {
        if (path.rfind(L"\\??\\", 0) == 0) return path.substr(4);
        if (path.rfind(L"\\Device\\", 0) != 0) return path;
        WCHAR drive[3] = L"A:";
        WCHAR target[MAX_PATH];
        for (WCHAR letter = L'A'; letter <= L'Z'; ++letter) {
            drive[0] = letter;
            DWORD n = QueryDosDeviceW(drive, target, MAX_PATH);
            if (!n) continue;
            std::wstring device(target);
            if (path.size() > device.size() &&
                EqualsIgnoreCase(std::wstring_view(path).substr(0, device.size()), device) &&
                path[device.size()] == L'\\')
                return std::wstring(drive) + path.substr(device.size());
        }
        return path;
    }

    static std::wstring CommandLineOf(HANDLE process) {
        // Newer systems answer directly; older ones (and some compatibility layers) need the
        // process parameters read from the process's memory.
        std::vector<BYTE> buffer(4096);
        for (int attempt = 0; attempt < 3; ++attempt) {
            ULONG returned = 0;
            NTSTATUS s = nt::QueryProcess(process, nt::ProcessCommandLineInformationClass, buffer.data(),
                                          (ULONG)buffer.size(), &returned);
            if (nt::Succeeded(s)) {
                auto* us = (UNICODE_STRING*)buffer.data();
                if (us->Buffer && us->Length) return std::wstring(us->Buffer, us->Length / sizeof(WCHAR));
                return {};
            }
            if ((s == nt::StatusInfoLengthMismatch || s == nt::StatusBufferTooSmall || s == nt::StatusBufferOverflow) &&
                returned > buffer.size()) {
                buffer.resize(returned);
                continue;
            }
            break;
        }
        return CommandLineFromPeb(process);
    }

    static std::wstring CommandLineFromPeb(HANDLE process) {
        nt::BasicInformation basic = {};
        if (!nt::Succeeded(
                nt::QueryProcess(process, nt::ProcessBasicInformationClass, &basic, sizeof(basic), nullptr)) ||
            !basic.PebBaseAddress)
            return {};
        // PEB.ProcessParameters at 0x20, RTL_USER_PROCESS_PARAMETERS.CommandLine at 0x70 (x64).
        PVOID parameters = nullptr;
        SIZE_T read = 0;
        if (!ReadProcessMemory(process, (BYTE*)basic.PebBaseAddress + 0x20, &parameters, sizeof(parameters), &read) ||
            !parameters)
            return {};
        UNICODE_STRING commandLine = {};
        if (!ReadProcessMemory(process, (BYTE*)parameters + 0x70, &commandLine, sizeof(commandLine), &read) ||
            !commandLine.Buffer || !commandLine.Length)
            return {};
        std::wstring text(commandLine.Length / sizeof(WCHAR), L'\0');
        if (!ReadProcessMemory(process, commandLine.Buffer, text.data(), commandLine.Length, &read)) return {};
        text.resize(read / sizeof(WCHAR));
        return text;
    }
};

}  // namespace

SystemSource& RealSystemSource() {
    static RealSource source;
    return source;
}

}  // namespace kc
