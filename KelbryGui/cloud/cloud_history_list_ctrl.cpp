#include "cloud/cloud_history_list_ctrl.h"

#include "app/verdict.h"
#include "controls/list_columns.h"

#include <skins/skins.h>

#include <cstdio>

namespace {

std::wstring SizeCell(const CloudsecTrackItem* item) {
    PMX_STRING text = rtlFormatSize(item->Size, (ULONG)-1);
    std::wstring cell = text ? rtlGetString(text) : L"n/a";
    ObrtlDereferenceObject(text);
    return cell;
}

std::wstring PercentCell(const wchar_t* format, double share) {
    wchar_t text[32];
    std::swprintf(text, 32, format, share * 100.0);
    return text;
}

std::wstring NoCell(const CloudsecTrackItem*) { return std::wstring(); }
std::wstring PathCell(const CloudsecTrackItem* item) { return rtlGetStringOrEmpty(item->Path); }
std::wstring VelloxCell(const CloudsecTrackItem* item) { return PercentCell(L"%2.0f%%", item->VelloxIndex); }
std::wstring OwnershipCell(const CloudsecTrackItem* item) { return PercentCell(L"%2.0f%%", item->Ownership); }
std::wstring SuspicionCell(const CloudsecTrackItem* item) { return PercentCell(L"%.0f%%", item->Suspicion); }
std::wstring ScanTimeCell(const CloudsecTrackItem* item) {
    return FormatUtcTimeText(static_cast<UINT32>(item->LastQueryTime));
}

const ListColumnEntry kHistoryColumns[CCloudhistoryListctrl::kColumnCount] = {
    {L"文件名", 200, false, kListCellText, 0, ListSortOrder::Text},
    {L"文件大小", 80, true, kListCellText, kListAlignRight, ListSortOrder::Size},
    {L"开机启动", 0, true, kListCellText, 0, ListSortOrder::Text},
    {L"路径", 200, false, kListCellText, 0, ListSortOrder::Text},
    {L"Vellox指数", 60, true, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"拥有度", 60, true, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"可疑度", 60, true, kListCellCustom, kListAlignRight, ListSortOrder::Percent},
    {L"扫描时间", 200, false, kListCellText, 0, ListSortOrder::Text},
};

// What each column's cells show of the item; nullptr: written only with the row.
using HistoryCell = std::wstring (*)(const CloudsecTrackItem*);
const HistoryCell kHistoryCells[CCloudhistoryListctrl::kColumnCount] = {
    nullptr, SizeCell, NoCell, PathCell, VelloxCell, OwnershipCell, SuspicionCell, ScanTimeCell,
};

}  // namespace

CCloudhistoryListctrl::~CCloudhistoryListctrl() {
    // The rows go with the list without passing DeleteItem: release their items here.
    for (ListRow& row : rows_)
        if (row.data) ObrtlDereferenceObject(reinterpret_cast<void*>(row.data));
    rows_.clear();
}

void CCloudhistoryListctrl::InitColumns() {
    SetItemHeight(16);
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));  // the list owns it
    AddColumns(*this, kHistoryColumns);
    if (IsWindow()) skins_EnableScrollbar(m_hWnd);
}

void CCloudhistoryListctrl::OnDeleteItemData(ULONG_PTR data) { ObrtlDereferenceObject(reinterpret_cast<void*>(data)); }

CloudsecTrackItem* CCloudhistoryListctrl::ItemAt(int row) const {
    ULONG_PTR data = 0;
    return GetItemData(row, data) ? reinterpret_cast<CloudsecTrackItem*>(data) : nullptr;
}

int CCloudhistoryListctrl::AddOrUpdateItem(CloudsecTrackItem* item) {
    if (!item) return -1;
    int row = FindItemByData(reinterpret_cast<ULONG_PTR>(item));
    if (row < 0) {
        row = InsertItem(rtlGetStringOrEmpty(item->BaseName), -1);
        if (row < 0) return -1;
        ObrtlReferenceObject(item);
        SetItemData(row, reinterpret_cast<ULONG_PTR>(item));
    }
    WriteFigures(row, item);
    return row;
}

int CCloudhistoryListctrl::UpdateItem(CloudsecTrackItem* item) {
    int row = item ? FindItemByData(reinterpret_cast<ULONG_PTR>(item)) : -1;
    if (row >= 0) WriteFigures(row, item);
    return row;
}

void CCloudhistoryListctrl::WriteFigures(int row, const CloudsecTrackItem* item) {
    for (int column = 0; column < kColumnCount; ++column)
        if (kHistoryCells[column]) SetItemText(row, column, kHistoryCells[column](item).c_str());
    if (IsWindow()) Invalidate();
}

void CCloudhistoryListctrl::Sort(int column, BOOL) { SortItemsByTable(*this, kHistoryColumns, column); }

void CCloudhistoryListctrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    const int column = GetColumnIndex(position);
    if (column != kColumnSuspicion) return;
    // Any suspicion above none is red; none keeps the row's text colour.
    const COLORREF colour = GetItemText(row, column) != L"0%" ? RGB(255, 0, 0) : ::GetTextColor(dc);
    DrawCellTextInColour(dc, row, column, cell, colour,
                         DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

LRESULT CCloudhistoryListctrl::OnDoubleClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The list's own handling selects the row under the mouse and notifies first.
    LRESULT result = OnLButtonDblClk(message, wParam, lParam, handled);
    ShowDetail(GetSelectedIndex());
    return result;
}

void CCloudhistoryListctrl::ShowDetail(int row) {
    CloudsecTrackItem* item = row >= 0 ? ItemAt(row) : nullptr;
    if (!item) return;
    if (!detail_.IsWindow()) detail_.Create(m_hWnd, 0);
    if (!detail_.IsWindow()) return;
    detail_.SetTrackItem(item);
    detail_.ShowWindow(SW_SHOW);
}
