#include "monitor/process_list_actions.h"

#include "app/cloud_handover.h"
#include "app/process_actions.h"
#include "app/swappable_table.h"
#include "controls/global_command_bar.h"
#include "monitor/process_detail_window.h"

namespace {

constexpr UINT kMenuFlags = TPM_RIGHTBUTTON | TPM_VERTICAL | TPM_RETURNCMD;

int TrackWithCommandBar(HMENU popup, POINT screen) {
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    // Without a live command bar the result is 0, the same as when no command was chosen.
    if (!bar.m_hWnd || !IsWindow(bar.m_hWnd)) return 0;
    return bar.TrackPopupMenu(popup, kMenuFlags, screen.x, screen.y);
}

const ProcessListActions kRealActions = {OpenProcessDetail, TrackWithCommandBar};

SwappableTable<ProcessListActions> g_actions(kRealActions);

}  // namespace

const ProcessListActions& CurrentProcessListActions() { return g_actions.Current(); }

ProcessListActions SetProcessListActions(const ProcessListActions* actions) { return g_actions.Replace(actions); }
