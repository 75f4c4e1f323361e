// The global scan and the automatic defense in the real Torvane.exe against the vendor stand-in:
// programs of a scratch folder run, other machines are seeded, and the test drives the page by
// its commands and reads what it shows: the lists through their list-view queries, the labels
// through their texts, and which windows show.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <md5_hex.h>

#include "../../res/global_scan_ids.h"
#include "../../shell/tests/program_harness.h"
#include "../../shell/tests/vendor_usage_reports.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace program_harness;

constexpr wchar_t kViewClass[] = L"TorvaneCloudGlobalScanView";
constexpr wchar_t kDefenseClass[] = L"TorvaneCloudsecDefenseFrm";
// A read of the lists asks for every cell of every row: done no more often than this.
constexpr DWORD kListPollMs = 250;

int ControlCount(const std::string& kind) {
    std::string answer = Control("count " + kind);
    return answer.rfind("ok ", 0) == 0 ? std::stoi(answer.substr(3)) : -1;
}

// ---------------------------------------------------------------------------- scratch files

// A copy of a program with a tag of its own behind its image (so that its MD5 is its own),
// padded with zeros to exactly `size` bytes when size is given.
bool MakeCopy(const std::wstring& from, const std::wstring& to, const std::string& tag, ULONGLONG size = 0) {
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return false;
    HANDLE file = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file, tag.data(), (DWORD)tag.size(), &written, nullptr);
    bool ok = true;
    if (size) {
        LARGE_INTEGER end;
        end.QuadPart = (LONGLONG)size;
        ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    }
    CloseHandle(file);
    return ok;
}

// -------------------------------------------------------------------------------- program

// Ids and names of the windows of the page that the test reads. The program test links none of
// the program's code, so what only the views' classes define is restated here: the popup's
// button (cloudsec_defense_frm.h), the lists' window names (CCloudGlobalScanView and
// CCloudGlobalDetailContext).
constexpr int kEngineListId = IDC_GLOBAL_ENGINE_LIST, kRiskyListId = IDC_GLOBAL_RISKY_LIST,
              kDetailNameId = IDC_ENGINE_DETAIL_NAME, kDefenseButtonId = 12345;
constexpr wchar_t kScanListName[] = L"global_scan_list", kResultListName[] = L"global_result_list",
                  kFindingsListName[] = L"engine_findings_list";
constexpr wchar_t kLabelClass[] = L"WTL_cloudsec_assist_label_ctrl", kPieClass[] = L"WTL_PieStatic";
constexpr int kFileColumns = 13;

HWND ChildWithId(HWND parent, int id) {
    return FindDescendantWhere(parent, [id](HWND window) { return GetDlgCtrlID(window) == id; });
}

// The texts of the windows of that class inside the window (only the visible ones when asked),
// one a line, in the order Windows lists them.
std::wstring TextsOfClass(HWND window, const wchar_t* className, bool visibleOnly) {
    std::wstring texts;
    FindDescendantWhere(window, [&](HWND child) {
        if (_wcsicmp(WindowClassName(child).c_str(), className) == 0 && (!visibleOnly || IsWindowVisible(child)))
            texts += ShownText(child) + L"\n";
        return false;
    });
    return texts;
}

// The texts of the visible labels inside the window.
std::wstring LabelTexts(HWND window) { return TextsOfClass(window, kLabelClass, true); }

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// The row of that path (column 2, any letter case), or nullptr.
const RemoteRow* RowOf(const std::vector<RemoteRow>& rows, const std::wstring& path) {
    for (const auto& row : rows)
        if (row.cells.size() > 2 && _wcsicmp(row.cells[2].c_str(), path.c_str()) == 0) return &row;
    return nullptr;
}

// Torvane.exe, read as automation reads it: the lists through their list-view queries, the
// labels through their texts, the windows by whether they show.
class Torvane {
public:
    bool Start() {
        program_.emplace(L"Torvane.exe");
        return program_->Started() && (main_ = program_->WaitForVisibleMainWindow()) != nullptr;
    }
    HWND Main() const { return main_; }
    DWORD Pid() const { return program_ ? program_->Pid() : 0; }
    HANDLE Handle() const { return program_ ? program_->Handle() : nullptr; }
    HWND View() {
        if (!view_ || !IsWindow(view_)) view_ = FindDescendantOfClass(main_, kViewClass);
        return view_;
    }
    HWND Named(const wchar_t* name) { return View() ? FindDescendant(View(), name) : nullptr; }
    HWND OfClass(const wchar_t* name) { return View() ? FindDescendantOfClass(View(), name) : nullptr; }
    HWND WithId(int id) { return View() ? ChildWithId(View(), id) : nullptr; }
    // The rows of a list of the program with the texts of their first `columns` columns.
    std::vector<RemoteRow> Rows(HWND list, int columns = kFileColumns) {
        if (!list) return {};
        RemoteList remote(program_->Handle(), list);
        return remote.Rows(columns);
    }
    int Count(HWND list) { return list ? RemoteList(program_->Handle(), list).Count() : -1; }
    std::vector<RemoteRow> ScanRows(int columns = kFileColumns) { return Rows(Named(kScanListName), columns); }
    std::vector<RemoteRow> ResultRows() { return Rows(Named(kResultListName)); }
    bool ResultsShown() {
        HWND list = Named(kResultListName);
        return list && IsWindowVisible(list);
    }
    std::wstring StatusTexts() { return LabelTexts(OfClass(L"TorvaneCloudGlobalStatusPage")); }
    HWND Tip() { return TopWindowOf(Pid(), L"CloudGlobalTipFrm", true); }
    // The pie's labels and the tip line beside it (both of the pie's window class).
    std::wstring PieTexts() { return View() ? TextsOfClass(View(), kPieClass, false) : std::wstring(); }
    // Commands go in as the pages' buttons send them; the view has switched when this returns.
    void Command(UINT id) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(View(), WM_COMMAND, id, 0, SMTO_NORMAL, 10000, &result);
    }

private:
    std::optional<Program> program_;
    HWND main_ = nullptr, view_ = nullptr;
};

// What the test is doing, for the pinger's report.
std::atomic<const char*> g_step{"start"};

// The window as it is on the screen, as a 32-bit BMP in the screenshots folder.
bool SaveShot(HWND window, const wchar_t* name) {
    return SaveWindowShot(window, ScreenshotPath(std::wstring(name) + L".bmp"));
}

// ---------------------------------------------------------------------------------- test

class GuiGlobalScanProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
    }
    void SetUp() override {
        ASSERT_EQ("ok", Control("reset")) << "the vendor stand-in does not answer";
        DeleteFileW(AppDataFile(L"config.xml").c_str());
        DeleteFileW(AppDataFile(L"filetrace.db").c_str());
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        scratch_ = std::wstring(temp) + L"torvane-global-scan\\";
        CreateDirectoryW(scratch_.c_str(), nullptr);
    }
    std::wstring Scratch(const wchar_t* name) const { return scratch_ + name; }

    // Nine other machines: two with a newer Windows, seven with an older one. With this machine
    // that is 10: same 10%, newer 20%, older 70%.
    static void SeedMachines() {
        for (int n = 0; n < 9; ++n) {
            char identity[33];
            for (int i = 0; i < 16; ++i) sprintf(identity + 2 * i, "%02x", 0xA0 + n);
            ASSERT_EQ("ok", Control(std::string("seed-machine ") + identity + (n < 2 ? " os=99.0.1" : " os=5.1.2600")));
        }
    }

    std::wstring scratch_;
};

#define GREY_FONT L"<FONT FACE=\"Tahoma\" COLOR=\"#0x666666\">"
#define ORANGE_FONT L"<FONT FACE=\"Tahoma\" COLOR=\"#0xFE7200\">"

// The start page's counts for that many files, as the page words them.
std::wstring CountsText(int files) {
    return GREY_FONT L"您的电脑截止至目前共运行了</FONT>" ORANGE_FONT + std::to_wstring(files) +
           L"</FONT>" GREY_FONT L"个进程、驱动及调用模块文件，协同扫描可以发现未知的病毒和木马，建议您先采用</FONT><BR>" GREY_FONT
           L"协同扫描，再进行云扫描通过14家全球著名杀毒引擎来联合确定文件是否危险。</FONT><BR>";
}

// The start page's cloud-scan description, with what the page filled in read back: the files
// done and remaining, the size text and the minutes. False when the text has another shape.
struct Estimate {
    int done = -1, remaining = -1;
    std::wstring size;
    unsigned minutes = 0;
};
bool ReadEstimate(const std::wstring& text, Estimate* out) {
    const std::wstring head = GREY_FONT L"云扫描是Torvane软件另一项专利技术，用户上传可疑文件，通过云端部署的14家国</FONT><BR>" GREY_FONT
        L"际著名杀毒引擎进行联合扫描，可以更加全面的发现病毒，并解决了多家杀毒引</FONT><BR>" GREY_FONT
        L"擎不能同时安装的问题。</FONT><BR><BR>" GREY_FONT L"您目前运行的文件中，已有</FONT>" ORANGE_FONT;
    const std::wstring tail =
        L"分钟。</FONT><BR><BR>" GREY_FONT L"Torvane进程管家提醒您，可疑度较低时，可能为个别杀毒软件误报。</FONT><BR>";
    if (text.compare(0, head.size(), head) != 0 || text.size() < head.size() + tail.size() ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    wchar_t size[64] = {};
    const std::wstring middle = text.substr(head.size(), text.size() - head.size() - tail.size());
    std::wstring format = L"%3d</FONT>" GREY_FONT L"个进行过云扫描，剩余</FONT>" ORANGE_FONT L"%3d</FONT>" GREY_FONT
        L"个文件需要上传至云端</FONT><BR>" GREY_FONT L"服务器接受14家杀毒引擎扫描。这些文件共</FONT>" ORANGE_FONT
        L"%63[^<]</FONT>" GREY_FONT L"，预计扫描时间为%u";
    if (swscanf(middle.c_str(), format.c_str(), &out->done, &out->remaining, size, &out->minutes) != 4) return false;
    out->size = size;
    return true;
}

// The window a user sees first: the main window opens on the global scan's start page, whose
// counts and estimate come once the files are listed, and the defense's notice, once, with the
// same count.
TEST_F(GuiGlobalScanProgram, OpensOnTheStartPageWhoseFiguresArriveWithTheDefenseNotice) {
    Torvane torvane;
    ASSERT_TRUE(torvane.Start()) << "no main window";
    HWND start = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (start = torvane.OfClass(L"TorvaneCloudGlobalStartPage")) && IsWindowVisible(start); }, 10000))
        << "the first page is the global scan's start page";
    // The start page's texts, as automation reads them: one of them the counts, one the estimate.
    std::wstring counts, cloudText;
    auto figuresShown = [&] {
        std::wstring lines = ShownText(start);
        counts = cloudText = L"";
        std::wistringstream in(lines);
        for (std::wstring line; std::getline(in, line);) {
            if (Contains(line, L"共运行了")) counts = line;
            if (Contains(line, L"云扫描是Torvane软件")) cloudText = line;
        }
        return !counts.empty() && !cloudText.empty();
    };
    ASSERT_TRUE(WaitFor(figuresShown, 20000)) << "no counts";
    int files = 0;
    swscanf(counts.c_str(), GREY_FONT L"您的电脑截止至目前共运行了</FONT>" ORANGE_FONT L"%d", &files);
    EXPECT_GT(files, 0);
    EXPECT_LE(files, torvane.Count(torvane.Named(kScanListName))) << "a count of listed files";
    EXPECT_EQ(CountsText(files), counts);
    Estimate estimate;
    ASSERT_TRUE(ReadEstimate(cloudText, &estimate));
    EXPECT_EQ(files, estimate.done + estimate.remaining);
    EXPECT_FALSE(estimate.size.empty());
    if (estimate.remaining > 0) {
        EXPECT_GE(estimate.minutes, 1u);
    }

    HWND notice = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            notice = TopWindowOf(torvane.Pid(), kDefenseClass, true);
            return notice && ShownText(GetDlgItem(notice, kDefenseButtonId)) == L"确定";
        },
        20000))
        << "no defense notice";
    wchar_t count[8];
    swprintf(count, 8, L"%4d", files);
    const std::wstring told = LabelTexts(notice);
    EXPECT_TRUE(Contains(told, count + std::wstring(L"个进程、调用模块及驱动"))) << "the notice counts the same files";
    Sleep(1000);  // the ribbon's fade and the progress bar's last step
    SaveShot(torvane.Main(), L"first_window");
}

TEST_F(GuiGlobalScanProgram, ScansEveryRunningFileAndDefendsAgainstADangerousModule) {
    const std::wstring child = ProgramFolder() + L"GlobalScanChild.exe";
    const std::wstring clean = Scratch(L"clean.exe"), bad1 = Scratch(L"bad1.exe"), bad3 = Scratch(L"bad3.exe"),
                       big = Scratch(L"big20.exe"), bigger = Scratch(L"big21.exe"), loader = Scratch(L"loader.exe"),
                       helper = Scratch(L"helper.dll");
    ASSERT_TRUE(MakeCopy(child, clean, "clean copy"));
    ASSERT_TRUE(MakeCopy(child, bad1, "one engine"));
    ASSERT_TRUE(MakeCopy(child, bad3, "three engines"));
    ASSERT_TRUE(MakeCopy(child, big, "exactly twenty MiB", 20971520));
    ASSERT_TRUE(MakeCopy(child, bigger, "a byte more", 20971521));
    ASSERT_TRUE(MakeCopy(child, loader, "the loader"));
    ASSERT_TRUE(MakeCopy(ProgramFolder() + L"GlobalScanHelper.dll", helper, "the helper module"));

    SeedMachines();
    std::string otherMachine;  // the first seeded machine
    for (int i = 0; i < 16; ++i) otherMachine += "a0";
    // Another machine runs a clean.exe with other content: index 1 of 2 = 50%; this copy is on
    // 1 of 10 machines = 10%.
    ASSERT_EQ("ok", Control("seed-tracked " + otherMachine + " clean.exe " + std::string(32, 'e')));
    ASSERT_EQ("ok", Control("bad-digest add Aldmere " + Md5HexOfFile(bad1) + " Trojan.One"));
    for (const char* engine : {"Aldmere", "Brisca", "Corvel"})
        ASSERT_EQ("ok", Control(std::string("bad-digest add ") + engine + " " + Md5HexOfFile(bad3) + " Worm.Three." +
                                engine));
    for (const char* engine : {"Dunmore", "Estrel"})
        ASSERT_EQ("ok",
                  Control(std::string("bad-digest add ") + engine + " " + Md5HexOfFile(helper) + " Backdoor.Helper"));

    ChildProcess children[5];
    const std::wstring programs[5] = {clean, bad1, bad3, big, bigger};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(children[i].Start(Quoted(programs[i])));

    Torvane torvane;
    ASSERT_TRUE(torvane.Start()) << "no main window";
    PostMessageW(torvane.Main(), kSelectNavItem, kShowGlobalScan, 0);
    ASSERT_TRUE(WaitFor([&] { return torvane.View() && IsWindowVisible(torvane.View()); }, 10000));
    // Asks the main window every 100 ms; each miss of the one-second limit is printed.
    Pinger pinger(torvane.Main(), 100, [](DWORD stalled) {
        std::printf("WM_NULL unanswered within 1 s during %s: answered after %lu ms\n", g_step.load(), stalled);
    });

    // The start page: the counts within 15 s (they take the place of its progress bar), every
    // scratch program listed, the seeded shares.
    DWORD shown = GetTickCount();
    HWND startBar = FindDescendantOfClass(torvane.OfClass(L"TorvaneCloudGlobalStartPage"), L"msctls_progress32");
    ASSERT_NE(startBar, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(startBar); }, 15000)) << "no counts on the start page";
    std::printf("start page counts after %lu ms\n", GetTickCount() - shown);
    std::vector<RemoteRow> rows;
    ASSERT_TRUE(WaitFor(
        [&] {
            rows = torvane.ScanRows(3);
            for (const auto& p : programs)
                if (!RowOf(rows, p)) return false;
            return true;
        },
        20000, kListPollMs));
    std::printf("%zu files listed\n", rows.size());
    std::wstring pie;
    EXPECT_TRUE(WaitFor([&] { return Contains(pie = torvane.PieTexts(), L"%的人"); }, 30000, kListPollMs));
    // Same 10%, older 70%, newer 20%.
    EXPECT_TRUE(Contains(pie, L"10% 70% 20%\n")) << pie.c_str();
    EXPECT_TRUE(Contains(pie, L"目前有20%的人比您的WINDOWS系统先进！")) << pie.c_str();
    rows = torvane.ScanRows();
    EXPECT_EQ(L"文件过大", RowOf(rows, bigger)->cells[9]);
    EXPECT_EQ(L"", RowOf(rows, big)->cells[9]);  // not scanned yet
    // The program's own file is small enough to submit.
    const RemoteRow* self = RowOf(rows, ProgramFolder() + L"Torvane.exe");
    ASSERT_NE(self, nullptr) << "Torvane.exe itself is not listed";
    EXPECT_EQ(L"", self->cells[9]);
    SaveShot(torvane.Main(), L"global_start_page");

    // The cloud scan: one file at a time until every file has its code.
    g_step = "cloud scan";
    torvane.Command(2258);
    Sleep(1500);
    SaveShot(torvane.Main(), L"global_status_page");
    ASSERT_TRUE(WaitFor([&] { return torvane.ResultsShown(); }, 400000, kListPollMs)) << "the cloud scan did not end";
    rows = torvane.ScanRows();
    struct Expected {
        const std::wstring* path;
        const wchar_t *status, *suspicion, *level;
    } expected[] = {{&clean, L"未发现病毒", L"0.00%", L"安全"},
                    {&bad1, L"发现病毒", L"7.14%", L"警告"},
                    {&bad3, L"发现病毒", L"21.43%", L"危险"},
                    {&big, L"未发现病毒", L"0.00%", L"安全"},
                    {&bigger, L"文件过大", L"", L""}};
    for (const auto& e : expected) {
        const RemoteRow* row = RowOf(rows, *e.path);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(e.status, row->cells[9]) << e.path->c_str();
        EXPECT_EQ(e.suspicion, row->cells[7]) << e.path->c_str();
        EXPECT_EQ(e.level, row->cells[10]) << e.path->c_str();
    }
    int viruses = static_cast<int>(torvane.ResultRows().size());
    EXPECT_GE(viruses, 2);
    EXPECT_TRUE(Contains(torvane.StatusTexts(), L"警告！您的电脑已经发现病毒")) << torvane.StatusTexts().c_str();
    HWND tip = torvane.Tip();
    ASSERT_NE(tip, nullptr) << "no result tip";
    std::wstring told = LabelTexts(tip);
    EXPECT_TRUE(Contains(told, L"危险！")) << told.c_str();
    EXPECT_TRUE(Contains(told, std::to_wstring(viruses) + L"个有问题的文件")) << told.c_str();
    HWND engineList = torvane.WithId(kEngineListId);
    EXPECT_TRUE(engineList && IsWindowVisible(engineList)) << "the report page shows the engines";
    EXPECT_EQ(14, torvane.Count(engineList));
    SaveShot(torvane.Main(), L"global_report_page");
    SaveShot(tip, L"global_tip");

    g_step = "report";
    // The report: a double click on Brisca, which flagged only bad3, opens its detail with that
    // one finding.
    RemoteList engines(torvane.Handle(), engineList);
    std::vector<RemoteRow> engineRows = engines.Rows(1);
    for (int row = 0; row < static_cast<int>(engineRows.size()); ++row) {
        RECT r;
        if (engineRows[row].cells[0] != L"Brisca" || !engines.RowRect(row, &r)) continue;
        LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        PostMessageW(engineList, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(engineList, WM_LBUTTONUP, 0, at);
        PostMessageW(engineList, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    }
    HWND detail = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] { return (detail = TopWindowOf(torvane.Pid(), L"TorvaneDialog")) && IsWindowVisible(detail); }, 10000));
    if (detail) {
        EXPECT_EQ(L"Brisca", ShownText(GetDlgItem(detail, kDetailNameId)));
        std::vector<RemoteRow> findings = torvane.Rows(FindDescendant(detail, kFindingsListName), 3);
        ASSERT_EQ(1u, findings.size());
        EXPECT_EQ(L"Worm.Three.Brisca", findings[0].cells[1]);
        EXPECT_EQ(0, _wcsicmp(bad3.c_str(), findings[0].cells[2].c_str()));
        Sleep(300);
        SaveShot(detail, L"global_engine_detail");
        PostMessageW(detail, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(detail); }, 5000));
    }

    // A second cloud scan finds every file answered and asks nothing.
    g_step = "second cloud scan";
    int queries = ControlCount("queries");
    torvane.Command(2258);
    ASSERT_TRUE(WaitFor([&] { return torvane.ResultsShown(); }, 30000, kListPollMs));
    Sleep(1500);
    EXPECT_EQ(queries, ControlCount("queries"));

    // The co-scan: the server's counts and shares, and the level rule at its bounds.
    g_step = "co-scan";
    torvane.Command(2259);
    ASSERT_TRUE(WaitFor([&] { return Contains(torvane.StatusTexts(), L"可能有风险的文件"); }, 300000, kListPollMs))
        << "the co-scan did not end";
    rows = torvane.ScanRows();
    const RemoteRow* cleanRow = RowOf(rows, clean);
    ASSERT_NE(cleanRow, nullptr);
    EXPECT_EQ(L"1", cleanRow->cells[4]);   // same-file users
    EXPECT_EQ(L"10", cleanRow->cells[5]);  // total users
    EXPECT_EQ(L"50.00%", cleanRow->cells[6]);
    EXPECT_EQ(L"10.00%", cleanRow->cells[8]);
    EXPECT_EQ(L"安全", cleanRow->cells[10]);  // its engine verdict stays
    EXPECT_EQ(L"危险", RowOf(rows, bad3)->cells[10]);
    int risky = torvane.Count(torvane.WithId(kRiskyListId));
    EXPECT_GE(risky, 1);  // clean.exe: rated, index 50% and ownership 10%
    tip = torvane.Tip();
    ASSERT_NE(tip, nullptr) << "no result tip after the co-scan";
    told = LabelTexts(tip);
    EXPECT_TRUE(Contains(told, std::to_wstring(risky) + L"个可能有风险的文件")) << told.c_str();
    HWND pieWindow = torvane.OfClass(kPieClass);
    EXPECT_TRUE(pieWindow && IsWindowVisible(pieWindow)) << "the report page shows the system report";
    SaveShot(torvane.Main(), L"global_coscan_page");

    // The defense: a new process loads a module on two engines' lists.
    g_step = "defense";
    // The popup hears every cloud result: the scan's findings (bad1, bad3) are queued alerts
    // too. The caption's close button moves on to the next one. An alert's button reads
    // "查看详情" (the notice's "确定").
    HWND popup = nullptr;
    std::wstring alert;
    auto helperAlert = [&] {
        popup = TopWindowOf(torvane.Pid(), kDefenseClass, true);
        if (!popup || ShownText(GetDlgItem(popup, kDefenseButtonId)) != L"查看详情") return false;
        if (Contains(alert = LabelTexts(popup), L"helper.dll")) return true;
        SendMessageW(popup, WM_SYSCOMMAND, SC_CLOSE, 0);
        return false;
    };
    // The defense asks once for a new process's modules; a busy machine may show the loader
    // before it has loaded the helper, so another loader gives it another chance.
    ChildProcess loaded[3];
    bool alerted = false;
    for (auto& another : loaded) {
        ASSERT_TRUE(another.Start(Quoted(loader) + L" " + Quoted(helper)));
        if ((alerted = WaitFor(helperAlert, 30000, kListPollMs))) break;
    }
    ASSERT_TRUE(alerted) << "no alert for the module";
    EXPECT_TRUE(Contains(alert, L"可疑度为14.29%")) << alert.c_str();
    EXPECT_EQ(2, torvane.Count(ChildWithId(popup, kEngineListId)));  // two engine rows
    SaveShot(popup, L"global_defense_alert");
    // "查看详情" shows the main window on the global scan page.
    ShowWindow(torvane.Main(), SW_HIDE);
    PostMessageW(popup, WM_COMMAND, MAKEWPARAM(kDefenseButtonId, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(torvane.Main()) && IsWindowVisible(torvane.View()); }, 5000));

    pinger.Stop();
    // On a quiet machine every ask is answered within the second (each miss is printed above). A
    // machine loaded by other work holds the whole Wine session back now and then for a second
    // or two; what must never happen is a stall that lasts.
    std::printf("WM_NULL: %d asks unanswered within 1 s, longest wait %lu ms\n", pinger.Misses(),
                pinger.LongestStall());
    EXPECT_LT(pinger.LongestStall(), 5000u);
}

}  // namespace
