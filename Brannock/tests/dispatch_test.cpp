// The dispatcher, the observer registry and the provider bridge, with the queue run by the test.
#include "fakes.h"
#include <gtest/gtest.h>

using namespace brannock;
using fakes::g_seen;

namespace {

// SetUp rebuilds the fakes and opens an empty queue. TearDown runs whatever a test still has
// queued while that test's fakes are installed, so leftover commands meet the state they were
// posted under.
class BrannockDispatch : public ::testing::Test {
protected:
    void SetUp() override { fakes::ResetAll(); }
    void TearDown() override { schedRunQueuedForTest(); }
};

// Gives 0 for an event without an item. The cast is unchecked, so it fits events whose ItemOrCount
// holds a process item and not those where the same word is a count.
UINT_PTR ItemPid(const ObserverEvent& e) { return e.ItemOrCount ? ((PEX_PROCESS_ITEM)e.ItemOrCount)->ProcessId : 0; }

// A posted command takes over the reference its sender held, so the dispatcher has to release it
// even when nobody listens. Five commands go in, and five counted objects go away: the three
// single processes and the two inside the list. The list itself is not of the counted type.
TEST_F(BrannockDispatch, CommandsOfAChannelWithoutObserversAreDroppedAndTheirItemsReleased) {
    LONG before = fakes::g_deleted;
    for (UINT32 code : {CmdProcessAdded, CmdServiceAdded, CmdNetworkAdded}) {
        schedPostCommand(5, code, 5, fakes::MakeProcess(5, nullptr));
    }
    PMX_LIST list = rtlCreatePointerList(2);
    rtlAddItemList(list, fakes::MakeProcess(1, nullptr));
    rtlAddItemList(list, fakes::MakeProcess(2, nullptr));
    schedPostCommand(0, CmdHistoryList, 2, list);
    schedPostCommand(0, CmdGlobalStat, 0, nullptr);
    EXPECT_EQ(5, schedRunQueuedForTest());
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(before + 5, fakes::g_deleted);
}

// Two commands times two registrations make four events. Indexes 0 and 1 are the added process, 2
// and 3 the update that follows it. The process is deleted once although two observers were shown
// it, because the release comes after the last call.
TEST_F(BrannockDispatch, ObserversGetEventsInRegistrationOrderAndItemsAreReleasedAfterwards) {
    schedObserverRegister(1, fakes::RecordChannel1);
    schedObserverRegister(1, fakes::RecordChannel1);  // twice: called twice
    LONG before = fakes::g_deleted;
    schedPostCommand(7, CmdProcessAdded, 7, fakes::MakeProcess(7, nullptr));
    schedPostCommand((UINT32)-1, CmdProcessesUpdated, 0, nullptr);
    schedRunQueuedForTest();
    ASSERT_EQ(4u, g_seen.size());
    EXPECT_EQ(0u, g_seen[0].event.Category);
    EXPECT_EQ(0u, g_seen[0].event.Action);
    EXPECT_EQ(7u, g_seen[0].event.Param);
    EXPECT_EQ(7u, ItemPid(g_seen[0].event));
    EXPECT_EQ(3u, g_seen[2].event.Action);
    EXPECT_EQ(0u, g_seen[2].event.ItemOrCount);
    EXPECT_EQ(before + 1, fakes::g_deleted);
}

// The removal travels through the queue like a command, so it takes effect between its neighbours.
// Process 1 is heard by both registrations and process 2 by the one that is left, which makes
// three events with the parameters 1, 1 and 2.
TEST_F(BrannockDispatch, RemovalRunsInQueueOrderAndRemovesOneRegistration) {
    schedObserverRegister(1, fakes::RecordChannel1);
    schedObserverRegister(1, fakes::RecordChannel1);
    schedPostCommand(1, CmdProcessAdded, 1, fakes::MakeProcess(1, nullptr));  // ahead of the removal
    schedObserverRemove(1, fakes::RecordChannel1);
    schedPostCommand(2, CmdProcessAdded, 2, fakes::MakeProcess(2, nullptr));
    schedRunQueuedForTest();
    ASSERT_EQ(3u, g_seen.size());
    EXPECT_EQ(1u, g_seen[1].event.Param);
    EXPECT_EQ(2u, g_seen[2].event.Param);
    // Removing the last one keeps the channel observed: commands still run, nobody is called.
    schedObserverRemove(1, fakes::RecordChannel1);
    // A null callback and a channel nobody registered on must both pass without effect.
    schedObserverRemove(1, nullptr);
    schedObserverRemove(99, fakes::RecordChannel1);
    schedRunQueuedForTest();
    g_seen.clear();
    fakes::g_core.added.push_back(fakes::MakeProcess(3, nullptr));
    schedPeriodicRefresh();  // the process pass runs because channel 1 has had observers
    schedRunQueuedForTest();
    EXPECT_EQ(1, fakes::g_core.processPasses);
    EXPECT_TRUE(g_seen.empty());
    // Registering a null callback is refused with 0.
    EXPECT_EQ(0, schedObserverRegister(1, nullptr));
}

// An observer that removes itself and registers another one while it is being called.
void SecondObserver(ObserverEvent* e) { g_seen.push_back({101, *e}); }
// The 100 and 101 that these two observers record are marks to tell them apart in g_seen. The
// channel both of them use is 16.
void SelfRemovingObserver(ObserverEvent* e) {
    g_seen.push_back({100, *e});
    schedObserverRemove(16, SelfRemovingObserver);
    schedObserverRegister(16, SecondObserver);
}

TEST_F(BrannockDispatch, ObserversMayRegisterAndRemoveDuringANotification) {
    schedObserverRegister(16, SelfRemovingObserver);
    schedSysQueryGlobalstat();
    schedRunQueuedForTest();
    ASSERT_EQ(2u, g_seen.size());  // the observer registered meanwhile hears the same event
    EXPECT_EQ(100u, g_seen[0].channel);
    EXPECT_EQ(101u, g_seen[1].channel);
    EXPECT_EQ(9u, g_seen[1].event.Category);
    // Param carries a pointer to the block here, not a pid. The expected numbers come from the
    // fakes: 42 from FakeSystemInfo, 7 from the first total of FakeTotals and 3 from FakeIndex.
    auto block = reinterpret_cast<SystemInfoBlock*>(g_seen[1].event.Param);
    EXPECT_EQ(42u, block->Core.NumberOfProcesses);
    EXPECT_EQ(7u, block->BytesReceived);
    EXPECT_EQ(3u, block->NewestSampleIndex);
}

// The command takes a 32-bit id, while the event's words are as wide as a pointer. Plain widening
// in a 64-bit build would turn 0xFFFFFFFF into 4294967295, which no longer compares equal to -1.
TEST_F(BrannockDispatch, MinusOneIsSignExtendedInPointerSizedWords) {
    schedObserverRegister(1, fakes::RecordChannel1);
    schedObserverRegister(4, fakes::RecordChannel4);
    schedPostCommand((UINT32)-1, CmdFilemonUpdated, 0, nullptr);
    schedPostCommand((UINT32)-1, CmdNetworkUpdated, 0, nullptr);
    schedRunQueuedForTest();
    ASSERT_EQ(2u, g_seen.size());
    EXPECT_EQ(SCHED_PARAM_ALL, g_seen[0].event.Param);
    EXPECT_EQ(-1, (INT_PTR)g_seen[1].event.Param);
    EXPECT_EQ(8u, g_seen[1].event.Category);
}

TEST_F(BrannockDispatch, ConnectionFilterSendsOneProcessesConnectionsToChannel1) {
    schedObserverRegister(1, fakes::RecordChannel1);
    schedObserverRegister(4, fakes::RecordChannel4);
    // Pids 10, 20 and 10: channel 4 gets three added events and one update, while channel 1 gets
    // the two connections of pid 10 and its own update.
    fakes::g_core.connections = {fakes::MakeConnection(10), fakes::MakeConnection(20), fakes::MakeConnection(10)};
    schedQueryProcNetstat(10);
    schedRunQueuedForTest();
    auto all = fakes::SeenOn(4);
    auto mine = fakes::SeenOn(1);
    ASSERT_EQ(4u, all.size());
    EXPECT_EQ(3u, all[3].event.Action);
    ASSERT_EQ(3u, mine.size());
    EXPECT_EQ(4u, mine[0].event.Category);
    EXPECT_EQ(10u, mine[0].event.Param);
    EXPECT_EQ(3u, mine[2].event.Action);
    EXPECT_NE(0u, mine[2].event.ListOrItem);  // the list of the pid's two connections
    g_seen.clear();
    schedQueryProcNetstat((UINT32)-1);
    schedRunQueuedForTest();
    EXPECT_EQ(1, fakes::g_core.networkPasses);  // clearing the filter runs no pass
    schedQueryGlobalNetworkinfo();
    schedRunQueuedForTest();
    // With the filter cleared, a further pass reaches channel 4 alone. It counts four events again
    // because the fake reports its connections anew on every pass.
    EXPECT_TRUE(fakes::SeenOn(1).empty());
    EXPECT_EQ(4u, fakes::SeenOn(4).size());
}

// The module query for 100 is repeated after a handle query for 200. If the kinds shared one
// current provider, the third call would create another one and report the modules a second time.
// Two providers and two module events show that it does not.
TEST_F(BrannockDispatch, ProviderKindsKeepTheirOwnProcess) {
    schedObserverRegister(1, fakes::RecordChannel1);
    fakes::g_core.modules = {{100, L"c:\\a\\one.dll"}, {100, L"c:\\a\\two.dll"}, {200, L"c:\\b\\x.dll"}};
    schedQueryProcModules(100);
    schedQueryProcHandlesTable(200);  // another process's handles
    schedQueryProcModules(100);       // the module provider of 100 is still current
    schedRunQueuedForTest();
    int moduleAdds = 0;
    for (auto& s : g_seen) {
        if (s.event.Category == SCHED_CATEGORY_MODULE && s.event.Action == SCHED_ACTION_ADDED) {
            ++moduleAdds;
            EXPECT_EQ(100u, s.event.Param);
        }
        // The fake serves modules and handles with the same functions, so the handle provider of
        // 200 reports the one module entry of that pid as its item.
        if (s.event.Category == SCHED_CATEGORY_HANDLE && s.event.Action == SCHED_ACTION_ADDED) {
            EXPECT_EQ(200u, s.event.Param);
        }
    }
    EXPECT_EQ(2, moduleAdds);
    EXPECT_EQ(2, fakes::g_core.providersCreated);
    g_seen.clear();
    // Pid 200 has one module, so the new provider yields one added event and the closing update.
    schedQueryProcModules(200);  // another pid: a new provider reports all as added
    schedRunQueuedForTest();
    ASSERT_EQ(2u, g_seen.size());
    EXPECT_EQ(200u, g_seen[0].event.Param);
    EXPECT_EQ(3u, g_seen[1].event.Action);
}

TEST_F(BrannockDispatch, ProcessTraceIsSortedByNameAndReleased) {
    schedObserverRegister(8, fakes::RecordChannel8);
    fakes::g_core.deadNames = {L"zeta.exe", L"Alpha.exe", L"beta.exe"};
    std::vector<std::wstring> names;
    // Read the list while it is alive: the observer copies the names.
    static std::vector<std::wstring>* sink;
    // A static pointer can be used without a capture, so the lambda still converts to a plain
    // function pointer.
    sink = &names;
    schedObserverRegister(8, [](ObserverEvent* e) {
        auto list = reinterpret_cast<PMX_LIST>(e->Param);
        for (ULONG i = 0; i < list->Count; ++i)
            sink->push_back(((PEX_PROCESS_RECORD)list->Items[i])->ProcessName->Buffer);
    });
    LONG before = fakes::g_deleted;
    schedQueryGlobalProcessTrace();
    schedRunQueuedForTest();
    EXPECT_EQ((std::vector<std::wstring>{L"Alpha.exe", L"beta.exe", L"zeta.exe"}), names);
    // The three records are released once both observers have returned, so the names had to be
    // copied during the call.
    EXPECT_EQ(before + 3, fakes::g_deleted);
    fakes::g_core.deadNames.clear();
    g_seen.clear();
    schedQueryGlobalProcessTrace();
    schedRunQueuedForTest();
    // One event although two observers are registered, because the lambda writes to names and not
    // to g_seen.
    ASSERT_EQ(1u, g_seen.size());  // an empty history still answers
}

// Both queries still travel through the queue, hence the count of 2, but they raise no event.
TEST_F(BrannockDispatch, FilemonAndRegmonQueriesDoNothing) {
    schedObserverRegister(1, fakes::RecordChannel1);
    schedQueryProcFilemon(4);
    schedQueryProcRegmon(4);
    EXPECT_EQ(2, schedRunQueuedForTest());
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(BrannockDispatch, ProcessesSeenAfterTheTraceStartMarkTheirModulesInUse) {
    schedObserverRegister(1, fakes::RecordChannel1);
    fakes::g_core.databasePath = fakes::TempDir() + L"\\none\\filetrace.db";
    fakes::g_core.modules = {{300, L"c:\\p\\lib.dll"}};
    cloudsecPeriodicWork();  // load
    cloudsecPeriodicWork();  // trace start
    fakes::g_core.added.push_back(fakes::MakeProcess(300, L"C:\\P\\App.exe"));
    // Pid 301 gets its module before the first refresh, so the missing early.dll is due to the
    // time limit and not to an empty module list.
    fakes::g_core.modules.push_back({301, L"c:\\p\\early.dll"});
    fakes::g_core.added.push_back(fakes::MakeProcess(301, L"c:\\p\\early.exe"));
    schedPeriodicRefresh();  // within the first second: no marking
    schedRunQueuedForTest();
    EXPECT_FALSE(cloudsecFindTrackItem(L"c:\\p\\early.dll"));
    // The process file itself is tracked at once, under its folded path. Only the marking of its
    // modules has to wait.
    CloudsecTrackItem* app = cloudsecFindTrackItem(L"c:\\p\\app.exe");
    ASSERT_TRUE(app);
    EXPECT_EQ(std::wstring(L"c:\\p\\app.exe"), app->Path->Buffer);
    // Moves the seconds and the milliseconds together, past the first second after the trace
    // start. Without this step the second refresh would skip the modules as the first did.
    fakes::g_clock.Advance(2);
    fakes::g_core.added.push_back(fakes::MakeProcess(300, L"c:\\p\\app.exe"));
    schedPeriodicRefresh();
    schedRunQueuedForTest();
    CloudsecTrackItem* lib = cloudsecFindTrackItem(L"C:\\p\\LIB.dll");
    ASSERT_TRUE(lib);
    EXPECT_EQ(1, lib->InUse);
    EXPECT_EQ(CLOUDSEC_KIND_DLL, lib->Kind);
}

}  // namespace
