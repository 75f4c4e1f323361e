#include "cloud/engine_row_list_ctrl.h"

#include "app/shell_actions.h"
#include "cloud/skin_handles.h"
#include "controls/drawing_helpers.h"

#include <windowsx.h>

namespace {
constexpr int kIconLink = 32;
constexpr int kNameLinkWidth = 80, kNameLinkHeight = 20;
constexpr int kCell = 24;
}  // namespace

bool CEngineRowListCtrl::IsOnEngineLink(const RECT& row, POINT point) {
    RECT icon = {row.left, row.top, row.left + kIconLink, row.top + kIconLink};
    RECT name = {row.left + kIconLink, row.top, row.left + kIconLink + kNameLinkWidth, row.top + kNameLinkHeight};
    return ::PtInRect(&icon, point) || ::PtInRect(&name, point);
}

// The checks run in this order because rect is filled only by GetItemRect, which is asked only for
// a row of 0 or more. The index goes into row even when the answer is false.
bool CEngineRowListCtrl::SelectedRowLinkHit(POINT point, int* row) const {
    *row = GetSelectedIndex();
    RECT rect;
    return *row >= 0 && GetItemRect(*row, 0, rect) && IsOnEngineLink(rect, point);
}

// ------------------------------------------------------------------------------- drawing

void CEngineRowListCtrl::DrawEngineIcon(HDC dc, int index, int x, int y) {
    OwnedBitmap strip(QuerySkinBitmap(SKIN_OBJ_ENGINE_ICONS));
    // Without a strip the row simply has no icon. With one, index 3 copies the cell that starts at
    // x 72.
    if (!strip) return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, strip.Get());
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, x, y, kCell, kCell, memory, ClampEngineIconCell(index) * kCell, 0, kCell, kCell, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void CEngineRowListCtrl::FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

RECT CEngineRowListCtrl::DrawRowFrame(HDC dc, const RECT& cell, COLORREF border) {
    RECT w = cell;
    // A cell of (0, 0, 200, 40) gets its border at (2, 2, 199, 40) and its white area at (3, 3,
    // 198, 39); the caller gets (4, 4, 197, 38) to draw in.
    w.left += 2, w.top += 2, w.right -= 1;
    FillSolid(dc, w, border);
    ::InflateRect(&w, -1, -1);
    FillSolid(dc, w, RGB(255, 255, 255));
    ::InflateRect(&w, -1, -1);
    return w;
}

void CEngineRowListCtrl::DrawTextAt(HDC dc, HFONT font, COLORREF colour, int x, int y, const std::wstring& text) {
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetTextColor(dc, colour);
    ::TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(dc, old);
}

HFONT CEngineRowListCtrl::CreateUnderlinedNameFont() {
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    lf.lfUnderline = TRUE;
    return ::CreateFontIndirectW(&lf);
}

// ------------------------------------------------------------------------------ messages

LRESULT CEngineRowListCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    // SetColumnWidth takes a display position, so creation index 0 is translated first.
    SetColumnWidth(GetColumnPosition(0), static_cast<short>(LOWORD(lParam)));
    handled = FALSE;
    return 0;
}

LRESULT CEngineRowListCtrl::OnButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    int row;
    // A press on a row that is not selected yet opens nothing; the link works from the next press,
    // once the row is selected.
    if (SelectedRowLinkHit(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &row))
        OpenEngineInformation(GetItemText(row, 0).c_str());
    handled = FALSE;
    return 0;
}

LRESULT CEngineRowListCtrl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    int row;
    bool onLink = SelectedRowLinkHit(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &row);
    ::SetCursor(onLink && cursorHand_ ? cursorHand_ : ::LoadCursorW(nullptr, IDC_ARROW));
    handled = FALSE;
    return 0;
}

LRESULT CEngineRowListCtrl::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    handled = FALSE;
    return 0;
}

LRESULT CEngineRowListCtrl::OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    NMHDR header = {m_hWnd, static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd)), static_cast<UINT>(NM_DBLCLK)};
    ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return 0;
}
