/*
 * Paints the engine rows of a list and turns mouse input on them into links, a hand cursor and a
 * double-click notice to the parent. The texts sit in hidden columns and are read by index while
 * the one visible column is drawn. The message handlers do their own part first and then leave the
 * message unhandled, so the base list still gets it.
 */
#include "cloud/soft_list_view_ctrl.h"

#include "cloud/engine_row_links.h"
#include "cloud/global_format.h"

#include <windowsx.h>

#include <cwchar>
#include <string>

namespace {

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void Text(HDC dc, HFONT font, COLORREF colour, int x, int y, const std::wstring& text) {
    // The previous font goes back in afterwards, so the DC does not keep this one selected.
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, colour);
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, old);
}

}  // namespace

void CSoftListViewCtrl::SetUpEngineColumns() {
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetItemHeight(35);
    SetBorder(FALSE);
    ShowHeader(FALSE);
    // The order of these calls fixes the indexes 0 to 3 that DrawCustomCell reads.
    AddColumn(L"SOFT", 280, -1, FALSE, kListCellCustom);
    AddColumn(L"IOCN", 0, -1, TRUE);
    AddColumn(L"VER", 0, -1, TRUE);
    AddColumn(L"CNT", 0, -1, TRUE);
}

void CSoftListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    if (GetColumnIndex(position) != 0) return;
    std::wstring name = GetItemText(row, 0), time = GetItemText(row, 2), count = GetItemText(row, 3);
    int icon = _wtoi(GetItemText(row, 1).c_str());
    RECT w = cell;
    w.left += 2, w.top += 2, w.right -= 1;
    // Two nested fills make a one-pixel frame: for a cell at 0,0 the colour starts at 2,2, the
    // white at 3,3, the icon at 8,8 and the name at 38,8.
    Fill(dc, w, count.empty() ? RGB(136, 203, 245) : RGB(235, 141, 141));
    ::InflateRect(&w, -1, -1);
    Fill(dc, w, RGB(255, 255, 255));
    ::InflateRect(&w, -1, -1);
    DrawEngineIcon(dc, icon, w.left + 4, w.top + 4);
    int x = w.left + 34, y = w.top + 4;
    ::SetBkMode(dc, TRANSPARENT);
    Text(dc, EngineNameFont(), IsItemSelected(row) ? RGB(0, 0, 255) : RGB(0, 0, 0), x, y, name);
    Text(dc, GetItemFont(row, 0), RGB(128, 128, 128), x, y + 17, time);
    if (!count.empty()) Text(dc, GetItemFont(row, 0), RGB(255, 0, 0), x + 60, y, FormatWide(L"发现%ls个病毒", count.c_str()));
}

LRESULT CSoftListViewCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    // The drawn column takes the whole client width, so its row frame follows the window.
    SetColumnWidth(GetColumnPosition(0), static_cast<short>(LOWORD(lParam)));
    handled = FALSE;
    return 0;
}

LRESULT CSoftListViewCtrl::OnButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    // The signed macros keep coordinates left of or above the client area negative.
    OpenEngineLinkOnPress(*this, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    handled = FALSE;
    return 0;
}

LRESULT CSoftListViewCtrl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    SetEngineLinkCursor(*this, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, m_cursorHand);
    handled = FALSE;
    return 0;
}

LRESULT CSoftListViewCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    handled = FALSE;
    return 0;
}

LRESULT CSoftListViewCtrl::OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    // The parent hears of the double click before the base list handles it.
    SendDoubleClickToParent(m_hWnd);
    return 0;
}
