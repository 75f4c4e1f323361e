/*
 * Holds the replaceable table of outside services that the cloud-scan pages call, filled at start
 * with the real functions. SetCloudscanSeams swaps the whole table at once, so a replacement must
 * fill every entry.
 */
#include "cloud/cloudscan_seams.h"

#include <kelbrycore/kelbrycore.h>

#include <commdlg.h>

namespace {

constexpr int kFileBufferUnits = 260;

UINT_PTR CALLBACK FileDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool ChooseFileWithDialog(HWND owner, std::wstring* path) {
    wchar_t buffer[kFileBufferUnits] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = L"可执行文件 (*.exe;*.dll;*.ocx;*.sys;*.com)\0*.exe;*.dll;*.ocx;*.sys;*.com\0"
                         L"所有文件 (*.*)\0*.*\0";
    // The zeroed buffer makes the dialog start without a file name. It holds 259 characters and
    // the null; a longer choice makes the call fail and is reported like a cancel.
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = kFileBufferUnits;
    dialog.lpstrInitialDir = L"..\\";
    dialog.lpstrTitle = L"选择文件";
    // A dialog with a hook can be resized only when OFN_ENABLESIZING is given.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    dialog.lpfnHook = FileDialogHook;
    if (!GetOpenFileNameW(&dialog)) return false;
    *path = buffer;
    return true;
}

void OpenAddressInBrowser(LPCWSTR address) { klrtlShellExecute(nullptr, address, nullptr); }

void ExploreFileInShell(HWND owner, LPCWSTR path) { klrtlShellExploreFile(owner, path); }

UINT64 SystemClockSeconds() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    constexpr UINT64 kTicksPerSecond = 10000000ULL;
    constexpr UINT64 kSecondsFrom1601To1970 = 11644473600ULL;
    // FILETIME counts steps of 100 ns from 1601. For the start of 1970, 116444736000000000 ticks
    // give 11644473600 seconds, and the subtraction leaves 0.
    return ticks.QuadPart / kTicksPerSecond - kSecondsFrom1601To1970;
}

const CloudscanSeams kRealSeams = {ChooseFileWithDialog, OpenAddressInBrowser, ExploreFileInShell, SystemClockSeconds};
CloudscanSeams g_seams = kRealSeams;

}  // namespace

const CloudscanSeams& CurrentCloudscanSeams() { return g_seams; }

CloudscanSeams SetCloudscanSeams(const CloudscanSeams* seams) {
    // A copy, so the caller can pass it back later to restore the earlier table.
    CloudscanSeams previous = g_seams;
    g_seams = seams ? *seams : kRealSeams;
    return previous;
}
