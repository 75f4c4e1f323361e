// The parts of the native system interface that Kelbrycore uses, declared here because the
// toolchain's headers leave most of them out.
#pragma once
#include <windows.h>
#include <winternl.h>

namespace kc::nt {

constexpr ULONG SystemProcessInformationClass = 5;
constexpr ULONG SystemProcessorPerformanceInformationClass = 8;
constexpr ULONG SystemExtendedHandleInformationClass = 64;
constexpr ULONG SystemProcessIdInformationClass = 88;

constexpr ULONG ProcessBasicInformationClass = 0;
constexpr ULONG ProcessBreakOnTerminationClass = 29;
constexpr ULONG ProcessCommandLineInformationClass = 60;

constexpr NTSTATUS StatusSuccess = 0;
constexpr NTSTATUS StatusUnsuccessful = (NTSTATUS)0xC0000001L;
constexpr NTSTATUS StatusInfoLengthMismatch = (NTSTATUS)0xC0000004L;
constexpr NTSTATUS StatusInvalidParameter = (NTSTATUS)0xC000000DL;
constexpr NTSTATUS StatusNoMemory = (NTSTATUS)0xC0000017L;
constexpr NTSTATUS StatusAccessDenied = (NTSTATUS)0xC0000022L;
constexpr NTSTATUS StatusBufferTooSmall = (NTSTATUS)0xC0000023L;
constexpr NTSTATUS StatusInvalidImageFormat = (NTSTATUS)0xC000007BL;
constexpr NTSTATUS StatusNotSupported = (NTSTATUS)0xC00000BBL;
constexpr NTSTATUS StatusBufferOverflow = (NTSTATUS)0x80000005L;

inline bool Succeeded(NTSTATUS s) { return s >= 0; }

// A Win32 error as an NTSTATUS of the Win32 facility (always negative for a real error).
inline NTSTATUS FromWin32(DWORD error) {
    if (error == ERROR_SUCCESS) return StatusUnsuccessful;
    return (NTSTATUS)(0xC0070000u | (error & 0xFFFFu));
}

// One thread record; NumberOfThreads of them follow each EX_SYSTEM_PROCESS_INFORMATION record
// (the process record layout itself is the public one in kelbrycore.h).
struct ThreadInformation {
    LARGE_INTEGER KernelTime;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER CreateTime;
    ULONG WaitTime;
    PVOID StartAddress;
    CLIENT_ID ClientId;
    LONG Priority;
    LONG BasePriority;
    ULONG ContextSwitches;
    ULONG ThreadState;
    ULONG WaitReason;
};

struct ProcessorPerformanceInformation {
    LARGE_INTEGER IdleTime;
    LARGE_INTEGER KernelTime;
    LARGE_INTEGER UserTime;
    LARGE_INTEGER DpcTime;
    LARGE_INTEGER InterruptTime;
    ULONG InterruptCount;
};

struct HandleEntryEx {
    PVOID Object;
    ULONG_PTR UniqueProcessId;
    ULONG_PTR HandleValue;
    ULONG GrantedAccess;
    USHORT CreatorBackTraceIndex;
    USHORT ObjectTypeIndex;
    ULONG HandleAttributes;
    ULONG Reserved;
};

struct HandleInformationEx {
    ULONG_PTR NumberOfHandles;
    ULONG_PTR Reserved;
    HandleEntryEx Handles[1];
};

struct ProcessIdInformation {
    HANDLE ProcessId;
    UNICODE_STRING ImageName;
};

struct BasicInformation {
    NTSTATUS ExitStatus;
    PVOID PebBaseAddress;
    ULONG_PTR AffinityMask;
    LONG BasePriority;
    ULONG_PTR UniqueProcessId;
    ULONG_PTR InheritedFromUniqueProcessId;
};

}  // namespace kc::nt

extern "C" NTSTATUS NTAPI NtTerminateProcess(HANDLE, NTSTATUS);

namespace kc::nt {
inline NTSTATUS QuerySystem(ULONG infoClass, PVOID buffer, ULONG length, PULONG returned) {
    return ::NtQuerySystemInformation((SYSTEM_INFORMATION_CLASS)infoClass, buffer, length, returned);
}
inline NTSTATUS QueryProcess(HANDLE process, ULONG infoClass, PVOID buffer, ULONG length, PULONG returned) {
    return ::NtQueryInformationProcess(process, (PROCESSINFOCLASS)infoClass, buffer, length, returned);
}
// The whole answer of a system information class in a buffer from the Mobrelix heap (grown
// until it fits). NULL on failure, with the status in *status.
PVOID QuerySystemAll(ULONG infoClass, NTSTATUS* status, ULONG initialSize = 0x10000);
}  // namespace kc::nt
