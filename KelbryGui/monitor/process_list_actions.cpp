#include "monitor/process_list_actions.h"

#include "app/cloud_handover.h"
#include "app/process_actions.h"
#include "controls/global_command_bar.h"
#include "monitor/process_detail_window.h"

namespace {

constexpr UINT kMenuFlags = TPM_RIGHTBUTTON | TPM_VERTICAL | TPM_RETURNCMD;

int TrackWithCommandBar(HMENU popup, POINT screen) {
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    if (!bar.m_hWnd || !IsWindow(bar.m_hWnd)) return 0;
    return bar.TrackPopupMenu(popup, kMenuFlags, screen.x, screen.y);
}

const ProcessListActions kRealActions = {
    OpenProcessDetail,       SearchProcessOnWeb,   TrimProcessMemory,       HandOverPathToCloudScan,
    TerminateProcesses,      TerminateProcessTree, klrtlShellExploreFile,   klrtlIsDangerousProcess,
    TrackWithCommandBar,
};

ProcessListActions g_actions = kRealActions;

}  // namespace

const ProcessListActions& CurrentProcessListActions() { return g_actions; }

ProcessListActions SetProcessListActions(const ProcessListActions* actions) {
    ProcessListActions previous = g_actions;
    g_actions = actions ? *actions : kRealActions;
    return previous;
}
