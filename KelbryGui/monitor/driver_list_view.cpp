#include "monitor/driver_list_view.h"

#include "app/shell_effects.h"
#include "app/verdict.h"
#include "app/window_slot.h"
#include "controls/list_columns.h"
#include "monitor/driver_detail_dialog.h"
#include "monitor/page_menu.h"
#include "monitor/service_list_view.h"
#include "app/shell_actions.h"
#include "res/resource.h"

namespace {

WindowSlot g_page;

enum : int {
    kNameColumn = 0,
    kDisplayNameColumn,
    kTypeColumn,
    kVerdictColumn,
    kStartColumn,
    kDescriptionColumn,
    kPathColumn
};

const ListColumnEntry kDriverColumns[] = {
    {L"名称", 120, false, kListCellCustom, kListAlignLeft},   {L"显示名称", 200, false, kListCellText, kListAlignLeft},
    {L"类型", 100, false, kListCellText, kListAlignLeft},     {L"状态", 100, false, kListCellCustom, kListAlignCentre},
    {L"启动方式", 100, false, kListCellText, kListAlignLeft}, {L"描述", 200, false, kListCellText, kListAlignCentre},
    {L"路径", 0, true, kListCellText, kListAlignLeft},
};

struct DriverText {
    int column;
    PCWSTR (*text)(const EX_SERVICE_ITEM& item);
};
// The name and verdict columns have no entry here, so FillRow leaves them alone.
const DriverText kDriverTexts[] = {
    {kDisplayNameColumn, [](const EX_SERVICE_ITEM& s) { return rtlGetStringOrEmpty(s.DisplayName); }},
    {kTypeColumn, [](const EX_SERVICE_ITEM& s) { return svcGetServiceTypeString(s.Type); }},
    {kStartColumn, [](const EX_SERVICE_ITEM& s) { return svcGetServiceStartTypeString(s.StartType); }},
    {kDescriptionColumn, [](const EX_SERVICE_ITEM& s) { return rtlGetStringOrEmpty(s.Description); }},
    // the file of a running driver; "0" marks one that is not running
    {kPathColumn,
     [](const EX_SERVICE_ITEM& s) {
         return wcscmp(svcGetServiceStateString(s.State), L"运行") == 0 ? rtlGetStringOrEmpty(s.ImagePath) : L"0";
     }},
};

// Must stay the same text as the mark written by the path entry above, because VerdictText
// recognises a stopped driver by it.
constexpr wchar_t kNotRunningPath[] = L"0";
constexpr wchar_t kPendingLevel[] = L"查询中";
constexpr wchar_t kSafeLevel[] = L"安全";

}  // namespace

void PrepareDriverMenu(HMENU popup, const ServiceItemCacheEntry* entry) {
    // DriverImagePath does not look at the driver's state, so a stopped driver with a known path
    // keeps both actions enabled although its path cell holds "0".
    const UINT state = DriverImagePath(entry) ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(popup, ID_DRIVER_LOCATE_FILE, MF_BYCOMMAND | state);
    EnableMenuItem(popup, ID_DRIVER_CLOUD_SCAN, MF_BYCOMMAND | state);
}

PCWSTR DriverImagePath(const ServiceItemCacheEntry* entry) {
    if (entry == nullptr || entry->item == nullptr || entry->item->ImagePath == nullptr ||
        entry->item->ImagePath->Length == 0)
        return nullptr;
    return entry->item->ImagePath->Buffer;
}

void DriverListObserverProc(ObserverEvent* event) {
    // Zero means the event has no message for the page. The send returns only after the page has
    // handled it, so the event need not outlive this call.
    if (UINT message = ServiceEventMessage(event)) g_page.Send(message, 0, reinterpret_cast<LPARAM>(event));
}

void ShowDriverDetailOfSelection(const CDriverListctrl& list, HWND parent) {
    int row = list.GetSelectedIndex();
    if (row < 0) return;
    ShowDriverDetail(parent, list.GetItemText(row, kNameColumn).c_str());
}

// ---- list -----------------------------------------------------------------------------------

void CDriverListctrl::InitColumns() {
    AddColumns(*this, kDriverColumns);
    SetItemHeight(16);
    SetFocusSubItem(TRUE);
    SetSingleSelect(TRUE);
    SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));
}

// Looks the verdict up anew on each call, so a rating that arrives later shows at the next paint
// without a change to the row. A path cell of "0" gives "安全" with no lookup; a failed lookup, or
// an item that has no results and is not answered, gives "查询中".
std::wstring CDriverListctrl::VerdictText(int row) const {
    const std::wstring path = GetItemText(row, kPathColumn);
    if (path == kNotRunningPath) return kSafeLevel;
    std::wstring level = kPendingLevel;
    CloudsecTrackItem* traced = nullptr;
    if (schedQueryFileCloudTraceInfo(path.c_str(), &traced) && traced != nullptr) {
        if (traced->HasResults != 0 || traced->State == CLOUDSEC_STATE_ANSWERED) {
            VerdictDisplay verdict = GetVerdictDisplay(traced);
            if (verdict.level != nullptr) level = verdict.level;
        }
        // The lookup hands out a reference, which is dropped here after the level has been copied
        // into the string.
        ObrtlDereferenceObject(traced);
    }
    return level;
}

std::wstring CDriverListctrl::AutomationText(int row, int column) const {
    return column == kVerdictColumn ? VerdictText(row) : GetItemText(row, column);
}

void CDriverListctrl::DrawVerdictCell(HDC dc, int row, const RECT& cell) {
    const std::wstring level = VerdictText(row);
    COLORREF colour = 0;
    GetRiskLevelColor(level.c_str(), &colour);
    RECT text = cell;
    text.left += 5;
    HGDIOBJ oldFont = SelectObject(dc, GetItemFont(row, kVerdictColumn));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, level.c_str(), static_cast<int>(level.size()), &text,
              DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
}

void CDriverListctrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    switch (GetColumnIndex(position)) {
        case kNameColumn:
            DrawStateCell(dc, row, cell);
            break;
        case kVerdictColumn:
            DrawVerdictCell(dc, row, cell);
            break;
        default:
            break;
    }
}

LRESULT CDriverListctrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    SetCreatedColumnWidth(kDescriptionColumn, WidthBesideColumns(LOWORD(lParam), kNameColumn, kStartColumn) - 1);
    handled = FALSE;
    return 0;
}

LRESULT CDriverListctrl::OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled) {
    ShowDriverDetailOfSelection(*this, m_hWnd);
    handled = FALSE;
    return 0;
}

// The list selects the row on the press; the release shows menu 206 with the actions that
// need the driver's file greyed when it has none.
LRESULT CDriverListctrl::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    HWND page = GetParent();
    int row = -1, position = -1;
    POINT screen = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (page == nullptr || !HitTest(screen.x, screen.y, row, position) || row < 0) return 0;
    ClientToScreen(&screen);
    auto prepare = [](HMENU popup, void* entry) {
        PrepareDriverMenu(popup, static_cast<ServiceItemCacheEntry*>(entry));
    };
    TrackPageMenu(page, IDR_MENU_DRIVER, screen, prepare, SelectedEntry());
    return 0;
}

// ---- page -----------------------------------------------------------------------------------

void CDriverListView::FillRow(int row, const EX_SERVICE_ITEM& item) {
    for (const DriverText& t : kDriverTexts) list_.SetItemText(row, t.column, t.text(item));
}

void CDriverListView::OnCreatePage() {
    CreateControls();
    skins_EnableScrollbar(list_.m_hWnd);
    skins_EnableScrollbar(m_hWnd);
    g_page.Set(m_hWnd);
    // Registered after the slot is set and before the query, so that events the query brings about
    // can reach the page.
    schedObserverRegister(SCHED_CHANNEL_SERVICE, DriverListObserverProc);
    schedQueryGlobalDriversvc();
}

void CDriverListView::OnDestroyPage() {
    g_page.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_SERVICE, DriverListObserverProc);
    CloseDriverDetailForGood();
}

LRESULT CDriverListView::OnWebSearch(WORD, WORD, HWND, BOOL&) {
    int row = list_.GetSelectedIndex();
    if (row >= 0) SearchTextOnWeb(ServiceSearchText(list_, row).c_str());
    return 0;
}

LRESULT CDriverListView::OnLocateFile(WORD, WORD, HWND, BOOL&) {
    ExploreFile(m_hWnd, DriverImagePath(list_.SelectedEntry()));
    return 0;
}

LRESULT CDriverListView::OnDetails(WORD, WORD, HWND, BOOL&) {
    ShowDriverDetailOfSelection(list_, m_hWnd);
    return 0;
}

LRESULT CDriverListView::OnCloudScan(WORD, WORD, HWND, BOOL&) {
    if (PCWSTR path = DriverImagePath(list_.SelectedEntry())) CurrentShellEffects().handOverToCloudScan(path);
    return 0;
}
