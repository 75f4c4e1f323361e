// The single-file scan page on answers made by the test: engine rows, results, progress, the
// watchdog on a test clock, refusals, the button and its pictures.
#include <gtest/gtest.h>

#include "gdi_objects.h"

#include "app/process_actions.h"
#include "cloud/cloudsec_scan_view.h"
#include "cloud/tests/cloudscan_test_support.h"

#include <skins/skins.h>

#include <memory>

using namespace cloudtest;

namespace {

class GuiCloudScanPage : public testing::Test {
protected:
    // Runs once, before the first fixture object and its members are built.
    static void SetUpTestSuite() { rtlInitializeBaseLibrary(); }

    void SetUp() override {
        // The host is visible because the children of a hidden window are not painted, and the GDI
        // test needs real paints. The stock STATIC class saves registering one.
        host_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr,
                                nullptr, nullptr, nullptr);
        page_ = std::make_unique<CCloudsecScanView>();
        ASSERT_NE(page_->Create(host_, RECT{0, 0, 900, 600}), nullptr);
        engines_ = {MakeEngine(L"Aldmere"), MakeEngine(L"Brisca", L"捷克"), MakeEngine(L"Corvel", L"美国")};
        SendEngines();
    }
    // A test may leave a page without a window, hence the check. The page goes before the host,
    // since destroying the host would take its child windows along.
    void TearDown() override {
        if (page_->IsWindow()) page_->DestroyWindow();
        page_.reset();
        DestroyWindow(host_);
    }

    // WPARAM carries the number of engines and must match the list. Each call builds a new list
    // around the same three engine objects.
    void SendEngines() {
        PMX_LIST list = MakeList({engines_[0], engines_[1], engines_[2]});
        page_->SendMessage(UM_CLOUDSEC_ENGINE_LIST, 3, reinterpret_cast<LPARAM>(list));
    }
    // Row order follows engines_, so a test can compare the whole column with one vector.
    std::vector<std::wstring> Results() {
        std::vector<std::wstring> texts;
        for (int row = 0; row < page_->EngineList().GetItemCount(); ++row)
            texts.push_back(page_->EngineList().GetItemText(row, CCloudScanListctrl::kColumnResult));
        return texts;
    }
    // Hands back the page's own answer: 0 when the result was taken, -1 when it was turned down.
    LRESULT SendResult(CloudsecTrackItem* item) {
        return page_->SendMessage(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(item));
    }
    // Writes the count into the item itself, so the item keeps it after the call. The page sets it
    // against the size given to MakeItem.
    LRESULT SendProgress(CloudsecTrackItem* item, UINT64 uploaded) {
        item->BytesUploaded = uploaded;
        return page_->SendMessage(UM_CLOUDSEC_UPLOAD_PROGRESS, 1, reinterpret_cast<LPARAM>(item));
    }
    // Runs the timer's handler at once, so no test waits for a real interval.
    void Tick(UINT_PTR timer) { page_->SendMessage(WM_TIMER, timer, 0); }

    RecordedEffects effects_;
    HWND host_ = nullptr;
    std::unique_ptr<CCloudsecScanView> page_;
    std::vector<CloudsecAntiItem*> engines_;
    TempFile file_{L"cloud scan page.exe", "MZ a small program"};
};

// The observer as the worker calls it: from another thread, while the GUI thread pumps.
DWORD WINAPI CallObserver(LPVOID event) {
    CloudsecScanObserverProc(static_cast<ObserverEvent*>(event));
    return 0;
}

TEST_F(GuiCloudScanPage, ObserverReachesThePageOnlyWhileItExists) {
    CloudsecAntiItem* fourth = MakeEngine(L"Dunmore", L"俄罗斯");
    PMX_LIST list = MakeList({fourth});
    ObserverEvent event = {SCHED_CATEGORY_CLOUDSEC, SCHED_ACTION_UPDATED, SCHED_CLOUD_ENGINE_LIST, 1,
                           reinterpret_cast<UINT_PTR>(list)};
    auto callFromWorker = [&](ObserverEvent* e) {
        HANDLE worker = CreateThread(nullptr, 0, CallObserver, e, 0, nullptr);
        bool ended = PumpUntil([&] { return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0; }, 5000);
        CloseHandle(worker);
        return ended;
    };
    ObserverEvent otherCategory = event;
    otherCategory.Category = SCHED_CATEGORY_SERVICE;
    ASSERT_TRUE(callFromWorker(&otherCategory));
    EXPECT_EQ(page_->EngineList().GetItemCount(), 3);
    ASSERT_TRUE(callFromWorker(&event));
    EXPECT_EQ(page_->EngineList().GetItemCount(), 4);

    page_->DestroyWindow();
    event.ListOrItem = 0;  // would not be read: the page is gone
    EXPECT_TRUE(callFromWorker(&event)) << "a call after the page went must return at once";
    EXPECT_TRUE(callFromWorker(nullptr));
}

TEST_F(GuiCloudScanPage, HandOverReachesTheNewestPageAndNothingOnceItIsGone) {
    SetMainWindow(host_);
    auto newer = std::make_unique<CCloudsecScanView>();
    ASSERT_NE(newer->Create(host_, RECT{0, 0, 900, 600}), nullptr);
    page_->DestroyWindow();  // the older page goes after the newer one registered
    HandOverPathToCloudScan(file_.Path().c_str());
    EXPECT_EQ(newer->CurrentPath(), file_.Path());
    newer->DestroyWindow();
    HandOverPathToCloudScan(file_.Path().c_str());  // no page: nothing happens
    SetMainWindow(nullptr);
}

TEST_F(GuiCloudScanPage, ListsEachEngineOnceWithItsFigures) {
    SendEngines();  // the list comes twice (known, then answered): rows are updated, not added
    CCloudScanListctrl& list = page_->EngineList();
    // SetUp has already sent the list once, so appending would give 6 rows. The assertion is fatal
    // because the lines below read row 1.
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(1, CCloudScanListctrl::kColumnEngine), L"Brisca");
    EXPECT_EQ(list.GetItemText(1, CCloudScanListctrl::kColumnCountry), L"捷克");
    EXPECT_EQ(list.GetItemText(1, CCloudScanListctrl::kColumnEngineVersion), L"1.2.3");
    // The expected text comes from the same formatter, which keeps the check independent of the
    // date's layout.
    EXPECT_EQ(list.GetItemText(1, CCloudScanListctrl::kColumnDatabaseTime), FormatEngineTime(1797552000));
    EXPECT_FALSE(list.GetItemText(1, CCloudScanListctrl::kColumnLastUpdate).empty());
    EXPECT_EQ(list.GetColumnType(CCloudScanListctrl::kColumnEngine), kListCellLink);
}

TEST_F(GuiCloudScanPage, ResultsNameEachVirusAndTreatNoFoundInAnyCaseAsClean) {
    ASSERT_TRUE(page_->StartFileScan(file_.Path().c_str()));
    const std::vector<std::wstring> pending(3, PendingScanText());
    EXPECT_EQ(Results(), pending);
    EXPECT_EQ(page_->ButtonText(), L"取消");
    EXPECT_NE(page_->HashText().find(PendingScanText()), std::wstring::npos);

    // No item, or another file's: nothing changes, and the scan goes on.
    EXPECT_EQ(SendResult(nullptr), -1);
    CloudsecTrackItem* other = MakeItem(L"c:\\other\\file.exe", 10, MakeResults({{engines_[0], L"Worm"}}));
    EXPECT_EQ(SendResult(other), -1);
    EXPECT_EQ(Results(), pending);
    EXPECT_EQ(page_->CurrentPath(), file_.Path());

    CloudsecTrackItem* item = MakeItem(
        file_.Path(), 18,
        MakeResults({{engines_[0], L"NO FOUND"}, {engines_[1], L"Trojan.Win32.X"}, {engines_[2], L"No Found"}}));
    EXPECT_EQ(SendResult(item), 0);
    EXPECT_EQ(Results(), (std::vector<std::wstring>{L"未发现病毒", L"Trojan.Win32.X", L"未发现病毒"}));
    EXPECT_NE(page_->HashText().find(L"发现病毒文件"), std::wstring::npos);
    EXPECT_NE(page_->HashText().find(L"a0a1a2a3"), std::wstring::npos) << "MD5 in hexadecimal";
    EXPECT_EQ(page_->ProgressText(), L"文件: " + file_.Name() + L" 云扫描完成!");
    EXPECT_EQ(page_->ProgressPosition(), 100);
    EXPECT_EQ(page_->ButtonText(), L"浏览");
    EXPECT_TRUE(page_->CurrentPath().empty());

    // All clean: every row and the status say so.
    ASSERT_TRUE(page_->StartFileScan(file_.Path().c_str()));
    item->Results = MakeResults({{engines_[0], L"no found"}, {engines_[1], L"no found"}});
    SendResult(item);
    EXPECT_EQ(Results(), std::vector<std::wstring>(3, L"未发现病毒"));
    EXPECT_NE(page_->HashText().find(L"未发现病毒"), std::wstring::npos);
}

TEST_F(GuiCloudScanPage, UploadProgressThenTheEngineAnimation) {
    ASSERT_TRUE(page_->StartFileScan(file_.Path().c_str()));
    CloudsecTrackItem* item = MakeItem(file_.Path(), 1000);
    EXPECT_EQ(SendProgress(MakeItem(L"c:\\global\\scan.dll", 10), 5), -1);  // another file
    // 250 of 1000 bytes gives 25.0% in the text and 25 on the bar, and the rows change from
    // waiting to uploading.
    SendProgress(item, 250);
    EXPECT_EQ(page_->ProgressText(), L"文件正在提交云扫描...25.0%");
    EXPECT_EQ(page_->ProgressPosition(), 25);
    EXPECT_EQ(Results(), std::vector<std::wstring>(3, L"上传中..."));
    EXPECT_NE(page_->HashText().find(L"上传中..."), std::wstring::npos);

    // With all 1000 bytes sent the page leaves the upload stage: the rows turn to scanning, and
    // the animation timer has something to show.
    SendProgress(item, 1000);
    EXPECT_EQ(Results(), std::vector<std::wstring>(3, L"扫描中..."));
    EXPECT_EQ(page_->ProgressText(), L"开始云扫描, 请稍候!");
    // Three engines: 0 %, 33.3 %, 66.7 %, then 100 % without a current engine, then it stops.
    const wchar_t* expected[] = {
        L"云扫描进行了: 0.0%,  当前引擎: Aldmere, 上个引擎: ",
        L"云扫描进行了: 33.3%,  当前引擎: Brisca, 上个引擎: Aldmere",
        L"云扫描进行了: 66.7%,  当前引擎: Corvel, 上个引擎: Brisca",
        L"云扫描进行了: 100.0%,  当前引擎: , 上个引擎: Corvel",
    };
    // Each tick moves one engine on: tick i shows i/3 as the percentage, engine i as current and
    // engine i-1 as previous. The ends of the list leave one of the two names empty.
    for (const wchar_t* text : expected) {
        Tick(CCloudsecScanView::kAnimationTimer);
        EXPECT_EQ(page_->ProgressText(), text);
    }
    Tick(CCloudsecScanView::kAnimationTimer);
    EXPECT_EQ(page_->ProgressText(), expected[3]) << "the fifth tick stops the animation";
    // Stopping also puts the step back to the first engine, so a sixth tick sent by hand begins
    // again at 0.0% with no previous engine.
    Tick(CCloudsecScanView::kAnimationTimer);
    EXPECT_EQ(page_->ProgressText(), expected[0]) << "and starts it over only when asked";
}

TEST_F(GuiCloudScanPage, WatchdogReportsATimeOutAndTakesBackThePromises) {
    ASSERT_TRUE(page_->StartFileScan(file_.Path().c_str()));
    CloudsecTrackItem* item = MakeItem(file_.Path(), 1000);
    const UINT64 start = Record().now;
    SendProgress(item, 1000);  // "扫描中..." in the rows and the panel
    Record().now = start + 100;
    SendProgress(item, 1000);  // progress moves both clocks
    Record().now = start + 220;
    Tick(CCloudsecScanView::kWatchdogTimer);
    EXPECT_EQ(page_->CurrentPath(), file_.Path()) << "120 s count from the last progress";
    Record().now = start + 221;
    Tick(CCloudsecScanView::kWatchdogTimer);
    EXPECT_EQ(page_->ProgressText(), L"文件: " + file_.Name() + L" 云扫描超时, 请稍后重试!");
    EXPECT_EQ(page_->ProgressText().find(L"完成"), std::wstring::npos);
    EXPECT_EQ(page_->ProgressPosition(), 0);
    EXPECT_EQ(Results(), std::vector<std::wstring>(3, L""));
    EXPECT_EQ(page_->HashText().find(L"扫描中..."), std::wstring::npos);
    EXPECT_NE(page_->HashText().find(L"a0a1a2a3"), std::wstring::npos) << "the digests stay";
    EXPECT_TRUE(page_->CurrentPath().empty());
    EXPECT_EQ(page_->ButtonText(), L"浏览");

    // A pending file that never got progress: its waiting texts go as well.
    ASSERT_TRUE(page_->StartFileScan(file_.Path().c_str()));
    Record().now += 121;
    Tick(CCloudsecScanView::kWatchdogTimer);
    EXPECT_EQ(Results(), std::vector<std::wstring>(3, L""));
    EXPECT_EQ(page_->HashText().find(PendingScanText()), std::wstring::npos);
}

TEST_F(GuiCloudScanPage, RefusesWhatItCannotScanWithAMessage) {
    TempFile limit(L"cloud limit.bin"), over(L"cloud over.bin"), huge(L"cloud huge.bin");
    limit.Size(20971520);
    over.Size(20971521);
    huge.Size(0x100000000ULL + 7);
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'a') + L".exe";
    const std::wstring longest = L"C:\\" + std::wstring(252, L'b') + L".exe";  // 259 units: may be a path
    const std::wstring oneMore = L"C:\\" + std::wstring(253, L'b') + L".exe";  // 260 units: may not
    struct Case {
        std::wstring path;
        bool starts;
        const wchar_t* message;  // nullptr: no message
    } cases[] = {
        {L"", false, nullptr},
        {L"C:\\no such folder\\no such file.exe", false, nullptr},
        {longPath, false, L"路径过长"},
        {longest, false, nullptr},  // refused only because it does not exist
        {oneMore, false, L"路径过长"},
        {over.Path(), false, L"您所提交的文件过大，请重新选择！\r\n文件名称:cloud over.bin\r\n文件大小:2"},
        {huge.Path(), false, L"文件过大"},
        {limit.Path(), true, nullptr},
    };
    for (const Case& c : cases) {
        Record().asked.clear();
        EXPECT_EQ(page_->StartFileScan(c.path.c_str()), c.starts ? TRUE : FALSE) << c.path.size();
        if (c.message) {
            ASSERT_EQ(Record().asked.size(), 1u);
            EXPECT_NE(Record().asked[0].find(c.message), std::wstring::npos) << Record().asked[0].c_str();
        } else {
            EXPECT_TRUE(Record().asked.empty());
        }
        EXPECT_EQ(page_->CurrentPath().empty(), !c.starts);
    }

    // While one runs: the same file (in any case) and another one meet their own texts.
    Record().asked.clear();
    std::wstring upper = limit.Path();
    CharUpperW(&upper[0]);
    EXPECT_FALSE(page_->StartFileScan(upper.c_str()));
    EXPECT_FALSE(page_->StartFileScan(file_.Path().c_str()));
    EXPECT_FALSE(page_->StartFileScan(L""));
    ASSERT_EQ(Record().asked.size(), 3u);
    EXPECT_EQ(Record().asked[0], L"您所提交的文件: CLOUD LIMIT.BIN \r\n已经在扫描中!");
    EXPECT_EQ(Record().asked[1], L"当前文件: cloud limit.bin 正在扫描中!\r\n请等待...");
    EXPECT_EQ(Record().asked[2], Record().asked[1]);
    EXPECT_EQ(page_->CurrentPath(), limit.Path());
}

TEST_F(GuiCloudScanPage, ButtonRunsOnItsClickOnlyAndCancels) {
    const WPARAM click = MAKEWPARAM(CCloudsecScanView::kButtonId, BN_CLICKED);
    const LPARAM button = reinterpret_cast<LPARAM>(page_->ButtonWindow());
    // A button sends these codes around a click as well. Acting on them would open the chooser
    // more than once for one press.
    for (WORD code : {BN_DOUBLECLICKED, BN_PUSHED, BN_UNPUSHED, BN_SETFOCUS})
        page_->SendMessage(WM_COMMAND, MAKEWPARAM(CCloudsecScanView::kButtonId, code), button);
    EXPECT_EQ(Record().chooserCalls, 0);

    // The chooser is answered by the test, and the chosen file goes straight into a scan.
    Record().toChoose = {file_.Path()};
    page_->SendMessage(WM_COMMAND, click, button);
    EXPECT_EQ(Record().chooserCalls, 1);
    EXPECT_EQ(page_->CurrentPath(), file_.Path());

    // The very same message now cancels, because what the button does depends on whether a scan is
    // running. The chooser count stays at 1.
    page_->SendMessage(WM_COMMAND, click, button);  // now "取消"
    EXPECT_EQ(Record().chooserCalls, 1);
    EXPECT_EQ(page_->ProgressText(), L"云扫描任务: " + file_.Name() + L" 被取消!");
    // Cancelling empties the rows and the file text as well as the path, so nothing of the dropped
    // scan stays on the page.
    EXPECT_EQ(Results(), std::vector<std::wstring>(3, L""));
    EXPECT_TRUE(page_->FileText().empty());
    EXPECT_TRUE(page_->CurrentPath().empty());
    EXPECT_EQ(page_->ButtonText(), L"浏览");
}

TEST_F(GuiCloudScanPage, EngineLinkOpensTheEncodedAddress) {
    ListNotify notify = {};
    notify.hdr = {page_->EngineList().m_hWnd, CCloudsecScanView::kListId, static_cast<UINT>(kListNotifyLinkClick)};
    notify.item = 1;
    notify.column = CCloudScanListctrl::kColumnEngine;
    page_->SendMessage(WM_NOTIFY, CCloudsecScanView::kListId, reinterpret_cast<LPARAM>(&notify));
    ASSERT_EQ(effects_.shell.addresses.size(), 1u);
    EXPECT_EQ(effects_.shell.addresses[0], BuildEngineInfoAddress(L"Brisca"));
}

// The colour is chosen from the text alone: waiting and scanning texts get the progress colour,
// the clean text the safe one, and a virus name the danger one.
TEST_F(GuiCloudScanPage, WaitingTextIsDrawnInTheProgressColour) {
    EXPECT_EQ(CCloudScanListctrl::ResultColor(PendingScanText()), skins_Querycolor(SKIN_CLR_SCAN_PROGRESS));
    EXPECT_EQ(CCloudScanListctrl::ResultColor(L"扫描中..."), skins_Querycolor(SKIN_CLR_SCAN_PROGRESS));
    EXPECT_EQ(CCloudScanListctrl::ResultColor(L"未发现病毒"), skins_Querycolor(SKIN_CLR_LEVEL_SAFE));
    EXPECT_EQ(CCloudScanListctrl::ResultColor(L"EICAR-Test-File"), skins_Querycolor(SKIN_CLR_LEVEL_DANGER));
}

TEST_F(GuiCloudScanPage, GdiStaysFlatAcrossScansAndPaints) {
    CloudsecTrackItem* item = MakeItem(file_.Path(), 1000, MakeResults({{engines_[1], L"Virus"}}));
    auto scanOnce = [&] {
        page_->StartFileScan(file_.Path().c_str());
        SendProgress(item, 500);
        SendProgress(item, 1000);
        Tick(CCloudsecScanView::kAnimationTimer);
        page_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        SendResult(item);
        page_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    };
    for (int i = 0; i < 3; ++i) scanOnce();  // first-use caches settle
    const size_t before = CountGdiObjects();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 40; ++i) scanOnce();
    EXPECT_LE(CountGdiObjects(), before + 2) << before;

    // The page's own objects go with it.
    const size_t withPage = CountGdiObjects();
    page_->DestroyWindow();
    page_ = std::make_unique<CCloudsecScanView>();  // an object without window for the tear-down
    EXPECT_LT(CountGdiObjects(), withPage);
}

}  // namespace
