// Torvane.exe against the vendor stand-in: "系统" then "进程" shows the machine's processes in
// tree order, a child started here appears under this test's row and goes again, its cloud
// columns wait for the server's rating, and repainting the list leaves no GDI objects behind.
// The rows are read the way automation reads a list view (LVM_GETITEMW into the program's
// memory).
#include <gtest/gtest.h>

#include "../../shell/tests/vendor_usage_reports.h"
#include "program_gdi_objects.h"
#include "shell/verdict.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMainWindowClass[] = L"TorvaneMainWnd";
constexpr UINT kTrayExitCommand = 1020;
constexpr UINT kSelectNavItem = WM_USER + 135;
constexpr UINT kSelectProcess = WM_USER + 180;
constexpr UINT kViewProcessList = 1004;
constexpr UINT kNavInteract = 1002;
constexpr wchar_t kPending[] = L"查询中";
constexpr DWORD kRowLimitMs = 2500;

std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring AppDataFile(const wchar_t* name) {
    wchar_t appData[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::wstring(appData) + L"\\Torvane\\" + name;
}

template <class Done>
bool WaitFor(Done done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

// A started program, ended (by the tray exit, else by force) with the object.
class Program {
public:
    Program(const std::wstring& exe, const std::wstring& arguments) {
        std::wstring commandLine = L"\"" + BinFolder() + exe + L"\" " + arguments;
        STARTUPINFOW startup = {sizeof(startup)};
        started_ = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &info_) != FALSE;
        if (started_) CloseHandle(info_.hThread);
    }
    ~Program() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            if (HWND window = MainWindow()) PostMessageW(window, WM_COMMAND, kTrayExitCommand, 0);
            if (WaitForSingleObject(info_.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(info_.hProcess, 99);
        }
        CloseHandle(info_.hProcess);
    }
    bool Started() const { return started_; }
    HANDLE Handle() const { return info_.hProcess; }
    DWORD Pid() const { return info_.dwProcessId; }
    void Kill() { TerminateProcess(info_.hProcess, 0), WaitForSingleObject(info_.hProcess, 5000); }
    HWND MainWindow() const {
        for (HWND window = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); window;
             window = FindWindowExW(nullptr, window, kMainWindowClass, nullptr)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == info_.dwProcessId) return window;
        }
        return nullptr;
    }

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
};

HWND FindDescendant(HWND parent, const wchar_t* text) {
    struct Search {
        const wchar_t* text;
        HWND found;
    } search = {text, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            wchar_t title[64] = L"";
            GetWindowTextW(window, title, 64);
            if (wcscmp(title, s->text) != 0) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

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

struct Row {
    ULONG pid;
    int indent;
    bool selected;
    std::wstring cells[8];
};

// The program's list read through list-view messages into a block of its memory.
class RemoteList {
public:
    RemoteList(HANDLE process, HWND list) : process_(process), list_(list) {
        block_ = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
    }
    ~RemoteList() {
        if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    }
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        LRESULT count = SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            Row row = {};
            for (int column = 0; column < 8; ++column) {
                LVITEMW item = {};
                item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT | LVIF_STATE;
                item.iItem = i;
                item.iSubItem = column;
                item.pszText = reinterpret_cast<LPWSTR>(block_ + 1024);
                item.cchTextMax = 256;
                if (!Ask(LVM_GETITEMW, 0, &item, sizeof(item))) return {};
                row.pid = static_cast<ULONG>(item.lParam);
                row.indent = item.iIndent;
                row.selected = (item.state & LVIS_SELECTED) != 0;
                wchar_t text[256] = L"";
                ReadProcessMemory(process_, block_ + 1024, text, sizeof(text) - 2, nullptr);
                row.cells[column] = text;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Only the rows' pids: one message a row, light enough to poll with.
    std::vector<ULONG> Pids() {
        std::vector<ULONG> pids;
        LRESULT count = SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            LVITEMW item = {};
            item.mask = LVIF_PARAM;
            item.iItem = i;
            if (!Ask(LVM_GETITEMW, 0, &item, sizeof(item))) break;
            pids.push_back(static_cast<ULONG>(item.lParam));
        }
        return pids;
    }
    bool Shows(ULONG pid) {
        for (ULONG row : Pids())
            if (row == pid) return true;
        return false;
    }
    bool RowRect(int row, RECT* rect) {
        *rect = {LVIR_BOUNDS, 0, 0, 0};
        return Ask(LVM_GETITEMRECT, row, rect, sizeof(*rect));
    }

private:
    template <class T>
    bool Ask(UINT message, WPARAM wParam, T* value, SIZE_T size) {
        if (!block_ || !WriteProcessMemory(process_, block_, value, size, nullptr)) return false;
        if (!SendMessageW(list_, message, wParam, reinterpret_cast<LPARAM>(block_))) return false;
        // The text pointer inside points into the block: keep ours.
        return ReadProcessMemory(process_, block_, value, size, nullptr) != FALSE;
    }
    HANDLE process_;
    HWND list_;
    BYTE* block_ = nullptr;
};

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
    for (const Row& row : rows) pids.insert(row.pid);
    return pids;
}

int IndexOf(const std::vector<Row>& rows, ULONG pid) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].pid == pid) return static_cast<int>(i);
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

std::wstring ScreenshotPath(const wchar_t* name) {
    std::string folder = PROCESS_LIST_SCREENSHOT_DIR;
    std::wstring wide(folder.begin(), folder.end());
    if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
    CreateDirectoryW(wide.c_str(), nullptr);
    return wide + L"/" + name;
}

// The screen as a 32-bit BMP.
bool SaveScreen(const std::wstring& path) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    for (DWORD *pixel = static_cast<DWORD*>(bits), *end = pixel + width * height; pixel < end; ++pixel)
        *pixel |= 0xFF000000;
    BITMAPFILEHEADER header = {0x4D42};
    header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    const DWORD bytes = static_cast<DWORD>(width) * height * 4;
    header.bfSize = header.bfOffBits + bytes;
    bool saved = false;
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        saved = fwrite(&header, sizeof(header), 1, file) == 1 &&
                fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file) == 1 && fwrite(bits, 1, bytes, file) == bytes;
        saved = fclose(file) == 0 && saved;
    }
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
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
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = torvane.MainWindow()) && IsWindowVisible(window); }, 30000));
    // The help page first: the list must take its place, not show beside it.
    SendMessageW(window, WM_COMMAND, kNavInteract, 0);
    SendMessageW(window, kSelectNavItem, kViewProcessList, 0);  // "系统" then "进程", as a click does
    HWND list = FindDescendant(window, L"process_list_view");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(list) != FALSE; }, 5000));
    HWND help = FindDescendant(window, L"about");
    if (help) EXPECT_FALSE(IsWindowVisible(help)) << "the help page is hidden behind the list";
    RemoteList remote(torvane.Handle(), list);

    // The rows are the machine's processes, pseudo processes included.
    std::vector<Row> rows;
    EXPECT_TRUE(WaitFor([&] { return PidsOf(rows = remote.Rows()) == ExpectedPids(); }, 10000))
        << "rows " << rows.size() << ", processes " << ExpectedPids().size();
    // In tree order: each indented row hangs under its parent's row.
    std::map<ULONG, ULONG> parents = MachineProcesses();
    for (int i = 0; i < (int)rows.size(); ++i) {
        if (rows[i].indent == 0) continue;
        int parent = ParentRow(rows, i);
        ASSERT_GE(parent, 0) << "row " << i;
        EXPECT_EQ(parents[rows[i].pid], rows[parent].pid) << "row " << i << " pid " << rows[i].pid;
    }

    // A child of this test appears under the test's row within two seconds of its start.
    Program child(L"ProcessTreeProbe.exe", L"0");
    ASSERT_TRUE(child.Started());
    DWORD start = GetTickCount();
    ASSERT_TRUE(WaitFor([&] { return remote.Shows(child.Pid()); }, 5000));
    DWORD appeared = GetTickCount() - start;
    std::printf("child row after %lu ms\n", appeared);
    // Two seconds, and a little for reading the rows across processes on a busy machine.
    EXPECT_LE(appeared, kRowLimitMs);
    rows = remote.Rows();
    int childRow = IndexOf(rows, child.Pid()), selfRow = IndexOf(rows, GetCurrentProcessId());
    ASSERT_GE(selfRow, 0);
    EXPECT_EQ(ParentRow(rows, childRow), selfRow);
    EXPECT_EQ(rows[childRow].indent, rows[selfRow].indent + 1);
    EXPECT_EQ(rows[childRow].cells[0], L"ProcessTreeProbe.exe");
    for (int column : {1, 2, 6, 7}) EXPECT_EQ(rows[childRow].cells[column], kPending) << "column " << column;

    // Selected (as the services page selects a process), with the mouse on its first button.
    SendMessageW(window, kSelectProcess, kViewProcessList, child.Pid());
    rows = remote.Rows();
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
            rows = remote.Rows();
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
    EXPECT_TRUE(WaitFor([&] { return !remote.Shows(child.Pid()); }, 5000))
        << "rows: " << remote.Rows().size() << ", the system still lists the child: " << SystemLists(child.Pid());
    DWORD gone = GetTickCount() - start;
    std::printf("child row gone after %lu ms\n", gone);
    EXPECT_LE(gone, kRowLimitMs);
}

}  // namespace
