// Torvane.exe against the vendor stand-in: "系统" then "进程" shows the machine's processes in
// tree order, a child started here appears under this test's row and goes again, its cloud
// columns wait for the server's rating, and repainting the list leaves no GDI objects behind.
// The rows are read the way automation reads a list view (LVM_GETITEMW into the program's
// memory).
#include <gtest/gtest.h>

#include "../../shell/tests/program_harness.h"
#include "../../shell/tests/vendor_usage_reports.h"
#include "program_gdi_objects.h"
#include "shell/verdict.h"

#include <commctrl.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace program_harness;

constexpr wchar_t kPending[] = L"查询中";
constexpr DWORD kRowLimitMs = 2500;
constexpr int kColumns = 8;

using Row = RemoteRow;

// The list keeps each row's pid in its data word.
ULONG PidOf(const Row& row) { return static_cast<ULONG>(row.param); }

// Whether a snapshot of the system's processes still holds the pid.
bool SystemLists(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry = {sizeof(entry)};
    bool found = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        found = entry.th32ProcessID == pid;
    CloseHandle(snapshot);
    return found;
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
    struct Search {
        DWORD pid;
        HWND owner, found;
    } search = {pid, mainWindow, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = L"";
            GetClassNameW(window, name, 64);
            if (owner != s->pid || window == s->owner || !IsWindowVisible(window)) return TRUE;
            if (!wcscmp(name, TOOLTIPS_CLASSW) || !wcscmp(name, L"#32768")) return TRUE;
            if (GetAncestor(window, GA_ROOTOWNER) != s->owner) return TRUE;
            RECT rect;
            GetWindowRect(window, &rect);
            if (rect.bottom - rect.top < 300) return TRUE;  // a title tip or the like
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring ScreenshotPath(const wchar_t* name) { return ShotPath(PROCESS_LIST_SCREENSHOT_DIR, name); }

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

}  // namespace
