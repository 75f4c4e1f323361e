#include "cloud/virus_list_view_ctrl.h"

#include "cloud/engine_row_links.h"
#include "cloud/global_format.h"
#include "controls/drawing_helpers.h"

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
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, colour);
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, old);
}

// A font of its own, like the engine list's, made once for the program's life.
HFONT VerdictNameFont() {
    static HFONT font = [] {
        LOGFONTW lf;
        GetMessageBoxLogFont(&lf);
        lf.lfUnderline = TRUE;
        return ::CreateFontIndirectW(&lf);
    }();
    return font;
}

}  // namespace

void CVirusListViewCtrl::SetUpVerdictColumns() {
    SetFocusSubItem(FALSE);
    SetSingleSelect(TRUE);
    SetItemHeight(48);
    ShowHeader(FALSE);
    AddColumn(L"SOFT", 280, -1, FALSE, kListCellCustom);
    // Zero width hides these columns, while their texts stay readable through GetItemText.
    for (LPCWSTR title : {L"IOCN", L"CNT", L"VIURS", L"TIME"}) AddColumn(title, 0, -1, TRUE);
}

void CVirusListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    if (GetColumnIndex(position) != 0) return;
    std::wstring name = GetItemText(row, 0), flag = GetItemText(row, 2), virus = GetItemText(row, 3),
                 time = GetItemText(row, 4);
    int icon = _wtoi(GetItemText(row, 1).c_str());
    RECT w = cell;
    w.left += 2, w.top += 2, w.right -= 1;
    Fill(dc, w, RGB(136, 203, 245));
    ::InflateRect(&w, -1, -1);
    Fill(dc, w, RGB(255, 255, 255));
    ::InflateRect(&w, -1, -1);
    Fill(dc, w, row % 2 == 0 ? RGB(222, 239, 255) : RGB(255, 255, 255));
    DrawEngineIcon(dc, icon, w.left + 2, w.top + 2);
    bool clean = flag == L"0";
    COLORREF status = clean ? RGB(0, 153, 51) : RGB(255, 0, 0);
    int x0 = w.left + 30, y = w.top;
    HFONT font = GetItemFont(row, 0);
    ::SetBkMode(dc, TRANSPARENT);
    Text(dc, VerdictNameFont(), IsItemSelected(row) ? RGB(0, 0, 255) : RGB(0, 0, 0), x0, y + 4, name);
    Text(dc, font, RGB(0, 0, 0), x0, y + 22, L"病毒名称:");
    Text(dc, font, RGB(0, 0, 0), x0, y + 38, L"病毒库时间:");
    Text(dc, font, status, x0 + 100, y + 4, clean ? L"未发现病毒" : L"发现1个病毒");
    RECT virusRect = {x0 + 60, y + 22, w.right - 5, y + 40};
    HGDIOBJ old = ::SelectObject(dc, font);
    ::DrawTextW(dc, virus.c_str(), -1, &virusRect, DT_WORD_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(dc, old);
    Text(dc, font, RGB(0, 0, 0), x0 + 65, y + 38, time);
}

LRESULT CVirusListViewCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    SetColumnWidth(GetColumnPosition(0), static_cast<short>(LOWORD(lParam)));
    handled = FALSE;
    return 0;
}

LRESULT CVirusListViewCtrl::OnButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    OpenEngineLinkOnPress(*this, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    handled = FALSE;
    return 0;
}

LRESULT CVirusListViewCtrl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    SetEngineLinkCursor(*this, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, m_cursorHand);
    handled = FALSE;
    return 0;
}

LRESULT CVirusListViewCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    handled = FALSE;
    return 0;
}

LRESULT CVirusListViewCtrl::OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    SendDoubleClickToParent(m_hWnd);
    return 0;
}
