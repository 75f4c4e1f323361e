// The internal interface between the code that reads the machine and the providers that diff
// what it read. The real source reads the system; tests hand the providers synthetic snapshots.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace kc {

// CPU time of all processors together, 100 ns units. Kernel includes idle, DPC and interrupt
// time, as the system reports it.
struct CpuTimes {
    ULONG64 Idle = 0;
    ULONG64 Kernel = 0;
    ULONG64 User = 0;
    ULONG64 Dpc = 0;
    ULONG64 Interrupt = 0;
    ULONG64 Total() const { return Kernel + User; }
};

struct ThreadSample {
    ULONG ThreadId = 0;
    ULONG ProcessId = 0;
    PVOID StartAddress = nullptr;
    ULONG64 CreateTime = 0;
    ULONG64 KernelTime = 0;
    ULONG64 UserTime = 0;
    ULONG ContextSwitches = 0;
    LONG Priority = 0;
    LONG BasePriority = 0;
    ULONG State = 0;
    ULONG WaitReason = 0;
};

struct ProcessSample {
    ULONG ProcessId = 0;
    ULONG ParentProcessId = 0;
    ULONG SessionId = 0;
    ULONG HandleCount = 0;
    ULONG NumberOfThreads = 0;
    LONG BasePriority = 0;
    ULONG64 CreateTime = 0;
    ULONG64 KernelTime = 0;
    ULONG64 UserTime = 0;
    ULONG64 ReadTransferCount = 0;
    ULONG64 WriteTransferCount = 0;
    ULONG64 OtherTransferCount = 0;
    SIZE_T WorkingSetSize = 0;
    SIZE_T PeakWorkingSetSize = 0;
    SIZE_T PrivateBytes = 0;
    SIZE_T PeakPrivateBytes = 0;
    SIZE_T VirtualSize = 0;
    SIZE_T PeakVirtualSize = 0;
    const WCHAR* Name = nullptr;  // not terminated; owned by the snapshot (or the test)
    ULONG NameLength = 0;         // characters
    ULONG FirstThread = 0;        // index into ProcessSnapshot::Threads
    ULONG ThreadCount = 0;
};

struct ProcessSnapshot {
    std::vector<ProcessSample> Processes;
    std::vector<ThreadSample> Threads;
    CpuTimes Cpu;
    ULONG64 Time = 0;           // FILETIME (UTC) when the snapshot was taken
    std::vector<BYTE> Storage;  // what the samples' names point into
};

struct ProcessDetails {
    std::wstring FileName;  // Win32 path of the program file
    std::wstring CommandLine;
    bool Critical = false;
    bool Wow64 = false;
};

enum class DetailResult {
    Complete,  // everything could be read
    Partial,   // the process could not be opened (access denied): what could be read is filled
    Gone,      // the process has ended, or its pid now names another process
};

class SystemSource {
public:
    virtual ~SystemSource() = default;
    virtual bool TakeProcessSnapshot(ProcessSnapshot& snapshot) = 0;
    // Details of the process that the snapshot listed with this pid and creation time.
    virtual DetailResult QueryProcessDetails(ULONG processId, ULONG64 createTime, ProcessDetails& details) = 0;
};

// The source that reads this machine.
SystemSource& RealSystemSource();

}  // namespace kc
