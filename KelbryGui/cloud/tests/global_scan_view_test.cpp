// The global scan page in-process on a fake core: the figures of the pie and the person bars,
// the list columns across phase switches, and the references of every traced file the core
// hands out.
#include "cloud/cloud_global_scan_view.h"
#include "cloud/tests/global_test_support.h"
#include "cloud/tests/track_item_fake.h"
#include "shell/commands.h"
#include "shell/settings.h"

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

const GlobalScanCoreCalls kFakeCalls = {
    [] { return g_core.now; },
    [](PCWSTR path, CloudsecTrackItem** out) {
        auto found = g_core.files.find(path);
        if (!out || found == g_core.files.end()) return 0;
        *out = &found->second->item;
        ++g_core.held[*out];
        ++g_core.handedOut;
        return 1;
    },
    [](CloudsecTrackItem* item) {
        EXPECT_GT(g_core.held[item], 0) << "released more often than handed out";
        --g_core.held[item];
    },
    [](PCWSTR path) { g_core.submitted.push_back(path); },
    [](PCWSTR path) -> BOOL { return g_core.files.count(path) != 0; },
    [](bool) {},
    [] {},
    [] { return 0; },
};

class GuiGlobalScanView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cfgInitialize();
        cfgSetInteger(L"AutoDefense", 0);  // no notice popping up over the screenshots
    }
    void SetUp() override {
        g_core = FakeCore();
        real_ = SetGlobalScanCoreCalls(&kFakeCalls);
        host_ = global_test::MakeHost(0, 0, 1200, 600);
        view_ = new CCloudGlobalScanView;
        ASSERT_NE(view_->Create(host_, ATL::_U_RECT(nullptr), nullptr, 0x56000000, 0, 0U), nullptr);
        view_->SetWindowPos(nullptr, 0, 0, 1200, 600, SWP_NOZORDER);
    }
    void TearDown() override {
        for (const auto& entry : g_core.held) EXPECT_EQ(0, entry.second) << "a traced file was not released";
        ::DestroyWindow(host_);  // the view goes with it
        SetGlobalScanCoreCalls(&real_);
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
    GlobalScanCoreCalls real_{};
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
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.slices[i], pie.GetValue(i)) << c.same << " " << c.newer << " slice " << i;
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
    NMHDR click = {view_->ScanList().m_hWnd, CCloudGlobalScanView::IDC_GLOBAL_FILE_LIST_ID, static_cast<UINT>(NM_DBLCLK)};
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

}  // namespace
