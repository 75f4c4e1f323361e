#include "monitor/process_detail_load_file_list_ctrl.h"

#include "app/core_queries.h"
#include "app/verdict.h"
#include "controls/list_columns.h"

#include <shlwapi.h>

#include <cstdio>

namespace {

const ListColumnEntry kLoadFileColumns[] = {
    {L"文件名", 100, false, kListCellText, kListAlignLeft, ListSortOrder::Text},
    {L"路径", 150, false, kListCellText, kListAlignLeft, ListSortOrder::Text},
    {L"文件大小", 60, false, kListCellText, kListAlignRight, ListSortOrder::Size},
    // Wide enough for their titles and "查询失败" in the list font.
    {L"Vellox指数", 76, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"拥有度", 64, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"状态", 50, false, kListCellCustom, kListAlignCentre, ListSortOrder::Text},
    {L"组织名", 100, false, kListCellText, kListAlignLeft, ListSortOrder::Text},
    {L"描述", 100, false, kListCellText, kListAlignLeft, ListSortOrder::Text},
};

std::wstring Text(PMX_STRING text) { return text ? std::wstring(text->Buffer, MX_STRING_CCH(text)) : std::wstring(); }

std::wstring PercentText(double share) {
    wchar_t text[64];
    swprintf(text, 64, L"%2.0f%%", share * 100.0);
    return text;
}

std::wstring ByteSizeText(ULONG64 bytes) {
    wchar_t text[260] = {};
    if (!StrFormatByteSizeW((LONGLONG)bytes, text, 260)) return std::wstring();
    return text;
}

// Columns 3 to 5 from the file's track item.
struct CloudTexts {
    std::wstring index;
    std::wstring ownership;
    std::wstring level;
};

CloudTexts CloudTextsOf(const std::wstring& path) {
    const TracedFileItem traced(path.c_str());
    const CloudsecTrackItem* track = traced.Item();
    if (!track) return {L"查询失败", L"查询失败", L"查询中"};
    CloudTexts texts = {L"查询中", L"查询中", L"查询中"};
    if (track->State == CLOUDSEC_STATE_ANSWERED) {
        texts.index = PercentText(track->VelloxIndex);
        texts.ownership = PercentText(track->Ownership);
        texts.level = GetVerdictDisplay(track).level;
    }
    return texts;
}

}  // namespace

void CLoadFileListViewCtrl::InitColumns() { AddColumns(*this, kLoadFileColumns); }

void CLoadFileListViewCtrl::Sort(int column, BOOL) { SortItemsByTable(*this, kLoadFileColumns, column); }

void CLoadFileListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    const int column = GetColumnIndex(position);
    if (column != kLoadFileLevel) return;
    const std::wstring level = GetItemText(row, column);
    COLORREF color = 0;
    GetRiskLevelColor(level.c_str(), &color);
    RECT area = cell;
    area.left += 5;
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, color);
    HGDIOBJ oldFont = GetListFont() ? ::SelectObject(dc, GetListFont()) : nullptr;
    ::DrawTextW(dc, level.c_str(), (int)level.size(), &area,
                DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
}

int CLoadFileListViewCtrl::FindModuleRow(const std::wstring& name) const {
    for (int row = 0; row < GetItemCount(); ++row)
        if (GetItemText(row, kLoadFileName) == name) return row;
    return -1;
}

void CLoadFileListViewCtrl::UpdateModuleRow(const EX_MODULE_ITEM& module) {
    const std::wstring name = Text(module.Name);
    if (name.empty()) return;
    int row = FindModuleRow(name);
    if (row < 0) {
        row = InsertItem(name.c_str());
        if (row < 0) return;
        SetItemText(row, kLoadFilePath, Text(module.FileName).c_str());
    }
    SetItemText(row, kLoadFileSize, ByteSizeText(module.FileSize).c_str());
    const CloudTexts cloud = CloudTextsOf(Text(module.FileName));
    SetItemText(row, kLoadFileIndex, cloud.index.c_str());
    SetItemText(row, kLoadFileOwnership, cloud.ownership.c_str());
    SetItemText(row, kLoadFileLevel, cloud.level.c_str());
    SetItemText(row, kLoadFilePublisher, Text(module.CompanyName).c_str());
    SetItemText(row, kLoadFileDescription, Text(module.Description).c_str());
}

bool CLoadFileListViewCtrl::RemoveModuleRow(const EX_MODULE_ITEM& module) {
    const int row = FindModuleRow(Text(module.Name));
    return row >= 0 && DeleteItem(row);
}

std::wstring CLoadFileListViewCtrl::Caption() const {
    wchar_t caption[256];
    swprintf(caption, 256,
             L"<FONT COLOR=\"#0x000000\">此进程共加载了</FONT><FONT COLOR=\"#0xFF0000\">%d</FONT>"
             L"<FONT COLOR=\"#0x000000\">个文件  ",
             GetItemCount());
    return caption;
}
