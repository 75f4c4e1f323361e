// The global scan and the automatic defense in the real Torvane.exe against the vendor stand-in:
// programs of a scratch folder run, other machines are seeded, and the test drives the page by
// its commands and reads what it shows through the page's state report (WM_COPYDATA).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <wincrypt.h>

#include "../../shell/tests/program_harness.h"
#include "../../shell/tests/vendor_usage_reports.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace program_harness;

constexpr wchar_t kViewClass[] = L"TorvaneCloudGlobalScanView";
constexpr wchar_t kDefenseClass[] = L"TorvaneCloudsecDefenseFrm";
constexpr ULONG_PTR kStateReportRequest = 0x54475344;
// Each state report lists every row of the page: asked for no more often than this.
constexpr DWORD kReportPollMs = 100;

int ControlCount(const std::string& kind) {
    std::string answer = Control("count " + kind);
    return answer.rfind("ok ", 0) == 0 ? std::stoi(answer.substr(3)) : -1;
}

// ---------------------------------------------------------------------------- scratch files

std::string Md5Hex(const std::wstring& path) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return hex;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        std::vector<BYTE> buffer(1 << 16);
        DWORD got = 0;
        while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer.data(), (DWORD)buffer.size(), &got, nullptr) && got)
            CryptHashData(hash, buffer.data(), got, 0);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        BYTE digest[16];
        DWORD size = sizeof(digest);
        if (CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0))
            for (BYTE b : digest) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    return hex;
}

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

// What the page reports of itself: key=value lines, then the rows of both lists.
struct Report {
    std::map<std::wstring, std::wstring> values;
    std::vector<std::vector<std::wstring>> rows, results, engines, findings;

    int Int(const wchar_t* key) const {
        auto found = values.find(key);
        return found == values.end() ? -9 : _wtoi(found->second.c_str());
    }
    std::wstring Text(const wchar_t* key) const {
        auto found = values.find(key);
        return found == values.end() ? L"" : found->second;
    }
    const std::vector<std::wstring>* Row(const std::wstring& path) const {
        for (const auto& row : rows)
            if (row.size() > 2 && _wcsicmp(row[2].c_str(), path.c_str()) == 0) return &row;
        return nullptr;
    }
};

Report ParseReport(const std::wstring& text) {
    Report report;
    std::wstringstream lines(text);
    std::wstring line;
    while (std::getline(lines, line)) {
        size_t tab = line.find(L'\t');
        std::wstring kind = tab == std::wstring::npos ? L"" : line.substr(0, tab);
        if (kind == L"row" || kind == L"result" || kind == L"engine" || kind == L"finding") {
            std::vector<std::wstring> cells;
            std::wstringstream parts(line.substr(tab + 1));
            std::wstring cell;
            while (std::getline(parts, cell, L'\t')) cells.push_back(cell);
            auto& table = kind == L"row" ? report.rows : kind == L"result" ? report.results
                          : kind == L"engine" ? report.engines : report.findings;
            table.push_back(cells);
        } else if (size_t eq = line.find(L'='); eq != std::wstring::npos) {
            std::wstring value = line.substr(eq + 1);
            value.resize(wcsnlen(value.c_str(), value.size()));
            report.values[line.substr(0, eq)] = value;
        }
    }
    return report;
}

std::wstring g_lastReport;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        auto data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data && data->dwData == kStateReportRequest && data->lpData)
            g_lastReport.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Torvane.exe with a window of this test that receives its global scan page's state reports.
class Torvane {
public:
    bool Start() {
        program_.emplace(L"Torvane.exe");
        if (!program_->Started()) return false;
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ReceiverProc;
        wc.lpszClassName = L"GlobalScanReportReceiver";
        RegisterClassW(&wc);
        receiver_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        return (main_ = program_->WaitForVisibleMainWindow()) != nullptr;
    }
    ~Torvane() {
        program_.reset();  // ended before the receiver goes
        if (receiver_) DestroyWindow(receiver_);
    }
    HWND Main() const { return main_; }
    DWORD Pid() const { return program_ ? program_->Pid() : 0; }
    HWND View() {
        if (!view_ || !IsWindow(view_)) view_ = FindDescendantOfClass(main_, kViewClass);
        return view_;
    }
    Report Read() {
        g_lastReport.clear();
        COPYDATASTRUCT request = {kStateReportRequest, 0, nullptr};
        DWORD_PTR result = 0;
        if (HWND view = View())
            SendMessageTimeoutW(view, WM_COPYDATA, reinterpret_cast<WPARAM>(receiver_), reinterpret_cast<LPARAM>(&request),
                                SMTO_NORMAL, 5000, &result);
        return ParseReport(g_lastReport);
    }
    bool WaitReport(const std::function<bool(const Report&)>& done, DWORD timeoutMs, Report* last) {
        return WaitFor([&] { return done(*last = Read()); }, timeoutMs, kReportPollMs);
    }
    void Command(UINT id) { PostMessageW(View(), WM_COMMAND, id, 0); }

private:
    std::optional<Program> program_;
    HWND main_ = nullptr, view_ = nullptr, receiver_ = nullptr;
};

// What the test is doing, for the pinger's report.
std::atomic<const char*> g_step{"start"};

// The window as it is on the screen, as a 32-bit BMP in <build>/screenshots.
bool SaveShot(HWND window, const wchar_t* name) {
    return SaveWindowShot(window, ShotPath(GLOBAL_SHOT_DIR, (std::wstring(name) + L".bmp").c_str()));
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
    const std::wstring tail = L"分钟。</FONT><BR><BR>" GREY_FONT L"Torvane进程管家提醒您，可疑度较低时，可能为个别杀毒软件误报。</FONT><BR>";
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
    ASSERT_TRUE(WaitFor([&] { return torvane.View() && IsWindowVisible(torvane.View()); }, 10000))
        << "the first page is the global scan";
    Report r = torvane.Read();
    EXPECT_EQ(0, r.Int(L"state"));
    ASSERT_TRUE(torvane.WaitReport([](const Report& x) { return x.Text(L"counts").find(L"共运行了") != std::wstring::npos; },
                                   20000, &r))
        << "no counts: " << std::string(r.Text(L"counts").begin(), r.Text(L"counts").end());
    int files = 0;
    swscanf(r.Text(L"counts").c_str(), GREY_FONT L"您的电脑截止至目前共运行了</FONT>" ORANGE_FONT L"%d", &files);
    EXPECT_GT(files, 0);
    EXPECT_LE(files, static_cast<int>(r.rows.size())) << "a count of listed files";
    EXPECT_EQ(CountsText(files), r.Text(L"counts"));
    Estimate estimate;
    ASSERT_TRUE(ReadEstimate(r.Text(L"cloud_text"), &estimate));
    EXPECT_EQ(files, estimate.done + estimate.remaining);
    EXPECT_FALSE(estimate.size.empty());
    if (estimate.remaining > 0) {
        EXPECT_GE(estimate.minutes, 1u);
    }

    ASSERT_TRUE(torvane.WaitReport([](const Report& x) { return x.Text(L"defense").rfind(L"1 0", 0) == 0; }, 20000, &r))
        << "no defense notice";
    wchar_t count[8];
    swprintf(count, 8, L"%4d", files);
    EXPECT_NE(std::wstring::npos, r.Text(L"defense_text").find(std::wstring(L">") + count + L"</FONT>"))
        << "the notice counts the same files";
    Sleep(1000);  // the ribbon's fade and the progress bar's last step
    SaveShot(torvane.Main(), L"first_window");
}

TEST_F(GuiGlobalScanProgram, ScansEveryRunningFileAndDefendsAgainstADangerousModule) {
    const std::wstring child = BinFolder() + L"GlobalScanChild.exe";
    const std::wstring clean = Scratch(L"clean.exe"), bad1 = Scratch(L"bad1.exe"), bad3 = Scratch(L"bad3.exe"),
                       big = Scratch(L"big20.exe"), bigger = Scratch(L"big21.exe"), loader = Scratch(L"loader.exe"),
                       helper = Scratch(L"helper.dll");
    ASSERT_TRUE(MakeCopy(child, clean, "clean copy"));
    ASSERT_TRUE(MakeCopy(child, bad1, "one engine"));
    ASSERT_TRUE(MakeCopy(child, bad3, "three engines"));
    ASSERT_TRUE(MakeCopy(child, big, "exactly twenty MiB", 20971520));
    ASSERT_TRUE(MakeCopy(child, bigger, "a byte more", 20971521));
    ASSERT_TRUE(MakeCopy(child, loader, "the loader"));
    ASSERT_TRUE(MakeCopy(BinFolder() + L"GlobalScanHelper.dll", helper, "the helper module"));

    SeedMachines();
    std::string otherMachine;  // the first seeded machine
    for (int i = 0; i < 16; ++i) otherMachine += "a0";
    // Another machine runs a clean.exe with other content: index 1 of 2 = 50%; this copy is on
    // 1 of 10 machines = 10%.
    ASSERT_EQ("ok", Control("seed-tracked " + otherMachine + " clean.exe " + std::string(32, 'e')));
    ASSERT_EQ("ok", Control("bad-digest add Aldmere " + Md5Hex(bad1) + " Trojan.One"));
    for (const char* engine : {"Aldmere", "Brisca", "Corvel"})
        ASSERT_EQ("ok", Control(std::string("bad-digest add ") + engine + " " + Md5Hex(bad3) + " Worm.Three." + engine));
    for (const char* engine : {"Dunmore", "Estrel"})
        ASSERT_EQ("ok", Control(std::string("bad-digest add ") + engine + " " + Md5Hex(helper) + " Backdoor.Helper"));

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

    // The start page: the counts within 15 s, every scratch program listed, the seeded shares.
    Report r;
    DWORD shown = GetTickCount();
    ASSERT_TRUE(torvane.WaitReport([](const Report& x) { return x.Text(L"counts").find(L"共运行了") != std::wstring::npos; },
                                   15000, &r));
    std::printf("start page counts after %lu ms: %zu files\n", GetTickCount() - shown, r.rows.size());
    ASSERT_TRUE(torvane.WaitReport(
        [&](const Report& x) {
            for (const auto& p : programs)
                if (!x.Row(p)) return false;
            return true;
        },
        20000, &r));
    EXPECT_TRUE(torvane.WaitReport([](const Report& x) { return x.Int(L"newer") >= 0; }, 30000, &r));
    EXPECT_EQ(20, r.Int(L"newer"));
    EXPECT_EQ(70, r.Int(L"older"));
    EXPECT_EQ(L"1", (*r.Row(bigger))[9]);
    EXPECT_EQ(L"0", (*r.Row(big))[9]);
    SaveShot(torvane.Main(), L"global_start_page");

    // The cloud scan: one file at a time until every file has its code.
    g_step = "cloud scan";
    torvane.Command(2258);
    Sleep(1500);
    SaveShot(torvane.Main(), L"global_status_page");
    ASSERT_TRUE(torvane.WaitReport([](const Report& x) { return x.Int(L"state") == 2261; }, 400000, &r))
        << "the cloud scan did not end";
    struct Expected {
        const std::wstring* path;
        const wchar_t *status, *suspicion, *level;
    } expected[] = {{&clean, L"4", L"0.00%", L"2"}, {&bad1, L"5", L"7.14%", L"5"}, {&bad3, L"5", L"21.43%", L"6"},
                    {&big, L"4", L"0.00%", L"2"},   {&bigger, L"1", L"", L"0"}};
    for (const auto& e : expected) {
        const auto* row = r.Row(*e.path);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(e.status, (*row)[9]) << e.path->c_str();
        EXPECT_EQ(e.suspicion, (*row)[7]) << e.path->c_str();
        EXPECT_EQ(e.level, (*row)[10]) << e.path->c_str();
    }
    int viruses = static_cast<int>(r.results.size());
    EXPECT_GE(viruses, 2);
    EXPECT_EQ(2, r.Int(L"status"));
    EXPECT_NE(std::wstring::npos, r.Text(L"result_caption").find(L"(共有文件" + std::to_wstring(viruses) + L"个)"));
    EXPECT_EQ(L"0 " + std::to_wstring(viruses) + L" 1", r.Text(L"tip"));  // viruses found, shown
    EXPECT_EQ(1, r.Int(L"report_type"));
    EXPECT_EQ(14, r.Int(L"engines"));
    SaveShot(torvane.Main(), L"global_report_page");
    if (HWND tip = TopWindowOf(torvane.Pid(), L"CloudGlobalTipFrm")) SaveShot(tip, L"global_tip");

    g_step = "report";
    // The report: a double click on Brisca, which flagged only bad3, opens its detail with that
    // one finding.
    std::vector<std::vector<std::wstring>> brisca;
    for (const auto& f : r.findings)
        if (f.size() == 3 && f[0] == L"Brisca" && f[1] != L"no found") brisca.push_back(f);
    ASSERT_EQ(1u, brisca.size());
    EXPECT_EQ(L"Worm.Three.Brisca", brisca[0][1]);
    EXPECT_EQ(0, _wcsicmp(bad3.c_str(), brisca[0][2].c_str()));
    for (const auto& e : r.engines) {
        if (e.size() < 4 || e[0] != L"Brisca") continue;
        HWND list = reinterpret_cast<HWND>(static_cast<UINT_PTR>(_wcstoui64(e[1].c_str(), nullptr, 10)));
        LPARAM at = MAKELPARAM(_wtoi(e[2].c_str()), _wtoi(e[3].c_str()));
        PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(list, WM_LBUTTONUP, 0, at);
        PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    }
    HWND detail = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] { return (detail = TopWindowOf(torvane.Pid(), L"TorvaneDialog")) && IsWindowVisible(detail); }, 10000));
    if (detail) {
        wchar_t engine[64] = {};
        SendMessageTimeoutW(GetDlgItem(detail, 42003), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(engine), SMTO_NORMAL, 2000,
                            nullptr);
        EXPECT_STREQ(L"Brisca", engine);
        Sleep(300);
        SaveShot(detail, L"global_engine_detail");
        PostMessageW(detail, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(detail); }, 5000));
    }

    // A second cloud scan finds every file answered and asks nothing.
    g_step = "second cloud scan";
    int queries = ControlCount("queries");
    torvane.Command(2258);
    ASSERT_TRUE(torvane.WaitReport([](const Report& x) { return x.Int(L"state") == 2261 && x.Int(L"phase") == 0; },
                                   30000, &r));
    Sleep(1500);
    EXPECT_EQ(queries, ControlCount("queries"));

    // The co-scan: the server's counts and shares, and the level rule at its bounds.
    g_step = "co-scan";
    torvane.Command(2259);
    ASSERT_TRUE(torvane.WaitReport([](const Report& x) { return x.Int(L"status") == 4; }, 300000, &r))
        << "the co-scan did not end";
    const auto* cleanRow = r.Row(clean);
    ASSERT_NE(cleanRow, nullptr);
    EXPECT_EQ(L"1", (*cleanRow)[4]);   // same-file users
    EXPECT_EQ(L"10", (*cleanRow)[5]);  // total users
    EXPECT_EQ(L"50.00%", (*cleanRow)[6]);
    EXPECT_EQ(L"10.00%", (*cleanRow)[8]);
    EXPECT_EQ(L"2", (*cleanRow)[10]);  // its engine verdict stays
    EXPECT_EQ(L"6", (*r.Row(bad3))[10]);
    int risky = r.Int(L"risky");
    EXPECT_GE(risky, 1);  // clean.exe: rated, index 50% and ownership 10%
    EXPECT_EQ(std::to_wstring(risky ? 2 : 3) + L" " + std::to_wstring(risky) + L" 1", r.Text(L"tip"));
    EXPECT_EQ(3, r.Int(L"report_type"));
    SaveShot(torvane.Main(), L"global_coscan_page");

    // The defense: a new process loads a module on two engines' lists.
    g_step = "defense";
    ChildProcess loaded;
    ASSERT_TRUE(loaded.Start(Quoted(loader) + L" " + Quoted(helper)));
    // The popup hears every cloud result: the scan's findings (bad1, bad3) are queued alerts
    // too. The caption's close button moves on to the next one.
    HWND popup = nullptr;
    auto helperAlert = [&](const Report& x) {
        if (x.Text(L"defense").rfind(L"1 1", 0) != 0) return false;
        if (_wcsicmp(x.Text(L"defense_alert").c_str(), helper.c_str()) == 0) return true;
        if ((popup = TopWindowOf(torvane.Pid(), kDefenseClass))) SendMessageW(popup, WM_SYSCOMMAND, SC_CLOSE, 0);
        return false;
    };
    ASSERT_TRUE(torvane.WaitReport(helperAlert, 90000, &r)) << "no alert for the module";
    EXPECT_EQ(L"1 1 2", r.Text(L"defense"));  // shown, as an alert, two engine rows
    EXPECT_NE(std::wstring::npos, r.Text(L"defense_text").find(L"可疑度为14.29%"));
    EXPECT_NE(std::wstring::npos, r.Text(L"defense_text").find(L"helper.dll"));
    popup = TopWindowOf(torvane.Pid(), kDefenseClass);
    ASSERT_NE(popup, nullptr);
    SaveShot(popup, L"global_defense_alert");
    // "查看详情" shows the main window on the global scan page.
    ShowWindow(torvane.Main(), SW_HIDE);
    PostMessageW(popup, WM_COMMAND, MAKEWPARAM(12345, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(torvane.Main()) && IsWindowVisible(torvane.View()); }, 5000));

    pinger.Stop();
    // On a quiet machine every ask is answered within the second (each miss is printed above). A
    // machine loaded by other work holds the whole Wine session back now and then for a second
    // or two; what must never happen is a stall that lasts.
    std::printf("WM_NULL: %d asks unanswered within 1 s, longest wait %lu ms\n", pinger.Misses(), pinger.LongestStall());
    EXPECT_LT(pinger.LongestStall(), 5000u);
}

}  // namespace
