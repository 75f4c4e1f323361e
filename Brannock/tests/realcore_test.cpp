// The scheduling core over the real process-data library: a child process started here is
// reported as added, then as removed, and shows up in the list of ended processes.
#include "fakes.h"
#include <gtest/gtest.h>
#include <message_pump.h>
#include <algorithm>
#include <mutex>

using namespace brannock;

namespace {

std::mutex g_lock;
std::vector<std::pair<UINT_PTR, UINT_PTR>> g_processEvents;  // (action, pid)
std::vector<ULONG> g_endedPids;
volatile LONG g_traceAnswers;

void OnProcess(ObserverEvent* e) {
    if (e->Category != SCHED_CATEGORY_PROCESS || e->Action > SCHED_ACTION_REMOVED) return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_processEvents.push_back({e->Action, ((PEX_PROCESS_ITEM)e->ItemOrCount)->ProcessId});
}

void OnTrace(ObserverEvent* e) {
    auto list = reinterpret_cast<PMX_LIST>(e->Param);
    std::lock_guard<std::mutex> hold(g_lock);
    g_endedPids.clear();
    for (ULONG i = 0; i < list->Count; ++i) g_endedPids.push_back(((PEX_PROCESS_RECORD)list->Items[i])->ProcessId);
    InterlockedIncrement(&g_traceAnswers);
}

bool Seen(UINT_PTR action, ULONG pid) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto& e : g_processEvents)
        if (e.first == action && e.second == pid) return true;
    return false;
}

using message_pump::WaitFor;

// Run as the child: stay alive for a few ticks of the parent.
TEST(BrannockRealCore, ChildStaysAlive) {
    if (GetEnvironmentVariableW(L"BRANNOCK_CHILD", nullptr, 0)) Sleep(4000);
}

TEST(BrannockRealCore, ChildProcessIsAddedRemovedAndTraced) {
    rtlInitializeBaseLibrary();
    fakes::InstallNet();  // no network here; Kelbrycore is the real one
    g_core = KelbrycoreApi();
    schedObserverRegister(SCHED_CHANNEL_PROCESS, OnProcess);
    schedObserverRegister(SCHED_CHANNEL_PROCESS_TRACE, OnTrace);
    ASSERT_EQ(1, schedStartupLibrary(GetModuleHandleW(nullptr), 1));

    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=BrannockRealCore.ChildStaysAlive";
    SetEnvironmentVariableW(L"BRANNOCK_CHILD", L"1");
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(
        CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableW(L"BRANNOCK_CHILD", nullptr);
    ULONG pid = pi.dwProcessId;

    // Generous limits: on a loaded machine one tick of the worker (the first pass over every
    // process's modules) can take seconds; the waits end as soon as the event is there.
    EXPECT_TRUE(WaitFor([&] { return Seen(SCHED_ACTION_ADDED, pid); }, 20000));
    WaitForSingleObject(pi.hProcess, 15000);
    EXPECT_TRUE(WaitFor([&] { return Seen(SCHED_ACTION_REMOVED, pid); }, 20000));
    LONG answers = g_traceAnswers;
    schedQueryGlobalProcessTrace();
    EXPECT_TRUE(WaitFor([&] { return g_traceAnswers > answers; }, 20000));
    {
        std::lock_guard<std::mutex> hold(g_lock);
        EXPECT_NE(g_endedPids.end(), std::find(g_endedPids.begin(), g_endedPids.end(), pid));
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(1, schedCleanupLibrary());
}

}  // namespace
