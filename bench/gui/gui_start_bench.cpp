// Time from start to the first painted main window: Torvane.exe against the system's own
// taskmgr.exe, both started the same way in the same run, alternating. Prints each program's
// median and the ratio.
#include <windows.h>

#include <process_windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr DWORD kGiveUpMs = 60000;

struct Target {
    const wchar_t* label;
    std::wstring path;
    UINT closeMessage;
    WPARAM closeParam;
};

// The largest visible unowned top-level window of the process.
HWND MainWindowOf(DWORD pid) {
    HWND found = nullptr;
    LONG largest = 0;
    ForEachProcessWindow(pid, [&](HWND window) {
        if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return true;
        RECT rect;
        GetWindowRect(window, &rect);
        const LONG area = (rect.right - rect.left) * (rect.bottom - rect.top);
        if (area > largest) {
            largest = area;
            found = window;
        }
        return true;
    });
    return found;
}

COLORREF ScreenPixel(HDC screen, POINT point) { return GetPixel(screen, point.x, point.y); }

// Painted: a few points spread over the client area all show something other than what the
// screen showed there before the start (and not the black of an unpainted surface).
bool LooksPainted(HWND window, HDC screen, HDC before) {
    RECT client;
    if (!GetClientRect(window, &client) || client.right < 8 || client.bottom < 8) return false;
    // For an 800 by 600 client the points are (400,300), (200,150), (600,450) and (400,4). The
    // size test above keeps all four inside the client area.
    const POINT probes[] = {{client.right / 2, client.bottom / 2},
                            {client.right / 4, client.bottom / 4},
                            {client.right * 3 / 4, client.bottom * 3 / 4},
                            {client.right / 2, 4}};
    for (POINT probe : probes) {
        ClientToScreen(window, &probe);
        COLORREF now = ScreenPixel(screen, probe);
        // One failing probe is enough to say no, and the caller tries again on its next poll.
        // CLR_INVALID is what GetPixel gives for a point outside the context, such as one off the
        // screen.
        if (now == CLR_INVALID || now == RGB(0, 0, 0) || now == GetPixel(before, probe.x, probe.y)) return false;
    }
    return true;
}

// Milliseconds from CreateProcess to the first painted main window; -1 on failure.
double TimeToFirstPaint(const Target& target) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    HDC before = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(before, picture);
    // The reference picture has to be taken before CreateProcessW, or it could already contain the
    // window it is compared with.
    BitBlt(before, 0, 0, width, height, screen, 0, 0, SRCCOPY);

    std::wstring commandLine = L"\"" + target.path + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, started, painted;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    double result = -1;
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        HWND window = nullptr;
        // The 1 ms wait paces the polling and also ends it when the process exits before painting;
        // result then stays -1.
        while (WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT) {
            QueryPerformanceCounter(&painted);
            // Taken before the window search and the pixel probes, so the cost of the successful
            // check is not counted in the result.
            double elapsed = (painted.QuadPart - started.QuadPart) * 1000.0 / frequency.QuadPart;
            if (elapsed > kGiveUpMs) break;
            // A found window is kept until it is destroyed, as a start-up window may be; then the
            // search starts over.
            if (!window || !IsWindow(window)) window = MainWindowOf(process.dwProcessId);
            if (window && LooksPainted(window, screen, before)) {
                result = elapsed;
                break;
            }
        }
        if (window && IsWindow(window)) PostMessageW(window, target.closeMessage, target.closeParam, 0);
        // The program has up to 20 seconds to leave by itself and is then ended by force, so a
        // hung one cannot hold up the rounds.
        if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
    // first.
    SelectObject(before, old);
    DeleteObject(picture);
    DeleteDC(before);
    ReleaseDC(nullptr, screen);
    Sleep(500);  // let the desktop settle before the next start
    return result;
}

// Takes a copy because it sorts. Five values give index 2, the middle one; an even count gives the
// upper of the two middle ones. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain() {
    wchar_t self[MAX_PATH], system[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
    GetSystemDirectoryW(system, MAX_PATH);

    Target targets[] = {
        {L"Torvane.exe", folder + L"Torvane.exe", WM_COMMAND, 1020},  // the tray menu's exit
        {L"taskmgr.exe", std::wstring(system) + L"\\taskmgr.exe", WM_CLOSE, 0},
    };
    std::vector<double> times[2];
    for (Target& target : targets) TimeToFirstPaint(target);  // warm-up: first loads from disk
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            double ms = TimeToFirstPaint(targets[i]);
            // One failed start ends the whole comparison, so both medians below rest on kRounds
            // values.
            if (ms < 0) {
                std::fwprintf(stderr, L"%ls: no painted main window\n", targets[i].label);
                return 2;
            }
            times[i].push_back(ms);
            std::wprintf(L"round %d %ls: %.1f ms\n", round + 1, targets[i].label, ms);
        }
    }
    const double ours = Median(times[0]), theirs = Median(times[1]);
    std::wprintf(L"median Torvane.exe: %.1f ms\n", ours);
    std::wprintf(L"median taskmgr.exe: %.1f ms\n", theirs);
    std::wprintf(L"time ratio (Torvane / taskmgr): %.2f (goal <= 1.50)\n", ours / theirs);
    return 0;
}
