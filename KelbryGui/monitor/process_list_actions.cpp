#include "monitor/process_list_actions.h"

#include "app/swappable_table.h"
#include "monitor/process_detail_window.h"
#include "shell/main_frame.h"

namespace {

constexpr UINT kMenuFlags = TPM_RIGHTBUTTON | TPM_VERTICAL | TPM_RETURNCMD;

int TrackWithCommandBar(HMENU popup, POINT screen) {
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    if (!bar.m_hWnd || !IsWindow(bar.m_hWnd)) return 0;
    return bar.TrackPopupMenu(popup, kMenuFlags, screen.x, screen.y);
}

const ProcessListActions kRealActions = {OpenProcessDetail, TrackWithCommandBar};

SwappableTable<ProcessListActions> g_actions(kRealActions);

}  // namespace

const ProcessListActions& CurrentProcessListActions() { return g_actions.Current(); }

ProcessListActions SetProcessListActions(const ProcessListActions* actions) { return g_actions.Replace(actions); }
