// The process provider's diff, fed with hand-written snapshots.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "fake_source.h"
#include "process_provider.h"

namespace kc::test {
namespace {

struct Event {
    char Kind;  // 'A'dded, 'M'odified, 'R'emoved, 'U'pdated
    ULONG Pid;
    PEX_PROCESS_ITEM Item;
};

// Four event objects and a log of what they raised (real processes only, unless asked).
class Recorder {
public:
    Recorder() {
        for (auto* c : {&added_, &modified_, &removed_, &updated_}) rtlInitializeCallback(c);
        rtlRegisterCallback(&added_, &Recorder::OnAdded, this, &regs_[0]);
        rtlRegisterCallback(&modified_, &Recorder::OnModified, this, &regs_[1]);
        rtlRegisterCallback(&removed_, &Recorder::OnRemoved, this, &regs_[2]);
        rtlRegisterCallback(&updated_, &Recorder::OnUpdated, this, &regs_[3]);
    }
    ProcessEvents Events() { return {&added_, &modified_, &removed_, &updated_}; }
    std::vector<Event> Log;
    bool IncludePseudo = false;
    std::function<void(char, PEX_PROCESS_ITEM)> Hook;

    std::string Summary() const {
        std::string s;
        for (const Event& e : Log) s += std::string(1, e.Kind) + (e.Kind == 'U' ? "" : std::to_string(e.Pid)) + " ";
        return s;
    }

private:
    void Record(char kind, PVOID p) {
        auto* item = (PEX_PROCESS_ITEM)p;
        if (item && (item->Flags & EX_PROCESS_PSEUDO) && !IncludePseudo) return;
        Log.push_back({kind, item ? item->ProcessId : 0, item});
        if (Hook) Hook(kind, item);
    }
    static VOID NTAPI OnAdded(PVOID p, PVOID c) { ((Recorder*)c)->Record('A', p); }
    static VOID NTAPI OnModified(PVOID p, PVOID c) { ((Recorder*)c)->Record('M', p); }
    static VOID NTAPI OnRemoved(PVOID p, PVOID c) { ((Recorder*)c)->Record('R', p); }
    static VOID NTAPI OnUpdated(PVOID p, PVOID c) { ((Recorder*)c)->Record('U', p); }
    MX_CALLBACK added_, modified_, removed_, updated_;
    MX_CALLBACK_REGISTRATION regs_[4];
};

constexpr ULONG64 T0 = 132000000000000000ull;

class ProcessProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtlInitializeBaseLibrary();
        source.Processes = {{4, 0, T0, L"System"}, {100, 4, T0 + 10, L"parent.exe"}, {200, 100, T0 + 20, L"child.exe"}};
    }
    // One pass, and the events it raised.
    std::string Pass() {
        recorder.Log.clear();
        provider.Update();
        return recorder.Summary();
    }
    FakeSource source;
    Recorder recorder;
    ProcessProvider provider{source, recorder.Events(), 3};
};

TEST_F(ProcessProviderTest, FirstPassAddsEverythingAndAnUnchangedPassRaisesOnlyUpdated) {
    EXPECT_EQ(Pass(), "A4 A100 A200 U ");
    source.Tick();
    EXPECT_EQ(Pass(), "U ");

    PEX_PROCESS_ITEM child = provider.Reference(200);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(rtlGetString(child->ProcessName), L"child.exe");
    EXPECT_STREQ(rtlGetString(child->FileName), L"C:\\fake\\200.exe");
    EXPECT_STREQ(rtlGetString(child->FolderPath), L"C:\\fake\\");
    EXPECT_STREQ(rtlGetString(child->CommandLine), L"fake 200");
    EXPECT_EQ(child->ParentProcessId, 100u);
    EXPECT_TRUE(child->Flags & EX_PROCESS_PARENT_VALID);
    EXPECT_EQ(child->CreateTime, T0 + 20);
    ObrtlDereferenceObject(child);
    // Known processes are not asked for their details again.
    EXPECT_EQ(source.DetailQueries, 2);  // 100 and 200; System has no program file to ask for
}

TEST_F(ProcessProviderTest, PseudoProcessesAreReportedOnceWithFixedNames) {
    recorder.IncludePseudo = true;
    Pass();
    std::vector<ULONG> pseudo;
    for (const Event& e : recorder.Log)
        if (e.Kind == 'A' && (e.Item->Flags & EX_PROCESS_PSEUDO)) pseudo.push_back(e.Pid);
    EXPECT_EQ(pseudo, (std::vector<ULONG>{EX_PID_IDLE, EX_PID_DPCS, EX_PID_INTERRUPTS}));
    PEX_PROCESS_ITEM idle = provider.Reference(0);
    ASSERT_NE(idle, nullptr);
    EXPECT_STREQ(rtlGetString(idle->ProcessName), L"System Idle Process");
    EXPECT_FALSE(idle->Flags & EX_PROCESS_PARENT_VALID);
    ObrtlDereferenceObject(idle);
    source.Tick();
    EXPECT_EQ(Pass().find('A'), std::string::npos);
    EX_SYSTEM_INFO info = {};
    provider.QueryGlobal(&info);
    EXPECT_EQ(info.NumberOfProcesses, 3u);  // pseudo entries not counted
}

TEST_F(ProcessProviderTest, ReusedPidGivesRemovedThenAddedAndARecordOfTheOldProcess) {
    Pass();
    PEX_PROCESS_ITEM old = provider.Reference(200);
    source.Tick();
    source.Find(200)->CreateTime = T0 + 5000;
    source.Find(200)->Name = L"other.exe";
    EXPECT_EQ(Pass(), "R200 A200 U ");
    EXPECT_EQ(recorder.Log[0].Item, old);
    EXPECT_NE(recorder.Log[1].Item, old);
    EXPECT_STREQ(rtlGetString(recorder.Log[1].Item->ProcessName), L"other.exe");
    // The old item is still readable through the reference the test holds.
    EXPECT_STREQ(rtlGetString(old->ProcessName), L"child.exe");
    ObrtlDereferenceObject(old);

    PEX_PROCESS_RECORD* records;
    ULONG count;
    ASSERT_TRUE(provider.EnumerateRecords(&records, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(records[0]->ProcessId, 200u);
    EXPECT_STREQ(rtlGetString(records[0]->ProcessName), L"child.exe");
    EXPECT_EQ(records[0]->CreateTime, T0 + 20);
    EXPECT_EQ(records[0]->ExitTime, source.Time);
    ObrtlDereferenceObject(records[0]);
    rtlFree(records);
}

TEST_F(ProcessProviderTest, ProcessThatEndsBeforeItsDetailsAreReadLeavesNoItem) {
    source.DetailAnswers[200] = DetailResult::Gone;
    EXPECT_EQ(Pass(), "A4 A100 U ");
    EXPECT_EQ(provider.Reference(200), nullptr);
    // The next snapshot no longer lists it: nothing to remove, no record.
    source.Remove(200);
    source.Tick();
    EXPECT_EQ(Pass(), "U ");
    PEX_PROCESS_RECORD* records;
    ULONG count;
    ASSERT_TRUE(provider.EnumerateRecords(&records, &count));
    EXPECT_EQ(count, 0u);
    rtlFree(records);
}

TEST_F(ProcessProviderTest, AccessDeniedKeepsTheItemWithWhatTheSnapshotTold) {
    source.DetailAnswers[100] = DetailResult::Partial;
    source.Find(100)->WorkingSet = 123456;
    EXPECT_EQ(Pass(), "A4 A100 A200 U ");
    PEX_PROCESS_ITEM item = provider.Reference(100);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Flags & EX_PROCESS_ACCESS_DENIED);
    EXPECT_STREQ(rtlGetString(item->ProcessName), L"parent.exe");
    EXPECT_EQ(item->FileName, nullptr);
    EXPECT_EQ(item->CommandLine, nullptr);
    EXPECT_EQ(item->WorkingSetSize, 123456u);
    ObrtlDereferenceObject(item);
}

TEST_F(ProcessProviderTest, ParentIdIsValidOnlyForAnEarlierOtherProcess) {
    source.Processes = {
        {10, 10, T0, L"self.exe"},       // its own parent
        {20, 30, T0, L"orphan.exe"},     // parent 30 started later: pid reused
        {30, 4, T0 + 100, L"late.exe"},  // parent 4 is not listed
        {40, 30, T0 + 200, L"real-child.exe"},
    };
    Pass();
    auto valid = [&](ULONG pid) {
        PEX_PROCESS_ITEM item = provider.Reference(pid);
        bool v = item && (item->Flags & EX_PROCESS_PARENT_VALID);
        ObrtlDereferenceObject(item);
        return v;
    };
    EXPECT_FALSE(valid(10));
    EXPECT_FALSE(valid(20));
    EXPECT_FALSE(valid(30));
    EXPECT_TRUE(valid(40));
}

TEST_F(ProcessProviderTest, CpuSharesFollowTheTimeDeltasBetweenPasses) {
    Pass();
    // One second of one processor; the child uses a quarter, then three quarters, then nothing.
    ULONG64 shares[] = {2500000, 7500000, 0};
    for (ULONG64 used : shares) {
        source.Tick(used);
        source.Find(200)->CpuTime += used;
        std::string events = Pass();
        EXPECT_NE(events.find("M200"), std::string::npos) << events;
    }
    PEX_PROCESS_ITEM child = provider.Reference(200);
    ASSERT_NE(child, nullptr);
    EXPECT_FLOAT_EQ(child->CpuUsage, 0.0f);
    EXPECT_FLOAT_EQ(child->CpuPeakUsage, 0.75f);
    EXPECT_NEAR(child->CpuAverageUsage, (0.25 + 0.75 + 0.0) / 3, 1e-6);
    ObrtlDereferenceObject(child);

    // A pass in which the child uses 40% of the machine: the machine's figures and rings.
    source.Tick(4000000);
    source.Find(200)->CpuTime += 4000000;
    Pass();
    EX_SYSTEM_INFO info = {};
    provider.QueryGlobal(&info);
    EXPECT_NEAR(info.CpuUsage, 0.4, 1e-6);
    EXPECT_NEAR(info.CpuKernelUsage + info.CpuUserUsage, 0.4, 1e-6);
    ASSERT_NE(info.MaxCpuProcessIdHistory, nullptr);
    const EX_ULONG_RING& busiest = *info.MaxCpuProcessIdHistory;
    EXPECT_EQ(busiest.Count, 4u);  // one sample per pass after the first
    EXPECT_EQ(busiest.Data[busiest.Index], 200u);
    EXPECT_EQ(busiest.Data[(busiest.Index + busiest.Size - 1) % busiest.Size], EX_PID_NONE);  // the idle pass before
    EXPECT_NEAR(info.CpuKernelHistory->Data[info.CpuKernelHistory->Index], 0.4, 1e-6);
}

TEST_F(ProcessProviderTest, IoRatesAndMemoryFiguresEndUpInTheRecord) {
    Pass();
    source.Tick();
    source.Find(200)->ReadBytes = 3000;  // 3000 bytes in one second
    source.Find(200)->Private = 50000;   // grows, then shrinks
    Pass();
    source.Tick();
    source.Find(200)->ReadBytes = 4000;
    source.Find(200)->Private = 20000;
    Pass();
    source.Remove(200);
    source.Tick();
    EXPECT_EQ(Pass(), "R200 U ");

    PEX_PROCESS_RECORD* records;
    ULONG count;
    ASSERT_TRUE(provider.EnumerateRecords(&records, &count));
    ASSERT_EQ(count, 1u);
    PEX_PROCESS_RECORD r = records[0];
    EXPECT_EQ(r->PeakReadTransferRate, 3000u);
    EXPECT_EQ(r->InitialPrivateBytes, 8192u);
    EXPECT_EQ(r->PeakPrivateBytes, 50000u);
    EXPECT_STREQ(rtlGetString(r->CommandLine), L"fake 200");
    EXPECT_STREQ(rtlGetString(r->FileName), L"C:\\fake\\200.exe");
    PEX_PROCESS_RECORD again = provider.FindRecord(r->Sequence);
    EXPECT_EQ(again, r);
    ObrtlDereferenceObject(again);
    EXPECT_EQ(provider.FindRecord(r->Sequence + 1), nullptr);
    ObrtlDereferenceObject(r);
    rtlFree(records);
}

TEST_F(ProcessProviderTest, RecordsBeyondTheLimitDropTheOldest) {
    Pass();
    for (ULONG pid = 1000; pid < 1005; ++pid) {
        source.Processes.push_back({pid, 4, T0 + pid, L"short.exe"});
        source.Tick();
        Pass();
        source.Remove(pid);
        source.Tick();
        Pass();
    }
    PEX_PROCESS_RECORD* records;
    ULONG count;
    ASSERT_TRUE(provider.EnumerateRecords(&records, &count));
    ASSERT_EQ(count, 3u);  // the provider keeps three
    EXPECT_EQ(records[0]->ProcessId, 1002u);
    EXPECT_EQ(records[2]->ProcessId, 1004u);
    for (ULONG i = 0; i < count; ++i) ObrtlDereferenceObject(records[i]);
    rtlFree(records);
}

TEST_F(ProcessProviderTest, CallbacksMayUseTheProviderWhileItRaises) {
    // Brannock looks items up and enumerates from inside its callbacks.
    int lookups = 0;
    recorder.Hook = [&](char kind, PEX_PROCESS_ITEM item) {
        if (kind != 'A') return;
        PEX_PROCESS_ITEM same = provider.Reference(item->ProcessId);
        EXPECT_EQ(same, item);
        ObrtlDereferenceObject(same);
        PEX_PROCESS_ITEM* all;
        ULONG count;
        ASSERT_TRUE(provider.Enumerate(&all, &count));
        ObrtlDereferenceObjects((PVOID*)all, count);
        rtlFree(all);
        ++lookups;
    };
    Pass();
    EXPECT_EQ(lookups, 3);
}

TEST_F(ProcessProviderTest, DuplicatePidInOneSnapshotKeepsTheFirstEntry) {
    source.Processes.push_back({200, 100, T0 + 999, L"ghost.exe"});
    EXPECT_EQ(Pass(), "A4 A100 A200 U ");
    source.Tick();
    EXPECT_EQ(Pass(), "U ");
    PEX_PROCESS_ITEM item = provider.Reference(200);
    EXPECT_STREQ(rtlGetString(item->ProcessName), L"child.exe");
    ObrtlDereferenceObject(item);
}

TEST_F(ProcessProviderTest, LookupsOnAnotherThreadSurvivePassesThatEndProcesses) {
    // The GUI thread looks items and records up while the worker's passes end processes.
    std::atomic<bool> done{false};
    std::atomic<ULONG> reads{0};
    std::thread reader([&] {
        while (!done) {
            for (ULONG pid = 1000; pid < 1064; ++pid) {
                if (PEX_PROCESS_ITEM item = provider.Reference(pid)) {
                    if (rtlGetStringOrEmpty(item->ProcessName)[0] == L's') ++reads;
                    ObrtlDereferenceObject(item);
                }
            }
            PEX_PROCESS_ITEM* all;
            ULONG count;
            if (provider.Enumerate(&all, &count)) {
                for (ULONG i = 0; i < count; ++i) reads += rtlGetStringOrEmpty(all[i]->FileName)[0] != 0;
                ObrtlDereferenceObjects((PVOID*)all, count);
                rtlFree(all);
            }
            if (PEX_PROCESS_RECORD r = provider.FindRecord(1)) {
                reads += rtlGetStringOrEmpty(r->ProcessName)[0] != 0;
                ObrtlDereferenceObject(r);
            }
        }
    });
    for (int round = 0; round < 300; ++round) {
        // Every round half of the 64 short-lived processes end and new ones take their pids.
        for (ULONG pid = 1000 + (round % 2); pid < 1064; pid += 2) {
            source.Remove(pid);
            source.Processes.push_back({pid, 4, T0 + 1000 + round, L"short.exe"});
        }
        source.Tick();
        provider.Update();
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0u);
    PEX_PROCESS_RECORD* records;
    ULONG count;
    ASSERT_TRUE(provider.EnumerateRecords(&records, &count));
    EXPECT_EQ(count, 3u);
    ObrtlDereferenceObjects((PVOID*)records, count);
    rtlFree(records);
}

}  // namespace
}  // namespace kc::test
