// The list control's row store, group map, row sorting and default hooks.
#include "controls/list_ctrl_data.h"

#include <algorithm>

#include <skins/skins.h>

#include "controls/list_compare.h"

template <class DATA>
HWND CVistaListCtrlData<DATA>::CreateListWindow(HWND parent, RECT rect, LPCWSTR name, DWORD style, DWORD exStyle,
                                                UINT id, LPVOID param) {
    return this->Create(parent, rect, name, style, exStyle, id, param);
}

// ---- default hooks ------------------------------------------------------------------------

template <class DATA>
void CVistaListCtrlData<DATA>::Sort(int column, BOOL) {
    // The direction is not used: CycleSortOnHeaderClick asks for ascending order and gets the
    // descending one through ReverseItems.
    SortItemsByText(column);
}
template <class DATA>
BOOL CVistaListCtrlData<DATA>::DrawBackground(HDC, const RECT&) {
    return FALSE;
}
template <class DATA>
BOOL CVistaListCtrlData<DATA>::DrawHeader(HDC, const RECT&) {
    return FALSE;
}
template <class DATA>
void CVistaListCtrlData<DATA>::DrawCustomCell(HDC, int, int, const RECT&) {}
template <class DATA>
void CVistaListCtrlData<DATA>::DrawSelection(HDC, int, const RECT&) {}
template <class DATA>
void CVistaListCtrlData<DATA>::DrawCustomGroupRow(HDC, int, const RECT&, const ListGroupInfo&) {}
template <class DATA>
void CVistaListCtrlData<DATA>::InitColumns() {}
// CycleSortOnHeaderClick calls this when the sort is dropped. With this empty default the rows
// keep the order of the last sort.
template <class DATA>
void CVistaListCtrlData<DATA>::Refresh() {}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::LoadSkinResources() {
    // The image lists belong to the skin, which keeps them for the life of the process.
    this->headerImages_ = static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_LIST_IMAGES));
    this->cellImages_ = this->headerImages_;
    this->cursorSize_ = ::LoadCursorW(nullptr, IDC_SIZEWE);
    this->cursorHand_ = ::LoadCursorW(nullptr, IDC_HAND);
    return TRUE;
}

// ---- rows ---------------------------------------------------------------------------------

template <class DATA>
ListRow CVistaListCtrlData<DATA>::MakeRow(LPCWSTR text, int image, int type, unsigned long flags) const {
    ListRow row;
    ListCell cell;
    cell.type = type;
    cell.flags = Base::ValidateFlags(flags);
    cell.background = ::GetSysColor(COLOR_WINDOW);
    cell.textColour = ::GetSysColor(COLOR_WINDOWTEXT);
    row.cells.assign(this->columns_.size(), cell);
    row.cells[0].text = text != nullptr ? text : L"";
    row.cells[0].image = image;
    return row;
}

template <class DATA>
int CVistaListCtrlData<DATA>::AppendRow(LPCWSTR groupKey, LPCWSTR text, int image, int type, unsigned long flags) {
    try {
        ListRow row = MakeRow(text, image, type, flags);
        if (groupKey) {
            row.cells[0].key = groupKey;
            row.groupKey = groupKey;
        }
        rows_.push_back(std::move(row));
    } catch (...) {
        return -1;
    }
    this->UpdateVScroll(-1);
    if (this->m_hWnd) this->Invalidate();
    return static_cast<int>(rows_.size()) - 1;
}

template <class DATA>
int CVistaListCtrlData<DATA>::InsertItem(LPCWSTR text, int image, int type, unsigned long flags) {
    if (this->columns_.empty()) return -1;
    return AppendRow(nullptr, text, image, type, flags);
}

template <class DATA>
int CVistaListCtrlData<DATA>::InsertGroupedItem(LPCWSTR key, LPCWSTR text, int image, int type, unsigned long flags) {
    if (!this->groupMode_ || key == nullptr || *key == 0 || this->columns_.empty()) return -1;
    return AppendRow(key, text, image, type, flags);
}

template <class DATA>
int CVistaListCtrlData<DATA>::AddGroup(LPCWSTR key) {
    if (!this->groupMode_ || key == nullptr || *key == 0) return 0;
    if (groups_.count(key)) return 1;
    ListGroupInfo info;
    info.values[0] = 7;
    info.values[4] = 1;
    info.caption = key;
    int row = InsertGroupedItem(key, key, -1, kListCellGroup, kListGroupRowFlags);
    if (row < 0) return -1;
    try {
        groups_.emplace(key, info);
    } catch (...) {
        rows_.pop_back();
        return -1;
    }
    return row;
}

// The bounds check behind the cell getters and setters. The column is a creation index, which
// stays the same when columns are moved, and not a display position. A row made before a column
// was added has fewer cells, so nullptr can come back for a column that exists.
template <class DATA>
const ListCell* CVistaListCtrlData<DATA>::CellAt(int row, int column) const {
    const ListRow* r = RowAt(row);
    if (r == nullptr || column < 0 || column >= static_cast<int>(r->cells.size())) return nullptr;
    return &r->cells[column];
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::SetItemText(int row, int column, LPCWSTR text) {
    if (CellAt(row, column) == nullptr) return FALSE;
    rows_[row].cells[column].text = text != nullptr ? text : L"";
    int position = this->GetColumnPosition(column);
    if (position >= 0) this->InvalidateItem(row, position);
    return TRUE;
}

template <class DATA>
std::wstring CVistaListCtrlData<DATA>::GetItemText(int row, int column) const {
    const ListCell* cell = CellAt(row, column);
    return cell != nullptr ? cell->text : std::wstring();
}

template <class DATA>
int CVistaListCtrlData<DATA>::GetItemImage(int row, int column) const {
    const ListCell* cell = CellAt(row, column);
    return cell != nullptr ? cell->image : -1;
}

template <class DATA>
int CVistaListCtrlData<DATA>::GetItemType(int row, int column) const {
    const ListCell* cell = CellAt(row, column);
    if (cell == nullptr) return 0;
    if (cell->type != 0) return cell->type;
    int position = this->GetColumnPosition(column);
    return position >= 0 ? this->columns_[position].type : 0;
}

template <class DATA>
unsigned long CVistaListCtrlData<DATA>::GetItemFlags(int row, int column) const {
    const ListCell* cell = CellAt(row, column);
    if (cell == nullptr) return 0;
    if (cell->flags != 0) return cell->flags;
    int position = this->GetColumnPosition(column);
    return position >= 0 ? this->columns_[position].flags : 0;
}

template <class DATA>
HFONT CVistaListCtrlData<DATA>::GetItemFont(int row, int column) const {
    const ListCell* cell = CellAt(row, column);
    if (cell == nullptr) return nullptr;
    return cell->font != nullptr ? cell->font : this->font_;
}

// On FALSE both colours are left untouched.
template <class DATA>
BOOL CVistaListCtrlData<DATA>::GetItemColours(int row, int column, COLORREF& background, COLORREF& text) const {
    const ListCell* cell = CellAt(row, column);
    if (cell == nullptr) return FALSE;
    background = cell->background;
    text = cell->textColour;
    return TRUE;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::SetRowTipText(int row, LPCWSTR text) {
    if (RowAt(row) == nullptr) return FALSE;
    rows_[row].tipText = text != nullptr ? text : L"";
    return TRUE;
}

template <class DATA>
std::wstring CVistaListCtrlData<DATA>::GetRowTipText(int row) const {
    const ListRow* r = RowAt(row);
    return r != nullptr ? r->tipText : std::wstring();
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::SetItemData(int row, DATA data) {
    if (RowAt(row) == nullptr) return FALSE;
    rows_[row].data = static_cast<ULONG_PTR>(data);
    return TRUE;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::GetItemData(int row, DATA& data) const {
    const ListRow* r = RowAt(row);
    if (r == nullptr) return FALSE;
    data = static_cast<DATA>(r->data);
    return TRUE;
}

template <class DATA>
int CVistaListCtrlData<DATA>::FindItemByData(DATA data) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].data == static_cast<ULONG_PTR>(data)) return static_cast<int>(i);
    return -1;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::GetRow(int row, ListRow& out) const {
    const ListRow* r = RowAt(row);
    if (r == nullptr) return FALSE;
    out = *r;
    return TRUE;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::GetCell(int row, int column, ListCell& out) const {
    const ListCell* cell = CellAt(row, column);
    if (cell == nullptr) return FALSE;
    out = *cell;
    return TRUE;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::IsGroupRow(int row) const {
    // Looks at the cell's own type and not at GetItemType, so a column's type cannot turn its rows
    // into group headers.
    const ListCell* cell = CellAt(row, 0);
    return cell != nullptr && cell->type == kListCellGroup;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::GetGroupInfo(int row, ListGroupInfo& out) const {
    if (!IsGroupRow(row) || rows_[row].groupKey.empty()) return FALSE;
    auto found = groups_.find(rows_[row].groupKey);
    if (found == groups_.end()) return FALSE;
    out = found->second;
    return TRUE;
}

// Removing a row shifts the rows below it up by one, so the selection, anchor and focus that
// point below it move with them; a selection index must always name the row it selected.
template <class DATA>
BOOL CVistaListCtrlData<DATA>::DeleteItem(int row) {
    if (RowAt(row) == nullptr) return FALSE;
    const ULONG_PTR data = rows_[row].data;
    rows_.erase(rows_.begin() + row);
    if (data != 0) OnDeleteItemData(data);
    std::set<int> shifted;
    for (int selected : this->selection_)
        if (selected != row) shifted.insert(selected > row ? selected - 1 : selected);
    this->selection_.swap(shifted);
    auto shift = [row](int& index) {
        if (index == row) index = -1;
        else if (index > row) --index;
    };
    shift(this->anchor_);
    shift(this->focusRow_);
    shift(this->hotRow_);
    this->tipRow_ = -1;
    this->UpdateVScroll(-1);
    if (this->m_hWnd) this->Invalidate();
    return TRUE;
}

template <class DATA>
void CVistaListCtrlData<DATA>::DeleteAllItems() {
    std::vector<ListRow> rows;
    rows.swap(rows_);
    groups_.clear();
    this->selection_.clear();
    this->anchor_ = this->focusRow_ = this->focusColumn_ = -1;
    this->hotRow_ = this->hotColumn_ = -1;
    this->tipRow_ = this->tipColumn_ = -1;
    this->HideTitleTip();
    this->UpdateVScroll(-1);
    if (this->m_hWnd) this->Invalidate();
    for (const ListRow& row : rows)
        if (row.data != 0) OnDeleteItemData(row.data);
}

template <class DATA>
void CVistaListCtrlData<DATA>::ResetItems() {
    DeleteAllItems();
    this->sortColumn_ = -1;
    this->ascending_ = TRUE;
    this->arrowState_ = 0;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::AutoSizeColumn(int position) {
    if (position < 0 || position >= this->GetColumnCount()) return FALSE;
    const ListColumn& column = this->columns_[position];
    if (column.fixed) return TRUE;
    HDC dc = ::GetDC(this->m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, this->font_);
    auto measure = [dc](const std::wstring& text) {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    int width = measure(column.title) + 20;
    int iconWidth = 0;
    if (this->cellImages_ != nullptr) {
        int cy = 0;
        ::ImageList_GetIconSize(this->cellImages_, &iconWidth, &cy);
    }
    for (size_t row = 0; row < rows_.size(); ++row) {
        const ListCell* cell = CellAt(static_cast<int>(row), column.creationIndex);
        if (cell == nullptr) continue;
        int cellWidth = measure(cell->text) + (cell->image >= 0 ? iconWidth : 0) + 20;
        width = std::max(width, cellWidth);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(this->m_hWnd, dc);
    return this->SetColumnWidth(position, width);
}

// ---- sorting ------------------------------------------------------------------------------

template <class DATA>
template <class Less>
void CVistaListCtrlData<DATA>::SortByCells(int column, Less less) {
    if (column < 0) return;
    std::sort(rows_.begin(), rows_.end(), [&](const ListRow& a, const ListRow& b) { return less(a, b, column); });
    if (this->m_hWnd) this->Invalidate();
}

template <class DATA>
void CVistaListCtrlData<DATA>::SortItemsByText(int column) {
    // The cast picks the overload that takes rows; the name alone also stands for the one that
    // takes texts.
    SortByCells(column, static_cast<ListRowOrder>(CompareItemText));
}

template <class DATA>
void CVistaListCtrlData<DATA>::SortItemsBySize(int column) {
    SortByCells(column, static_cast<ListRowOrder>(CompareSizeText));
}

template <class DATA>
void CVistaListCtrlData<DATA>::SortItemsByPercent(int column) {
    SortByCells(column, static_cast<ListRowOrder>(ComparePercentText));
}

template <class DATA>
void CVistaListCtrlData<DATA>::ReverseItems() {
    std::reverse(rows_.begin(), rows_.end());
    if (this->m_hWnd) this->Invalidate();
}

template <class DATA>
void CVistaListCtrlData<DATA>::CycleSortOnHeaderClick(int position) {
    if (position < 0 || position >= this->GetColumnCount()) return;
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const int creation = this->columns_[position].creationIndex;
    this->arrowState_ = (this->arrowState_ + 1) % 3;
    if (this->arrowState_ == 0) {
        this->sortColumn_ = -1;
        this->ascending_ = TRUE;
        Refresh();
    } else if (creation == this->sortColumn_) {
        this->ascending_ = !this->ascending_;
        ReverseItems();
    } else {
        this->sortColumn_ = creation;
        this->ascending_ = TRUE;
        Sort(creation, TRUE);
    }
    this->ResetSelection();
    ::SetCursor(previous);
    if (this->m_hWnd) this->Invalidate();
}

template <class DATA>
void CVistaListCtrlData<DATA>::DrawCellTextInColour(HDC dc, int row, int column, const RECT& cell, COLORREF colour,
                                                    UINT format) const {
    const ListCell* data = CellAt(row, column);
    // Returns before the DC is touched; past this point font, background mode and text colour are
    // changed and put back at the end.
    if (!data || data->text.empty()) return;
    HFONT font = GetItemFont(row, column);
    HGDIOBJ oldFont = ::SelectObject(dc, font ? font : this->GetListFont());
    // Transparent, so that the background or selection already painted shows between the letters.
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, colour);
    // A copy, since the text is inset by 4 on both sides: a cell 100 wide leaves 92 for the text.
    RECT text = cell;
    ::InflateRect(&text, -4, 0);
    ::DrawTextW(dc, data->text.c_str(), -1, &text, format);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
}

template <class DATA>
int CVistaListCtrlData<DATA>::WidthBesideColumns(int clientWidth, int firstCreation, int lastCreation) const {
    int used = 0;
    for (int position = 0; position < this->GetColumnCount(); ++position) {
        const int creation = this->GetColumnIndex(position);
        if (creation >= firstCreation && creation <= lastCreation) used += this->GetColumnWidth(position);
    }
    return clientWidth - used;
}

// The width left beside the first columns in display order: a client width of 500 beside columns
// of 120 and 80 leaves 300. The result is negative when the columns are wider than the client
// area.
template <class DATA>
int CVistaListCtrlData<DATA>::WidthBesideColumns(int clientWidth, int positions) const {
    int used = 0;
    for (int position = 0; position < positions; ++position) used += this->GetColumnWidth(position);
    return clientWidth - used;
}

template <class DATA>
BOOL CVistaListCtrlData<DATA>::SetCreatedColumnWidth(int creation, int width) {
    return this->SetColumnWidth(this->GetColumnPosition(creation), width);
}

template <class DATA>
LRESULT CVistaListCtrlData<DATA>::OnSizeStretchLastColumn(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    handled = FALSE;
    const int last = this->GetColumnCount() - 1;
    if (last < 0) return 0;
    const int width = WidthBesideColumns(static_cast<short>(LOWORD(lParam)), last);
    if (width > 0) this->SetColumnWidth(last, width);
    return 0;
}

// The member bodies are in this source file, so the linker finds them only for the types
// instantiated here; another DATA type needs a line of its own.
template class CVistaListCtrlData<ULONG_PTR>;
