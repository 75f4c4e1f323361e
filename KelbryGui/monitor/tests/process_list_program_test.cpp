// Torvane.exe against the vendor stand-in: "系统" then "进程" shows the machine's processes in
// tree order, a child started here appears under this test's row and goes again, its cloud
// columns wait for the server's rating, and repainting the list leaves no GDI objects behind.
// Under a churn of short-lived processes the rows keep up, show no ended process for long, and
// the program's GDI objects, handles and memory stay where they were.
// The rows are read the way automation reads a list view (LVM_GETITEMW into the program's
// memory).
#include <gtest/gtest.h>

#include "../../shell/tests/program_harness.h"
#include "../../shell/tests/vendor_usage_reports.h"
#include "app/verdict.h"
#include "program_gdi_objects.h"

#include <process_windows.h>

#include <commctrl.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace program_harness;

constexpr wchar_t kPending[] = L"查询中";
constexpr DWORD kRowLimitMs = 2500;
constexpr int kColumns = 8;

using Row = RemoteRow;

// The list keeps each row's pid in its data word.
ULONG PidOf(const Row& row) { return static_cast<ULONG>(row.param); }

// Whether a snapshot of the system's processes holds one that matches.
template <class Match>
bool SystemListsOne(Match matches) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {sizeof(entry)};
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = matches(entry);
    CloseHandle(snapshot);
    return found;
}

bool SystemLists(DWORD pid) {
    return SystemListsOne([pid](const PROCESSENTRY32W& entry) { return entry.th32ProcessID == pid; });
}

bool Shows(RemoteList& list, ULONG pid) {
    for (LPARAM row : list.Params())
        if (static_cast<ULONG>(row) == pid) return true;
    return false;
}

// Every process of the machine with its parent, as the system lists them.
std::map<ULONG, ULONG> MachineProcesses() {
    std::map<ULONG, ULONG> parents;
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    if (NtQuerySystemInformation(SystemProcessInformation, buffer.data(), (ULONG)buffer.size(), &needed) < 0)
        return parents;
    for (BYTE* record = buffer.data();;) {
        auto* info = reinterpret_cast<SYSTEM_PROCESS_INFORMATION*>(record);
        parents[(ULONG)(ULONG_PTR)info->UniqueProcessId] = (ULONG)(ULONG_PTR)info->InheritedFromUniqueProcessId;
        if (!info->NextEntryOffset) break;
        record += info->NextEntryOffset;
    }
    return parents;
}

std::set<ULONG> ExpectedPids() {
    std::set<ULONG> pids = {0, static_cast<ULONG>(-2), static_cast<ULONG>(-3)};  // pseudo processes
    for (auto& entry : MachineProcesses()) pids.insert(entry.first);
    return pids;
}

std::set<ULONG> PidsOf(const std::vector<Row>& rows) {
    std::set<ULONG> pids;
    for (const Row& row : rows) pids.insert(PidOf(row));
    return pids;
}

int IndexOf(const std::vector<Row>& rows, ULONG pid) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (PidOf(rows[i]) == pid) return static_cast<int>(i);
    return -1;
}

// The row a row hangs under in tree order: the nearest one above with one level less.
int ParentRow(const std::vector<Row>& rows, int row) {
    for (int i = row - 1; i >= 0; --i)
        if (rows[i].indent == rows[row].indent - 1) return i;
    return -1;
}

// The program's visible window that the main window owns and that is no tooltip or menu: the
// process detail dialog.
HWND DetailDialogOf(DWORD pid, HWND mainWindow) {
    return FirstProcessWindow(pid, [mainWindow](HWND window) {
        if (window == mainWindow || !IsWindowVisible(window)) return false;
        const std::wstring name = WindowClassName(window);
        if (name == TOOLTIPS_CLASSW || name == L"#32768") return false;
        if (GetAncestor(window, GA_ROOTOWNER) != mainWindow) return false;
        RECT rect;
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top >= 300;  // not a title tip or the like
    });
}

class GuiProcessListProgram : public testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ASSERT_EQ(Control("reset").substr(0, 2), "ok") << "the vendor stand-in answers";
        // The program's files are traced afresh, and the server's ratings are held back for now.
        DeleteFileW(AppDataFile(L"filetrace.db").c_str());
        ASSERT_EQ(Control("fault drop 0 only=4").substr(0, 2), "ok");
    }
    void TearDown() override {
        Control("clear");
        WSACleanup();
    }
};

TEST_F(GuiProcessListProgram, ShowsTheMachinesProcessesAsALiveTreeWithCloudColumns) {
    Program torvane(L"Torvane.exe", L"");
    ASSERT_TRUE(torvane.Started());
    HWND window = torvane.WaitForVisibleMainWindow();
    ASSERT_NE(window, nullptr) << "no main window";
    // The help page first: the list must take its place, not show beside it.
    SendMessageW(window, WM_COMMAND, kNavInteract, 0);
    SendMessageW(window, kSelectNavItem, kViewProcessList, 0);  // "系统" then "进程", as a click does
    HWND list = FindDescendant(window, L"process_list_view");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list) != FALSE; }, 5000));
    HWND help = FindDescendant(window, L"about");
    if (help) {
        EXPECT_FALSE(IsWindowVisible(help)) << "the help page is hidden behind the list";
    }
    RemoteList remote(torvane.Handle(), list);

    // The rows are the machine's processes, pseudo processes included.
    std::vector<Row> rows;
    EXPECT_TRUE(WaitFor([&] { return PidsOf(rows = remote.Rows(kColumns)) == ExpectedPids(); }, 10000))
        << "rows " << rows.size() << ", processes " << ExpectedPids().size();
    // In tree order: each indented row hangs under its parent's row.
    std::map<ULONG, ULONG> parents = MachineProcesses();
    for (int i = 0; i < (int)rows.size(); ++i) {
        if (rows[i].indent == 0) continue;
        int parent = ParentRow(rows, i);
        ASSERT_GE(parent, 0) << "row " << i;
        EXPECT_EQ(parents[PidOf(rows[i])], PidOf(rows[parent])) << "row " << i << " pid " << PidOf(rows[i]);
    }

    // A child of this test appears under the test's row within two seconds of its start.
    Program child(L"ProcessTreeProbe.exe", L"0");
    ASSERT_TRUE(child.Started());
    DWORD start = GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return Shows(remote, child.Pid()); }, 5000));
    DWORD appeared = GetTickCount() - start;
    std::printf("child row after %lu ms\n", appeared);
    // Two seconds, and a little for reading the rows across processes on a busy machine.
    EXPECT_LE(appeared, kRowLimitMs);
    rows = remote.Rows(kColumns);
    int childRow = IndexOf(rows, child.Pid()), selfRow = IndexOf(rows, GetCurrentProcessId());
    ASSERT_GE(selfRow, 0);
    EXPECT_EQ(ParentRow(rows, childRow), selfRow);
    EXPECT_EQ(rows[childRow].indent, rows[selfRow].indent + 1);
    EXPECT_EQ(rows[childRow].cells[0], L"ProcessTreeProbe.exe");
    for (int column : {1, 2, 6, 7}) EXPECT_EQ(rows[childRow].cells[column], kPending) << "column " << column;

    // Selected (as the services page selects a process), with the mouse on its first button.
    SendMessageW(window, kSelectProcess, kViewProcessList, child.Pid());
    rows = remote.Rows(kColumns);
    childRow = IndexOf(rows, child.Pid());
    ASSERT_GE(childRow, 0);
    EXPECT_TRUE(rows[childRow].selected);
    RECT rowRect = {};
    if (remote.RowRect(childRow, &rowRect)) {
        RECT client;
        GetClientRect(list, &client);
        POINT button = {client.right - 6 * 90 - 1 - 1 - 120 + 8, rowRect.top + 4 + 8};
        ClientToScreen(list, &button);
        SetCursorPos(button.x, button.y);
    }
    Sleep(1200);
    EXPECT_TRUE(SaveScreen(ScreenshotPath(L"process_list.bmp")));

    // The GDI objects of the program stay put over many repaints of the list.
    for (int i = 0; i < 50; ++i) RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    DWORD before = ProgramGdiObjectCount(torvane.Handle());
    for (int i = 0; i < 500; ++i) RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(list, WM_NULL, 0, 0);
    DWORD after = ProgramGdiObjectCount(torvane.Handle());
    std::printf("program's GDI objects: %lu after the first repaints, %lu after 500 more\n", before, after);
    EXPECT_GT(before, 0u);
    // A leak in the painting would show 500 times over; a few objects come and go with the
    // rows of processes that other programs start meanwhile.
    EXPECT_LE(after, before + 8);

    // Once the server answers, the columns show what the stand-in's counts imply: this one
    // machine reported the file, and every machine with a file of its name has this copy.
    ASSERT_EQ(Control("clear drop").substr(0, 2), "ok");
    EXPECT_EQ(Control("count machines"), "ok 1");
    VerdictFacts facts = {0, 0.0, 1.0, 1.0};
    VerdictDisplay verdict = GetVerdictDisplay(&facts);
    bool rated = WaitFor(
        [&] {
            rows = remote.Rows(kColumns);
            int at = IndexOf(rows, child.Pid());
            return at >= 0 && rows[at].cells[1] != kPending;
        },
        60000);
    ASSERT_TRUE(rated) << "the server's rating never arrived";
    childRow = IndexOf(rows, child.Pid());
    EXPECT_EQ(rows[childRow].cells[1], L"100%");
    EXPECT_EQ(rows[childRow].cells[2], L"100%");
    EXPECT_EQ(rows[childRow].cells[6], verdict.level);
    EXPECT_EQ(rows[childRow].cells[7], verdict.advice);
    EXPECT_TRUE(SaveScreen(ScreenshotPath(L"process_list_rated.bmp")));

    // A double click on its row opens its details at the main window's left and top edges, as
    // wide as the main window (at least 750) and 650 high.
    ASSERT_TRUE(remote.RowRect(childRow, &rowRect));
    LPARAM at = MAKELPARAM(60, (rowRect.top + rowRect.bottom) / 2);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageW(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    HWND detail = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (detail = DetailDialogOf(torvane.Pid(), window)) != nullptr; }, 5000))
        << "no detail dialog after the double click";
    if (detail) {
        RECT main, placed;
        GetWindowRect(window, &main);
        // The dialog shows as it is made and is then placed: wait for its place.
        WaitFor([&] { return GetWindowRect(detail, &placed) && placed.left == main.left && placed.top == main.top; },
                3000);
        EXPECT_EQ(placed.left, main.left);
        EXPECT_EQ(placed.top, main.top);
        EXPECT_EQ(placed.right - placed.left, std::max<LONG>(main.right - main.left, 750));
        EXPECT_EQ(placed.bottom - placed.top, 650);
        Sleep(1000);
        EXPECT_TRUE(SaveScreen(ScreenshotPath(L"process_list_details.bmp")));
        PostMessageW(detail, WM_CLOSE, 0, 0);
    }

    // Its row goes within two seconds of its end.
    child.Kill();
    start = GetTickCount();
    EXPECT_TRUE(WaitFor([&] { return !Shows(remote, child.Pid()); }, 5000))
        << "rows: " << remote.Params().size() << ", the system still lists the child: " << SystemLists(child.Pid());
    DWORD gone = GetTickCount() - start;
    std::printf("child row gone after %lu ms\n", gone);
    EXPECT_LE(gone, kRowLimitMs);
}

// ---- churn -------------------------------------------------------------------------------------

// Short-lived processes started at a steady rate, each living 0.2-1.5 s, a quarter of them with
// a child of the same lifetime.
class Churn {
public:
    Churn(int perSecond, DWORD forMs) : thread_([this, perSecond, forMs] { Run(perSecond, forMs); }) {}
    ~Churn() { Join(); }

    // Waits until the last process started here has ended.
    void Join() {
        if (thread_.joinable()) thread_.join();
    }
    bool Running() const { return !done_; }
    int Started() const { return started_; }

private:
    void Run(int perSecond, DWORD forMs) {
        const std::wstring exe = Quoted(ProgramFolder() + L"ProcessTreeProbe.exe");
        const DWORD start = GetTickCount(), interval = 1000 / perSecond;
        std::vector<HANDLE> running;
        for (int next = 0; GetTickCount() - start < forMs || !running.empty(); Sleep(2)) {
            for (; GetTickCount() - start < forMs && GetTickCount() - start >= static_cast<DWORD>(next) * interval;
                 ++next) {
                const DWORD lifetime = 200 + static_cast<DWORD>(next * 7919) % 1301;
                std::wstring line = exe + (next % 4 == 0 ? L" 1 " : L" 0 ") + std::to_wstring(lifetime);
                STARTUPINFOW startup = {sizeof(startup)};
                PROCESS_INFORMATION info = {};
                if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
                    continue;
                CloseHandle(info.hThread);
                running.push_back(info.hProcess);
                ++started_;
            }
            for (size_t k = 0; k < running.size();) {
                if (WaitForSingleObject(running[k], 0) != WAIT_OBJECT_0) {
                    ++k;
                    continue;
                }
                CloseHandle(running[k]);
                running[k] = running.back();
                running.pop_back();
            }
        }
        done_ = true;
    }

    std::atomic<int> started_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;  // last: it starts once the counters above are made
};

// How long the list goes on showing processes after they ended. A thread reads the system's
// processes every 50 ms, more often than any process here lives; a pid that a reading misses
// has ended by the time of that reading, at the latest. Each look at the rows measures, for
// each row, how long ago the first reading that missed its pid was.
class StaleRowWatch {
public:
    explicit StaleRowWatch(RemoteList& list)
        : list_(list), thread_([this] {
              while (!stop_) {
                  Read();
                  Sleep(50);
              }
          }) {}
    ~StaleRowWatch() {
        stop_ = true;
        thread_.join();
    }

    void Look() {
        const DWORD now = GetTickCount();  // before the rows, whose reading may take a while
        std::vector<LPARAM> rows = list_.Params();
        std::lock_guard<std::mutex> hold(lock_);
        for (LPARAM row : rows) {
            auto missed = firstMissed_.find(static_cast<ULONG>(row));
            if (missed != firstMissed_.end() && missed->second < now)
                longest_ = std::max(longest_, now - missed->second);
        }
    }
    DWORD LongestMs() const { return longest_; }

private:
    void Read() {
        std::map<ULONG, ULONG> alive = MachineProcesses();
        const DWORD now = GetTickCount();
        std::lock_guard<std::mutex> hold(lock_);
        for (auto& entry : alive) {
            seen_.insert(entry.first);
            firstMissed_.erase(entry.first);
        }
        for (ULONG pid : seen_)
            if (!alive.count(pid)) firstMissed_.emplace(pid, now);  // kept from the first miss on
    }

    RemoteList& list_;
    std::mutex lock_;
    std::set<ULONG> seen_;
    std::map<ULONG, DWORD> firstMissed_;
    DWORD longest_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: it starts once the members above are made
};

// Whether the machine still runs a ProcessTreeProbe.exe other than the one named.
bool ProbesLeft(DWORD except) {
    return SystemListsOne([except](const PROCESSENTRY32W& entry) {
        return entry.th32ProcessID != except && _wcsicmp(entry.szExeFile, L"ProcessTreeProbe.exe") == 0;
    });
}

TEST_F(GuiProcessListProgram, KeepsUpWithShortLivedProcessesAndShowsNoEndedOnes) {
    constexpr int kPerSecond = 50;
    constexpr DWORD kChurnMs = 40000;
    // A process's start or end reaches the rows with the next pass (a second at most) and that
    // pass's end, with a little more for the churn's own load; a list that falls behind its
    // events took 5-19 s for either. Ended rows stayed up to 1.7 s beside the whole suite, and
    // 6 s on a machine loaded far beyond it (busy loops on every processor besides); the cost of
    // a pass is held down by GuiProcessList.APassOfManyProcessesCostsTheRowsAboutOneRebuild.
    constexpr DWORD kChurnRowLimitMs = 3500, kStaleRowLimitMs = 8000;

    Program torvane(L"Torvane.exe", L"");
    ASSERT_TRUE(torvane.Started());
    HWND window = torvane.WaitForVisibleMainWindow();
    ASSERT_NE(window, nullptr) << "no main window";
    SendMessageW(window, kSelectNavItem, kViewProcessList, 0);
    HWND list = FindDescendant(window, L"process_list_view");
    ASSERT_NE(list, nullptr);
    RemoteList remote(torvane.Handle(), list);
    ASSERT_TRUE(WaitFor([&] { return PidsOf(remote.Rows(1)) == ExpectedPids(); }, 10000));

    // The details of this test's process stay open meanwhile.
    SendMessageW(window, kSelectProcess, kViewProcessList, GetCurrentProcessId());
    std::vector<Row> rows = remote.Rows(1);
    RECT rowRect = {};
    ASSERT_TRUE(remote.RowRect(IndexOf(rows, GetCurrentProcessId()), &rowRect));
    LPARAM at = MAKELPARAM(60, (rowRect.top + rowRect.bottom) / 2);
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageW(list, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
    HWND detail = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (detail = DetailDialogOf(torvane.Pid(), window)) != nullptr; }, 5000));
    // A first process brings what is made once (the automatic defense makes its window): its
    // row comes and goes before the program's holdings are counted.
    {
        Program first(L"ProcessTreeProbe.exe", L"0 2000");
        ASSERT_TRUE(first.Started());
        EXPECT_TRUE(WaitFor([&] { return Shows(remote, first.Pid()); }, 10000));
        EXPECT_TRUE(WaitFor([&] { return !Shows(remote, first.Pid()); }, 10000));
    }
    Sleep(1000);  // the dialog and the defense settle
    const DWORD gdiBefore = ProgramGdiObjectCount(torvane.Handle());
    const DWORD handlesBefore = ProgramHandleCount(torvane.Handle());
    const SIZE_T bytesBefore = ProgramPrivateBytes(torvane.Handle());
    EXPECT_GT(handlesBefore, 0u);
    EXPECT_GT(bytesBefore, 0u);

    StaleRowWatch watch(remote);
    Churn churn(kPerSecond, kChurnMs);
    const DWORD churnStart = GetTickCount();
    // Late in the churn, when a list that falls behind is furthest behind, a process that stays
    // shows within about the time it takes on a quiet machine.
    WaitFor(
        [&] {
            watch.Look();
            return GetTickCount() - churnStart >= kChurnMs * 7 / 8;
        },
        kChurnMs, 200);
    Program stays(L"ProcessTreeProbe.exe", L"0");
    ASSERT_TRUE(stays.Started());
    DWORD start = GetTickCount();
    EXPECT_TRUE(WaitFor(
        [&] {
            watch.Look();
            return Shows(remote, stays.Pid());
        },
        30000, 200));
    DWORD appeared = GetTickCount() - start;
    SendMessageW(list, WM_VSCROLL, SB_BOTTOM, 0);  // the churn's rows are this test's children
    Sleep(300);
    EXPECT_TRUE(SaveScreen(ScreenshotPath(L"process_list_churn.bmp")));
    WaitFor(
        [&] {
            watch.Look();
            return !churn.Running();
        },
        kChurnMs + 30000, 200);
    churn.Join();
    EXPECT_TRUE(WaitFor(
        [&] {
            watch.Look();
            return !ProbesLeft(stays.Pid());
        },
        10000, 200))
        << "the children end";

    // Once the last of them has ended, the rows are the machine's processes within two seconds.
    start = GetTickCount();
    bool exact = WaitFor(
        [&] {
            watch.Look();
            return PidsOf(remote.Rows(1)) == ExpectedPids();
        },
        30000, 200);
    DWORD settled = GetTickCount() - start;
    for (DWORD until = GetTickCount() + 3000; GetTickCount() < until; Sleep(200)) watch.Look();
    std::printf(
        "%d processes started; a new process's row after %lu ms; rows of ended processes stayed up to "
        "%lu ms; rows exact %lu ms after the churn\n",
        churn.Started(), appeared, watch.LongestMs(), settled);
    EXPECT_LE(appeared, kChurnRowLimitMs);
    EXPECT_LE(watch.LongestMs(), kStaleRowLimitMs) << "rows of ended processes";
    EXPECT_TRUE(exact);
    EXPECT_LE(settled, kRowLimitMs);

    // What the program holds came back to where it was.
    SendMessageW(list, WM_NULL, 0, 0);
    const DWORD gdiAfter = ProgramGdiObjectCount(torvane.Handle());
    const DWORD handlesAfter = ProgramHandleCount(torvane.Handle());
    const SIZE_T bytesAfter = ProgramPrivateBytes(torvane.Handle());
    std::printf("GDI objects %lu -> %lu, handles %lu -> %lu, private bytes %zu -> %zu\n", gdiBefore, gdiAfter,
                handlesBefore, handlesAfter, bytesBefore, bytesAfter);
    EXPECT_LE(gdiAfter, gdiBefore + 8);
    EXPECT_LE(handlesAfter, handlesBefore + 16);
    EXPECT_LE(bytesAfter, bytesBefore + (8u << 20));
    PostMessageW(detail, WM_CLOSE, 0, 0);
}

}  // namespace
