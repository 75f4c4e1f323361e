// The defense's queue of alerts, its muted files and its set of asked processes.
#include "cloud/defense_alerts.h"

#include <gtest/gtest.h>

namespace {

// Builds the facts of one answered file. The suspicion is the share of entries that IsVirusResult
// accepts, so one virus among four engines gives 0.25; an empty list gives 0 instead of dividing
// by zero.
TrackedFileFacts Result(const std::wstring& path, std::vector<std::pair<std::wstring, std::wstring>> results) {
    TrackedFileFacts f;
    f.path = path;
    f.hasResults = true;
    int bad = 0;
    for (auto& r : results) bad += IsVirusResult(r.second);
    f.suspicion = results.empty() ? 0 : double(bad) / results.size();
    // Moved last, because the count and the size above still read the vector.
    f.results = std::move(results);
    return f;
}

// Fields other than hour and minute stay zero.
SYSTEMTIME At(WORD hour, WORD minute) {
    SYSTEMTIME t = {};
    t.wHour = hour;
    t.wMinute = minute;
    return t;
}

TEST(GuiDefenseAlerts, OnlyNamedVirusesAreQueued) {
    CDefenseAlertQueue queue;
    EXPECT_FALSE(
        queue.Queue(Result(L"C:\\a.dll", {{L"A", L"no found"}, {L"B", L"NO FOUND"}, {L"C", L"No Found"}}), At(1, 2)));
    TrackedFileFacts forced = Result(L"C:\\b.dll", {{L"A", L"no found"}});
    forced.suspicion = 0.5;  // a suspicion without a named virus still raises nothing
    EXPECT_FALSE(queue.Queue(forced, At(1, 2)));
    EXPECT_EQ(0u, queue.Pending());

    ASSERT_TRUE(
        queue.Queue(Result(L"C:\\x\\bad.dll",
                           {{L"A", L"Trojan.One"}, {L"B", L"no found"}, {L"C", L"Worm.Two"}, {L"D", L"no found"}}),
                    At(9, 5)));
    std::wstring path;
    DefenseAlert alert;
    ASSERT_TRUE(queue.TakeNext(&path, &alert));
    EXPECT_EQ(L"C:\\x\\bad.dll", path);
    ASSERT_EQ(2u, alert.findings.size());
    EXPECT_EQ(L"C", alert.findings[1].first);
    EXPECT_EQ(L"Worm.Two", alert.findings[1].second);
    EXPECT_EQ(L"您在9:5分所运行的bad.dll被检测出带有病毒或木马，<BR>可疑度为50.00%，建议你立即处理！",
              DefenseAlertText(path, alert));
    alert.suspicion = 2.0 / 14;
    EXPECT_NE(std::wstring::npos, DefenseAlertText(path, alert).find(L"可疑度为14.29%"));
}

TEST(GuiDefenseAlerts, QueuedAlertsComeInTurnAndMutedOnesAreSkipped) {
    CDefenseAlertQueue queue;
    for (const wchar_t* p : {L"C:\\1.dll", L"C:\\2.dll", L"C:\\3.dll"})
        queue.Queue(Result(p, {{L"A", L"Trojan"}}), At(1, 1));
    // The new facts take over the old place in the queue, so 1.dll still comes out first, now with
    // two findings.
    queue.Queue(Result(L"C:\\1.dll", {{L"A", L"Trojan"}, {L"B", L"Virus"}}), At(2, 2));  // replaces its entry
    EXPECT_EQ(3u, queue.Pending());
    queue.Mute(L"C:\\2.dll");
    std::wstring path;
    DefenseAlert alert;
    ASSERT_TRUE(queue.TakeNext(&path, &alert));
    EXPECT_EQ(L"C:\\1.dll", path);
    EXPECT_EQ(2u, alert.findings.size());
    ASSERT_TRUE(queue.TakeNext(&path, &alert));
    EXPECT_EQ(L"C:\\3.dll", path);  // the muted one is dropped, not left in the way
    EXPECT_FALSE(queue.TakeNext(&path, &alert));
    // Muting outlasts the dropped entry: the same path queued again is still not handed out.
    queue.Queue(Result(L"C:\\2.dll", {{L"A", L"Trojan"}}), At(3, 3));
    EXPECT_FALSE(queue.TakeNext(&path, &alert));
}

TEST(GuiDefenseAlerts, AskedProcessesLeaveWithTheirPassAndStayBounded) {
    CAskedPidSet pids;
    for (UINT32 pid : {100u, 104u, 108u}) pids.Add(pid);
    EXPECT_FALSE(pids.ModuleEvent(555));  // another process's pass (a detail dialog's)
    pids.PassEnded();
    EXPECT_EQ(3u, pids.Size());
    // 100's modules could not be read: it has no pass, and 104's end takes it along.
    EXPECT_TRUE(pids.ModuleEvent(104));
    EXPECT_TRUE(pids.ModuleEvent(104));
    pids.PassEnded();
    EXPECT_EQ(1u, pids.Size());
    EXPECT_FALSE(pids.ModuleEvent(100));
    pids.PassEnded();  // an end without a pass of ours changes nothing
    EXPECT_TRUE(pids.ModuleEvent(108));
    pids.PassEnded();
    EXPECT_EQ(0u, pids.Size());

    // No pass ever ends: the oldest go once the bound is reached.
    for (UINT32 pid = 1000; pid < 1000 + CAskedPidSet::kCapacity + 10; ++pid) pids.Add(pid);
    EXPECT_EQ(CAskedPidSet::kCapacity, pids.Size());
    EXPECT_FALSE(pids.ModuleEvent(1000));
    EXPECT_TRUE(pids.ModuleEvent(1010));
}

}  // namespace
