// The global scan page in-process on a fake core: what its pages, lists and tip show at the ends
// of the phases, the figures of the pie and the person bars, the list columns across phase
// switches, and the references of every traced file the core hands out. Screenshots in
// <build>/screenshots.
#include "app/commands.h"
#include "app/core_queries.h"
#include "app/settings.h"
#include "app/shell_effects.h"
#include "cloud/cloud_global_scan_view.h"
#include "cloud/tests/global_test_support.h"
#include "cloud/tests/track_item_fake.h"

#include <gtest/gtest.h>
#include <skins/skins.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using global_test::Pump;
using Page = CCloudGlobalStatusPage;

// The traced files as the core knows them; every item it hands out is counted until released.
struct FakeCore {
    UINT64 now = 1800000000;
    std::map<std::wstring, FakeFile*> files;
    std::map<const CloudsecTrackItem*, int> held;
    std::vector<std::wstring> submitted;
    int handedOut = 0;
} g_core;

CoreQueries FakeQueries() {
    CoreQueries queries = CurrentCoreQueries();
    queries.queryTraceInfo = [](PCWSTR path, CloudsecTrackItem** out) {
        auto found = g_core.files.find(path);
        if (!out || found == g_core.files.end()) return 0;
        *out = &found->second->item;
        ++g_core.held[*out];
        ++g_core.handedOut;
        return 1;
    };
    queries.releaseItem = [](CloudsecTrackItem* item) {
        EXPECT_GT(g_core.held[item], 0) << "released more often than handed out";
        --g_core.held[item];
    };
    queries.submitFile = [](PCWSTR path) { g_core.submitted.push_back(path); };
    queries.fileExists = [](PCWSTR path) -> BOOL { return g_core.files.count(path) != 0; };
    queries.gatherFiles = [](bool) {};
    queries.askEngineList = [] {};
    queries.askSysverStats = [] { return 0; };
    return queries;
}

ShellEffects FakeClock() {
    ShellEffects effects = CurrentShellEffects();
    effects.now = [] { return g_core.now; };
    return effects;
}

constexpr UINT64 kOverUploadLimit = 0x1400001;

class GuiGlobalScanView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cfgInitialize();
        cfgSetInteger(L"AutoDefense", 0);  // no notice popping up over the screenshots
    }
    void SetUp() override {
        g_core = FakeCore();
        const CoreQueries queries = FakeQueries();
        realQueries_ = SetCoreQueries(&queries);
        const ShellEffects clock = FakeClock();
        realEffects_ = SetShellEffects(&clock);
        host_ = global_test::MakeHost(0, 0, 1200, 600);
        view_ = new CCloudGlobalScanView;
        ASSERT_NE(view_->Create(host_, ATL::_U_RECT(nullptr), nullptr, 0x56000000, 0, 0U), nullptr);
        view_->SetWindowPos(nullptr, 0, 0, 1200, 600, SWP_NOZORDER);
    }
    void TearDown() override {
        for (const auto& entry : g_core.held) EXPECT_EQ(0, entry.second) << "a traced file was not released";
        ::DestroyWindow(host_);  // the view goes with it
        SetCoreQueries(&realQueries_);
        SetShellEffects(&realEffects_);
    }

    // A traced file of the core: bad < 0 has no engine results, else bad of 14 engines found
    // something.
    FakeFile& File(const std::wstring& name, int bad = -1, UINT64 size = 100) {
        files_.push_back(std::make_unique<FakeFile>(L"C:\\scan\\" + name, bad, 14, size));
        FakeFile& file = *files_.back();
        file.item.Kind = CLOUDSEC_KIND_EXE;
        g_core.files[file.Path()] = &file;
        return file;
    }
    // The server's rating of a file.
    static void Rate(FakeFile& file, double index, double ownership, UINT32 state = CLOUDSEC_STATE_ANSWERED) {
        file.item.State = state;
        file.item.VelloxIndex = index;
        file.item.Ownership = ownership;
    }
    void List(std::initializer_list<FakeFile*> files) {
        PMX_LIST list = rtlCreatePointerList(static_cast<ULONG>(files.size()) + 1);
        for (FakeFile* f : files) rtlAddItemList(list, &f->item);
        view_->SendMessageW(UM_CLOUDSEC_FILE_LIST, files.size(), reinterpret_cast<LPARAM>(list));
        ObrtlDereferenceObject(list);
    }
    void Command(UINT id) { view_->SendMessageW(WM_COMMAND, id, 0); }
    void Timer(UINT id) { view_->SendMessageW(WM_TIMER, id, 0); }
    // The answer of the cloud for the file in flight.
    void Answer(FakeFile& file) { view_->SendMessageW(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(&file.item)); }
    // The cloud scan of the listed files, the answered ones answered, the rest timed out.
    void CloudScan(std::initializer_list<FakeFile*> answered) {
        Command(ID_CLOUDGLOBAL_CLOUD_SCAN);
        Timer(kTimerFirstUpload);
        for (int guard = 0; guard < 100 && view_->Phases().PhaseRunning(); ++guard) {
            bool answer = false;
            for (FakeFile* f : answered) answer = answer || f->Path() == view_->Phases().CurrentPath();
            if (answer) {
                Answer(*g_core.files[view_->Phases().CurrentPath()]);
                continue;
            }
            g_core.now += 121;
            Timer(kTimerUploadWatchdog);
        }
        ASSERT_FALSE(view_->Phases().PhaseRunning());
    }
    void CoScan() {
        Command(ID_CLOUDGLOBAL_CO_SCAN);
        for (int guard = 0; guard < 1000 && view_->Phases().PhaseRunning(); ++guard) Timer(kTimerCheckStep);
        ASSERT_FALSE(view_->Phases().PhaseRunning());
    }

    const std::wstring& Status(Page::Child child) { return view_->StatusPage().GetLabel(child).GetText1(); }
    static bool Has(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

    HWND host_ = nullptr;
    CCloudGlobalScanView* view_ = nullptr;
    std::vector<std::unique_ptr<FakeFile>> files_;
    CoreQueries realQueries_{};
    ShellEffects realEffects_{};
};

// ------------------------------------------------------------------------------ references

// First: the defense popup is made once per run, by the first view that lists files.
TEST_F(GuiGlobalScanView, EveryTracedFileTheCoreHandsOutIsReleased) {
    FakeFile &virus = File(L"virus.exe", 3), &other = File(L"other.exe");
    Rate(other, 0.7, 0.7);
    List({&virus, &other});
    CFileListViewCtrl& scan = view_->ScanList();
    NMHDR click = {scan.m_hWnd, CCloudGlobalScanView::IDC_GLOBAL_FILE_LIST_ID, static_cast<UINT>(NM_DBLCLK)};
    auto doubleClick = [&](CFileListViewCtrl& list, int row) {
        list.SelectItem(row, 0, 0);
        click.hwndFrom = list.m_hWnd;
        view_->SendMessageW(WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
    };
    // The defense popup exists after the first summary; its alert names the virus file.
    CCloudsecDefenseFrm* defense = view_->DefensePopup();
    ASSERT_NE(defense, nullptr);
    defense->SendMessageW(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(&virus.item));
    ASSERT_EQ(virus.Path(), defense->CurrentAlertPath());

    Command(ID_CLOUDGLOBAL_CLOUD_SCAN);
    Command(ID_CLOUDGLOBAL_SHOW_RESULT);  // during the cloud scan: only the file's report
    EXPECT_EQ(virus.Path(), view_->ReportPage().GetCurrentPath());
    doubleClick(scan, scan.FindItemByData(0));  // a scanned file's report
    Command(ID_CLOUDGLOBAL_CO_SCAN);
    for (int i = 0; i < 3; ++i) Timer(kTimerCheckStep);
    Command(ID_CLOUDGLOBAL_SHOW_RESULT);  // the results, while the co-scan goes on behind them
    doubleClick(view_->ResultList(), 0);
    for (int guard = 0; guard < 100 && view_->Phases().PhaseRunning(); ++guard) Timer(kTimerCheckStep);
    EXPECT_GE(g_core.handedOut, 8);
    defense->ShowWindow(SW_HIDE);
}

// ------------------------------------------------------------------------------ figures

TEST_F(GuiGlobalScanView, PieAndTipLineShowRoundedSharesThatAddUpToAHundred) {
    struct Case {
        double same, newer;
        int slices[3];
        const wchar_t* tip;
    } cases[] = {
        {0.29, 0.29, {29, 42, 29}, L"目前有[29%]的人比您的WINDOWS系统先进！"},
        {2.0 / 7, 2.0 / 7, {29, 42, 29}, L"目前有[29%]的人比您的WINDOWS系统先进！"},
        // Counts that do not add up (same + newer above known): no slice below 0.
        {0.8, 0.5, {50, 0, 50}, L"目前有[50%]的人比您的WINDOWS系统先进！"},
        {0.3, 1.4, {0, 0, 100}, L"目前有[100%]的人比您的WINDOWS系统先进！"},
    };
    for (const Case& c : cases) {
        CloudSysverStats stats = {c.same, c.newer, 100, 0, 0, 0};
        view_->SendMessageW(UM_CLOUDSEC_RATIO, 0, reinterpret_cast<LPARAM>(&stats));
        const CPieStatic& pie = view_->ReportPage().GetPie();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.slices[i], pie.GetValue(i)) << c.same << " " << c.newer << " slice " << i;
        EXPECT_EQ(c.tip, view_->ReportPage().GetTipLine().GetText());
    }
}

TEST_F(GuiGlobalScanView, PersonBarsShowTheRoundedIndexAndItsRest) {
    FakeFile &a = File(L"a.exe"), &b = File(L"b.exe");
    Rate(a, 0.29, 0.5);
    Rate(b, 2.0 / 7, 0.5);
    List({&a, &b});
    Command(ID_CLOUDGLOBAL_CO_SCAN);
    const Page& status = view_->StatusPage();
    for (const wchar_t* name : {L"a.exe", L"b.exe"}) {
        Timer(kTimerCheckStep);
        EXPECT_EQ(29, status.GetSameBar().GetValue()) << name;
        EXPECT_EQ(71, status.GetDifferBar().GetValue()) << name;
    }
    // A double click on the row once the co-scan is over shows the same figures.
    for (int guard = 0; guard < 100 && view_->Phases().PhaseRunning(); ++guard) Timer(kTimerCheckStep);
    view_->ScanList().SelectItem(view_->ScanList().FindItemByData(0), 0, 0);
    NMHDR click = {view_->ScanList().m_hWnd, CCloudGlobalScanView::IDC_GLOBAL_FILE_LIST_ID,
                   static_cast<UINT>(NM_DBLCLK)};
    view_->SendMessageW(WM_NOTIFY, click.idFrom, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(29, status.GetSameBar().GetValue());
    EXPECT_EQ(71, status.GetDifferBar().GetValue());
}

// ------------------------------------------------------------------------------ columns

TEST_F(GuiGlobalScanView, EachPhaseStretchesItsColumnOverTheWholeList) {
    List({&File(L"a.exe")});
    CFileListViewCtrl& list = view_->ScanList();
    // Cloud scan: the path takes what the other shown columns leave; co-scan: the level.
    const int cloudScanOthers = 100 + 80 + 80 + 80 + 80 + 120, coScanOthers = 100 + 80 + 120 + 120;
    for (UINT command : {ID_CLOUDGLOBAL_CLOUD_SCAN, ID_CLOUDGLOBAL_BACK, ID_CLOUDGLOBAL_CO_SCAN, ID_CLOUDGLOBAL_BACK,
                         ID_CLOUDGLOBAL_CLOUD_SCAN}) {
        Command(command);
        if (command == ID_CLOUDGLOBAL_BACK) continue;
        RECT client;
        list.GetClientRect(&client);
        ASSERT_GT(client.right, cloudScanOthers + 100);
        bool cloud = command == ID_CLOUDGLOBAL_CLOUD_SCAN;
        EXPECT_EQ(cloud ? client.right - cloudScanOthers : 0, list.GetColumnWidth(kFileColumnPath)) << command;
        EXPECT_EQ(cloud ? 0 : client.right - coScanOthers, list.GetColumnWidth(kFileColumnLevel)) << command;
        int total = 0;
        for (int column = 0; column < kFileColumnCount; ++column) total += list.GetColumnWidth(column);
        EXPECT_EQ(client.right, total) << "empty space at the right after " << command;
    }
}

// A resize lays out only what is shown: the hidden pages are placed when they are shown.
TEST_F(GuiGlobalScanView, AResizeOnTheStartPageLeavesTheHiddenPagesUntilTheyAreShown) {
    List({&File(L"a.exe")});
    HWND status = view_->StatusPage().m_hWnd;
    ASSERT_FALSE(::IsWindowVisible(status));
    RECT before, after;
    ::GetWindowRect(status, &before);
    view_->SetWindowPos(nullptr, 0, 0, 900, 500, SWP_NOZORDER);
    ::GetWindowRect(status, &after);
    EXPECT_TRUE(::EqualRect(&before, &after)) << "a hidden page was laid out";
    Command(ID_CLOUDGLOBAL_CLOUD_SCAN);
    RECT shown;
    ::GetClientRect(status, &shown);
    EXPECT_EQ(900 - 300, shown.right) << "the page shown is laid out on the view's size";
}

// ------------------------------------------------------------------------------ outcomes

TEST_F(GuiGlobalScanView, ACloudScanThatCoveredEveryFileKeepsItsAllClear) {
    FakeFile& clean = File(L"clean.exe", 0);
    clean.item.HasResults = 0;  // not scanned yet; the cloud's answer brings the results
    List({&clean});
    clean.item.HasResults = 1;
    CloudScan({&clean});
    EXPECT_EQ(SKIN_OBJ_PICTURE_CLEAN, view_->StatusPage().GetPictureObject());
    EXPECT_TRUE(Has(Status(Page::kHeadlineLabel), L"恭喜您，您的电脑没有扫描到病毒"));
    EXPECT_TRUE(Has(Status(Page::kHintLabel), L"您的电脑均未发现病毒"));
    EXPECT_TRUE(Has(view_->Tip().GetBody().GetText1(), L"证实<BR>完全没有感染病毒或者木马"));
    EXPECT_TRUE(Has(view_->Tip().GetBottom().GetText1(), L"定期进行扫描"));
}

TEST_F(GuiGlobalScanView, ACloudScanThatMissedFilesTellsWhatItFoundAndWhatItLeftOut) {
    struct Case {
        const char* name;
        bool withVirus, withFailure;
        const wchar_t *headline, *found, *missed;
    } cases[] = {
        {"too large only", false, false, L"恭喜您", L"已扫描的文件均未发现病毒",
         L"另有1个文件超过20MB，未能提交云扫描。"},
        {"failed and too large", false, true, L"恭喜您", L"已扫描的文件均未发现病毒",
         L"另有2个文件未能完成云扫描，其中1个文件超过20MB。"},
        {"a virus, failed and too large", true, true, L"警告！您的电脑已经发现病毒", L"个病毒。您可以双击",
         L"另有2个文件未能完成云扫描，其中1个文件超过20MB。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        FakeFile& clean = File(L"clean.exe", 0);
        FakeFile& big = File(L"big.exe", -1, kOverUploadLimit);
        FakeFile& failing = File(L"failing.exe");
        FakeFile& bad = File(L"bad.exe", 1);
        for (FakeFile* f : {&clean, &bad}) f->item.HasResults = 0;
        std::vector<FakeFile*> listed = {&clean, &big};
        if (c.withFailure) listed.push_back(&failing);
        if (c.withVirus) listed.push_back(&bad);
        PMX_LIST list = rtlCreatePointerList(4);
        for (FakeFile* f : listed) rtlAddItemList(list, &f->item);
        view_->SendMessageW(UM_CLOUDSEC_FILE_LIST, listed.size(), reinterpret_cast<LPARAM>(list));
        ObrtlDereferenceObject(list);
        for (FakeFile* f : {&clean, &bad}) f->item.HasResults = 1;
        CloudScan({&clean, &bad});

        const std::wstring& hint = Status(Page::kHintLabel);
        EXPECT_TRUE(Has(Status(Page::kHeadlineLabel), c.headline)) << Status(Page::kHeadlineLabel).c_str();
        EXPECT_TRUE(Has(hint, c.found));
        EXPECT_TRUE(Has(hint, c.missed));
        EXPECT_FALSE(Has(hint, L"您的电脑均未发现病毒"));
        const CCloudGlobalTipFrm& tip = view_->Tip();
        EXPECT_FALSE(Has(tip.GetBody().GetText1(), L"证实"));
        EXPECT_TRUE(Has(tip.GetBottom().GetText1(), c.missed));
        EXPECT_TRUE(Has(tip.GetBody().GetText1(), c.withVirus ? L"个有问题的文件" : L"已扫描的文件"));
        if (c.withVirus && c.withFailure) {
            global_test::Shot(host_, "global_view_cloud_partial");
            global_test::Shot(tip, "global_view_tip_partial");
        }
    }
}

TEST_F(GuiGlobalScanView, APhaseOverAnEmptyListCouldNotComplete) {
    CloudScan({});
    EXPECT_NE(SKIN_OBJ_PICTURE_CLEAN, view_->StatusPage().GetPictureObject());
    EXPECT_TRUE(Has(Status(Page::kHeadlineLabel), L"云扫描未能完成，请检查网络后重试！"));
    EXPECT_TRUE(Has(Status(Page::kHintLabel), L"没有找到需要扫描的文件"));
    const CCloudGlobalTipFrm& tip = view_->Tip();
    EXPECT_TRUE(Has(tip.GetTitle().GetText1(), L"扫描未完成！"));
    EXPECT_FALSE(Has(tip.GetTitle().GetText1() + tip.GetBody().GetText1(), L"恭喜您"));
    EXPECT_EQ(SKIN_OBJ_PICTURE_ALERT, tip.GetPictureObject());
    global_test::Shot(host_, "global_view_cloud_empty");

    CoScan();
    EXPECT_TRUE(Has(Status(Page::kHeadlineLabel), L"协同扫描未能完成，请检查网络后重试！"));
    EXPECT_TRUE(Has(tip.GetBody().GetText1(), L"协同扫描未能完成"));
}

TEST_F(GuiGlobalScanView, ACoScanTellsWhichFilesTheServerNeverRated) {
    FakeFile &rated = File(L"rated.exe"), &unrated = File(L"unrated.exe"), &missing = File(L"missing.exe");
    Rate(rated, 0.9, 0.9);
    Rate(unrated, 0, 0, CLOUDSEC_STATE_SENT);
    List({&rated, &unrated, &missing});
    g_core.files.erase(missing.Path());  // the core lost it: no figures at all
    CoScan();
    EXPECT_TRUE(Has(Status(Page::kHeadlineLabel), L"恭喜您，您的电脑没有发现可能有风险的文件"));
    EXPECT_TRUE(Has(Status(Page::kHintLabel), L"已比对的文件均未发现可能有风险的文件"));
    EXPECT_TRUE(Has(Status(Page::kHintLabel), L"另有2个文件未能完成协同扫描，请稍后重新扫描。"));
    EXPECT_FALSE(Has(view_->Tip().GetBody().GetText1(), L"所有运行文件"));
    EXPECT_TRUE(Has(view_->Tip().GetBottom().GetText1(), L"另有2个文件未能完成协同扫描"));
    global_test::Shot(host_, "global_view_coscan_partial");

    // Once the server has rated both, the co-scan covers every file and keeps its texts.
    Rate(unrated, 0.9, 0.9);
    g_core.files[missing.Path()] = &missing;
    Rate(missing, 0.9, 0.9);
    CoScan();
    EXPECT_TRUE(Has(Status(Page::kHintLabel), L"您的电脑均未发现可能有风险的文件"));
    EXPECT_TRUE(Has(view_->Tip().GetBody().GetText1(), L"您的电脑所有运行文件经过协同扫描"));
}

}  // namespace
