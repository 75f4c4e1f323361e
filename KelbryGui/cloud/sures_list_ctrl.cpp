/*
 * Lists files with their icons and shares the width among three visible columns. The full path
 * stays in a hidden column, from which the painting code fetches the file's icon. The columns must
 * be set up before rows are drawn or the window's size is applied to them.
 */
#include "cloud/sures_list_ctrl.h"

#include "cloud/skin_handles.h"
#include "controls/list_columns.h"

#include <shellapi.h>

namespace {

// The entries must stay in the order of RiskyColumn, whose values are used as indexes here.
const ListColumnEntry kRiskyColumns[] = {
    {L"文件名", 100, false, kListCellCustom},
    {L"Vellox指数", 60, false, kListCellText, kListAlignCentre},
    {L"拥有度", 60, false, kListCellText, kListAlignCentre},
    {L"路径", 0, true},
};

}  // namespace

void CSuresListViewCtrl::SetUpRiskyColumns(HWND menuTarget, UINT menuId) {
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetItemHeight(18);
    ShowHeader(TRUE);
    SetBorder(TRUE);
    AddColumns(*this, kRiskyColumns);
    SetContextMenu(menuTarget, menuId);
}

void CSuresListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    int column = GetColumnIndex(position);
    HGDIOBJ oldFont = ::SelectObject(dc, GetItemFont(row, column));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // The file's own small icon, else the skin's program icon; either is released after use.
    HICON small = nullptr;
    std::wstring path = GetItemText(row, kRiskyPath);
    // The handle decides, not the returned number alone: a failure can return a nonzero value and
    // still leave small null, which leads to the skin icon.
    if (path.empty() || ::ExtractIconExW(path.c_str(), 0, nullptr, &small, 1) == 0) small = nullptr;
    OwnedIcon icon(small ? small : static_cast<HICON>(skins_Queryobject(SKIN_OBJ_DEFAULT_PROCESS)));
    if (icon)
        ::DrawIconEx(dc, cell.left + 4, cell.top + (cell.bottom - cell.top - 16) / 2 + 2, icon.Get(), 16, 16, 0,
                     nullptr, DI_NORMAL);
    // The icon covers 4 to 20 from the cell's left edge, so the text begins 8 pixels after it.
    RECT text = {cell.left + 28, cell.top, cell.right, cell.bottom};
    std::wstring name = GetItemText(row, column);
    ::DrawTextW(dc, name.c_str(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(dc, oldFont);
}

LRESULT CSuresListViewCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    int width = static_cast<short>(LOWORD(lParam));
    // Integer division may leave a few pixels over: 403 gives 201, 100 and 100.
    SetColumnWidth(GetColumnPosition(kRiskyName), width / 2);
    SetColumnWidth(GetColumnPosition(kRiskyVellox), width / 4);
    SetColumnWidth(GetColumnPosition(kRiskyOwnership), width / 4);
    handled = FALSE;
    return 0;
}
