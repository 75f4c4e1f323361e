// The process list: creation, rows from the process tree, sorting, commands and the menu.
// Painting, the hover buttons and the tooltip are in process_list_view_paint.cpp.
#include "monitor/process_list_view.h"

#include "app/commands.h"
#include "app/shell_effects.h"
#include "controls/list_columns.h"
#include "monitor/process_detail_window.h"
#include "monitor/process_list_actions.h"
#include "monitor/process_list_observer.h"
#include "monitor/process_menu.h"
#include "res/resource.h"

#include <skins/skins.h>

#include <windowsx.h>

namespace {

constexpr int kRowHeightBase = 32;

// Pairs a command id with the member function that runs it on the selected item.
struct CommandEntry {
    UINT id;
    void (CProcessListView::*action)(PEX_PROCESS_ITEM item);
};

}  // namespace

// ---- creation and destruction ------------------------------------------------------------

CProcessListView::~CProcessListView() {
    ReleaseAllRowReferences();
    if (normalFont_) DeleteObject(normalFont_);
    if (defaultIcon_) DestroyIcon(defaultIcon_);
    if (childrenMarker_) DeleteObject(childrenMarker_);
}

HWND CProcessListView::CreateView(HWND parent, bool ownsItself) {
    RECT rect = {0, 0, 0, 0};
    HWND window = CreateListWindow(parent, rect, kViewName, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    if (!window) return nullptr;
    // Set only after the window exists; if creation fails, the flag is untouched and the object
    // still belongs to the caller.
    ownsItself_ = ownsItself;
    InitColumns();
    return window;
}

void CProcessListView::OnFinalMessage(HWND window) {
    CVistaListCtrl::OnFinalMessage(window);
    // Must stay the last statement, since no member may be touched once the object is deleted.
    if (ownsItself_) delete this;
}

void CProcessListView::InitColumns() {
    AddColumns(*this, kProcessColumns);
    SetItemHeight(kRowHeightBase);
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));
    if (m_hWnd) SendMessageW(UM_PROCESS_REFRESH, 0, 0);
}

LRESULT CProcessListView::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    CreateFonts();
    skins_EnableScrollbar(m_hWnd);
    buttons_.Load();
    childrenMarker_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_CHILDREN_MARKER));
    SetProcessListWindow(m_hWnd);
    schedObserverRegister(SCHED_CHANNEL_PROCESS, ProcessListObserverProc);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, NoOpCallback);
    handled = FALSE;  // the list control sets itself up as well
    return 0;
}

LRESULT CProcessListView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The slot first: the observer may run once more after its removal and must find nothing.
    ClearProcessListWindow(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_PROCESS, ProcessListObserverProc);
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, NoOpCallback);
    CloseProcessDetail();
    KillTimer(kFadeTimer);
    if (tip_ && ::IsWindow(tip_)) ::DestroyWindow(tip_);
    tip_ = nullptr;
    handled = FALSE;
    return 0;
}

LRESULT CProcessListView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    SetCreatedColumnWidth(kColumnName, WidthBesideColumns(GET_X_LPARAM(lParam), kColumnVellox, kColumnLevel) - 1);
    handled = FALSE;  // the list control lays out its scroll bars
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------

ProcessTreeNode* CProcessListView::NodeOf(int row) const {
    const ListRow* data = RowAt(row);
    // The node is borrowed: the row's reference keeps it alive only while the row exists. Code
    // that may outlast the row needs a reference of its own.
    return data ? reinterpret_cast<ProcessTreeNode*>(data->data) : nullptr;
}

void CProcessListView::OnDeleteItemData(ULONG_PTR data) {
    // Gives back the reference that AppendNodeRow took for the row.
    ObrtlDereferenceObject(reinterpret_cast<ProcessTreeNode*>(data));
}

void CProcessListView::ReleaseAllRowReferences() {
    for (ListRow& row : rows_) {
        if (row.data) ObrtlDereferenceObject(reinterpret_cast<ProcessTreeNode*>(row.data));
        row.data = 0;
    }
    rows_.clear();
}

// Appends the node's row without repainting: the caller repaints once after all its rows.
int CProcessListView::AppendNodeRow(ProcessTreeNode* node) {
    if (columns_.empty()) return -1;  // an event before the columns exist; the first fill follows
    try {
        rows_.push_back(MakeRow(StringOf(node->item->ProcessName).c_str(), -1, 0, 0));
    } catch (...) {
        return -1;
    }
    rows_.back().data = reinterpret_cast<ULONG_PTR>(ObrtlReferenceObject(node));
    rowsAppended_ = true;
    return static_cast<int>(rows_.size()) - 1;
}

void CProcessListView::ShowAppendedRows() {
    // A pass that only changed cells needs no new scroll range and no full repaint;
    // SetCellIfChanged has already invalidated those cells.
    if (!rowsAppended_) return;
    rowsAppended_ = false;
    UpdateVScroll(-1);
    if (m_hWnd) Invalidate();
}

void CProcessListView::SetCellIfChanged(int row, int column, const std::wstring& text) {
    ListRow& data = rows_[row];
    if (column >= static_cast<int>(data.cells.size()) || data.cells[column].text == text) return;
    data.cells[column].text = text;
    if (!filling_) {
        heldCells_.emplace_back(row, column);
        return;
    }
    int position = GetColumnPosition(column);
    if (position >= 0) InvalidateItem(row, position);
}

// Positions are looked up now: a header drag during the pass moves the cells.
void CProcessListView::PaintHeldCells() {
    for (const auto& cell : heldCells_) {
        int position = GetColumnPosition(cell.second);
        if (position >= 0) InvalidateItem(cell.first, position);
    }
    heldCells_.clear();
}

void CProcessListView::UpdateRow(int row, ProcessTreeNode* node) {
    const EX_PROCESS_ITEM& item = *node->item;
    CloudsecTrackItem* track = nullptr;
    // Pseudo processes have no program behind them, so no path is looked up and the track stays
    // null.
    if (!IsPseudoPid(item.ProcessId)) {
        std::wstring path = StringOf(item.FileName);
        schedQueryFileCloudTraceInfo(path.c_str(), &track);
    }
    ProcessRowTexts texts = FormatProcessRow(item, track);
    // FormatProcessRow has copied what it needs into the texts, so the track item can be released
    // before the cells are written.
    if (track) ObrtlDereferenceObject(track);
    for (int column = kColumnVellox; column < kProcessColumnCount; ++column)
        SetCellIfChanged(row, column, texts.cells[column]);
}

void CProcessListView::UpdateProcessRow(ProcessTreeNode* node) {
    if (!node || !node->item) return;
    int row = -1;
    // During a fill the row comes from the map that FillTree built, otherwise from a search of the
    // rows. Rows appended during the fill are not added to the map, which relies on the walk
    // listing each node only once.
    if (filling_) {
        auto found = rowOfNode_.find(reinterpret_cast<ULONG_PTR>(node));
        if (found != rowOfNode_.end()) row = found->second;
    } else {
        row = FindItemByData(reinterpret_cast<ULONG_PTR>(node));
    }
    // A node without a row gets one at the end, so changed events and refreshes can add rows as
    // well as update them.
    if (row < 0) row = AppendNodeRow(node);
    if (row < 0) return;
    UpdateRow(row, node);
    // In a fill, FillTree makes this call once after its last row.
    if (!filling_) ShowAppendedRows();
}

void CProcessListView::FillTree(PEX_PROCESS_ITEM item, ULONG depth) {
    // The walk runs under the tree's lock; the rows are written after it, from referenced nodes.
    std::vector<ProcessTreeNode*> order;
    ProcessTreeLockShared();
    struct Walker {
        std::vector<ProcessTreeNode*>& order;
        void Walk(PMX_LIST children, ULONG depth) {
            for (ULONG i = 0; children && i < children->Count; ++i) {
                auto* node = static_cast<ProcessTreeNode*>(children->Items[i]);
                node->depth = depth;
                order.push_back(static_cast<ProcessTreeNode*>(ObrtlReferenceObject(node)));
                if (node->children && node->children->Count) Walk(node->children, depth + 1);
            }
        }
    } walker{order};
    PMX_LIST children = nullptr;
    ProcessTreeGetChildren(item, &children);
    walker.Walk(children, depth);
    ProcessTreeUnlockShared();

    rowOfNode_.clear();
    for (int row = 0; row < GetItemCount(); ++row) rowOfNode_[rows_[row].data] = row;
    // The scroll range is set once at the end, not for every row appended (the first fill
    // appends thousands).
    const bool scrollUpdates = vScrollUpdates_;
    vScrollUpdates_ = false;
    filling_ = true;
    for (ProcessTreeNode* node : order) {
        UpdateProcessRow(node);
        ObrtlDereferenceObject(node);
    }
    filling_ = false;
    rowOfNode_.clear();
    vScrollUpdates_ = scrollUpdates;
    ShowAppendedRows();
}

void CProcessListView::Rebuild() {
    rowsStale_ = false;
    heldCells_.clear();  // the rebuilt rows are painted whole
    ProcessTreeNode* selected = NodeOf(GetSelectedIndex());
    ULONG selectedPid = selected ? selected->pid : 0;
    bool hadSelection = selected != nullptr;
    SaveScrollPos();
    DeleteAllItems();
    FillTree(nullptr, 0);
    RestoreScrollPos();
    if (!hadSelection) return;
    // The process stays selected across the rebuild, without scrolling to it.
    for (int row = 0; row < GetItemCount(); ++row) {
        if (NodeOf(row)->pid != selectedPid) continue;
        selection_.insert(row);
        anchor_ = focusRow_ = row;
        break;
    }
}

void CProcessListView::Refresh() { Rebuild(); }

void CProcessListView::SelectProcess(ULONG pid) {
    ProcessTreeLockShared();
    ProcessTreeNode* node = ProcessTreeFindNode(pid);
    ProcessTreeUnlockShared();
    if (!node) return;
    // The node is used after the lock without a reference, but only its address is compared; it
    // must not be dereferenced here.
    int row = FindItemByData(reinterpret_cast<ULONG_PTR>(node));
    if (row >= 0) SelectItem(row, -1, 0);
}

// Returns the item with a reference that the caller must release, or nullptr when no row is
// selected or its node has no item.
PEX_PROCESS_ITEM CProcessListView::ReferenceSelectedItem() const {
    ProcessTreeNode* node = NodeOf(GetSelectedIndex());
    return node && node->item ? static_cast<PEX_PROCESS_ITEM>(ObrtlReferenceObject(node->item)) : nullptr;
}

// ---- process events -------------------------------------------------------------------------

namespace {

// The item is borrowed from the event and not referenced, so handlers use it only while they
// handle the message.
PEX_PROCESS_ITEM EventItem(LPARAM lParam) {
    auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    return event ? reinterpret_cast<PEX_PROCESS_ITEM>(event->ItemOrCount) : nullptr;
}

}  // namespace

LRESULT CProcessListView::OnProcessAdded(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (PEX_PROCESS_ITEM item = EventItem(lParam)) ProcessTreeRenewNode(item);
    rowsStale_ = true;
    return 0;
}

LRESULT CProcessListView::OnProcessRemoved(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (PEX_PROCESS_ITEM item = EventItem(lParam)) ProcessTreeRemoveNode(item->ProcessId);
    rowsStale_ = true;
    return 0;
}

LRESULT CProcessListView::OnProcessRefresh(UINT, WPARAM, LPARAM, BOOL&) {
    if (rowsStale_) Rebuild();
    else FillTree(nullptr, 0);
    PaintHeldCells();
    return 0;
}

LRESULT CProcessListView::OnProcessChanged(UINT, WPARAM, LPARAM lParam, BOOL&) {
    PEX_PROCESS_ITEM item = EventItem(lParam);
    if (!item) return 0;
    ProcessTreeLockShared();
    ProcessTreeNode* node = ProcessTreeFindNode(item->ProcessId);
    // Taken under the lock, because UpdateProcessRow runs after the unlock and another thread
    // could otherwise free the node in between.
    if (node) ObrtlReferenceObject(node);
    ProcessTreeUnlockShared();
    if (!node) return 0;
    UpdateProcessRow(node);
    ObrtlDereferenceObject(node);
    return 0;
}

// ---- sorting --------------------------------------------------------------------------------

// Ascending, reversed, then the tree order again.
void CProcessListView::OnHeaderClick(int position) {
    HideTooltip();  // the rows move away under the status tip
    CycleSortOnHeaderClick(position);
}

void CProcessListView::Sort(int column, BOOL) {
    if (column < 0 || column >= kProcessColumnCount) return;
    SortItemsInOrder(*this, column, kProcessColumns[column].order);
}

// ---- commands -------------------------------------------------------------------------------

namespace {

const CommandEntry kCommands[] = {
    {1001, &CProcessListView::OpenDetails},
    {ID_PROCESS_DETAILS, &CProcessListView::OpenDetails},
    {1002, &CProcessListView::SearchWeb},
    {ID_PROCESS_WEB_SEARCH, &CProcessListView::SearchWeb},
    {1003, &CProcessListView::TrimMemory},
    {ID_PROCESS_TRIM_MEMORY, &CProcessListView::TrimMemory},
    {1004, &CProcessListView::SubmitCloudScan},
    {ID_PROCESS_CLOUD_SCAN, &CProcessListView::SubmitCloudScan},
    {ID_PROCESS_TERMINATE, &CProcessListView::Terminate},
    {ID_PROCESS_TERMINATE_TREE, &CProcessListView::TerminateTree},
    {ID_PROCESS_LOCATE_FILE, &CProcessListView::LocateFile},
};

}  // namespace

bool CProcessListView::RunCommand(UINT command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.id != command) continue;
        // The reference keeps the item while a prompt runs and the rows may be rebuilt.
        if (PEX_PROCESS_ITEM item = ReferenceSelectedItem()) {
            (this->*entry.action)(item);
            ObrtlDereferenceObject(item);
        }
        // A known id counts as handled even when no row is selected and nothing was run.
        return true;
    }
    return false;
}

LRESULT CProcessListView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // The low word of wParam is the command id. An unknown one is left unhandled, so that other
    // handlers can still take it.
    handled = RunCommand(LOWORD(wParam)) ? TRUE : FALSE;
    return 0;
}

void CProcessListView::OpenDetails(PEX_PROCESS_ITEM item) { CurrentProcessListActions().openDetails(m_hWnd, item); }

void CProcessListView::SearchWeb(PEX_PROCESS_ITEM item) { CurrentShellEffects().searchProcessOnWeb(item); }

void CProcessListView::TrimMemory(PEX_PROCESS_ITEM item) { CurrentShellEffects().trimProcessMemory(m_hWnd, &item, 1); }

void CProcessListView::SubmitCloudScan(PEX_PROCESS_ITEM item) {
    std::wstring path = StringOf(item->FileName);
    if (!path.empty()) CurrentShellEffects().handOverToCloudScan(path.c_str());
}

void CProcessListView::Terminate(PEX_PROCESS_ITEM item) { CurrentShellEffects().terminateProcesses(m_hWnd, &item, 1); }

void CProcessListView::TerminateTree(PEX_PROCESS_ITEM item) {
    CurrentShellEffects().terminateProcessTree(m_hWnd, item);
}

void CProcessListView::LocateFile(PEX_PROCESS_ITEM item) {
    std::wstring path = StringOf(item->FileName);
    if (!path.empty()) CurrentShellEffects().exploreFile(m_hWnd, path.c_str());
}

LRESULT CProcessListView::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (PEX_PROCESS_ITEM item = ReferenceSelectedItem()) {
        // Idle, deferred calls and interrupts open no details on a double click.
        if (!IsPseudoPid(item->ProcessId)) OpenDetails(item);
        ObrtlDereferenceObject(item);
    }
    handled = FALSE;
    return 0;
}

// The list control's own right-click handling never runs: the process menu takes its place.
LRESULT CProcessListView::OnRButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int row = -1, position = -1;
    HitTest(point.x, point.y, row, position);
    HWND parent = GetParent();
    // The menu opens only over a row and while a parent exists to receive the command.
    if (row >= 0 && parent && ::IsWindow(parent)) ShowProcessMenu(point);
    else OnRelayToTip(message, wParam, lParam, handled);  // like any other mouse message
    handled = TRUE;
    return 0;
}

void CProcessListView::ShowProcessMenu(POINT client) {
    PEX_PROCESS_ITEM item = ReferenceSelectedItem();
    if (!item) return;
    HMENU menu = LoadMenuW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(IDR_MENU_PROCESS));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    int command = 0;
    if (popup) {
        ApplyProcessMenuRules(popup, *item, CurrentShellEffects().isProtected);
        POINT screen = client;
        ClientToScreen(&screen);
        command = CurrentProcessListActions().trackMenu(popup, screen);
    }
    if (menu) DestroyMenu(menu);
    ObrtlDereferenceObject(item);
    HWND parent = GetParent();
    if (command && parent && ::IsWindow(parent)) ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// ---- what automation and tests read ------------------------------------------------------

LRESULT CProcessListView::OnGetItem(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    ProcessTreeNode* node = item ? NodeOf(item->iItem) : nullptr;
    if (!node) return FALSE;
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
        lstrcpynW(item->pszText, GetItemText(item->iItem, item->iSubItem).c_str(), item->cchTextMax);
    if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(node->pid);
    if (item->mask & LVIF_INDENT) {
        ProcessTreeLockShared();
        item->iIndent = arrowState_ == 0 ? static_cast<int>(node->depth) : 0;
        ProcessTreeUnlockShared();
    }
    if (item->mask & LVIF_STATE) item->state = IsItemSelected(item->iItem) ? LVIS_SELECTED : 0;
    return TRUE;
}

LRESULT CProcessListView::OnGetNextItem(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!(LOWORD(lParam) & LVNI_SELECTED)) return -1;
    // The search starts after the given row: -1 begins at row 0, 4 at row 5. Passing each result
    // back in visits every selected row until -1 ends the search.
    for (int row = static_cast<int>(wParam) + 1; row < GetItemCount(); ++row)
        if (IsItemSelected(row)) return row;
    return -1;
}
