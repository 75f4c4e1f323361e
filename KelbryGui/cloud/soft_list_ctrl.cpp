/*
 * Shows one engine per row by painting a single custom column from four stored texts. Drawing and
 * sorting both read those texts by column index, so they depend on the column order set up first.
 * Sorting moves the rows themselves, and the next paint follows their new order.
 */
#include "cloud/soft_list_ctrl.h"

#include "cloud/global_format.h"
#include "controls/list_columns.h"
#include "controls/list_compare.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

// One drawn column; the others hold the row's data.
const ListColumnEntry kEngineColumns[] = {
    {L"SOFT", 280, false, kListCellCustom},
    {L"IOCN", 0, true},
    {L"VER", 0, true},
    {L"CNT", 0, true},
};

}  // namespace

void CSoftListViewCtrl::SetUpEngineColumns() {
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetItemHeight(35);
    SetBorder(FALSE);
    ShowHeader(FALSE);
    AddColumns(*this, kEngineColumns);
}

void CSoftListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    if (GetColumnIndex(position) != 0) return;
    static const HFONT nameFont = CreateUnderlinedNameFont();  // kept for the program's life
    std::wstring name = GetItemText(row, 0), time = GetItemText(row, 2), count = GetItemText(row, 3);
    int icon = _wtoi(GetItemText(row, 1).c_str());
    // An empty count text, not a zero, selects the blue frame and leaves out the red line; "0"
    // would still be drawn as a count.
    RECT w = DrawRowFrame(dc, cell, count.empty() ? RGB(136, 203, 245) : RGB(235, 141, 141));
    DrawEngineIcon(dc, icon, w.left + 4, w.top + 4);
    int x = w.left + 34, y = w.top + 4;
    ::SetBkMode(dc, TRANSPARENT);
    DrawTextAt(dc, nameFont, IsItemSelected(row) ? RGB(0, 0, 255) : RGB(0, 0, 0), x, y, name);
    DrawTextAt(dc, GetItemFont(row, 0), RGB(128, 128, 128), x, y + 17, time);
    if (!count.empty())
        DrawTextAt(dc, GetItemFont(row, 0), RGB(255, 0, 0), x + 60, y, FormatWide(L"发现%ls个病毒", count.c_str()));
}

void CSoftListViewCtrl::SortByCountDescending() {
    // The swapped arguments turn the comparison round for descending order.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const ListRow& a, const ListRow& b) { return CompareItemText(b, a, 3); });
    // Sorting may come before the window exists, when there is nothing to repaint.
    if (m_hWnd) Invalidate();
}
