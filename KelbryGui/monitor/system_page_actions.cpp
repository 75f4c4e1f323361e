#include "monitor/system_page_actions.h"

#include <kelbrycore/kelbrycore.h>

#include "app/cloud_handover.h"
#include "app/process_actions.h"

namespace {

void OpenWithShell(LPCWSTR address) { klrtlShellExecute(nullptr, address, nullptr); }
void ExploreWithShell(HWND owner, LPCWSTR path) { klrtlShellExploreFile(owner, path); }

const SystemPageActions kRealActions = {OpenWithShell, ExploreWithShell, HandOverPathToCloudScan,
                                        CopyTextToClipboard};
SystemPageActions g_actions = kRealActions;

}  // namespace

const SystemPageActions& CurrentSystemPageActions() { return g_actions; }

SystemPageActions SetSystemPageActions(const SystemPageActions* actions) {
    SystemPageActions previous = g_actions;
    g_actions = actions ? *actions : kRealActions;
    return previous;
}

void SearchTextOnWeb(LPCWSTR text) {
    if (text == nullptr) return;
    g_actions.openAddress(BuildWebSearchAddress(text).c_str());
}
