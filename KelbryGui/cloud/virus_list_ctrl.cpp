#include "cloud/virus_list_ctrl.h"

#include "cloud/global_format.h"
#include "controls/list_columns.h"

#include <cwchar>
#include <string>

namespace {

// One drawn column; the others hold the row's data.
const ListColumnEntry kVerdictColumns[] = {
    {L"SOFT", 280, false, kListCellCustom},
    {L"IOCN", 0, true},
    {L"CNT", 0, true},
    {L"VIURS", 0, true},
    {L"TIME", 0, true},
};

}  // namespace

void CVirusListViewCtrl::SetUpVerdictColumns() {
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetItemHeight(48);
    ShowHeader(FALSE);
    AddColumns(*this, kVerdictColumns);
}

void CVirusListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    if (GetColumnIndex(position) != 0) return;
    // A font of its own, like the engine list's, made once for the program's life.
    static const HFONT nameFont = CreateUnderlinedNameFont();
    std::wstring name = GetItemText(row, 0), flag = GetItemText(row, 2), virus = GetItemText(row, 3),
                 time = GetItemText(row, 4);
    int icon = _wtoi(GetItemText(row, 1).c_str());
    RECT w = DrawRowFrame(dc, cell, RGB(136, 203, 245));
    FillSolid(dc, w, row % 2 == 0 ? RGB(222, 239, 255) : RGB(255, 255, 255));
    DrawEngineIcon(dc, icon, w.left + 2, w.top + 2);
    bool clean = flag == L"0";
    COLORREF status = clean ? RGB(0, 153, 51) : RGB(255, 0, 0);
    int x0 = w.left + 30, y = w.top;
    HFONT font = GetItemFont(row, 0);
    ::SetBkMode(dc, TRANSPARENT);
    DrawTextAt(dc, nameFont, IsItemSelected(row) ? RGB(0, 0, 255) : RGB(0, 0, 0), x0, y + 4, name);
    DrawTextAt(dc, font, RGB(0, 0, 0), x0, y + 22, L"病毒名称:");
    DrawTextAt(dc, font, RGB(0, 0, 0), x0, y + 38, L"病毒库时间:");
    DrawTextAt(dc, font, status, x0 + 100, y + 4, clean ? L"未发现病毒" : L"发现1个病毒");
    RECT virusRect = {x0 + 60, y + 22, w.right - 5, y + 40};
    HGDIOBJ old = ::SelectObject(dc, font);
    ::DrawTextW(dc, virus.c_str(), -1, &virusRect, DT_WORD_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(dc, old);
    DrawTextAt(dc, font, RGB(0, 0, 0), x0 + 65, y + 38, time);
}
