// A snapshot source whose snapshots the test writes by hand.
#pragma once
#include "snapshot.h"

#include <map>
#include <string>
#include <vector>

namespace kc::test {

struct FakeProcess {
    ULONG Pid;
    ULONG ParentPid;
    ULONG64 CreateTime;
    std::wstring Name;
    ULONG64 CpuTime = 0;  // kernel + user, kept as kernel
    SIZE_T WorkingSet = 4096;
    SIZE_T Private = 8192;
    SIZE_T Virtual = 65536;
    ULONG64 ReadBytes = 0;
};

class FakeSource : public SystemSource {
public:
    std::vector<FakeProcess> Processes;
    CpuTimes Cpu;
    ULONG64 Time = 130000000000000000ull;
    // pid -> what the detail query answers; absent pids answer Complete with a made-up path.
    std::map<ULONG, DetailResult> DetailAnswers;
    int DetailQueries = 0;

    // Moves the clock and the machine's CPU time on by one second of one processor.
    void Tick(ULONG64 busy = 0) {
        Time += 10000000;
        Cpu.Kernel += 10000000;
        Cpu.Idle += 10000000 - busy;
    }

    bool TakeProcessSnapshot(ProcessSnapshot& s) override {
        s.Processes.clear();
        s.Threads.clear();
        s.Cpu = Cpu;
        s.Time = Time;
        for (const FakeProcess& p : Processes) {
            ProcessSample x;
            x.ProcessId = p.Pid;
            x.ParentProcessId = p.ParentPid;
            x.CreateTime = p.CreateTime;
            x.KernelTime = p.CpuTime;
            x.WorkingSetSize = p.WorkingSet;
            x.PeakWorkingSetSize = p.WorkingSet;
            x.PrivateBytes = p.Private;
            x.PeakPrivateBytes = p.Private;
            x.VirtualSize = p.Virtual;
            x.PeakVirtualSize = p.Virtual;
            x.ReadTransferCount = p.ReadBytes;
            x.Name = p.Name.c_str();
            x.NameLength = (ULONG)p.Name.size();
            s.Processes.push_back(x);
        }
        return true;
    }

    DetailResult QueryProcessDetails(ULONG pid, ULONG64, ProcessDetails& d) override {
        ++DetailQueries;
        auto it = DetailAnswers.find(pid);
        DetailResult r = it == DetailAnswers.end() ? DetailResult::Complete : it->second;
        if (r == DetailResult::Complete) {
            d.FileName = L"C:\\fake\\" + std::to_wstring(pid) + L".exe";
            d.CommandLine = L"fake " + std::to_wstring(pid);
        }
        return r;
    }

    FakeProcess* Find(ULONG pid) {
        for (FakeProcess& p : Processes)
            if (p.Pid == pid) return &p;
        return nullptr;
    }
    void Remove(ULONG pid) {
        for (size_t i = 0; i < Processes.size(); ++i)
            if (Processes[i].Pid == pid) {
                Processes.erase(Processes.begin() + i);
                return;
            }
    }
};

}  // namespace kc::test
