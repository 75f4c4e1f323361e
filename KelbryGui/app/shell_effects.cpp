#include "app/shell_effects.h"

#include "app/swappable_table.h"
#include "app/system_clock.h"
#include "app/cloud_handover.h"
#include "app/process_actions.h"

#include <mobrelix/mobrelix.h>

#include <commdlg.h>

namespace {

void OpenInBrowser(LPCWSTR address) { klrtlShellExecute(nullptr, address, nullptr); }

constexpr int kFileBufferUnits = 260;

UINT_PTR CALLBACK FileDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

bool ChooseFileWithDialog(HWND owner, std::wstring* path) {
    wchar_t buffer[kFileBufferUnits] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter =
        L"可执行文件 (*.exe;*.dll;*.ocx;*.sys;*.com)\0*.exe;*.dll;*.ocx;*.sys;*.com\0"
        L"所有文件 (*.*)\0*.*\0";
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = kFileBufferUnits;
    dialog.lpstrInitialDir = L"..\\";
    dialog.lpstrTitle = L"选择文件";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ENABLEHOOK;
    dialog.lpfnHook = FileDialogHook;
    if (!GetOpenFileNameW(&dialog)) return false;
    *path = buffer;
    return true;
}

int AskWithTaskDialog(HWND owner, LPCWSTR title, LPCWSTR heading, LPCWSTR content, const TaskCommonButton* buttons,
                      UINT count, int defaultId, int icon) {
    int pressed = 0;
    if (FAILED(TaskCommonDialogDef(owner, GetModuleHandleW(nullptr), title, heading, content, buttons, count, defaultId,
                                   icon, &pressed)))
        return 0;
    return pressed;
}

bool AskWithStatusBox(HWND owner, LPCWSTR text, LONG status, ULONG win32Error) {
    return GuirtlShowContinueStatus(owner, text, status, win32Error) != FALSE;
}

void ReportWithStatusBox(HWND owner, LPCWSTR text, LONG status, ULONG win32Error) {
    GuirtlShowStatus(owner, text, status, win32Error);
}

const ShellEffects kRealEffects = {
    OpenInBrowser,                                               // openAddress
    klrtlShellExploreFile,                                       // exploreFile
    CopyTextToClipboard,                                         // copyText
    ChooseFileWithDialog,                                        // chooseFile
    CurrentUnixTime,                                             // now
    {AskWithTaskDialog, AskWithStatusBox, ReportWithStatusBox},  // prompts
    HandOverPathToCloudScan,                                     // handOverToCloudScan
    SearchProcessOnWeb,                                          // searchProcessOnWeb
    TrimProcessMemory,                                           // trimProcessMemory
    TerminateProcesses,                                          // terminateProcesses
    TerminateProcessTree,                                        // terminateProcessTree
    OpenAndTerminateProcess,                                     // terminateProcess
    klrtlIsDangerousProcess,                                     // isProtected
};
SwappableTable<ShellEffects> g_effects(kRealEffects);

}  // namespace

const ShellEffects& CurrentShellEffects() { return g_effects.Current(); }

ShellEffects SetShellEffects(const ShellEffects* effects) { return g_effects.Replace(effects); }
