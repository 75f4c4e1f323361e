#include "cloud/cloudsec_history_view.h"

#include "app/shell_actions.h"
#include "app/shell_effects.h"
#include "app/window_slot.h"
#include "controls/drawing_helpers.h"
#include "res/resource.h"

#include <skins/skins.h>

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

WindowSlot g_historyPageSlot;

}  // namespace

void CloudsecHistoryObserverProc(ObserverEvent* event) {
    if (!event || event->Category != SCHED_CATEGORY_CLOUDSEC) return;
    HWND page = g_historyPageSlot.LiveWindow();
    if (!page) return;
    const WPARAM itemOrCount = static_cast<WPARAM>(event->ItemOrCount);
    const LPARAM listOrItem = static_cast<LPARAM>(event->ListOrItem);
    switch (event->Param) {
        case SCHED_CLOUD_FILE_RESULTS:
            SendMessageW(page, UM_CLOUDSEC_RESULT, itemOrCount, listOrItem);
            break;
        case SCHED_CLOUD_HISTORY:
            OutputDebugStringW(L"cloudsec_history");
            SendMessageW(page, UM_CLOUDSEC_HISTORY, itemOrCount, listOrItem);
            break;
        case SCHED_CLOUD_SERVER_RATING:
            SendMessageW(page, UM_CLOUDSEC_HISTORY_CHANGED, itemOrCount, listOrItem);
            break;
        default:
            break;
    }
}

LRESULT CCloudsecHistoryView::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Lets the base class see WM_CREATE as well.
    handled = FALSE;
    list_.CreateListWindow(m_hWnd, rcDefault, nullptr, kChildStyle, 0, 0);
    list_.InitColumns();
    list_.SetContextMenu(m_hWnd, IDR_MENU_CLOUDHISTORY);
    g_historyPageSlot.Set(m_hWnd);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, CloudsecHistoryObserverProc);
    // Asked last: the slot is set and the observer registered by now, so the answer can reach the
    // page.
    schedQueryCloudsecHistory();
    return 0;
}

LRESULT CCloudsecHistoryView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The slot goes first, so an event that arrives before the observer is removed finds no page.
    g_historyPageSlot.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, CloudsecHistoryObserverProc);
    handled = FALSE;
    return 0;
}

void CCloudsecHistoryView::UpdateLayout() {
    // The layout may be asked for before the list exists.
    if (!list_.IsWindow()) return;
    RECT client;
    GetClientRect(&client);
    list_.SetWindowPos(nullptr, &client, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCloudsecHistoryView::DoPaint(WTL::CDCHandle dc) {
    RECT client;
    GetClientRect(&client);
    // Colour channels have 16 bits with the value in the high byte: 0xCF00 is 207. The page runs
    // from RGB(207, 218, 231) at the left to RGB(238, 243, 250) at the right.
    TRIVERTEX vertices[2] = {
        {client.left, client.top, 0xCF00, 0xDA00, 0xE700, 0xFF00},
        {client.right, client.bottom, 0xEE00, 0xF300, 0xFA00, 0xFF00},
    };
    // Indexes into vertices: the left top and right bottom corners.
    GRADIENT_RECT part = {0, 1};
    ::GradientFill(dc, vertices, 2, &part, 1, GRADIENT_FILL_RECT_H);
}

// Loads of the trace database announce their files here too, so rows come whenever they are
// known, also for a page created before the load.
LRESULT CCloudsecHistoryView::OnHistory(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* items = reinterpret_cast<PMX_LIST>(lParam);
    if (!items) return 0;
    for (ULONG i = 0; i < items->Count; ++i) list_.AddOrUpdateItem(static_cast<CloudsecTrackItem*>(items->Items[i]));
    return 0;
}

LRESULT CCloudsecHistoryView::OnResult(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    if (!item) return -1;
    list_.AddOrUpdateItem(item);
    return 0;
}

LRESULT CCloudsecHistoryView::OnRatingChanged(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    if (!item) return -1;
    // Unlike the two handlers above, this one does not ask for a row to be added.
    list_.UpdateItem(item);
    return 0;
}

LRESULT CCloudsecHistoryView::OnWebSearch(WORD, WORD, HWND, BOOL&) {
    const int row = list_.GetSelectedIndex();
    if (row < 0) return 0;
    std::wstring name = list_.GetItemText(row, CCloudhistoryListctrl::kColumnName);
    SearchTextOnWeb(name.c_str());
    return 0;
}

LRESULT CCloudsecHistoryView::OnLocateFile(WORD, WORD, HWND, BOOL&) {
    const int row = list_.GetSelectedIndex();
    if (row < 0) return 0;
    std::wstring path = list_.GetItemText(row, CCloudhistoryListctrl::kColumnPath);
    if (!path.empty()) CurrentShellEffects().exploreFile(m_hWnd, path.c_str());
    return 0;
}
