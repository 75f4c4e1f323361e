// The global scan's report page: engine rows and finding counts, the engine detail dialog's
// findings, one file's verdicts, risky files, the system report and its commands.
#include <gtest/gtest.h>

#include "app/tests/recorded_shell_effects.h"
#include "app/verdict.h"
#include "cloud/engine_detail_dialog.h"
#include "cloud/global_report_page.h"
#include "app/shell_actions.h"
#include "global_report_fakes.h"
#include "global_test_support.h"
#include "res/global_scan_ids.h"

#include <objbase.h>
#include <propidl.h>
#include <gdiplus.h>
#include <skins/skins.h>

#include <set>
#include <string>
#include <vector>

using namespace global_test;

namespace {

struct DetailSeen {
    int runs = 0;
    std::vector<EngineResultRecord> findings;
} g_detail;
void RecordDetail(CCloudGlobalDetailContext& dialog, HWND) {
    ++g_detail.runs;
    g_detail.findings = dialog.GetFindings();
}

class GuiGlobalReportPage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token_); }
    void SetUp() override {
        CCloudGlobalAffixPage::SetDetailRunner(RecordDetail);
        g_detail = DetailSeen();
        host_ = MakeHost(40, 40, 300, 560);
        ASSERT_NE(page_.Create(host_, RECT{0, 0, 300, 560}), nullptr);
    }
    void TearDown() override {
        page_.DestroyWindow();
        DestroyWindow(host_);
        CCloudGlobalAffixPage::SetDetailRunner(nullptr);
    }
    void SendEngines(PMX_LIST list) {
        page_.SendMessage(UM_CLOUDSEC_ENGINE_LIST, list->Count, reinterpret_cast<LPARAM>(list));
    }
    std::wstring EngineCount(const wchar_t* engine) {
        int row = page_.FindEngineRow(engine);
        return row < 0 ? L"(no row)" : page_.GetEngineList().GetItemText(row, 3);
    }
    void DoubleClickEngine(const wchar_t* engine) {
        CSoftListViewCtrl& list = page_.GetEngineList();
        list.SelectItem(page_.FindEngineRow(engine), 0, 0);
        list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON,
                         MAKELPARAM(200, 5 + list.GetSelectedIndex() * list.GetRowHeight()));
    }

    static ULONG_PTR token_;
    FakeCloud cloud_;
    HWND host_ = nullptr;
    CCloudGlobalAffixPage page_;
    RecordedShellEffects shell_;
};
ULONG_PTR GuiGlobalReportPage::token_ = 0;

TEST_F(GuiGlobalReportPage, EveryChildHasItsOwnIdAndTheEngineListKeeps30002) {
    std::multiset<int> ids;
    for (HWND child = GetWindow(page_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(child);
        if (id != 0) ids.insert(id);
    }
    for (int id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
    EXPECT_EQ(GetDlgCtrlID(page_.GetEngineList()), 30002);
    EXPECT_NE(GetDlgCtrlID(page_.GetFileResultList()), 30003);
    EXPECT_NE(GetDlgCtrlID(page_.GetRiskyList()), 30002);
}

TEST_F(GuiGlobalReportPage, TypeOneListsTheStandInEnginesWithTheirDatabaseTimes) {
    std::vector<CloudsecAntiItem*> engines;
    PMX_LIST list = cloud_.StandInEngines(&engines);
    // The engine list arrives twice (known, then answered); a name in other letters is the same.
    CloudsecAntiItem* again = cloud_.Engine(L"ALDMERE", 0);
    PMX_LIST second = cloud_.List({engines[13], again, engines[0]});
    SendEngines(list);
    SendEngines(second);
    page_.ShowReport(1);
    const CSoftListViewCtrl& rows = page_.GetEngineList();
    ASSERT_EQ(rows.GetItemCount(), 14);
    for (int row = 0; row < 14; ++row) {
        const StandInEngine& e = kStandInEngines[row];  // the catalogue is in name order
        EXPECT_EQ(rows.GetItemText(row, 0), e.name);
        EXPECT_EQ(rows.GetItemText(row, 1), std::to_wstring(skins_QuerySoftIcon(e.name)));
        std::wstring time = FormatUtcTimeText(static_cast<UINT32>(Utc(e.year, e.month, e.day, e.hour)));
        ASSERT_FALSE(time.empty());
        EXPECT_EQ(rows.GetItemText(row, 2), L"病毒库时间:" + time);
        EXPECT_EQ(rows.GetItemText(row, 3), L"");
    }
    EXPECT_NE(page_.GetTitleLabel().GetText1().find(L"云扫描综合报告"), std::wstring::npos);
    page_.AddEngineResult(L"Corvel", L"c:\\x\\evil.exe", L"Trojan.Gen", 0.2);
    Shot(page_, "global_report_engines");
}

TEST_F(GuiGlobalReportPage, FindingsCountBeforeAndAfterTheEngineRowExists) {
    // Before any engine row: kept, but nothing to show them on.
    EXPECT_TRUE(page_.AddEngineResult(L"Brisca", L"c:\\a.exe", L"Win32.Bad", 0.5));
    EXPECT_TRUE(page_.AddEngineResult(L"brisca", L"c:\\b.exe", L"Win32.Bad", 0.5));
    SendEngines(cloud_.StandInEngines());
    EXPECT_EQ(EngineCount(L"Brisca"), L"2") << "a row added after its findings shows them at once";
    EXPECT_EQ(EngineCount(L"Aldmere"), L"");

    struct Case {
        const wchar_t *engine, *path, *virus;
        bool recorded;
    } cases[] = {
        {L"Aldmere", L"c:\\a.exe", L"no found", false},
        {L"Aldmere", L"c:\\a.exe", L"NO FOUND", false},  // clean in any letters
        {L"Aldmere", L"c:\\a.exe", L"Win32.Bad", true},
        {L"ALDMERE", L"C:\\A.EXE", L"win32.bad", false},   // the same finding
        {L"Aldmere", L"c:\\a.exe", L"Win32.Other", true},  // two viruses in one file
    };
    for (const Case& c : cases) EXPECT_EQ(page_.AddEngineResult(c.engine, c.path, c.virus, 0.5), c.recorded) << c.virus;
    EXPECT_EQ(EngineCount(L"Aldmere"), L"2");
    EXPECT_EQ(page_.GetFindings().size(), 4u);

    // Counts compare as text: 9 stands above 10, engines without findings last.
    for (int i = 0; i < 9; ++i) page_.AddEngineResult(L"Corvel", (L"c:\\n" + std::to_wstring(i)).c_str(), L"V", 1);
    for (int i = 0; i < 10; ++i) page_.AddEngineResult(L"Dunmore", (L"c:\\n" + std::to_wstring(i)).c_str(), L"V", 1);
    const CSoftListViewCtrl& rows = page_.GetEngineList();
    EXPECT_EQ(rows.GetItemText(0, 0), L"Corvel");
    EXPECT_EQ(rows.GetItemText(0, 3), L"9");
    EXPECT_EQ(rows.GetItemText(3, 0), L"Dunmore");
    EXPECT_EQ(rows.GetItemText(3, 3), L"10");
    EXPECT_EQ(rows.GetItemText(13, 3), L"");
    // Engines with equal counts keep the order they had: Brisca had its two first.
    EXPECT_EQ(rows.GetItemText(1, 0), L"Brisca");
    EXPECT_EQ(rows.GetItemText(2, 0), L"Aldmere");
    EXPECT_EQ(rows.GetItemText(4, 0), L"Estrel");
    EXPECT_EQ(rows.GetItemText(13, 0), L"Norhold");
}

TEST_F(GuiGlobalReportPage, DoubleClickOpensTheEnginesFindingsInArrivalOrder) {
    SendEngines(cloud_.StandInEngines());
    page_.AddEngineResult(L"Estrel", L"c:\\z.exe", L"V1", 1);
    page_.AddEngineResult(L"Fennick", L"c:\\y.exe", L"V2", 1);
    page_.AddEngineResult(L"estrel", L"c:\\a.exe", L"V3", 1);
    page_.AddEngineResult(L"Estrel", L"c:\\z.exe", L"V4", 1);
    DoubleClickEngine(L"Estrel");
    ASSERT_EQ(g_detail.runs, 1);
    ASSERT_EQ(g_detail.findings.size(), 3u);
    EXPECT_EQ(g_detail.findings[0].virus, L"V1");
    EXPECT_EQ(g_detail.findings[1].virus, L"V3");
    EXPECT_EQ(g_detail.findings[2].virus, L"V4");
    DoubleClickEngine(L"Jorund");
    EXPECT_EQ(g_detail.runs, 1) << "an engine without findings opens nothing";
}

TEST_F(GuiGlobalReportPage, TypeTwoShowsOneFilesVerdictsFindingsFirst) {
    std::vector<CloudsecAntiItem*> engines;
    cloud_.StandInEngines(&engines);
    PMX_LIST results =
        cloud_.List({cloud_.Result(engines[0], L"no found"), cloud_.Result(engines[1], L"NO FOUND"),
                     cloud_.Result(engines[2], L"Trojan.Win32.Agent"), cloud_.Result(engines[3], L"no found")});
    CloudsecTrackItem* item = cloud_.Item(L"c:\\tools\\agent.exe", L"agent.exe", 0.25, results);
    page_.ShowFileReport(item);
    EXPECT_EQ(page_.GetReportType(), 2);
    EXPECT_EQ(page_.GetCurrentPath(), L"c:\\tools\\agent.exe");
    EXPECT_NE(page_.GetTitleLabel().GetText1().find(L"agent.exe扫描报告"), std::wstring::npos);
    EXPECT_NE(page_.GetSuspicionLabel().GetText1().find(L"可疑度:25.00%"), std::wstring::npos);
    EXPECT_NE(page_.GetTimeLabel().GetText1().find(L"扫描时间:"), std::wstring::npos);
    const CVirusListViewCtrl& rows = page_.GetFileResultList();
    ASSERT_EQ(rows.GetItemCount(), 4);
    EXPECT_EQ(rows.GetItemText(0, 0), L"Corvel");
    EXPECT_EQ(rows.GetItemText(0, 2), L"1");
    EXPECT_EQ(rows.GetItemText(0, 3), L"Trojan.Win32.Agent");
    for (int row = 1; row < 4; ++row) {
        EXPECT_EQ(rows.GetItemText(row, 2), L"0") << row;
        EXPECT_EQ(rows.GetItemText(row, 3), L"") << "\"no found\" in any letters shows no virus name";
    }
    EXPECT_TRUE(::IsWindowVisible(page_.GetLocateButton()));
    EXPECT_FALSE(::IsWindowVisible(page_.GetEngineList()));
    Shot(page_, "global_report_file");

    ::SendMessageW(page_.GetLocateButton(), BM_CLICK, 0, 0);
    EXPECT_EQ(shell_.explored, (std::vector<std::wstring>{L"c:\\tools\\agent.exe"}));
    ::SendMessageW(page_.GetOverviewButton(), BM_CLICK, 0, 0);
    EXPECT_EQ(page_.GetReportType(), 1);

    CloudsecTrackItem* unscanned = cloud_.Item(L"c:\\x.exe", L"x.exe", 0, nullptr);
    page_.ShowFileReport(unscanned);
    EXPECT_EQ(page_.GetReportType(), 1) << "a file without results changes nothing";
}

TEST_F(GuiGlobalReportPage, TypeThreeShowsThePieAndTheRiskyFiles) {
    page_.ShowReport(3);
    EXPECT_EQ(page_.GetTipLine().GetText(), L"正在获取...");
    ASSERT_EQ(page_.GetPie().GetCount(), 3);
    EXPECT_EQ(page_.GetPie().GetValue(0), 100);
    EXPECT_EQ(page_.GetPie().GetValue(1), 0);
    EXPECT_EQ(page_.GetLegend(0).GetText(), L"一样的系统");
    EXPECT_EQ(page_.GetLegend(2).GetBoxColour(), RGB(223, 223, 231));
    Shot(page_, "global_report_system_first");

    struct Case {
        int state;
        double index, ownership;
        bool listed;
    } cases[] = {
        {3, 0.5, 0.1, true},   {3, 0.51, 0.05, false},   {3, 0.3, 0.11, false},
        {2, 0.1, 0.01, false}, {3, 0.123, 0.0449, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::wstring path = L"C:\\windows\\system32\\file" + std::to_wstring(i) + L".dll";
        int before = page_.GetRiskyCount();
        page_.AddRiskyFile(path.c_str(), cases[i].state, cases[i].index, cases[i].ownership);
        EXPECT_EQ(page_.GetRiskyCount(), before + (cases[i].listed ? 1 : 0)) << i;
    }
    const CSuresListViewCtrl& risky = page_.GetRiskyList();
    EXPECT_EQ(risky.GetItemText(1, kRiskyName), L"file4.dll");
    EXPECT_EQ(risky.GetItemText(1, kRiskyVellox), L"12.3%");
    EXPECT_EQ(risky.GetItemText(1, kRiskyOwnership), L"4.5%");
    page_.AddRiskyFile(L"c:\\WINDOWS\\system32\\FILE4.dll", 3, 0.2, 0.01);
    EXPECT_EQ(page_.GetRiskyCount(), 2) << "a file reported again keeps its row";
    EXPECT_EQ(risky.GetItemText(1, kRiskyVellox), L"20.0%");
    EXPECT_NE(page_.GetRiskyTitleLabel().GetText1().find(L"可能有风险的文件(2个)"), std::wstring::npos);

    page_.SetAdvanceRatio(30, 50);
    EXPECT_EQ(page_.GetPie().GetValue(0), 20);
    EXPECT_EQ(page_.GetPie().GetValue(1), 50);
    EXPECT_EQ(page_.GetPie().GetValue(2), 30);
    EXPECT_EQ(page_.GetTipLine().GetText(), L"目前有[30%]的人比您的WINDOWS系统先进！");
    EXPECT_NE(page_.GetTitleLabel().GetText1().find(L"系统先进性报告"), std::wstring::npos);
    Shot(page_, "global_report_system");

    // The risky list's menu commands work on the selected row.
    page_.SendMessage(WM_COMMAND, ID_CLOUDFILE_WEB_SEARCH, 0);
    EXPECT_TRUE(shell_.addresses.empty()) << "no row selected";
    page_.GetRiskyList().SelectItem(1, 0, 0);
    page_.SendMessage(WM_COMMAND, ID_CLOUDFILE_WEB_SEARCH, 0);
    page_.SendMessage(WM_COMMAND, ID_CLOUDFILE_LOCATE_FILE, 0);
    page_.SendMessage(WM_COMMAND, ID_CLOUDFILE_CLOUD_SCAN, 0);
    EXPECT_EQ(shell_.addresses, (std::vector<std::wstring>{L"https://www.baidu.com/s?wd=file4.dll"}));
    EXPECT_EQ(shell_.explored, (std::vector<std::wstring>{L"c:\\WINDOWS\\system32\\FILE4.dll"}));
    EXPECT_EQ(shell_.scanned, (std::vector<std::wstring>{L"c:\\WINDOWS\\system32\\FILE4.dll"}));
}

TEST_F(GuiGlobalReportPage, EngineLinkOpensOnlyOnTheSelectedRowWithTheNameEncoded) {
    PMX_LIST list = cloud_.List({cloud_.Engine(L"Vellox 云引擎", 0), cloud_.Engine(L"Zeta", 0)});
    SendEngines(list);
    CSoftListViewCtrl& rows = page_.GetEngineList();
    RECT first;
    rows.GetItemRect(0, 0, first);
    LPARAM icon = MAKELPARAM(first.left + 10, first.top + 10);
    rows.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, icon);
    rows.SendMessage(WM_LBUTTONUP, 0, icon);
    EXPECT_TRUE(shell_.addresses.empty()) << "the first click only selects";
    rows.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, icon);
    rows.SendMessage(WM_LBUTTONUP, 0, icon);
    LPARAM time = MAKELPARAM(first.left + 200, first.top + 25);
    rows.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, time);
    rows.SendMessage(WM_LBUTTONUP, 0, time);
    EXPECT_EQ(shell_.addresses,
              (std::vector<std::wstring>{
                  L"http://www.torvane.example/redirect.php?engine=Vellox%20%E4%BA%91%E5%BC%95%E6%93%8E"}));
}

TEST_F(GuiGlobalReportPage, EngineIconIndexesOutsideTheStripDrawItsEndCells) {
    PMX_LIST list = cloud_.List(
        {cloud_.Engine(L"A1", 0), cloud_.Engine(L"A2", 0), cloud_.Engine(L"A3", 0), cloud_.Engine(L"A4", 0)});
    SendEngines(list);
    CSoftListViewCtrl& rows = page_.GetEngineList();
    const wchar_t* cells[] = {L"15", L"99", L"0", L"-7"};
    for (int row = 0; row < 4; ++row) rows.SetItemText(row, 1, cells[row]);
    page_.ShowReport(1);
    Capture shot = CaptureTree(rows);
    auto icon = [&](int row) {
        RECT r;
        rows.GetItemRect(row, 0, r);
        std::vector<COLORREF> pixels;
        for (int y = r.top + 8; y < r.top + 32; ++y)
            for (int x = r.left + 8; x < r.left + 32; ++x) pixels.push_back(shot.At(x, y));
        return pixels;
    };
    EXPECT_EQ(icon(1), icon(0)) << "99 draws the last cell";
    EXPECT_EQ(icon(3), icon(2)) << "-7 draws the first cell";
    EXPECT_NE(icon(0), icon(2));
}

TEST_F(GuiGlobalReportPage, RepaintsOfEveryReportTakeNoGdiObjects) {
    std::vector<CloudsecAntiItem*> engines = {cloud_.Engine(L"Aldmere", 0), cloud_.Engine(L"Brisca", 0),
                                              cloud_.Engine(L"Corvel", 0)};
    SendEngines(cloud_.List({engines[0], engines[1], engines[2]}));
    page_.AddEngineResult(L"Corvel", L"c:\\x.exe", L"V", 1);
    std::vector<void*> results;
    for (CloudsecAntiItem* engine : engines) results.push_back(cloud_.Result(engine, L"Bad"));
    CloudsecTrackItem* item =
        cloud_.Item(L"C:\\windows\\system32\\notepad.exe", L"notepad.exe", 1, cloud_.List(results));
    page_.AddRiskyFile(L"C:\\windows\\system32\\notepad.exe", 3, 0.1, 0.01);
    page_.AddRiskyFile(L"C:\\nowhere\\missing.dll", 3, 0.1, 0.01);
    // The lists take the skin's engine strip and the files' icons at every paint.
    HWND lists[] = {page_.GetEngineList().m_hWnd, page_.GetFileResultList().m_hWnd, page_.GetRiskyList().m_hWnd};
    for (int type : {1, 2, 3}) {
        if (type == 2) page_.ShowFileReport(item);
        else page_.ShowReport(type);
        Pump(20);
        EXPECT_LE(RepaintGrowth({page_.m_hWnd, lists[type - 1]}, 500), 0) << "report " << type;
    }
}

}  // namespace
