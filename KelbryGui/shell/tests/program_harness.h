// What the tests that start the real Torvane.exe share: its application-data folder, files made
// for a test, waiting, started programs (Torvane.exe ended the way a user ends it), windows
// found by class or text, a list view of another process read through its memory, window
// screenshots, and a watch on a window's answers.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <message_pump.h>
#include <process_windows.h>
#include <program_folder.h>
#include <screen_shot.h>
#include <window_capture.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace program_harness {

// ---- the main window's class, messages and commands -------------------------------------------

constexpr wchar_t kMainWindowClass[] = L"TorvaneMainWnd";
// wParam: a command below, as a click on its ribbon item; the frame group changes with it.
constexpr UINT kSelectNavItem = WM_USER + 135;
// wParam kViewProcessList, lParam a pid: shows the process list with that row selected.
constexpr UINT kSelectProcess = WM_USER + 180;
constexpr UINT kNavInteract = 1002;
constexpr UINT kViewProcessList = 1004, kViewServices = 1005, kViewDrivers = 1006, kViewHistory = 1007;
constexpr UINT kShowCloudScan = 1008, kShowCloudHistory = 1009, kShowGlobalScan = 1028;
constexpr UINT kTrayExitCommand = 1020;

// ---- folders ---------------------------------------------------------------------------------

// A file of Torvane's application-data folder (the folder is made when missing).
inline std::wstring AppDataFile(const wchar_t* name) {
    wchar_t appData[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    std::wstring folder = std::wstring(appData) + L"\\Torvane";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name;
}

// ---- files -----------------------------------------------------------------------------------

// A file in the temporary folder, removed with the object.
class TempFile {
public:
    TempFile(const std::wstring& name, const std::string& content) : TempFile(name) { Write(content); }
    explicit TempFile(const std::wstring& name) {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + name;
    }
    ~TempFile() { DeleteFileW(path_.c_str()); }
    // False when the file could not be made or did not take every byte.
    bool Write(const std::string& content) const {
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool whole = content.empty() ||
                           (WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
                            written == content.size());
        return CloseHandle(file) && whole;
    }
    // A file of this many bytes whose content is left to the file system (sparse where it can).
    void Size(UINT64 bytes) const {
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(bytes);
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        CloseHandle(file);
    }
    const std::wstring& Path() const { return path_; }
    std::wstring Name() const { return path_.substr(path_.find_last_of(L'\\') + 1); }

private:
    std::wstring path_;
};

// ---- waiting -----------------------------------------------------------------------------------

using message_pump::WaitFor;

// ---- windows -----------------------------------------------------------------------------------

// A top-level window of that class owned by the process (only a visible one when asked), or
// nullptr.
inline HWND TopWindowOf(DWORD pid, const wchar_t* className, bool visibleOnly = false) {
    return FirstProcessWindow(pid, [className, visibleOnly](HWND window) {
        return _wcsicmp(WindowClassName(window).c_str(), className) == 0 && (!visibleOnly || IsWindowVisible(window));
    });
}

// The first descendant for which the test holds, in EnumChildWindows' order, or nullptr.
inline HWND FindDescendantWhere(HWND parent, const std::function<bool(HWND)>& matches) {
    struct Search {
        const std::function<bool(HWND)>* matches;
        HWND found;
    } search = {&matches, nullptr};
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            if (!(*s->matches)(window)) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The descendant whose window text is exactly `text` (the pages name their lists so).
inline HWND FindDescendant(HWND parent, const wchar_t* text) {
    return FindDescendantWhere(parent, [text](HWND window) {
        wchar_t title[256] = L"";
        GetWindowTextW(window, title, 256);
        return wcscmp(title, text) == 0;
    });
}

// The descendant of that window class (class names compare without case, as Windows does).
inline HWND FindDescendantOfClass(HWND parent, const wchar_t* className) {
    return FindDescendantWhere(parent, [className](HWND window) {
        wchar_t name[256] = L"";
        GetClassNameW(window, name, 256);
        return _wcsicmp(name, className) == 0;
    });
}

// The text a window shows, asked of the window itself (WM_GETTEXT): GetWindowTextW gives only
// the title the system keeps for a window of another process, while the program's labels that
// draw their own text answer with it. Empty when the window does not answer within the time.
inline std::wstring ShownText(HWND window, DWORD timeoutMs = 5000) {
    std::vector<wchar_t> text(8192, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                             timeoutMs, &copied))
        return std::wstring();
    return std::wstring(text.data(), wcsnlen(text.data(), std::min<size_t>(copied, text.size())));
}

// ---- started programs --------------------------------------------------------------------------

inline std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// A process started from a command line, ended by force when the object goes.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() {
        if (!started_) return;
        Kill();
        CloseHandle(info_.hProcess);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the command line (once); false when it could not be started.
    bool Start(std::wstring commandLine) {
        if (started_) return false;
        STARTUPINFOW startup = {sizeof(startup)};
        started_ = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &info_) != FALSE;
        started_at_ = GetTickCount();
        if (started_) CloseHandle(info_.hThread);
        return started_;
    }
    bool Started() const { return started_; }
    bool Running() const { return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    // True once the process has ended.
    bool Wait(DWORD ms) const { return started_ && WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0; }
    DWORD ExitCode() const {
        DWORD code = 0;
        if (started_) GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }
    HANDLE Handle() const { return info_.hProcess; }
    DWORD Pid() const { return info_.dwProcessId; }
    DWORD MillisecondsSinceStart() const { return GetTickCount() - started_at_; }
    // Ends the process by force, if it still runs, and waits until it has gone.
    void Kill() {
        if (!Running()) return;
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 5000);
    }

    // The process's top-level window of that class, or nullptr.
    HWND TopWindow(const wchar_t* className, bool visibleOnly = false) const {
        return started_ ? TopWindowOf(info_.dwProcessId, className, visibleOnly) : nullptr;
    }

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
    DWORD started_at_ = 0;
};

// A program of the test's folder, started with the arguments. When the object goes, a running
// program with a main window is asked to end through the tray menu's exit; one that has none
// or does not end is ended by force.
class Program : public ChildProcess {
public:
    explicit Program(const std::wstring& exe, const std::wstring& arguments = L"") {
        Start(Quoted(ProgramFolder() + exe) + (arguments.empty() ? L"" : L" " + arguments));
    }
    ~Program() {
        if (!Running()) return;
        if (HWND window = MainWindow()) {
            PostMessageW(window, WM_COMMAND, kTrayExitCommand, 0);
            Wait(20000);
        }
    }

    // Its main window, nullptr while it has none.
    HWND MainWindow() const { return TopWindow(kMainWindowClass); }
    // Its main window once it shows, or nullptr when it does not within the time.
    HWND WaitForVisibleMainWindow(DWORD ms = 30000) const {
        HWND window = nullptr;
        WaitFor([&] { return (window = MainWindow()) != nullptr && IsWindowVisible(window); }, ms);
        return window && IsWindowVisible(window) ? window : nullptr;
    }
};

// ---- a list view of another process --------------------------------------------------------

// A row as LVM_GETITEMW gives it: its data word, indent, selection and the texts of the columns
// read.
struct RemoteRow {
    LPARAM param = 0;
    int indent = 0;
    bool selected = false;
    std::vector<std::wstring> cells;
};

// The program's list view read the way automation reads one: each message's structure goes
// through a block of the program's memory. Every read answers false (or nothing) when the
// block could not be had.
class RemoteList {
public:
    RemoteList(HANDLE process, HWND list) : process_(process), list_(list) {
        block_ = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, kBlockSize, MEM_COMMIT, PAGE_READWRITE));
    }
    ~RemoteList() {
        if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
    }
    RemoteList(const RemoteList&) = delete;
    RemoteList& operator=(const RemoteList&) = delete;

    HWND Window() const { return list_; }
    bool Ready() const { return block_ != nullptr; }
    int Count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

    // The rows with the texts of their first `columns` columns; empty when a read fails.
    std::vector<RemoteRow> Rows(int columns) {
        std::vector<RemoteRow> rows;
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            RemoteRow row;
            for (int column = 0; column < columns; ++column) {
                LVITEMW item = {};
                item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT | LVIF_STATE;
                item.iItem = i;
                item.iSubItem = column;
                item.stateMask = LVIS_SELECTED;
                item.pszText = reinterpret_cast<LPWSTR>(block_ + kTextOffset);
                item.cchTextMax = kTextChars;
                if (!Ask(LVM_GETITEMW, 0, &item, sizeof(item))) return {};
                wchar_t text[kTextChars] = L"";
                ReadProcessMemory(process_, block_ + kTextOffset, text, sizeof(text) - sizeof(wchar_t), nullptr);
                row.cells.push_back(text);
                row.param = item.lParam;
                row.indent = item.iIndent;
                row.selected = (item.state & LVIS_SELECTED) != 0;
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Only the rows' data words: one message a row, light enough to poll with.
    std::vector<LPARAM> Params() {
        std::vector<LPARAM> params;
        const int count = Count();
        for (int i = 0; i < count; ++i) {
            LPARAM param = 0;
            if (!Param(i, &param)) break;
            params.push_back(param);
        }
        return params;
    }
    bool Param(int row, LPARAM* param) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (!Ask(LVM_GETITEMW, 0, &item, sizeof(item))) return false;
        *param = item.lParam;
        return true;
    }
    // The row's bounds in the list's client area; false when it has none.
    bool RowRect(int row, RECT* rect) {
        *rect = {LVIR_BOUNDS, 0, 0, 0};
        return Ask(LVM_GETITEMRECT, row, rect, sizeof(*rect));
    }

private:
    static constexpr SIZE_T kBlockSize = 4096, kTextOffset = 1024;
    static constexpr int kTextChars = 1000;  // fits behind the structure in the block

    template <class T>
    bool Ask(UINT message, WPARAM wParam, T* value, SIZE_T size) {
        if (!block_ || !WriteProcessMemory(process_, block_, value, size, nullptr)) return false;
        if (!SendMessageW(list_, message, wParam, reinterpret_cast<LPARAM>(block_))) return false;
        // A text pointer inside points into the block: the caller reads the text from there.
        return ReadProcessMemory(process_, block_, value, size, nullptr) != FALSE;
    }

    HANDLE process_;
    HWND list_;
    BYTE* block_ = nullptr;
};

// ---- screenshots -------------------------------------------------------------------------------

inline void SleepFor(DWORD ms) { Sleep(ms); }

// The window as it is on the screen, frame included, raised above the others for the moment:
// other tests' windows may share the screen. `settle` waits for the repaint: a window of
// another program paints by itself, one of the test's own needs the test's message pump.
inline bool SaveWindowShot(HWND window, const std::wstring& path, void (*settle)(DWORD ms) = SleepFor) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) return false;
    const bool wasTopMost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, keep);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    settle(400);
    const bool saved = GetWindowRect(window, &rect) && SaveScreenRect(rect, path);
    if (!wasTopMost) SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    return saved;
}

// ---- a watch on a window's answers -----------------------------------------------------------

// Asks the window with WM_NULL and a one-second limit, again and again with a pause between.
// A miss is followed at once by a patient ask, which measures how long the window stayed away;
// `onMiss` hears that time (on the watch's thread).
class Pinger {
public:
    Pinger(HWND window, DWORD pauseMs, std::function<void(DWORD stalledMs)> onMiss = {})
        : thread_([this, window, pauseMs, onMiss] {
              while (!stop_) {
                  DWORD_PTR result;
                  const DWORD start = GetTickCount();
                  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result)) {
                      ++misses_;
                      SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
                      const DWORD stalled = GetTickCount() - start;
                      if (stalled > longest_) longest_ = stalled;
                      if (onMiss) onMiss(stalled);
                  }
                  Sleep(pauseMs);
              }
              done_ = true;
          }) {}
    ~Pinger() { Stop(); }
    Pinger(const Pinger&) = delete;
    Pinger& operator=(const Pinger&) = delete;

    // Ends the asks. A window of this thread answers only while its messages are dispatched:
    // `whileWaiting` (such as a pump) then runs until the last ask is answered.
    void Stop(const std::function<void()>& whileWaiting = {}) {
        stop_ = true;
        if (whileWaiting)
            while (!done_) whileWaiting();
        if (thread_.joinable()) thread_.join();
    }
    int Misses() const { return misses_; }
    DWORD LongestStall() const { return longest_; }

private:
    std::atomic<bool> stop_{false}, done_{false};
    std::atomic<int> misses_{0};
    std::atomic<DWORD> longest_{0};
    std::thread thread_;  // last: it starts once the counters above are made
};

}  // namespace program_harness
