// The worker thread, its one-second tick and the order of start-up and clean-up.
#include "fakes.h"
#include <gtest/gtest.h>
#include <message_pump.h>
#include <mutex>

using namespace brannock;

namespace {

std::mutex g_lock;
std::vector<ObserverEvent> g_events;
DWORD g_firstEventTick;

void Collect(ObserverEvent* e) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_events.empty()) g_firstEventTick = GetTickCount();
    g_events.push_back(*e);
}

std::vector<ObserverEvent> Events() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_events;
}

class BrannockWorker : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::ResetAll();
        schedCloseQueueForTest();
        schedResetFrameForTest();
        g_events.clear();
    }
    void TearDown() override { schedCleanupLibrary(); }
    void Start() {
        startTick = GetTickCount();
        ASSERT_EQ(1, schedStartupLibrary(GetModuleHandleW(nullptr), 1));
    }
    DWORD startTick = 0;
};

TEST_F(BrannockWorker, GlobalStatisticsArriveOncePerTick) {
    schedObserverRegister(16, Collect);
    Start();
    Sleep(3500);
    ASSERT_EQ(1, schedCleanupLibrary());
    auto events = Events();
    // The first refresh when the worker starts, then one per second.
    EXPECT_GE(events.size(), 3u);
    EXPECT_LE(events.size(), 5u);
    for (auto& e : events) {
        EXPECT_EQ(9u, e.Category);
        EXPECT_EQ(0u, e.Action);
        EXPECT_NE(0u, e.Param);
        EXPECT_EQ(0u, e.ItemOrCount);
        EXPECT_EQ(0u, e.ListOrItem);
    }
}

TEST_F(BrannockWorker, FirstProcessesArriveAtOnceAndQueriesAreAnsweredInOrder) {
    fakes::g_core.added.push_back(fakes::MakeProcess(5, nullptr));
    schedObserverRegister(1, Collect);  // before start-up, as the program does
    Start();
    Sleep(200);
    ASSERT_FALSE(Events().empty());
    EXPECT_LT(g_firstEventTick - startTick, 500u);
    EXPECT_EQ(5u, Events()[0].Param);
    schedQueryProcThreadslist(9);
    schedQueryProcModules(9);
    schedQueryProcHandlesTable(9);
    auto passes = [] {
        std::vector<UINT_PTR> categories;
        for (auto& e : Events())
            if (e.Action == SCHED_ACTION_UPDATED && e.Category != SCHED_CATEGORY_PROCESS)
                categories.push_back(e.Category);
        return categories;
    };
    // The worker answers within a tick or two; a loaded machine may take longer.
    message_pump::WaitFor([&] { return passes().size() >= 3; }, 10000);
    Sleep(200);  // nothing more may follow
    schedCleanupLibrary();
    EXPECT_EQ((std::vector<UINT_PTR>{SCHED_CATEGORY_THREAD, SCHED_CATEGORY_MODULE, SCHED_CATEGORY_HANDLE}), passes());
}

TEST_F(BrannockWorker, QueriesOfAnIdleWorkerAreAnsweredAtOnceAndTheTickKeepsItsPace) {
    schedObserverRegister(1, Collect);
    schedObserverRegister(16, Collect);
    Start();
    Sleep(1300);  // the worker waits between ticks
    // Queries one after another, each asked when the previous one was answered, as the
    // global scan submits its files: none waits for the tick.
    DWORD started = GetTickCount();
    for (int i = 0; i < 20; ++i) {
        size_t before = Events().size();
        schedQueryProcThreadslist(9);
        message_pump::WaitFor(
            [&] {
                auto events = Events();
                for (size_t n = before; n < events.size(); ++n)
                    if (events[n].Category == SCHED_CATEGORY_THREAD) return true;
                return false;
            },
            1000, 1);
    }
    EXPECT_LT(GetTickCount() - started, 1000u);
    // A stream of commands does not hold the statistics back.
    for (int i = 0; i < 250; ++i) {
        schedQueryProcThreadslist(9);
        Sleep(10);
    }
    schedCleanupLibrary();
    int ticks = 0;
    for (auto& e : Events()) ticks += e.Category == SCHED_CATEGORY_GLOBALSTAT;
    EXPECT_GE(ticks, 4);
}

TEST_F(BrannockWorker, CleanupTwiceAndQueriesAfterItDoNothing) {
    Start();
    EXPECT_EQ(1, schedCleanupLibrary());
    EXPECT_EQ(1, schedCleanupLibrary());
    EXPECT_EQ(0, schedQueryGlobalDriversvc());
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(L"c:\\a.exe"));
    EXPECT_EQ(1, schedObserverRemove(1, Collect));
    EXPECT_EQ(0, fakes::g_core.servicePasses);
}

HANDLE g_started;
void PostsBehindTheQuit(ObserverEvent* e) {
    if (e->Category != SCHED_CATEGORY_PROCESS || e->Action != SCHED_ACTION_ADDED) return;
    Collect(e);
    if (e->Param != 1) return;
    SetEvent(g_started);
    Sleep(500);  // meanwhile clean-up posts its quit packet
    schedPostCommand(2, CmdProcessAdded, 2, fakes::MakeProcess(2, nullptr));
}

TEST_F(BrannockWorker, NothingQueuedAfterTheQuitPacketRuns) {
    g_started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    schedObserverRegister(1, PostsBehindTheQuit);
    Start();
    LONG deleted = fakes::g_deleted;
    schedPostCommand(1, CmdProcessAdded, 1, fakes::MakeProcess(1, nullptr));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_started, 5000));
    EXPECT_EQ(1, schedCleanupLibrary());
    auto events = Events();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(1u, events[0].Param);
    EXPECT_EQ(deleted + 2, fakes::g_deleted);  // both items released, the one that never ran too
    CloseHandle(g_started);
}

}  // namespace
