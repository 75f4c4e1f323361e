// The cloud-scan frame in-process with the real scheduling core and network library against the
// vendor stand-in: the engines, a known virus, an upload, engine lists, the size limit, a cancel
// in the middle of a slow upload, stalls on a test clock, and the history with its dialog.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "app/cloud_handover.h"
#include "app/settings.h"
#include "cloud/cloudscan_frame.h"
#include "cloud/tests/cloudscan_test_support.h"
#include "shell/run.h"
#include "shell/tests/vendor_usage_reports.h"

#include <md5_hex.h>

#include <memory>
#include <random>

using namespace cloudtest;

namespace {

// The standard anti-malware test file, and its digests as md5sum and sha1sum print them.
const char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
constexpr char kEicarMd5[] = "44d88612fea8a8f36de82e1278abb02f";
constexpr char kEicarSha1[] = "3395856ce81f2b7382dee72602f798b642f14140";

std::string RandomContent(size_t bytes) {
    std::mt19937 random(GetTickCount() ^ static_cast<unsigned>(bytes));
    std::string content(bytes, '\0');
    for (char& c : content) c = static_cast<char>(random());
    return content;
}

// For comparing without regard to case. Characters beyond ASCII become '?', so Chinese text around
// a digest does not disturb a search for it.
std::string Lower(std::wstring text) {
    std::string narrow;
    for (wchar_t c : text) narrow += static_cast<char>(c < 0x80 ? towlower(c) : '?');
    return narrow;
}

// A text of the stand-in's answers (ASCII here) without its percent escapes.
std::string PercentDecoded(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound lets an escape at the very end through: in "%41" i is 0 and 2 < 3, giving "A".
        // A cut-off "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            plain += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// Takes the first run of digits in the answer. Without one it returns -1, which makes the loop in
// RowsWhere run zero times.
int Count(const std::string& kind) {
    std::string answer = Control("count " + kind);
    size_t digits = answer.find_first_of("0123456789");
    return digits == std::string::npos ? -1 : std::stoi(answer.substr(digits));
}

using StoredRow = std::map<std::string, std::string>;

// The stand-in's rows of one kind whose field has the value, oldest first. The frame's global
// scan page queries and uploads modules of this process meanwhile, so the tests pick out the
// rows of their own files.
std::vector<StoredRow> RowsWhere(const std::string& kind, const std::string& field, const std::string& value) {
    std::vector<StoredRow> found;
    // The count is read once, so rows that arrive during the loop are left for the next call.
    // Tests that wait for a row call this repeatedly.
    const int count = Count(kind);
    for (int i = 0; i < count; ++i) {
        StoredRow row = Fields(Control("get " + kind + " " + std::to_string(i)));
        // A row without the field yields an empty string here, and so does not match a digest or a
        // size.
        if (row[field] == value) found.push_back(row);
    }
    return found;
}
// Selects by the digest the client announced. The row's "md5" field is separate, so a test can
// compare the two.
std::vector<StoredRow> UploadsOf(const std::string& md5) { return RowsWhere("uploads", "claimed_md5", md5); }
int QueriesOf(const std::string& md5) { return static_cast<int>(RowsWhere("queries", "md5", md5).size()); }

// The page's progress line right after each upload-progress message it handled (the worker's
// messages may come several within one pump, so the line is read as each one is done).
class ProgressWatcher {
public:
    // The hook procedure gets no context pointer, so page and lines are static. That allows one
    // watcher at a time, and each new one starts with an empty record.
    explicit ProgressWatcher(CCloudsecScanView& page) {
        page_ = &page;
        texts_.clear();
        // This kind of hook runs after the window procedure has returned, which is why the page's
        // new text can be read. It sees messages sent to windows of this thread, not posted ones.
        hook_ = SetWindowsHookExW(WH_CALLWNDPROCRET, Seen, nullptr, GetCurrentThreadId());
    }
    ~ProgressWatcher() { UnhookWindowsHookEx(hook_); }
    // Whether a line starting with the text was shown.
    static bool Showed(const std::wstring& start) {
        for (const std::wstring& text : texts_)
            if (text.compare(0, start.size(), start) == 0) return true;
        return false;
    }
    static size_t Count() { return texts_.size(); }
    static std::string All() {
        std::string all;
        for (const std::wstring& text : texts_) {
            PMX_STRING s = rtlCreateString(text.c_str());
            char buffer[512] = {};
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof(buffer) - 1, nullptr, nullptr);
            all += std::string(buffer) + "\n";
            ObrtlDereferenceObject(s);
        }
        return all;
    }

private:
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && message->hwnd == page_->m_hWnd && message->message == UM_CLOUDSEC_UPLOAD_PROGRESS) {
            const auto* item = reinterpret_cast<const CloudsecTrackItem*>(message->lParam);
            // One record reads "progress line | result of row 0 | sent/size rN", for example
            // ending in "1048576/10485760 r0". Showed compares from the start of it, and tests
            // search across the " | " joints.
            texts_.push_back(page_->ProgressText() + L" | " +
                             page_->EngineList().GetItemText(0, CCloudScanListctrl::kColumnResult) + L" | " +
                             std::to_wstring(item ? item->BytesUploaded : 0) + L"/" +
                             std::to_wstring(item ? item->Size : 0) + L" r" + std::to_wstring(message->lResult));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static CCloudsecScanView* page_;
    static std::vector<std::wstring> texts_;
    HHOOK hook_ = nullptr;
};
CCloudsecScanView* ProgressWatcher::page_ = nullptr;
std::vector<std::wstring> ProgressWatcher::texts_;

// One frame, one scheduling core and one history serve the whole suite, so what a test leaves
// behind is seen by the next. SetUp therefore brings the page back to an idle single-file scan,
// and tests tell their own rows apart by digest.
class GuiCloudscanVendor : public testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        rtlInitializeBaseLibrary();
        OleInitialize(nullptr);
        RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
        // The frame's global scan page opens the defense popup after its first gathering, and
        // both read the settings, as they do in the program.
        cfgInitialize();
        // Left on, the defense would check (and send) the programs that other tests start
        // meanwhile, and this test's files would wait behind them.
        cfgSetInteger(L"AutoDefense", 0);
        Control("reset");
        schedStartupLibrary(GetModuleHandleW(nullptr), 1);
        host_ = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 980, 560,
                                nullptr, nullptr, nullptr, nullptr);
        SetMainWindow(host_);
        frame_ = new CCloudscanFrame;
        frame_->Create(host_, RECT{0, 0, 980, 560}, nullptr, 0, WS_EX_ACCEPTFILES);
        WaitUntilTheCloudIsQuiet();
    }
    // The frame's global scan page sends this process's modules to the cloud as soon as the
    // first process pass is done; the tests start once that wave is over, so that their files
    // do not queue behind it.
    static void WaitUntilTheCloudIsQuiet() {
        // Four rounds in a row without change end the wait. Totals of 0, 0, 5, 5, 5, 5, 5 give
        // quiet values 0, 0, 0, 1, 2, 3, 4; zero does not count as quiet, since the wave has not
        // begun. After 120 rounds of 500 ms, about a minute, the tests start regardless.
        int last = -1, quiet = 0;
        for (int round = 0; round < 120 && quiet < 4; ++round) {
            Pump(500);
            const int now = Count("queries") + Count("uploads");
            quiet = now == last && now > 0 ? quiet + 1 : 0;
            last = now;
        }
    }
    static void TearDownTestSuite() {
        // The frame goes first, while the core it works with still runs; the host window follows,
        // and the libraries are closed last.
        if (frame_ && frame_->IsWindow()) frame_->DestroyWindow();
        SetMainWindow(nullptr);
        DestroyWindow(host_);
        schedCleanupLibrary();
        Control("reset");
        OleUninitialize();
        WSACleanup();
    }
    void SetUp() override {
        ASSERT_TRUE(frame_ && frame_->IsWindow());
        // The engine list comes from the cloud through the message loop, so it is waited for.
        // Tests index rows 0 to 13 and rely on all fourteen being there.
        ASSERT_TRUE(PumpUntil([] { return Page().EngineList().GetItemCount() == 14; }, 20000)) << "no engine list";
        Control("clear");
        frame_->SendMessage(WM_COMMAND, ID_VIEW_CLOUD_SCAN, 0);
        // The button cancels while a scan is under way and opens the file dialog when idle, so it
        // is pressed only if a path is still set.
        if (!Page().CurrentPath().empty())  // left over by a test that failed
            Page().SendMessage(WM_COMMAND, MAKEWPARAM(CCloudsecScanView::kButtonId, BN_CLICKED), 0);
    }

    static CCloudsecScanView& Page() { return frame_->ScanPage(); }
    static std::wstring ResultOf(int row) {
        return Page().EngineList().GetItemText(row, CCloudScanListctrl::kColumnResult);
    }
    static std::wstring EngineOf(int row) {
        return Page().EngineList().GetItemText(row, CCloudScanListctrl::kColumnEngine);
    }
    // Scans and waits until the page is idle again.
    static bool ScanToTheEnd(const std::wstring& path, DWORD ms = 30000) {
        // False means either that the page refused the file at once or that the time ran out. An
        // empty CurrentPath is the sign of an idle page.
        if (!Page().StartFileScan(path.c_str())) return false;
        return PumpUntil([] { return Page().CurrentPath().empty(); }, ms);
    }

    // Made anew for each test although the frame lives on: the prompts are emptied, and the page's
    // clock goes back to its starting value and stands still until a test moves it.
    RecordedEffects effects_;
    static HWND host_;
    static CCloudscanFrame* frame_;
};
HWND GuiCloudscanVendor::host_ = nullptr;
CCloudscanFrame* GuiCloudscanVendor::frame_ = nullptr;

TEST_F(GuiCloudscanVendor, ListsTheFourteenEnginesWithTheirFigures) {
    CCloudScanListctrl& list = Page().EngineList();
    // The row is found by name, so the test does not depend on the order of the list.
    int dunmore = list.FindEngineRow(L"Dunmore");
    ASSERT_GE(dunmore, 0);
    EXPECT_EQ(list.GetItemText(dunmore, CCloudScanListctrl::kColumnCountry), L"俄罗斯");
    EXPECT_EQ(list.GetItemText(dunmore, CCloudScanListctrl::kColumnEngineVersion), L"21.3.10");
    EXPECT_EQ(list.GetItemText(dunmore, CCloudScanListctrl::kColumnDatabaseVersion), L"2026-12-18");
    EXPECT_FALSE(list.GetItemText(dunmore, CCloudScanListctrl::kColumnDatabaseTime).empty());
}

TEST_F(GuiCloudscanVendor, EicarIsFoundByEveryEngineUnderItsOwnName) {
    TempFile eicar(L"eicar test file.com", kEicar);
    ASSERT_TRUE(ScanToTheEnd(eicar.Path()));
    const std::map<std::string, std::string> verdicts = Fields(Control("results " + std::string(kEicarMd5)));
    ASSERT_EQ(verdicts.at("count"), "14");
    for (int row = 0; row < 14; ++row) {
        std::wstring engine = EngineOf(row);
        std::string name(engine.begin(), engine.end());
        std::wstring shown = ResultOf(row);
        // Checked apart from the comparison below, so that fourteen matching but clean verdicts
        // could not pass.
        EXPECT_NE(shown, L"未发现病毒") << name;
        EXPECT_EQ(std::string(shown.begin(), shown.end()), PercentDecoded(verdicts.at(name))) << name;
    }
    EXPECT_NE(Page().HashText().find(L"发现病毒文件"), std::wstring::npos);
    const std::string hashes = Lower(Page().HashText());
    EXPECT_NE(hashes.find(kEicarMd5), std::string::npos) << hashes;
    EXPECT_NE(hashes.find(kEicarSha1), std::string::npos) << hashes;
    Pump(300);
    EXPECT_TRUE(SaveWindowShot(host_, ScreenshotPath(L"cloudscan_eicar.bmp")));
}

TEST_F(GuiCloudscanVendor, UnknownFileIsUploadedOnceWithProgressThenFoundClean) {
    // Larger than what the sockets' buffers take in at once, so that the pace is seen.
    const std::string content = RandomContent(10 * 1024 * 1024);
    const std::string md5 = Md5Hex(content);
    TempFile file(L"unknown upload.bin", content);
    // Tying the fault to the digest keeps it off the module uploads that the global scan page may
    // still make.
    Control("fault slow-upload 1 2097152 md5=" + md5);
    // Set up before the scan starts, so that the first progress message is already recorded.
    ProgressWatcher watcher(Page());
    ASSERT_TRUE(Page().StartFileScan(file.Path().c_str()));
    EXPECT_TRUE(PumpUntil([] { return ProgressWatcher::Showed(L"文件正在提交云扫描..."); }, 20000));
    // The wait above may end with the upload already over; the picture is taken only while the
    // scan still runs.
    if (!Page().CurrentPath().empty()) {
        EXPECT_TRUE(SaveWindowShot(host_, ScreenshotPath(L"cloudscan_uploading.bmp")));
    }
    ASSERT_TRUE(PumpUntil([] { return Page().CurrentPath().empty(); }, 30000))
        << Control("last upload") << " / " << Control("get queries -1") << " / " << Lower(Page().ProgressText());
    EXPECT_TRUE(ProgressWatcher::Showed(L"文件正在提交云扫描...")) << ProgressWatcher::Count();
    // The "%" ends the progress line and the rest begins the first row's result, so this proves
    // that a percentage and the uploading mark were shown at the same moment.
    EXPECT_NE(ProgressWatcher::All().find("% | 上传中..."), std::string::npos) << ProgressWatcher::All();
    EXPECT_TRUE(ProgressWatcher::Showed(L"开始云扫描, 请稍候! | 扫描中..."));
    for (int row = 0; row < 14; ++row) EXPECT_EQ(ResultOf(row), L"未发现病毒") << row;
    const std::vector<StoredRow> uploads = UploadsOf(md5);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].at("md5"), md5) << "what arrived is what was announced";
    EXPECT_EQ(uploads[0].at("received_size"), std::to_string(content.size()));
    EXPECT_NE(Lower(Page().HashText()).find(md5), std::string::npos);

    // The second scan of the same content has to get its verdicts without another transfer, so the
    // number of uploads stays at one.
    ASSERT_TRUE(ScanToTheEnd(file.Path()));
    EXPECT_EQ(UploadsOf(md5).size(), 1u) << "the cloud knows the file now";
    EXPECT_EQ(ResultOf(13), L"未发现病毒");
}

TEST_F(GuiCloudscanVendor, OnlyTheEnginesThatListTheFileFlagIt) {
    const std::string content = RandomContent(4096);
    TempFile file(L"listed by two.dll", content);
    Control("bad-digest add Brisca " + Md5Hex(content) + " Trojan.Two");
    Control("bad-digest add Kestane " + Md5Hex(content) + " Worm.Two");
    ASSERT_TRUE(ScanToTheEnd(file.Path()));
    int flagged = 0;
    for (int row = 0; row < 14; ++row) {
        if (ResultOf(row) == L"未发现病毒") continue;
        ++flagged;
        // Any row that is not clean must be one of the two engines: a third one would be compared
        // with "Worm.Two", and the count below catches it even if the text agreed.
        EXPECT_EQ(ResultOf(row), EngineOf(row) == L"Brisca" ? L"Trojan.Two" : L"Worm.Two") << row;
    }
    EXPECT_EQ(flagged, 2);
    EXPECT_NE(Page().HashText().find(L"发现病毒文件"), std::wstring::npos);
}

TEST_F(GuiCloudscanVendor, TheLargestFileIsScannedAndOneByteMoreRefused) {
    TempFile largest(L"largest allowed.bin"), over(L"one byte over.bin"), huge(L"sparse huge.bin");
    largest.Size(20971520);
    over.Size(20971521);
    // 4294967299 bytes: cut to 32 bits the size would be 3 and slip under the limit, so this file
    // shows that all 64 bits are compared.
    huge.Size(0x100000000ULL + 3);
    ASSERT_TRUE(ScanToTheEnd(largest.Path(), 60000));
    EXPECT_EQ(ResultOf(0), L"未发现病毒");
    // Size leaves a file of zero bytes, so its digest can be computed from a string of as many
    // zeros.
    const std::vector<StoredRow> uploads = UploadsOf(Md5Hex(std::string(20971520, '\0')));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].at("received_size"), "20971520");
    for (const TempFile* refused : {&over, &huge}) {
        Record().asked.clear();
        EXPECT_FALSE(Page().StartFileScan(refused->Path().c_str()));
        ASSERT_EQ(Record().asked.size(), 1u);
        // A find result of 0 means that the prompt begins with this text, with the refused file's
        // name in it.
        EXPECT_EQ(Record().asked[0].find(L"您所提交的文件过大，请重新选择！\r\n文件名称:" + refused->Name() +
                                         L"\r\n文件大小:"),
                  0u);
        // The label is five characters long, so this holds only if a size follows it.
        EXPECT_GT(Record().asked[0].size(), Record().asked[0].find(L"文件大小:") + 5);
    }
    // The refusal must come before anything is announced: neither size, 20971520 + 1 nor 2^32 + 3,
    // may turn up among the uploads.
    for (const char* size : {"20971521", "4294967299"})
        EXPECT_TRUE(RowsWhere("uploads", "declared_size", size).empty()) << size;
}

TEST_F(GuiCloudscanVendor, CancelInTheMiddleOfASlowUploadEmptiesTheRows) {
    const std::string content = RandomContent(10 * 1024 * 1024);
    const std::string md5 = Md5Hex(content);
    TempFile file(L"slow upload.bin", content);
    Control("fault slow-upload 1 1048576 md5=" + md5);
    ProgressWatcher watcher(Page());
    ASSERT_TRUE(Page().StartFileScan(file.Path().c_str()));
    ASSERT_TRUE(PumpUntil([] { return ProgressWatcher::Showed(L"文件正在提交云扫描..."); }, 20000))
        << ProgressWatcher::All() << " " << Control("last upload");
    Pump(500);
    Page().SendMessage(WM_COMMAND, MAKEWPARAM(CCloudsecScanView::kButtonId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(Page().ButtonWindow()));
    // The click was sent, not posted, so the page must already be back to idle here, without any
    // pumping.
    EXPECT_EQ(Page().ProgressText(), L"云扫描任务: slow upload.bin 被取消!");
    for (int row = 0; row < 14; ++row) EXPECT_EQ(ResultOf(row), L"") << row;
    EXPECT_TRUE(Page().CurrentPath().empty());
    EXPECT_EQ(Page().ButtonText(), L"浏览");
    // The core lets the transfer end; what it then reports of that file changes nothing here.
    EXPECT_TRUE(PumpUntil(
        [&md5] {
            std::vector<StoredRow> uploads = UploadsOf(md5);
            return !uploads.empty() && uploads.back()["status"] == "scanned";
        },
        40000))
        << Control("last upload");
    // Gives late reports of the finished transfer time to reach the page; without this the
    // repeated checks would pass before they had arrived.
    Pump(1500);
    for (int row = 0; row < 14; ++row) EXPECT_EQ(ResultOf(row), L"") << row;
    EXPECT_EQ(Page().ProgressText(), L"云扫描任务: slow upload.bin 被取消!");
}

TEST_F(GuiCloudscanVendor, HistoryListsTheScannedFilesAndTheDialogFollowsARescan) {
    const std::string content = RandomContent(8192);
    TempFile file(L"history rescan.exe", content);
    ASSERT_TRUE(ScanToTheEnd(file.Path()));
    frame_->SendMessage(WM_COMMAND, ID_VIEW_CLOUD_HISTORY, 0);
    CCloudhistoryListctrl& history = frame_->HistoryPage().List();
    int row = -1;
    // Serves as the wait's condition and keeps the index it finds, which the rest of the test goes
    // on using.
    auto findRow = [&] {
        for (int i = 0; i < history.GetItemCount(); ++i)
            if (history.GetItemText(i, CCloudhistoryListctrl::kColumnName) == file.Name()) row = i;
        return row >= 0;
    };
    ASSERT_TRUE(PumpUntil(findRow, 5000));
    EXPECT_EQ(Lower(history.GetItemText(row, CCloudhistoryListctrl::kColumnPath)), Lower(file.Path()));
    EXPECT_FALSE(history.GetItemText(row, CCloudhistoryListctrl::kColumnSize).empty());
    EXPECT_EQ(history.GetItemText(row, CCloudhistoryListctrl::kColumnSuspicion), L"0%");
    history.SelectItem(row, 0, 0);
    history.ShowDetail(row);
    CCloudHistoryDetailContext& detail = history.DetailDialog();
    ASSERT_TRUE(detail.IsWindow());
    EXPECT_EQ(detail.EngineList().GetItemCount(), 14);
    EXPECT_EQ(detail.EngineList().GetItemText(0, CCloudScanHisDetailCxtctrl::kColumnResult), L"未发现病毒");
    Pump(300);
    EXPECT_TRUE(SaveWindowShot(host_, ScreenshotPath(L"cloud_history.bmp")));
    EXPECT_TRUE(SaveWindowShot(detail.m_hWnd, ScreenshotPath(L"cloud_history_detail.bmp")));

    // Rescanned with other results: the row's suspicion and the dialog follow.
    Control("bad-digest add Aldmere " + Md5Hex(content) + " Backdoor.Later");
    frame_->SendMessage(WM_COMMAND, ID_VIEW_CLOUD_SCAN, 0);
    ASSERT_TRUE(ScanToTheEnd(file.Path()));
    frame_->SendMessage(WM_COMMAND, ID_VIEW_CLOUD_HISTORY, 0);
    // The row is not looked up again: the rescan has to update the existing entry in place, and a
    // changed suspicion at the same index shows it.
    EXPECT_NE(history.GetItemText(row, CCloudhistoryListctrl::kColumnSuspicion), L"0%");
    // The dialog was left open during the rescan, so this call has to refill it with the new
    // verdicts.
    history.ShowDetail(row);
    bool found = false;
    for (int i = 0; i < detail.EngineList().GetItemCount(); ++i)
        found =
            found || detail.EngineList().GetItemText(i, CCloudScanHisDetailCxtctrl::kColumnResult) == L"Backdoor.Later";
    EXPECT_TRUE(found);
    // The history outlives this test, so its dialog is closed here and does not stay open over the
    // next ones.
    detail.SendMessage(WM_CLOSE, 0, 0);
}

TEST_F(GuiCloudscanVendor, AFileTheCloudHasIsAskedForAgainAfterFortySeconds) {
    // The cloud answers with an upload request without port: nothing goes up, no results come.
    const std::string content = RandomContent(2048);
    const std::string md5 = Md5Hex(content);
    TempFile file(L"known without port.exe", content);
    Control("fault noport md5=" + md5);
    const UINT64 start = Record().now;
    ASSERT_TRUE(Page().StartFileScan(file.Path().c_str()));
    ASSERT_TRUE(PumpUntil([] { return ResultOf(0) == L"扫描中..."; }, 20000)) << "no percentage, scanning at once";
    EXPECT_EQ(Page().ProgressText(), L"开始云扫描, 请稍候!");
    // The boundary is tested from both sides with the timer message sent by hand: at 40 s no
    // second query goes out, at 41 s one does.
    Record().now = start + 40;
    Page().SendMessage(WM_TIMER, CCloudsecScanView::kWatchdogTimer, 0);
    Pump(1500);
    EXPECT_EQ(QueriesOf(md5), 1) << "not before more than 40 s";
    Record().now = start + 41;
    Page().SendMessage(WM_TIMER, CCloudsecScanView::kWatchdogTimer, 0);
    ASSERT_TRUE(PumpUntil([] { return Page().CurrentPath().empty(); }, 20000));
    EXPECT_EQ(QueriesOf(md5), 2);
    EXPECT_EQ(ResultOf(0), L"未发现病毒");
}

TEST_F(GuiCloudscanVendor, StalledCloudEndsInAnHonestTimeOutAndTheRetryIsSent) {
    const std::string content = RandomContent(1024);
    const std::string md5 = Md5Hex(content);
    TempFile file(L"stalled scan.exe", content);
    Control("fault stall 0 on=cloud");
    const UINT64 start = Record().now;
    ASSERT_TRUE(Page().StartFileScan(file.Path().c_str()));
    // The clock is moved only after the first query has arrived; otherwise the later count could
    // not tell the first query from the retry.
    ASSERT_TRUE(PumpUntil([&md5] { return QueriesOf(md5) == 1; }, 20000)) << "the query never reached the cloud";
    Record().now = start + 60;
    Page().SendMessage(WM_TIMER, CCloudsecScanView::kWatchdogTimer, 0);  // asks again: the core holds it
    EXPECT_EQ(Page().CurrentPath(), file.Path());
    // The time-out counts from the start of the scan: the repeat at 60 s does not extend it,
    // although only 61 s have passed since then.
    Record().now = start + 121;
    Page().SendMessage(WM_TIMER, CCloudsecScanView::kWatchdogTimer, 0);
    EXPECT_EQ(Page().ProgressText(), L"文件: stalled scan.exe 云扫描超时, 请稍后重试!");
    for (int row = 0; row < 14; ++row) EXPECT_EQ(ResultOf(row), L"") << row;
    EXPECT_TRUE(Page().CurrentPath().empty());
    Pump(200);
    EXPECT_TRUE(SaveWindowShot(host_, ScreenshotPath(L"cloudscan_timeout.bmp")));

    // "请稍后重试": with the cloud back, the same file is asked for once more and its verdicts
    // are shown (the stalled exchange is still open meanwhile).
    Control("clear");
    ASSERT_TRUE(ScanToTheEnd(file.Path())) << "the retry sent nothing: " << QueriesOf(md5) << " queries";
    // One query from the stalled scan and one from the retry. The repeat at 60 s adds none, as the
    // core held it back, and "clear" lifts the fault but keeps the stored rows.
    EXPECT_EQ(QueriesOf(md5), 2);
    for (int row = 0; row < 14; ++row) EXPECT_EQ(ResultOf(row), L"未发现病毒") << row;
    EXPECT_EQ(Page().ProgressText(), L"文件: stalled scan.exe 云扫描完成!");
    Pump(200);
    EXPECT_TRUE(SaveWindowShot(host_, ScreenshotPath(L"cloudscan_retry.bmp")));
}

}  // namespace
