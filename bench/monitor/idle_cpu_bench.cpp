// Idle CPU: Torvane.exe showing its process list against Wine's own taskmgr.exe on its
// processes tab, both running over the same 30 seconds after a settling time. Each program's
// CPU time (kernel + user) over that window is compared; both lists are checked to show rows
// at the end, and Torvane to have logged in to the vendor stand-in, as on a user's machine.
// Measured at several sizes: the bench adds idle processes of its own (copies of itself that
// sleep) to the machine's. Prints the two figures and the ratio of each size (goal: at most 1x).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include <kelbrycore/kelbrycore.h>
#include <process_windows.h>
#include <vendor_usage_reports.h>

namespace {

constexpr DWORD kSettleMs = 10000;
constexpr DWORD kMeasureMs = 30000;
constexpr UINT kSelectNavItem = WM_USER + 135;
constexpr UINT kViewProcessList = 1004;
constexpr UINT kTrayExitCommand = 1020;
constexpr SIZE_T kThreadRecordSize = 80;  // the system's thread record, 64-bit form
// The machine's own processes, then about 250 and about 500 more, as the machines measured.
const int kDefaultExtraProcesses[] = {0, 250, 500};
constexpr wchar_t kSleepArgument[] = L"--sleep";

struct Program {
    PROCESS_INFORMATION info = {};
    bool started = false;
};

Program Start(const std::wstring& path, const wchar_t* arguments = nullptr, DWORD flags = 0) {
    Program program;
    std::wstring commandLine = L"\"" + path + L"\"";
    if (arguments) commandLine += std::wstring(L" ") + arguments;
    STARTUPINFOW startup = {sizeof(startup)};
    program.started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                     &startup, &program.info) != FALSE;
    if (program.started) CloseHandle(program.info.hThread);
    return program;
}

// The process's visible unowned top-level window of that class (of any class for nullptr).
HWND TopWindowOf(DWORD pid, const wchar_t* className) {
    return FirstProcessWindow(pid, [className](HWND window) {
        if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return false;
        return !className || WindowClassName(window) == className;
    });
}

HWND WaitForWindow(DWORD pid, const wchar_t* className) {
    for (int i = 0; i < 600; ++i) {
        if (HWND window = TopWindowOf(pid, className)) return window;
        Sleep(50);
    }
    return nullptr;
}

// A visible descendant of the class (and window text, when given) with at least minColumns
// header columns for a list view.
struct ChildSearch {
    const wchar_t* className;
    const wchar_t* text;
    int minColumns;
    HWND found;
};

HWND FindChild(HWND parent, const wchar_t* className, const wchar_t* text, int minColumns = 0) {
    ChildSearch search = {className, text, minColumns, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<ChildSearch*>(context);
            wchar_t name[64] = L"", title[64] = L"";
            GetClassNameW(window, name, 64);
            GetWindowTextW(window, title, 64);
            if (_wcsicmp(name, s->className) != 0 || !IsWindowVisible(window)) return TRUE;
            if (s->text && wcscmp(title, s->text) != 0) return TRUE;
            if (s->minColumns) {
                HWND header = reinterpret_cast<HWND>(SendMessageW(window, LVM_GETHEADER, 0, 0));
                if (!header || SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) < s->minColumns) return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Kernel + user time of a process in 100 ns units, from the system's process list
// (psEnumProcesses): Wine answers GetProcessTimes for another process with times that do not
// move.
ULONGLONG CpuTime(HANDLE process) {
    const ULONG pid = GetProcessId(process);
    PVOID buffer = nullptr;
    if (psEnumProcesses(&buffer) < 0 || !buffer) return 0;
    ULONGLONG total = 0;
    for (auto* record = static_cast<BYTE*>(buffer);;) {
        auto* info = reinterpret_cast<EX_SYSTEM_PROCESS_INFORMATION*>(record);
        if ((ULONG)(ULONG_PTR)info->UniqueProcessId == pid) {
            total = info->UserTime.QuadPart + info->KernelTime.QuadPart;
            // Wine leaves the process's own times at zero; its threads' times (the records
            // after it: kernel and user time first, 80 bytes each) hold them.
            if (!total) {
                const BYTE* thread = record + sizeof(EX_SYSTEM_PROCESS_INFORMATION);
                for (ULONG i = 0; i < info->NumberOfThreads; ++i, thread += kThreadRecordSize) {
                    const auto* times = reinterpret_cast<const LARGE_INTEGER*>(thread);
                    total += times[0].QuadPart + times[1].QuadPart;
                }
            }
            break;
        }
        if (!info->NextEntryOffset) break;
        record += info->NextEntryOffset;
    }
    rtlFree(buffer);
    return total;
}

std::wstring BinFolder() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Torvane's process list, found by its window text (its class name is generated), while it
// is visible.
HWND VisibleProcessList(HWND mainWindow) {
    struct ListSearch {
        HWND found;
    } search = {nullptr};
    EnumChildWindows(
        mainWindow,
        [](HWND window, LPARAM context) -> BOOL {
            wchar_t title[64] = L"";
            GetWindowTextW(window, title, 64);
            if (wcscmp(title, L"process_list_view") != 0 || !IsWindowVisible(window)) return TRUE;
            reinterpret_cast<ListSearch*>(context)->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Logins that the vendor stand-in has recorded; -1 when nothing answers on its control port.
int StandInLogins() {
    std::string answer = Control("count udp 1");
    size_t digits = answer.find_first_of("0123456789");
    return answer.rfind("ok", 0) == 0 && digits != std::string::npos ? std::stoi(answer.substr(digits)) : -1;
}

// Idle processes of the bench, grown to the number asked for and ended with the bench.
class Sleepers {
public:
    ~Sleepers() {
        for (HANDLE process : processes_) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    }
    bool GrowTo(size_t count) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        while (processes_.size() < count) {
            Program sleeper = Start(self, kSleepArgument, DETACHED_PROCESS);  // no console of its own
            if (!sleeper.started) return false;
            processes_.push_back(sleeper.info.hProcess);
        }
        return true;
    }

private:
    std::vector<HANDLE> processes_;
};

// One measurement: both programs started, settled, measured over the same window and ended.
// False when it could not be made or its results do not hold.
bool MeasureOnce(const std::wstring& system) {
    const int loginsBefore = StandInLogins();
    Program torvane = Start(BinFolder() + L"Torvane.exe");
    Program taskmgr = Start(system + L"\\taskmgr.exe");
    if (!torvane.started || !taskmgr.started) {
        std::printf("could not start both programs\n");
        return false;
    }
    HWND torvaneWindow = WaitForWindow(torvane.info.dwProcessId, L"TorvaneMainWnd");
    HWND taskmgrWindow = WaitForWindow(taskmgr.info.dwProcessId, nullptr);
    if (!torvaneWindow || !taskmgrWindow) {
        std::printf("a main window did not appear\n");
        return false;
    }
    SendMessageW(torvaneWindow, kSelectNavItem, kViewProcessList, 0);
    HWND tab = FindChild(taskmgrWindow, WC_TABCONTROLW, nullptr);
    if (tab) SendMessageW(tab, TCM_SETCURFOCUS, 1, 0);  // "Processes", as a click on the tab
    Sleep(kSettleMs);
    // Both lists show rows before the measurement starts.
    HWND ourList = nullptr;
    for (int i = 0; i < 100; ++i) {
        ourList = VisibleProcessList(torvaneWindow);
        if (ourList && SendMessageW(ourList, LVM_GETITEMCOUNT, 0, 0) > 0) break;
        SendMessageW(torvaneWindow, kSelectNavItem, kViewProcessList, 0);
        Sleep(100);
    }
    const int loginsAfter = StandInLogins();

    ULONGLONG torvaneStart = CpuTime(torvane.info.hProcess), taskmgrStart = CpuTime(taskmgr.info.hProcess);
    Sleep(kMeasureMs);
    ULONGLONG torvaneUsed = CpuTime(torvane.info.hProcess) - torvaneStart;
    ULONGLONG taskmgrUsed = CpuTime(taskmgr.info.hProcess) - taskmgrStart;

    HWND theirList = FindChild(taskmgrWindow, WC_LISTVIEWW, nullptr, 3);
    LRESULT ourRows = ourList ? SendMessageW(ourList, LVM_GETITEMCOUNT, 0, 0) : 0;
    LRESULT theirRows = theirList ? SendMessageW(theirList, LVM_GETITEMCOUNT, 0, 0) : 0;

    double torvaneMs = torvaneUsed / 10000.0, taskmgrMs = taskmgrUsed / 10000.0;
    std::printf(
        "idle CPU over the same %lu s: Torvane.exe (process list, %lld rows) %.0f ms, "
        "taskmgr.exe (processes tab, %lld rows) %.0f ms\n",
        kMeasureMs / 1000, static_cast<long long>(ourRows), torvaneMs, static_cast<long long>(theirRows), taskmgrMs);
    const bool loggedIn = loginsBefore >= 0 && loginsAfter > loginsBefore;
    if (loginsBefore < 0) std::printf("the vendor stand-in does not answer on its control port (127.0.0.1:10090)\n");
    else if (!loggedIn) std::printf("Torvane did not log in to the vendor stand-in within %lu s\n", kSettleMs / 1000);
    bool checked = ourRows > 0 && theirRows > 0 && loggedIn;
    if (taskmgrMs > 0) std::printf("ratio %.2f (goal <= 1.00)\n", torvaneMs / taskmgrMs);
    else std::printf("ratio: taskmgr used no measurable CPU\n");
    std::printf("results checked: %s\n", checked ? "yes" : "NO");

    PostMessageW(torvaneWindow, WM_COMMAND, kTrayExitCommand, 0);
    PostMessageW(taskmgrWindow, WM_CLOSE, 0, 0);
    for (HANDLE process : {torvane.info.hProcess, taskmgr.info.hProcess}) {
        if (WaitForSingleObject(process, 15000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
        CloseHandle(process);
    }
    return checked;
}

}  // namespace

// Arguments: the numbers of idle processes to add, one measurement each (default 0 250 500).
int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && wcscmp(argv[1], kSleepArgument) == 0) {
        Sleep(INFINITE);
        return 0;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    rtlInitializeBaseLibrary();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(_wtoi(argv[i]));
    if (sizes.empty()) sizes.assign(std::begin(kDefaultExtraProcesses), std::end(kDefaultExtraProcesses));
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    Sleepers sleepers;
    bool allChecked = true;
    for (int extra : sizes) {
        if (!sleepers.GrowTo(static_cast<size_t>(extra < 0 ? 0 : extra))) {
            std::printf("could not start %d idle processes\n", extra);
            return 1;
        }
        std::printf("with %d idle processes of the bench:\n", extra);
        allChecked = MeasureOnce(system) && allChecked;
    }
    return allChecked ? 0 : 1;
}
