// 2,000 synthetic processes with 50 modules each through the provider bridge to one observer.
// Each round is what the worker does for them: a process pass and a module pass per process
// (every module reported as added, as when the view asks for another process).
#include "fakes.h"
#include <cstdio>

using namespace brannock;

namespace {

const ULONG kProcesses = 2000;
const ULONG kModulesPerProcess = 50;
const int kRounds = 5;
volatile LONG64 g_events;

void CountingObserver(ObserverEvent*) { g_events++; }

double ThreadCpuMs() {
    FILETIME create, exit, kernel, user;
    GetThreadTimes(GetCurrentThread(), &create, &exit, &kernel, &user);
    auto ticks = [](FILETIME f) { return ((ULONGLONG)f.dwHighDateTime << 32) | f.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

}  // namespace

int main() {
    fakes::ResetAll();
    for (ULONG pid = 1; pid <= kProcesses; ++pid) {
        for (ULONG m = 0; m < kModulesPerProcess; ++m)
            fakes::g_core.modulesByPid[pid * 4].push_back(L"c:\\bench\\p" + std::to_wstring(pid) + L"\\m" +
                                                          std::to_wstring(m) + L".dll");
    }
    schedObserverRegister(SCHED_CHANNEL_PROCESS, CountingObserver);

    std::printf("round  worker CPU ms  wall ms  events  events/s\n");
    for (int round = 0; round < kRounds; ++round) {
        for (ULONG pid = 1; pid <= kProcesses; ++pid) {
            std::wstring image = L"c:\\bench\\p" + std::to_wstring(pid) + L"\\app.exe";
            fakes::g_core.added.push_back(fakes::MakeProcess(pid * 4 + round * 100000, image.c_str()));
        }
        LONG64 before = g_events;
        double cpu = ThreadCpuMs();
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        schedPeriodicRefresh();
        for (ULONG pid = 1; pid <= kProcesses; ++pid) schedSelectModuleProvider(pid * 4);
        schedRunQueuedForTest();
        QueryPerformanceCounter(&t1);
        double wall = (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart;
        double cpuUsed = ThreadCpuMs() - cpu;
        LONG64 events = g_events - before;
        std::printf("%5d  %13.1f  %7.1f  %6lld  %8.0f\n", round, cpuUsed, wall, (long long)events,
                    events * 1000.0 / (wall > 0 ? wall : 1));
    }
    return 0;
}
