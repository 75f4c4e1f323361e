#include "monitor/service_page.h"

CServiceRowList::~CServiceRowList() {
    // Rows still here (a list destroyed without its window's WM_DESTROY) give their references
    // back; the base frees the rows without telling.
    for (const ListRow& row : rows_) ServiceItemCacheReleaseEntry(reinterpret_cast<ServiceItemCacheEntry*>(row.data));
    rows_.clear();
    if (states_ != nullptr) DeleteObject(states_);
}

ServiceItemCacheEntry* CServiceRowList::EntryAt(int row) const {
    const ListRow* r = RowAt(row);
    return r != nullptr ? reinterpret_cast<ServiceItemCacheEntry*>(r->data) : nullptr;
}

int CServiceRowList::FindRowOfItem(PEX_SERVICE_ITEM item) const {
    if (item == nullptr) return -1;
    for (int row = 0; row < GetItemCount(); ++row) {
        const ServiceItemCacheEntry* entry = EntryAt(row);
        if (entry != nullptr && entry->item == item) return row;
    }
    return -1;
}

int CServiceRowList::AppendEntryRow(ServiceItemCacheEntry* entry) {
    if (entry == nullptr || entry->item == nullptr) return -1;
    // The row is inserted before the reference is taken, so a failed insertion leaves the entry's
    // count unchanged.
    int row = InsertItem(rtlGetStringOrEmpty(entry->item->Name));
    if (row < 0) return -1;
    ServiceItemCacheReferenceEntry(entry);
    SetItemData(row, reinterpret_cast<ULONG_PTR>(entry));
    return row;
}

ServiceItemCacheEntry* CServiceRowList::SelectedEntry() const { return EntryAt(GetSelectedIndex()); }

void CServiceRowList::OnDeleteItemData(ULONG_PTR data) {
    // A row whose data word is still 0 arrives as a null entry, which the release ignores.
    ServiceItemCacheReleaseEntry(reinterpret_cast<ServiceItemCacheEntry*>(data));
}

LRESULT CServiceRowList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Deletes the rows while the window still exists; handled stays FALSE so that the base list
    // also sees WM_DESTROY.
    DeleteAllItems();
    handled = FALSE;
    return 0;
}

COLORREF CServiceRowList::CellTextColour(int row, int column) const {
    COLORREF background = 0, text = clrWindowText_;
    GetItemColours(row, column, background, text);
    if (!HasVisualStyles() && IsItemSelected(row)) text = clrHighlightText_;
    return text;
}

void CServiceRowList::DrawStateCell(HDC dc, int row, const RECT& cell) {
    const ServiceItemCacheEntry* entry = EntryAt(row);
    if (entry == nullptr || entry->item == nullptr) return;
    // Fetched once and kept for later cells; the destructor deletes it.
    if (states_ == nullptr) states_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_SERVICE_STATES));
    const int height = cell.bottom - cell.top;
    if (states_ != nullptr) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, states_);
        // Running items use the 16-pixel image at x = 0; every other state, paused or pending
        // included, uses the one at x = 51.
        const int imageX = entry->item->State == SERVICE_RUNNING ? 0 : 51;
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // The icon is centred and then moved down 2 pixels: a cell 20 high puts it at top + 4, one
        // 16 high at top + 2. It spans x = 4 to 20, so the text at 28 starts 8 pixels after it.
        GdiAlphaBlend(dc, cell.left + 4, cell.top + (height - 16) / 2 + 2, 16, 16, source, imageX, 0, 16, 16, blend);
        // The bitmap must be deselected before the DC is deleted, since it is used again for the
        // next cell.
        SelectObject(source, old);
        DeleteDC(source);
    }
    std::wstring name = GetItemText(row, 0);
    RECT text = cell;
    text.left += 28;
    HGDIOBJ oldFont = SelectObject(dc, GetItemFont(row, 0));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, CellTextColour(row, 0));
    // DT_NOPREFIX shows an ampersand in a name as it is instead of underlining the next character.
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
}
