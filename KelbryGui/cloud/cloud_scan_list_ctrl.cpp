#include "cloud/cloud_scan_list_ctrl.h"

#include "controls/list_columns.h"

#include <skins/skins.h>

const wchar_t kScanResultScanning[] = L"扫描中...";
const wchar_t kScanResultUploading[] = L"上传中...";
const wchar_t kScanResultPreparing[] = L"准备上传...";
const wchar_t kScanResultClean[] = L"未发现病毒";

namespace {

const ListColumnEntry kEngineColumns[CCloudScanListctrl::kColumnCount] = {
    {L"杀毒引擎名称", 120, false, kListCellLink},
    {L"国别", 80},
    {L"引擎版本", 100},
    {L"病毒库版本", 100},
    {L"病毒库时间", 130},
    {L"最后更新时间", 130},
    {L"扫描结果", 200, false, kListCellCustom},
};

LPCWSTR TextOf(PMX_STRING text) { return rtlGetStringOrEmpty(text); }

}  // namespace

LPCWSTR PendingScanText() {
    LPCWSTR text = skins_QueryLangString(SKIN_TEXT_PENDING);
    return text ? text : L"";
}

bool IsScanProgressText(const std::wstring& text) {
    if (text.empty()) return false;
    return text == kScanResultScanning || text == kScanResultUploading || text == kScanResultPreparing ||
           text == PendingScanText();
}

bool IsCleanResultText(LPCWSTR text) { return text && _wcsicmp(text, CLOUDSEC_NOT_FOUND_TEXT) == 0; }

std::wstring FormatEngineTime(UINT64 seconds) {
    SYSTEMTIME local;
    if (!rtlUtcToLocalTime(static_cast<ULONG>(seconds), &local)) return std::wstring();
    PMX_STRING text = rtlFormatDateTime(&local);
    std::wstring result = rtlGetStringOrEmpty(text);
    ObrtlDereferenceObject(text);
    return result;
}

void CCloudScanListctrl::InitColumns() {
    SetItemHeight(16);
    SetFocusSubItem(TRUE);
    SetSingleSelect(TRUE);
    SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));  // the list owns it
    AddColumns(*this, kEngineColumns);
    if (IsWindow()) skins_EnableScrollbar(m_hWnd);
}

int CCloudScanListctrl::FindEngineRow(LPCWSTR name) const {
    if (!name) return -1;
    for (int row = 0; row < GetItemCount(); ++row) {
        const ListCell* cell = CellAt(row, kColumnEngine);
        if (cell && cell->text == name) return row;
    }
    return -1;
}

int CCloudScanListctrl::UpdateEngine(const CloudsecAntiItem* engine) {
    if (!engine) return -1;
    LPCWSTR name = TextOf(engine->EngineName);
    int row = FindEngineRow(name);
    if (row < 0) row = InsertItem(name, -1);
    if (row < 0) return -1;
    SetItemText(row, kColumnCountry, TextOf(engine->Country));
    SetItemText(row, kColumnEngineVersion, TextOf(engine->EngineVersion));
    SetItemText(row, kColumnDatabaseVersion, TextOf(engine->DatabaseVersion));
    SetItemText(row, kColumnDatabaseTime, FormatEngineTime(engine->DatabaseTime).c_str());
    SetItemText(row, kColumnLastUpdate, FormatEngineTime(engine->LastUpdateTime).c_str());
    return row;
}

void CCloudScanListctrl::SetAllResults(LPCWSTR text) {
    for (int row = 0; row < GetItemCount(); ++row) SetItemText(row, kColumnResult, text);
}

COLORREF CCloudScanListctrl::ResultColor(const std::wstring& text) {
    if (text == kScanResultClean) return skins_Querycolor(SKIN_CLR_LEVEL_SAFE);
    if (IsScanProgressText(text)) return skins_Querycolor(SKIN_CLR_SCAN_PROGRESS);
    return skins_Querycolor(SKIN_CLR_LEVEL_DANGER);
}

void CCloudScanListctrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    const int column = GetColumnIndex(position);
    if (column != kColumnResult) return;
    DrawCellTextInColour(dc, row, column, cell, ResultColor(GetItemText(row, column)),
                         DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}
