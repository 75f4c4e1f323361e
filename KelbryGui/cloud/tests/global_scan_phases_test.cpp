// The global scan's rules and phases, driven through recording ports: no windows, no core.
#include "app/commands.h"
#include "cloud/global_scan_phases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds the smallest facts that pass the listing filters: an executable kind and a size above
// zero. There are no engine results and no rating until Scanned or Rated adds them.
TrackedFileFacts File(const std::wstring& path, UINT64 size = 1000) {
    TrackedFileFacts f;
    f.path = path;
    // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so a bare name such as "a"
    // becomes its own base name.
    f.baseName = path.substr(path.rfind(L'\\') + 1);
    f.kind = CLOUDSEC_KIND_EXE;
    f.size = size;
    return f;
}

// Adds engine verdicts to a copy of the facts. The first `bad` engines name a trojan and the rest
// answer "No Found", so 1 of 14 gives a suspicion of 7.14% and 3 of 14 gives 21.43%.
TrackedFileFacts Scanned(TrackedFileFacts f, int bad, int engines = 14) {
    f.hasResults = true;
    // The cast keeps the division out of integers, where 3 / 14 would be 0.
    f.suspicion = double(bad) / engines;
    for (int i = 0; i < engines; ++i)
        f.results.push_back({L"Engine" + std::to_wstring(i), i < bad ? L"Trojan.Test" : L"No Found"});
    return f;
}

// Adds the server's figures and leaves engine results as they are, so it can wrap Scanned to make
// a file with both. With CLOUDSEC_STATE_SENT the figures count as not yet complete.
TrackedFileFacts Rated(TrackedFileFacts f, double index, double ownership, UINT32 state = CLOUDSEC_STATE_ANSWERED) {
    f.state = state;
    f.velloxIndex = index;
    f.ownership = ownership;
    return f;
}

// Records what the phases ask of the view; the files the core knows are in `known`.
struct RecordingPorts : GlobalScanPorts {
    // In seconds, and moved only by the tests: adding 41 passes the 40-second limit for asking
    // again.
    UINT64 now = 1000;
    std::set<UINT> timers;
    // KillTimer does not erase from here, so a period can still be read after its timer has
    // stopped. Whether a timer runs is told by `timers` alone.
    std::map<UINT, UINT> periods;
    std::set<std::wstring> existing;
    std::map<std::wstring, TrackedFileFacts> known;
    std::vector<std::wstring> submitted;
    // Most of these start at -1, which no call in these tests records, so a port that was never
    // called can be told from one that was given 0.
    int engineAsks = 0, sysverAsks = 0, progressPos = -1, status = -1, statusCount = -1, report = 0;
    int tipResult = -1, tipCount = -1, risky = 0, estimateFiles = -1, estimateDone = -1, selectedScan = -2;
    bool engineRows = false;
    double estimateBytes = -1;
    std::wstring tip, fileText, reportPath;
    std::vector<std::wstring> riskyPaths;
    GlobalScanLayout layout = GlobalScanLayout::kStartPage;
    PhaseCoverage coverage, tipCoverage;

    UINT64 Now() override { return now; }
    // Setting a running timer again leaves one entry in `timers` and replaces its period. That is
    // how the tests see the co-scan's passes change speed.
    void SetTimer(UINT id, UINT ms) override { timers.insert(id), periods[id] = ms; }
    void KillTimer(UINT id) override { timers.erase(id); }
    bool FileExists(const std::wstring& path) override { return existing.count(path) != 0; }
    void SubmitFile(const std::wstring& path) override { submitted.push_back(path); }
    bool QueryFile(const std::wstring& path, TrackedFileFacts* out) override {
        auto found = known.find(path);
        // An unlisted path leaves *out untouched, as for a file that the core does not know.
        if (found == known.end()) return false;
        *out = found->second;
        return true;
    }
    void GatherFiles(bool) override {}
    void AskEngineList() override { ++engineAsks; }
    // Reports that the question was taken, yet brings no figures: those reach the phases only when
    // a test calls OnRatio.
    bool AskSysverStats() override { return ++sysverAsks, true; }
    void ScanRowChanged(int, bool) override {}
    void ResultRowChanged(int, bool) override {}
    void SelectScanRow(int index) override { selectedScan = index; }
    void SelectResultRow(int) override {}
    void SetScanCaption(int) override {}
    void SetResultCaption(int) override {}
    void ShowLayout(GlobalScanLayout l, int) override { layout = l; }
    void ShowPhaseColumns(int) override {}
    void ShowEstimate(double bytes, int files, int done) override {
        estimateBytes = bytes, estimateFiles = files, estimateDone = done;
    }
    void SummaryShown(int) override {}
    void SetProgressRange(int) override {}
    void SetProgressPos(int pos) override { progressPos = pos; }
    void SetStatus(int s, int count, const PhaseCoverage& c) override { status = s, statusCount = count, coverage = c; }
    void SetFileText(const std::wstring& path) override { fileText = path; }
    void SetTipText(const std::wstring& text) override { tip = text; }
    void ShowCurrentFile(const std::wstring&, int, int) override {}
    void ShowReport(int type) override { report = type; }
    bool HasEngineRows() override { return engineRows; }
    void AddEngineResult(const std::wstring&, const std::wstring&, const std::wstring&, double) override {}
    void AddRiskyFile(const std::wstring& path, UINT32, double, double) override { riskyPaths.push_back(path); }
    int GetRiskyCount() override { return risky; }
    void ShowFileReport(const std::wstring& path) override { reportPath = path; }
    void SetAdvanceRatio(int, int) override {}
    // Kept apart from what SetStatus records, so that a test can check the tip and the status page
    // separately.
    void RaiseTip(GlobalTipResult result, int count, const PhaseCoverage& c) override {
        tipResult = result, tipCount = count, tipCoverage = c;
    }
    void TellNotScanned(const std::wstring&) override {}
};

// Each test gets fresh ports and phases, and plays both the timers and the core: nothing moves
// until it calls OnTimer, OnFileResult or OnUploadProgress itself.
class GuiGlobalScanPhases : public ::testing::Test {
protected:
    // Lists the files (all existing) in this order.
    void List(const std::vector<TrackedFileFacts>& files) {
        // Must come before OnFileList, which drops files that do not exist at that moment.
        for (const auto& f : files) ports.existing.insert(f.path);
        phases.OnFileList(files);
    }
    // The codes as these tests show them: "0" not scanned, "1" over the upload limit, "2" failed,
    // "3" in flight, "4" no virus, "5" virus found.
    const std::wstring& Status(int row) { return phases.ScanRow(row)[kFileColumnStatus]; }
    // A scale of its own: "0" not rated, "1" rating pending, "2" cleared by the engines, "3" and
    // "4" from the server's figures, "5" a warning, "6" dangerous.
    const std::wstring& Level(int row) { return phases.ScanRow(row)[kFileColumnLevel]; }
    // Ticks until the phase ends. The bound turns a phase that never ends into a failed
    // expectation after the call instead of a hang.
    void RunCheckTicks(int max = 1000) {
        while (phases.PhaseRunning() && max-- > 0) phases.OnTimer(kTimerCheckStep);
    }

    // Declared before `phases`, which holds on to it: members are built in this order and
    // destroyed in reverse.
    RecordingPorts ports;
    CGlobalScanPhases phases{ports};
};

struct LevelCase {
    const char* what;
    TrackedFileFacts file;
    const wchar_t* level;
    bool complete;
};

// With engine results the suspicion alone picks the level: exactly 0 is "2", 0.16 or more is "6",
// anything else, negative values included, is "5". Without them, "3" needs an index above 0.5 and
// an ownership above 0.1, both strictly.
TEST(GuiGlobalScanRules, LevelRuleAtItsBounds) {
    auto judged = [](double suspicion) {
        // Scanned is there to mark the file as having results; its 1 / 14 is overwritten on the
        // next line. An index of 0.5 alone would give "4", so the other levels show that the
        // engines' verdict goes first.
        TrackedFileFacts f = Rated(Scanned(File(L"a"), 1), 0.5, 0.5);
        f.suspicion = suspicion;
        return f;
    };
    const LevelCase cases[] = {
        {"0.16 is dangerous", judged(0.16), L"6", true},
        {"0.1599 is a warning", judged(0.1599), L"5", true},
        {"clean", judged(0), L"2", true},
        {"negative suspicion", judged(-0.5), L"5", true},
        {"index 0.5 is not trusted", Rated(File(L"a"), 0.5, 0.9), L"4", true},
        {"ownership 0.1 is not common", Rated(File(L"a"), 0.9, 0.1), L"4", true},
        {"above both bounds", Rated(File(L"a"), 0.51, 0.11), L"3", true},
        {"not rated yet", Rated(File(L"a"), 0, 0.3, CLOUDSEC_STATE_SENT), L"1", false},
        {"not rated, but the engines judged it", Rated(Scanned(File(L"a"), 3), 0, 0, CLOUDSEC_STATE_SENT), L"6", false},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileRating r = RateFile(c.file);
        EXPECT_STREQ(c.level, r.level);
        EXPECT_EQ(c.complete, r.complete);
    }
    // While the rating is pending the index reads as being queried and the share stays 0, but the
    // ownership already known is shown.
    FileRating pending = RateFile(Rated(File(L"a"), 0, 0.25, CLOUDSEC_STATE_SENT));
    EXPECT_EQ(L"查询中", pending.index);
    EXPECT_EQ(L"25.00%", pending.ownership);
    EXPECT_EQ(0, pending.share);
}

TEST(GuiGlobalScanRules, RowsShowTheServerCountsAndTheUploadLimit) {
    TrackedFileFacts f = Rated(Scanned(File(L"C:\\t\\a.exe"), 1), 0.5, 0.1);
    f.sameFileUsers = 1;  // 4th count
    f.totalUsers = 10;    // 3rd count: ownership = 1 / 10
    CloudFileRow row = MakeFileRow(f);
    EXPECT_EQ(L"1", row[kFileColumnSameUsers]);
    EXPECT_EQ(L"10", row[kFileColumnTotalUsers]);
    EXPECT_EQ(L"10.00%", row[kFileColumnOwnership]);
    EXPECT_EQ(L"50.00%", row[kFileColumnVellox]);
    EXPECT_EQ(L"7.14%", row[kFileColumnSuspicion]);
    // The two fives are on different scales: the status says that a virus was found, and the level
    // is a warning because 7.14% lies between 0 and 16%.
    EXPECT_EQ(L"5", row[kFileColumnStatus]);
    EXPECT_EQ(L"5", row[kFileColumnLevel]);
    EXPECT_EQ(L"应用进程", row[kFileColumnKind]);
    // The limit is 0x1400000 bytes, 20 MiB, and a file of exactly that size may still be uploaded.
    // The last two sizes need more than 32 bits: cut to 32 they would be 1 and 5 bytes and would
    // wrongly get "0".
    struct {
        UINT64 size;
        const wchar_t* status;
    } sizes[] = {{0x1400000, L"0"}, {0x1400001, L"1"}, {0x100000001ull, L"1"}, {0x100000000ull + 5, L"1"}};
    for (auto& s : sizes) EXPECT_EQ(s.status, MakeFileRow(File(L"x", s.size))[kFileColumnStatus]) << s.size;
}

TEST(GuiGlobalScanRules, FiguresInFloatingPoint) {
    EXPECT_NEAR(33.333, ProgressPercent(1, 3), 0.001);
    // Nothing done out of nothing is 0, where a plain floating-point division would give NaN.
    EXPECT_EQ(0.0, ProgressPercent(0, 0));
    std::wstring upload = UploadProgressText(1048576, 4194304);
    EXPECT_EQ(0u, upload.find(L"正在上传文件...25.0% [")) << upload;
    EXPECT_NE(std::wstring::npos, upload.find(L"MB]")) << upload;
}

TEST(GuiGlobalScanRules, SharesAreRoundedAndKeptWithinAHundred) {
    // Halves round up: 0.294999 gives 29 and 0.295 gives 30. Fractions outside 0 to 1 are held at
    // 0 or 100. NaN needs care of its own because every ordering comparison with it is false; it
    // gives 0.
    struct Case {
        double fraction;
        int percent;
    } cases[] = {{0, 0},     {0.29, 29}, {2.0 / 7, 29}, {0.294999, 29}, {0.295, 30},      {0.004, 0},
                 {0.005, 1}, {1, 100},   {-0.2, 0},     {1.7, 100},     {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(c.percent, RoundPercent(c.fraction)) << c.fraction;
    // Same and newer as the server counts them; the pie's older share is what is left.
    struct Shares {
        // Older is 100 less the two rounded shares, so the three add up: 2 / 7 twice gives 29 and
        // 29, leaving 42. With 0.8 and 0.5 the rest would be -30 and is held at 0.
        double same, newer;
        int newerShown, olderShown;
    } shares[] = {{0.1, 0.2, 20, 70}, {0.29, 0.29, 29, 42}, {2.0 / 7, 2.0 / 7, 29, 42},
                  {0.8, 0.5, 50, 0},  {1.2, 0, 0, 0},       {0, 1.3, 100, 0}};
    for (const Shares& c : shares) {
        AdvanceRatio ratio = AdvanceRatioOf(CloudSysverStats{c.same, c.newer, 10, 0, 0, 0});
        EXPECT_EQ(c.newerShown, ratio.newer) << c.same << " " << c.newer;
        EXPECT_EQ(c.olderShown, ratio.older) << c.same << " " << c.newer;
    }
}

TEST_F(GuiGlobalScanPhases, ListingFiltersAndTheEstimateKeepsSixtyFourBitSizes) {
    TrackedFileFacts other = File(L"C:\\t\\x.dat");
    other.kind = CLOUDSEC_KIND_OTHER;
    TrackedFileFacts empty = File(L"C:\\t\\empty.exe", 0);
    // Filled by hand instead of through List, so that gone.exe can be listed without existing.
    ports.existing = {L"C:\\t\\big1.exe", L"C:\\t\\big2.exe",  L"C:\\t\\BIG1.exe",
                      L"C:\\t\\x.dat",    L"C:\\t\\empty.exe", L"C:\\t\\done.exe"};
    // Of these seven, gone.exe, the other kind, the empty file and the exact repeat of big1.exe
    // are dropped. done.exe already has its results and counts as done.
    phases.OnFileList({File(L"C:\\t\\big1.exe", 3ull << 30), File(L"C:\\t\\gone.exe"), other, empty,
                       File(L"C:\\t\\big1.exe", 3ull << 30), File(L"C:\\t\\BIG1.exe", 3ull << 30),
                       Scanned(File(L"C:\\t\\done.exe"), 0)});
    ASSERT_EQ(3, phases.ScanRowCount());  // the same path in other letter case is another file
    // Rows are numbered from 0, so the third one shows "2".
    EXPECT_EQ(L"2", phases.ScanRow(2)[kFileColumnIndex]);
    EXPECT_EQ(3, ports.estimateFiles);
    // Both big files are over the upload limit: "1", counted as done, so nothing is left.
    EXPECT_EQ(3, ports.estimateDone);
    EXPECT_EQ(0.0, ports.estimateBytes);
    TrackedFileFacts small1 = File(L"C:\\t\\small.exe", 0x1400000), small2 = File(L"C:\\t\\small2.exe", 1536);
    // A second listing adds to the rows already there. Both files are within the limit, so the
    // estimate becomes 20971520 + 1536 bytes and the count of finished files stays at 3.
    List({small1, small2});
    EXPECT_EQ(double(0x1400000 + 1536), ports.estimateBytes);
    EXPECT_EQ(3, ports.estimateDone);
}

TEST_F(GuiGlobalScanPhases, CloudScanWalksTheFilesOneAtATime) {
    TrackedFileFacts clean = File(L"C:\\t\\clean.exe"), big = File(L"C:\\t\\big.exe", 0x1400001),
                     gone = File(L"C:\\t\\gone.exe"), slow = File(L"C:\\t\\slow.exe");
    List({clean, big, gone, slow});
    // Removed only after the listing, so the scan meets a file that has vanished in the meantime.
    ports.existing.erase(gone.path);
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    EXPECT_EQ(1, ports.engineAsks);  // no engine rows yet: the results would be dropped
    // Comparing the whole set also shows that the check timer is not running. Nothing is submitted
    // until the first-upload timer ticks.
    EXPECT_EQ((std::set<UINT>{kTimerFirstUpload, kTimerUploadWatchdog}), ports.timers);
    phases.OnTimer(kTimerFirstUpload);
    EXPECT_EQ(std::vector<std::wstring>{clean.path}, ports.submitted);
    EXPECT_EQ(L"3", Status(0));

    phases.OnFileResult(Scanned(File(L"C:\\T\\OTHER.EXE"), 0));  // not the file in flight
    EXPECT_EQ(L"3", Status(0));
    // This single answer closes clean.exe and moves the scan on: big.exe keeps its "1", gone.exe
    // fails without being submitted, and slow.exe goes out.
    phases.OnFileResult(Scanned(File(L"C:\\T\\CLEAN.EXE"), 0));  // any letter case
    EXPECT_EQ(L"4", Status(0));
    EXPECT_EQ(L"1", Status(1));
    EXPECT_EQ(L"2", Status(2));
    EXPECT_EQ(L"3", Status(3));
    EXPECT_EQ(slow.path, phases.CurrentPath());

    ports.now += 41;
    phases.OnTimer(kTimerUploadWatchdog);
    // clean.exe once and slow.exe twice.
    EXPECT_EQ(3u, ports.submitted.size());  // asked again after 40 s of silence
    // 41 + 80 = 121 seconds since slow.exe was first asked about. Asking again did not restart the
    // wait, or only 80 would have passed.
    ports.now += 80;
    phases.OnTimer(kTimerUploadWatchdog);
    EXPECT_EQ(L"2", Status(3));  // given up after 120 s
    EXPECT_EQ(ID_CLOUDGLOBAL_SHOW_RESULT, phases.State());
    EXPECT_FALSE(phases.PhaseRunning());
    EXPECT_EQ(2, ports.status);
    // No virus was found among the files that did get a verdict; how little that covers is told by
    // the coverage passed along with it.
    EXPECT_EQ(kTipNoVirus, ports.tipResult);
    // Only clean.exe was scanned: the others are no all-clear.
    EXPECT_EQ(3, ports.coverage.missed);
    EXPECT_EQ(1, ports.coverage.tooLarge);
    EXPECT_EQ(CoverageExtent::kPartial, ports.tipCoverage.Extent());
    EXPECT_EQ(0u, ports.timers.count(kTimerUploadWatchdog));
    EXPECT_EQ(GlobalScanLayout::kResultList, ports.layout);

    // A second run starts at the first row and tries only the files without a verdict.
    ports.submitted.clear();
    // With engine rows already in place the next run does not ask for the list again, so the count
    // stays at 1.
    ports.engineRows = true;
    ports.existing.insert(gone.path);
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    EXPECT_EQ(1, ports.engineAsks);
    phases.OnTimer(kTimerFirstUpload);
    // clean.exe has its verdict and big.exe is still too large, so the first file tried is
    // gone.exe, which exists again. A failed status does not bar a new attempt.
    EXPECT_EQ(std::vector<std::wstring>{gone.path}, ports.submitted);
}

TEST_F(GuiGlobalScanPhases, AnUploadIsAskedAfterOnceWhenItIsOver) {
    TrackedFileFacts f = File(L"C:\\t\\up.exe", 4194304), next = File(L"C:\\t\\next.exe");
    List({f, next});
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    phases.OnTimer(kTimerFirstUpload);
    // The progress event that follows restarts the silence from here. At the watchdog's tick 200
    // seconds have passed since the submission but only 100 since the last activity, which is
    // under the 120-second limit.
    ports.now += 100;
    f.bytesUploaded = 1048576;
    phases.OnUploadProgress(f);
    EXPECT_EQ(0u, ports.tip.find(L"正在上传文件...25.0%")) << ports.tip;
    ports.now += 100;  // progress counts as activity: no time-out yet, and no new query in flight
    phases.OnTimer(kTimerUploadWatchdog);
    EXPECT_EQ(L"3", Status(0));
    EXPECT_EQ(1u, ports.submitted.size()) << "asked again while the upload was in flight";
    // The upload's end, then its earlier events heard late: the item reads whole in each.
    f.bytesUploaded = f.size;
    for (int event = 0; event < 3; ++event) phases.OnUploadProgress(f);
    EXPECT_EQ(2u, ports.submitted.size()) << "the verdict is asked again once, when the upload is over";
    EXPECT_NE(std::wstring::npos, ports.tip.find(L"正在进行云扫描..."));
    // Past 40 seconds of silence, but the query made at the upload's end was this file's second,
    // and no third one follows.
    ports.now += 41;
    phases.OnTimer(kTimerUploadWatchdog);
    EXPECT_EQ(2u, ports.submitted.size());
    ports.now += 80;
    phases.OnTimer(kTimerUploadWatchdog);
    EXPECT_EQ(L"2", Status(0));  // no answer after the upload: given up after 120 s
    // The next file is a file of its own: asked, and asked again after 40 s of silence.
    EXPECT_EQ(next.path, ports.submitted.back());
    // The mark that stopped a further query for up.exe must not carry over: next.exe is submission
    // 3, and its repeat is submission 4.
    ports.now += 41;
    phases.OnTimer(kTimerUploadWatchdog);
    EXPECT_EQ(4u, ports.submitted.size());
}

TEST_F(GuiGlobalScanPhases, LateCloudAnswerDuringTheCoScanIsOnlyRecorded) {
    TrackedFileFacts a = File(L"C:\\t\\a.exe"), b = File(L"C:\\t\\b.exe");
    List({a, b});
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    phases.OnTimer(kTimerFirstUpload);
    phases.OnSwitchState(ID_CLOUDGLOBAL_CO_SCAN);
    EXPECT_EQ(0u, ports.timers.count(kTimerUploadWatchdog));
    EXPECT_EQ(0u, ports.timers.count(kTimerFirstUpload));
    EXPECT_EQ(50u, ports.periods[kTimerCheckStep]);
    // A value no progress report would have, set after the switch because the co-scan's start
    // itself moves the bar. Any later report would replace it.
    ports.progressPos = -7;
    phases.OnFileResult(Scanned(a, 2));
    // 2 of 14 engines is 14.29%, below the 16% bound of the dangerous level, yet the status
    // already says that a virus was found.
    EXPECT_EQ(L"5", Status(0));
    EXPECT_EQ(1u, ports.submitted.size());  // b is not submitted behind the co-scan
    EXPECT_EQ(-7, ports.progressPos);
    // The cursor moves past the answered file although nothing is submitted, which lets the next
    // cloud scan start at b.
    EXPECT_EQ(1, phases.UploadCursor());
    // The next cloud scan goes on with b.
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    phases.OnTimer(kTimerFirstUpload);
    EXPECT_EQ(b.path, ports.submitted.back());
}

TEST_F(GuiGlobalScanPhases, CoScanRatesInThreePassesAndKeepsEngineVerdicts) {
    TrackedFileFacts rated = File(L"C:\\t\\rated.exe"), unrated = File(L"C:\\t\\unrated.exe"),
                     common = File(L"C:\\t\\common.exe"), virus = Scanned(File(L"C:\\t\\virus.exe"), 3);
    List({rated, unrated, common, virus});
    // What the core answers during the co-scan. The listed copies carry no ratings, so levels "3"
    // and "4" can only come from these entries.
    ports.known[rated.path] = Rated(rated, 0.5, 0.1);
    ports.known[unrated.path] = Rated(unrated, 0, 0, CLOUDSEC_STATE_SENT);
    ports.known[common.path] = Rated(common, 1, 0.3);
    ports.known[virus.path] = Rated(virus, 0, 0, CLOUDSEC_STATE_SENT);
    // The phases ask the view for this count instead of counting themselves, so it is this 2 that
    // the status and the tip repeat at the end.
    ports.risky = 2;
    phases.OnSwitchState(ID_CLOUDGLOBAL_CO_SCAN);
    EXPECT_EQ(ports.progressPos, 0);
    EXPECT_EQ(GlobalScanLayout::kScanList, ports.layout);
    // First pass: only complete figures change a row.
    for (int i = 0; i < 4; ++i) phases.OnTimer(kTimerCheckStep);
    EXPECT_EQ(L"4", Level(0));
    EXPECT_EQ(L"0", Level(1));
    EXPECT_EQ(L"3", Level(2));
    EXPECT_EQ(L"6", Level(3));
    EXPECT_EQ(1, phases.CheckSubPhase());
    // The second pass ticks more slowly, every 500 ms against 50 in the first; the third runs at
    // 30.
    EXPECT_EQ(500u, ports.periods[kTimerCheckStep]);
    phases.OnTimer(kTimerCheckStep);  // the second pass forces the unrated file
    EXPECT_EQ(L"1", Level(1));
    EXPECT_EQ(L"查询中", phases.ScanRow(1)[kFileColumnVellox]);
    // This tick steps over common.exe, reaches the virus as the last unrated row, and so ends the
    // pass.
    phases.OnTimer(kTimerCheckStep);  // rated rows are skipped within one tick
    EXPECT_EQ(2, phases.CheckSubPhase());
    EXPECT_EQ(30u, ports.periods[kTimerCheckStep]);
    RunCheckTicks();
    EXPECT_EQ(L"6", Level(3));  // the forced pass never overwrites an engine verdict
    EXPECT_EQ(L"查询中", phases.ScanRow(3)[kFileColumnVellox]);
    EXPECT_EQ(4, ports.status);
    EXPECT_EQ(2, ports.statusCount);
    EXPECT_EQ(kTipRiskyFound, ports.tipResult);
    EXPECT_EQ(2, ports.tipCoverage.missed);  // never rated by the server, engine verdict or not
    EXPECT_EQ(0, phases.CheckCursor());
    EXPECT_EQ(0u, ports.timers.count(kTimerCheckStep));
    // The state stays on the co-scan after its end; PhaseRunning, not State, tells whether work is
    // still going on.
    EXPECT_EQ(ID_CLOUDGLOBAL_CO_SCAN, phases.State());
}

TEST_F(GuiGlobalScanPhases, ResultsShownDuringTheCoScanKeepItsEnd) {
    TrackedFileFacts a = File(L"C:\\t\\a.exe"), v = Scanned(File(L"C:\\t\\v.exe"), 1);
    List({a, v});
    ports.known[a.path] = Rated(a, 1, 1);
    ports.known[v.path] = v;
    phases.OnSwitchState(ID_CLOUDGLOBAL_CO_SCAN);
    phases.OnTimer(kTimerCheckStep);
    // The state changes at once, but the check timer goes on and the remaining passes finish
    // behind the results.
    phases.OnSwitchState(ID_CLOUDGLOBAL_SHOW_RESULT, v.path);
    EXPECT_EQ(ID_CLOUDGLOBAL_SHOW_RESULT, phases.State());
    EXPECT_EQ(v.path, ports.reportPath);
    EXPECT_EQ(2, ports.status);
    EXPECT_EQ(1, ports.statusCount);
    RunCheckTicks();
    EXPECT_FALSE(phases.PhaseRunning());
    EXPECT_EQ(0, phases.CheckSubPhase());
    EXPECT_EQ(0u, ports.timers.count(kTimerCheckStep));
    // The recorded risky count is still 0, so the co-scan ends without a risk even though the
    // engines flagged v.
    EXPECT_EQ(kTipNoRisk, ports.tipResult);
    EXPECT_EQ(2, ports.status);  // the results stay on show
}

TEST_F(GuiGlobalScanPhases, AlertDuringTheCloudScanOnlyShowsTheFile) {
    TrackedFileFacts a = File(L"C:\\t\\a.exe"), v = Scanned(File(L"C:\\t\\v.exe"), 1);
    List({a, v});
    ports.known[v.path] = v;
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    // Unlike during the co-scan, the state does not change here: the file's row is selected and
    // its report opened while the cloud scan runs on.
    phases.OnSwitchState(ID_CLOUDGLOBAL_SHOW_RESULT, v.path);
    EXPECT_EQ(ID_CLOUDGLOBAL_CLOUD_SCAN, phases.State());
    EXPECT_EQ(1, ports.selectedScan);
    EXPECT_EQ(v.path, ports.reportPath);
    EXPECT_TRUE(phases.PhaseRunning());
}

TEST_F(GuiGlobalScanPhases, BackAndDestroyStopTheTimers) {
    List({File(L"C:\\t\\a.exe")});
    // Starting one phase after the other gives each of the three timers a chance to be left
    // running.
    phases.OnSwitchState(ID_CLOUDGLOBAL_CO_SCAN);
    phases.OnSwitchState(ID_CLOUDGLOBAL_CLOUD_SCAN);
    phases.OnBack();
    for (UINT id : {kTimerUploadWatchdog, kTimerFirstUpload, kTimerCheckStep}) EXPECT_EQ(0u, ports.timers.count(id));
    EXPECT_EQ(GlobalScanLayout::kStartPage, ports.layout);
    // Windows does not take back a WM_TIMER message that is already queued when its timer is
    // killed, so OnTimer has to check for itself that the phase still runs.
    phases.OnTimer(kTimerFirstUpload);  // a tick already queued submits nothing behind the start page
    phases.OnTimer(kTimerCheckStep);
    EXPECT_TRUE(ports.submitted.empty());
    phases.Start();
    phases.Stop();
    EXPECT_TRUE(ports.timers.empty());
}

TEST_F(GuiGlobalScanPhases, StatisticsAreAskedUntilTheyArrive) {
    phases.Start();
    // Each tick asks again even though the port reported the question as taken, since only the
    // arrival of the figures stops the timer.
    for (int i = 0; i < 3; ++i) phases.OnTimer(kTimerSysverStats);
    EXPECT_EQ(3, ports.sysverAsks);
    EXPECT_EQ(1u, ports.timers.count(kTimerSysverStats));
    phases.OnRatio(CloudSysverStats{0.5, 0.25, 4, 2, 1, 1});
    EXPECT_EQ(0u, ports.timers.count(kTimerSysverStats));
    phases.OnTimer(kTimerGatherFiles);
    EXPECT_EQ(1, ports.engineAsks);
    EXPECT_FALSE(phases.Initial());
}

}  // namespace
