#include "monitor/service_list_view.h"

#include "app/window_slot.h"
#include "controls/list_columns.h"
#include "monitor/page_menu.h"
#include "app/shell_actions.h"
#include "res/resource.h"

namespace {

WindowSlot g_page;

enum : int {
    kNameColumn = 0,
    kDisplayNameColumn,
    kTypeColumn,
    kStateColumn,
    kStartColumn,
    kOwnerColumn,
    kDescriptionColumn
};

const ListColumnEntry kServiceColumns[] = {
    {L"名称", 120, false, kListCellCustom, kListAlignLeft},  {L"显示名称", 200, false, kListCellText, kListAlignLeft},
    {L"类型", 100, false, kListCellText, kListAlignLeft},    {L"状态", 0, true, kListCellText, kListAlignLeft},
    {L"启动方式", 80, false, kListCellText, kListAlignLeft}, {L"所属进程", 120, false, kListCellText, kListAlignLeft},
    {L"描述", 200, false, kListCellText, kListAlignLeft},
};

// The texts a row takes from its item, by column.
struct ServiceText {
    int column;
    PCWSTR (*text)(const EX_SERVICE_ITEM& item);
};
// Two columns are absent here: the name is set when the row is inserted, and the owner needs a
// process lookup, which FillRow does separately.
const ServiceText kServiceTexts[] = {
    {kDisplayNameColumn, [](const EX_SERVICE_ITEM& s) { return rtlGetStringOrEmpty(s.DisplayName); }},
    {kTypeColumn, [](const EX_SERVICE_ITEM& s) { return svcGetServiceTypeString(s.Type); }},
    {kStateColumn, [](const EX_SERVICE_ITEM& s) { return svcGetServiceStateString(s.State); }},
    {kStartColumn, [](const EX_SERVICE_ITEM& s) { return svcGetServiceStartTypeString(s.StartType); }},
    {kDescriptionColumn, [](const EX_SERVICE_ITEM& s) { return rtlGetStringOrEmpty(s.Description); }},
};

// "name[pid]" of the owning process, at most 64 characters; empty when it has no name.
std::wstring OwnerText(ULONG pid) {
    std::wstring text;
    // The reference keeps the process item, and so its name, valid until the text has been copied.
    if (PEX_PROCESS_ITEM process = exReferenceProcessItem(pid)) {
        if (process->ProcessName != nullptr) {
            text = rtlGetString(process->ProcessName) + std::wstring(L"[") + std::to_wstring(pid) + L"]";
            // The cut applies to the finished text: a 61-character name with pid 1234 makes 67
            // characters, of which the first 63 remain, ending in "[1".
            if (text.size() > 63) text.resize(63);
        }
        ObrtlDereferenceObject(process);
    }
    return text;
}

}  // namespace

void PrepareServiceMenu(HMENU popup, const ServiceItemCacheEntry* entry) {
    // A process id of 0 stands for no owning process; a missing entry or item greys the command as
    // well.
    const bool owned = entry != nullptr && entry->item != nullptr && entry->item->ProcessId != 0;
    EnableMenuItem(popup, ID_SERVICE_GOTO_PROCESS, MF_BYCOMMAND | (owned ? MF_ENABLED : MF_GRAYED));
}

UINT ServiceEventMessage(const ObserverEvent* event) {
    static const UINT kMessages[] = {UM_SERVICE_ADDED, UM_SERVICE_REMOVED, UM_SERVICE_CHANGED, UM_SERVICE_REFRESH};
    if (event == nullptr || event->Category != SCHED_CATEGORY_SERVICE || event->Action >= ARRAYSIZE(kMessages))
        return 0;
    return kMessages[event->Action];
}

std::wstring ServiceSearchText(const CServiceRowList& list, int row) {
    return list.GetItemText(row, kNameColumn) + L" " + list.GetItemText(row, kDisplayNameColumn);
}

void ServiceListObserverProc(ObserverEvent* event) {
    // A result of 0 means the event is not for this page and nothing is sent. The event's address
    // travels as lParam, from which the page's handlers read the item.
    if (UINT message = ServiceEventMessage(event)) g_page.Send(message, 0, reinterpret_cast<LPARAM>(event));
}

HWND ServiceListPageWindow() { return g_page.Window(); }

// ---- list -----------------------------------------------------------------------------------

void CServiceListctrl::InitColumns() {
    AddColumns(*this, kServiceColumns);
    SetItemHeight(16);
    SetFocusSubItem(TRUE);
    SetSingleSelect(TRUE);
    SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));
    skins_EnableScrollbar(m_hWnd);
}

void CServiceListctrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    // The position is translated to a column index first, so the test holds for the name column
    // wherever it is displayed.
    if (GetColumnIndex(position) == kNameColumn) DrawStateCell(dc, row, cell);
}

LRESULT CServiceListctrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    SetCreatedColumnWidth(kDescriptionColumn, WidthBesideColumns(LOWORD(lParam), kNameColumn, kOwnerColumn) - 1);
    handled = FALSE;
    return 0;
}

LRESULT CServiceListctrl::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    HWND page = GetParent();
    int row = -1, position = -1;
    POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (page == nullptr || !HitTest(screen.x, screen.y, row, position) || row < 0) return 0;
    ClientToScreen(&screen);
    auto prepare = [](HMENU popup, void* entry) {
        PrepareServiceMenu(popup, static_cast<ServiceItemCacheEntry*>(entry));
    };
    TrackPageMenu(page, IDR_MENU_SERVICE, screen, prepare, SelectedEntry());
    return 0;
}

// ---- page -----------------------------------------------------------------------------------

void CServiceListView::FillRow(int row, const EX_SERVICE_ITEM& item) {
    for (const ServiceText& t : kServiceTexts) list_.SetItemText(row, t.column, t.text(item));
    // Without a process id, or when the lookup gives no name, the owner cell is not written.
    if (item.ProcessId != 0) {
        std::wstring owner = OwnerText(item.ProcessId);
        if (!owner.empty()) list_.SetItemText(row, kOwnerColumn, owner.c_str());
    }
}

void CServiceListView::OnCreatePage() {
    CreateControls();
    skins_EnableScrollbar(m_hWnd);
    // The order matters: the controls exist before the window is published, and the window is
    // published before the observer can be called. The query comes last, once everything is ready
    // to receive events.
    g_page.Set(m_hWnd);
    schedObserverRegister(SCHED_CHANNEL_SERVICE, ServiceListObserverProc);
    schedQueryGlobalDriversvc();
}

void CServiceListView::OnDestroyPage() {
    g_page.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_SERVICE, ServiceListObserverProc);
}

LRESULT CServiceListView::OnWebSearch(WORD, WORD, HWND, BOOL&) {
    int row = list_.GetSelectedIndex();
    if (row >= 0) SearchTextOnWeb(ServiceSearchText(list_, row).c_str());
    return 0;
}

LRESULT CServiceListView::OnGotoProcess(WORD, WORD, HWND, BOOL&) {
    const ServiceItemCacheEntry* entry = list_.SelectedEntry();
    if (entry == nullptr || entry->item == nullptr || entry->item->ProcessId == 0) return 0;
    HWND top = GetAncestor(m_hWnd, GA_ROOT);
    // The request goes only to a separate top-level window; when the page is itself the root,
    // there is no frame to switch views. wParam names the process list view and lParam carries the
    // pid.
    if (top != nullptr && top != m_hWnd)
        ::SendMessageW(top, UM_SELECT_PROCESS, ID_VIEW_PROCESS_LIST, static_cast<LPARAM>(entry->item->ProcessId));
    return 0;
}
