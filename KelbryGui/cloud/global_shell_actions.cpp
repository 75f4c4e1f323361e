/*
 * Sends the shell requests of the scan windows through one replaceable table of three functions,
 * g_actions, which starts out with the real effects. The open functions drop null and empty texts
 * before they reach the table.
 */
#include "cloud/global_shell_actions.h"

#include "app/cloud_handover.h"
#include "app/process_actions.h"

#include <kelbrycore/kelbrycore.h>

#include <string>

namespace {

void OpenInBrowser(LPCWSTR address) { klrtlShellExecute(nullptr, address, nullptr); }
void ShowInExplorer(HWND owner, LPCWSTR path) { klrtlShellExploreFile(owner, path); }

constexpr GlobalShellActions kRealActions = {OpenInBrowser, ShowInExplorer, HandOverPathToCloudScan};
GlobalShellActions g_actions = kRealActions;

}  // namespace

const GlobalShellActions& CurrentGlobalShellActions() { return g_actions; }

// Returns the table that was in force, so that a caller can put it back later; a null argument
// restores the real effects.
GlobalShellActions SetGlobalShellActions(const GlobalShellActions* actions) {
    GlobalShellActions previous = g_actions;
    g_actions = actions ? *actions : kRealActions;
    return previous;
}

void OpenWebSearch(LPCWSTR text) {
    if (text == nullptr || *text == 0) return;
    g_actions.openAddress(BuildWebSearchAddress(text).c_str());
}

void OpenEngineInformation(LPCWSTR engine) {
    if (engine == nullptr || *engine == 0) return;
    g_actions.openAddress(BuildEngineInfoAddress(engine).c_str());
}

void ExploreFile(HWND owner, LPCWSTR path) {
    if (path == nullptr || *path == 0) return;
    std::wstring copy(path);
    // Leaves room for the terminating null within MAX_PATH.
    if (copy.size() > MAX_PATH - 1) copy.resize(MAX_PATH - 1);
    g_actions.exploreFile(owner, copy.c_str());
}
