// Time of one process-provider pass over 5,000 synthetic processes, against a plain
// std::unordered_map rebuilt from the same snapshot.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "process_provider.h"

using namespace kc;
using Clock = std::chrono::steady_clock;

namespace {

// Compares the median time of ProcessProvider::Update with that of filling a hash map, in
// microseconds. BenchSource holds prepared samples, which main moves forward with Advance before
// each timed synthetic pass and the provider reads through the SystemSource overrides. One untimed
// pass fills the provider first, so the timed ones measure comparison rather than creation. Four
// callbacks add to one shared counter, which the measure lambda resets and averages per pass. A
// second provider then runs over the real system for scale.
constexpr ULONG kProcesses = 5000;
constexpr int kRounds = 200;

// Hands out a prepared snapshot; the details of new processes are made up.
class BenchSource : public SystemSource {
public:
    BenchSource() {
        names.reserve(kProcesses);
        for (ULONG i = 0; i < kProcesses; ++i) names.push_back(L"process" + std::to_wstring(i) + L".exe");
        // Runs only once names is complete, because each sample keeps a raw pointer into its
        // string. Changing names later could leave those pointers dangling, also in the snapshots
        // copied from samples.
        for (ULONG i = 0; i < kProcesses; ++i) {
            ProcessSample s;
            s.ProcessId = 8 + i * 4;
            // Halving the index builds a tree of parents: i = 5 (pid 28) gets index 2, which is
            // pid 16. The first process gets parent 4, a pid that no sample has.
            s.ParentProcessId = i ? 8 + (i / 2) * 4 : 4;
            s.CreateTime = 130000000000000000ull + i;
            s.KernelTime = 1000 * i;
            s.WorkingSetSize = 1 << 20;
            s.PrivateBytes = 1 << 21;
            s.VirtualSize = 1 << 24;
            s.Name = names[i].c_str();
            s.NameLength = (ULONG)names[i].size();
            samples.push_back(s);
        }
    }
    // The next pass: time moves one second; `changed` of every ten processes use some CPU.
    void Advance(bool changeTenPercent) {
        time += 10000000;
        cpu.Kernel += 10000000;
        cpu.Idle += 5000000;
        // The starting index shifts with round, so one pass touches 500 processes and a given
        // process changes on every tenth pass. Round 203, for example, changes indexes 3, 13, 23
        // and so on.
        if (changeTenPercent)
            for (ULONG i = round % 10; i < kProcesses; i += 10) samples[i].KernelTime += 1000;
        ++round;
    }
    bool TakeProcessSnapshot(ProcessSnapshot& s) override {
        // Copies the samples, so a later Advance does not alter a snapshot already handed out.
        s.Processes.assign(samples.begin(), samples.end());
        s.Cpu = cpu;
        s.Time = time;
        return true;
    }
    DetailResult QueryProcessDetails(ULONG pid, ULONG64, ProcessDetails& d) override {
        d.FileName = L"C:\\bench\\" + std::to_wstring(pid) + L".exe";
        return DetailResult::Complete;
    }
    std::vector<ProcessSample> samples;

private:
    std::vector<std::wstring> names;
    CpuTimes cpu;
    ULONG64 time = 130000000000000000ull;
    ULONG round = 0;
};

// Takes a copy, so sorting leaves the caller's order alone. The vector must not be empty. With 200
// values the result is sorted element 100, the upper of the two middle ones.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The context is the address of main's raised counter, the same for all four registrations.
VOID NTAPI CountEvent(PVOID, PVOID context) { ++*(ULONG*)context; }

}  // namespace

int main() {
    rtlInitializeBaseLibrary();
    BenchSource source;
    MX_CALLBACK events[4];
    MX_CALLBACK_REGISTRATION registrations[4];
    ULONG raised = 0;
    for (int i = 0; i < 4; ++i) {
        rtlInitializeCallback(&events[i]);
        rtlRegisterCallback(&events[i], CountEvent, &raised, &registrations[i]);
    }
    ProcessProvider provider(source, {&events[0], &events[1], &events[2], &events[3]});
    provider.Update();  // the first pass creates every item (not measured)

    // The reference: a plain map rebuilt from the same snapshot every time.
    std::vector<double> rebuild;
    // Summing the table sizes, and using the sum in the exit code, gives the rebuild a result that
    // is really needed.
    size_t keep = 0;
    for (int r = 0; r < kRounds; ++r) {
        ProcessSnapshot snapshot;
        source.TakeProcessSnapshot(snapshot);
        // The clock starts after the snapshot copy and is read before the table is destroyed, so
        // the reference covers only reserving and filling the map.
        auto start = Clock::now();
        std::unordered_map<ULONG, ProcessSample> table;
        table.reserve(snapshot.Processes.size());
        for (const ProcessSample& s : snapshot.Processes) table.emplace(s.ProcessId, s);
        keep += table.size();
        rebuild.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    auto measure = [&](bool changeTenPercent, ULONG* eventsPerPass) {
        std::vector<double> times;
        raised = 0;
        for (int r = 0; r < kRounds; ++r) {
            // Stays outside the timed region. Even in the unchanged case the time and CPU totals
            // move on; only the process samples stay the same.
            source.Advance(changeTenPercent);
            auto start = Clock::now();
            provider.Update();
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        *eventsPerPass = raised / kRounds;
        return Median(times);
    };
    ULONG unchangedEvents = 0, changedEvents = 0;
    double unchanged = measure(false, &unchangedEvents);
    double changed = measure(true, &changedEvents);
    double reference = Median(rebuild);

    std::printf("processes per pass                 %lu\n", kProcesses);
    std::printf("std::unordered_map rebuild         %8.1f us\n", reference);
    std::printf("pass, nothing changed              %8.1f us  (%.2fx the rebuild, %lu events)\n", unchanged,
                unchanged / reference, unchangedEvents);
    std::printf("pass, 10%% changed                  %8.1f us  (%.2fx the rebuild, %lu events)\n", changed,
                changed / reference, changedEvents);
    // The verdict is only printed; missing the goal does not change the exit code.
    std::printf("goal: nothing changed <= 2x rebuild: %s\n", unchanged <= 2 * reference ? "met" : "NOT met");

    // For scale: a pass over this machine's real processes (snapshot, details of new ones).
    ProcessProvider real(RealSystemSource(), {&events[0], &events[1], &events[2], &events[3]});
    // Timed apart from the later passes, because this provider still starts empty.
    auto first = Clock::now();
    real.Update();
    double firstPass = std::chrono::duration<double, std::micro>(Clock::now() - first).count();
    std::vector<double> realTimes;
    for (int r = 0; r < 20; ++r) {
        auto start = Clock::now();
        real.Update();
        realTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    EX_SYSTEM_INFO info = {};
    real.QueryGlobal(&info);
    std::printf("this machine: %lu processes, first pass %.1f us, later passes %.1f us\n", info.NumberOfProcesses,
                firstPass, Median(realTimes));
    return keep ? 0 : 1;
}
