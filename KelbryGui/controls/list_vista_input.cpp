// Mouse and keyboard of the owner-drawn list: selection by clicks, bands and keys, hot cells, tips,
// resizing columns and typing ahead.
#include "controls/global_command_bar.h"
#include "controls/list_vista_parts.h"

using namespace list_vista;

namespace {

const UINT_PTR kRowToolId = 1000;
const int kTypeAheadPause = 800;

}  // namespace

// ---- mouse --------------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::HideTitleTip() {
    m_titleTip.Hide();
    m_tipRow = m_tipColumn = -1;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HideTitleTip();
    m_pressPoint = point;
    m_bandAnchor = {point.x + m_scrollX, point.y + m_scrollY};
    m_buttonDown = true;
    this->Invalidate();
    this->SetFocus();
    this->SetCapture();

    int position;
    BOOL divider;
    if (HitTestHeader(point.x, point.y, position, divider)) {
        if (divider) {
            if (!m_columns[position].fixed) {
                ::SetCursor(m_cursorSize);
                POINT screen = point;
                this->ClientToScreen(&screen);
                m_resizeColumn = position;
                m_resizeStartWidth = m_columns[position].width;
                m_resizeReferenceX = screen.x;
            }
        } else {
            m_pressedColumn = position;
        }
        return 0;
    }
    if (point.y < RowsTop()) return 0;
    int row;
    if (!HitTest(point.x, point.y, row, position) && row < 0) {
        m_anchor = -1;
        return 0;
    }
    if (m_groupMode && pT()->IsGroupRow(row)) return 0;
    UINT modifiers = static_cast<UINT>(wParam) & (MK_SHIFT | MK_CONTROL);
    bool plainInMulti = modifiers == 0 && IsItemSelected(row) && m_selection.size() >= 2;
    if (!plainInMulti) SelectItem(row, position, modifiers);
    if (position >= 0 && pT()->GetItemType(row, m_columns[position].creationIndex) == kListCellLink) {
        ::SetCursor(m_cursorHand);
        Notify(kListNotifyLinkClick, row, position);
    }
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    bool wasResizing = m_resizeColumn >= 0;
    int pressed = m_pressedColumn;
    m_buttonDown = false;
    m_resizeColumn = -1;
    m_pressedColumn = -1;
    if (m_resizeTimer) {
        this->KillTimer(kListTimerResize);
        m_resizeTimer = false;
    }
    if (!wasResizing && pressed >= 0) OnHeaderClick(pressed);
    this->Invalidate();
    if (m_rubberBand) {
        m_rubberBand = false;
        this->KillTimer(kListTimerRubberBand);
        return 0;
    }
    int row, position;
    HitTest(point.x, point.y, row, position);
    if (row >= 0 && !(m_groupMode && pT()->IsGroupRow(row)) && IsItemSelected(row) && m_selection.size() >= 2 &&
        (wParam & (MK_SHIFT | MK_CONTROL)) == 0)
        SelectItem(row, position, 0);
    Notify(kListNotifyClick, row, position);
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int row, position;
    HitTest(point.x, point.y, row, position);
    if (row >= 0 && m_groupMode && pT()->IsGroupRow(row)) return 0;
    HideTitleTip();
    OnLButtonDown(WM_LBUTTONDOWN, 0, lParam, handled);
    handled = TRUE;
    int headerPosition;
    BOOL divider;
    if (HitTestHeader(point.x, point.y, headerPosition, divider) && divider) {
        // The press above started a resize; the double click sizes the column instead.
        m_resizeColumn = -1;
        pT()->AutoSizeColumn(headerPosition);
    }
    Notify(kListNotifyDoubleClick, row, position);
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnRButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    this->Invalidate();
    this->SetFocus();
    HideTitleTip();
    int row, position;
    HitTest(point.x, point.y, row, position);
    if (row >= 0 && !IsItemSelected(row) && !(m_groupMode && pT()->IsGroupRow(row)))
        SelectItem(row, position, static_cast<UINT>(wParam) & (MK_SHIFT | MK_CONTROL));
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int row, position;
    HitTest(point.x, point.y, row, position);
    if (row < 0) ResetSelection();
    if (row >= 0 && m_groupMode && pT()->IsGroupRow(row)) return 0;
    Notify(kListNotifyRightClick, row, position);
    if (row >= 0) ShowContextMenu(point);
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::ShowContextMenu(POINT client) {
    if (m_menuTarget == nullptr || m_menuId == 0) return;
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    if (bar.m_hWnd == nullptr || !::IsWindow(bar.m_hWnd)) return;
    HMENU menu = ::LoadMenuW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(m_menuId));
    if (menu == nullptr) return;
    HMENU popup = ::GetSubMenu(menu, 0);
    POINT screen = client;
    this->ClientToScreen(&screen);
    int command = popup != nullptr
                      ? bar.TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y)
                      : 0;
    ::DestroyMenu(menu);
    if (command != 0 && ::IsWindow(m_menuTarget))
        ::PostMessageW(m_menuTarget, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    m_trackingLeave = false;
    if (m_hotRow >= 0 || m_hotColumn >= 0) {
        m_hotRow = m_hotColumn = -1;
        this->Invalidate();
    }
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!(wParam & MK_LBUTTON) && m_buttonDown) {
        m_buttonDown = false;
        if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    }
    if (!m_trackingLeave) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, this->m_hWnd, 0};
        if (::TrackMouseEvent(&track)) m_trackingLeave = true;
    }
    if (m_buttonDown) {
        if (m_resizeColumn >= 0) {
            POINT screen = point;
            this->ClientToScreen(&screen);
            ResizeTo(screen.x);
            return 0;
        }
        if (m_pressedColumn >= 0) {
            if (std::abs(point.x - m_pressPoint.x) > 4 || std::abs(point.y - m_pressPoint.y) > 4) BeginHeaderDrag();
            return 0;
        }
        // A band starts in the rows area only; a press on the header is a resize or a drag.
        if (!m_singleSelect && !m_rubberBand && m_pressPoint.y >= RowsTop() &&
            (std::abs(point.x - m_pressPoint.x) > 3 || std::abs(point.y - m_pressPoint.y) > 3))
            m_rubberBand = true;
        if (m_rubberBand) UpdateRubberBand(point);
        return 0;
    }
    int position;
    BOOL divider;
    if (point.y >= 0 && point.y < RowsTop()) {
        HideTitleTip();
        if (HitTestHeader(point.x, point.y, position, divider) && divider && !m_columns[position].fixed)
            ::SetCursor(m_cursorSize);
        return 0;
    }
    int row;
    HitTest(point.x, point.y, row, position);
    if (row < 0) {
        UpdateHotCell(-1, -1);
        RemoveRowTooltip();
        HideTitleTip();
        return 0;
    }
    UpdateHotCell(row, position);
    UpdateRowTooltip(row);
    OfferTitleTip(row, position, point);
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::UpdateHotCell(int row, int position) {
    auto isLink = [this](int r, int p) {
        return r >= 0 && p >= 0 && p < GetColumnCount() &&
               pT()->GetItemType(r, m_columns[p].creationIndex) == kListCellLink;
    };
    if (row == m_hotRow && position == m_hotColumn) {
        if (isLink(row, position)) ::SetCursor(m_cursorHand);
        return;
    }
    if (isLink(m_hotRow, m_hotColumn)) InvalidateItem(m_hotRow, m_hotColumn);
    m_hotRow = row;
    m_hotColumn = position;
    if (isLink(row, position)) {
        InvalidateItem(row, position);
        ::SetCursor(m_cursorHand);
    }
}

template <class T>
void CVistaStyleListImpl<T>::UpdateRowTooltip(int row) {
    if (EnsureTooltip() == nullptr) return;
    std::wstring tip = pT()->GetRowTipText(row);
    if (tip.empty()) {
        RemoveRowTooltip();
        return;
    }
    if (tip.size() > 32767) tip.resize(32767);
    RECT rect = {};
    GetItemRect(row, -1, rect);
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = this->m_hWnd;
    tool.uId = kRowToolId;
    ::SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.rect = rect;
    tool.lpszText = const_cast<LPWSTR>(tip.c_str());
    ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    m_rowToolAdded = true;
}

template <class T>
void CVistaStyleListImpl<T>::RemoveRowTooltip() {
    if (m_tooltip == nullptr) return;
    ::SendMessageW(m_tooltip, TTM_ACTIVATE, FALSE, 0);
    if (!m_rowToolAdded) return;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = this->m_hWnd;
    tool.uId = kRowToolId;
    ::SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    m_rowToolAdded = false;
}

template <class T>
RECT CVistaStyleListImpl<T>::CellTextRect(int row, int position, const RECT& cell, int* imageLeft) const {
    RECT text = cell;
    text.left += position == 0 ? 4 : 3;
    text.left += 4;
    text.right -= 4;
    if (imageLeft) *imageLeft = text.left;
    int creation = m_columns[position].creationIndex;
    if (m_cellImages != nullptr && pT()->GetItemImage(row, creation) >= 0)
        text.left += IconSize(m_cellImages).cx + 4;
    return text;
}

template <class T>
void CVistaStyleListImpl<T>::OfferTitleTip(int row, int position, POINT mouse) {
    if (position < 0) {
        HideTitleTip();
        return;
    }
    if (row == m_tipRow && position == m_tipColumn && m_titleTip.IsShown()) return;
    RECT cell;
    if (!GetItemRect(row, position, cell)) return;
    cell.right -= 1;
    RECT text = CellTextRect(row, position, cell, nullptr);
    if (!::PtInRect(&text, mouse)) {
        HideTitleTip();
        return;
    }
    std::wstring value = pT()->GetItemText(row, m_columns[position].creationIndex);
    RECT screen = text;
    ::MapWindowPoints(this->m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    if (!value.empty() && m_titleTip.Show(screen, value, pT()->GetRowTipText(row))) {
        m_tipRow = row;
        m_tipColumn = position;
    } else {
        HideTitleTip();
    }
}

template <class T>
void CVistaStyleListImpl<T>::ResizeTo(int screenX) {
    int width = std::max(0, m_resizeStartWidth + (screenX - m_resizeReferenceX));
    bool hBar = MaxScrollX() > 0;
    if (hBar && m_scrollX >= MaxScrollX() && width < m_columns[m_resizeColumn].width) {
        if (!m_resizeTimer) {
            m_resizeTimer = true;
            m_resizeTimerX = screenX;
            this->SetTimer(kListTimerResize, 20);
        }
        return;
    }
    if (!m_resizeTimer) SetColumnWidth(m_resizeColumn, width);
}

template <class T>
void CVistaStyleListImpl<T>::OnResizeTick() {
    POINT mouse;
    ::GetCursorPos(&mouse);
    bool keepGoing = m_resizeColumn >= 0 && MaxScrollX() > 0 && mouse.x <= m_resizeTimerX;
    if (!keepGoing) {
        this->KillTimer(kListTimerResize);
        m_resizeReferenceX = mouse.x;
        if (m_resizeColumn >= 0) m_resizeStartWidth = m_columns[m_resizeColumn].width;
        m_resizeTimer = false;
        return;
    }
    if (mouse.x >= m_resizeReferenceX || m_scrollX < MaxScrollX()) return;
    int width = std::max(0, m_columns[m_resizeColumn].width + static_cast<int>(mouse.x - m_resizeTimerX));
    m_resizeStartWidth = width;
    SetColumnWidth(m_resizeColumn, width);
}

template <class T>
void CVistaStyleListImpl<T>::UpdateRubberBand(POINT mouse) {
    POINT current = {mouse.x + m_scrollX, mouse.y + m_scrollY};
    RECT band = {std::min(m_bandAnchor.x, current.x), std::min(m_bandAnchor.y, current.y),
                 std::max(m_bandAnchor.x, current.x), std::max(m_bandAnchor.y, current.y)};
    if (::IsRectEmpty(&band)) return;
    m_bandRect = band;
    m_selection.clear();
    m_anchor = -1;
    if (band.left < m_totalWidth && m_rowHeight > 0) {
        int first = std::max(0, static_cast<int>((band.top - RowsTop()) / m_rowHeight));
        int last = std::min(pT()->GetItemCount() - 1, static_cast<int>((band.bottom - RowsTop()) / m_rowHeight));
        if (band.bottom >= RowsTop())
            for (int i = first; i <= last; ++i) m_selection.insert(i);
        if (!m_selection.empty()) {
            m_anchor = *m_selection.begin();
            m_focusRow = *m_selection.rbegin();
        }
    }
    m_focusColumn = -1;
    this->SetTimer(kListTimerRubberBand, 100);
    DWORD now = ::GetTickCount();
    if (now - m_lastBandScroll > 90) {
        RECT client = ClientRect();
        int oldY = m_scrollY, oldX = m_scrollX;
        if (mouse.y < RowsTop()) this->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        else if (mouse.y > client.bottom) this->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        if (mouse.x < 0) this->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        else if (mouse.x > client.right) this->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        if (oldY != m_scrollY || oldX != m_scrollX) {
            m_lastBandScroll = now;
            if (m_scrollY < oldY) m_bandRect.top = std::min<LONG>(m_bandRect.top, m_scrollY + RowsTop());
            if (m_scrollY > oldY) m_bandRect.bottom = std::max<LONG>(m_bandRect.bottom, m_scrollY + client.bottom);
            if (m_scrollX < oldX) m_bandRect.left = std::min<LONG>(m_bandRect.left, m_scrollX);
            if (m_scrollX > oldX) m_bandRect.right = std::max<LONG>(m_bandRect.right, m_scrollX + client.right);
        }
    }
    this->Invalidate();
    this->UpdateWindow();
}

// ---- keyboard -----------------------------------------------------------------------------

template <class T>
LRESULT CVistaStyleListImpl<T>::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
    this->Invalidate();
    bool ctrl = ModifierDown(VK_CONTROL), shift = ModifierDown(VK_SHIFT);
    int row, column;
    GetFocusCell(row, column);
    int rows = pT()->GetItemCount();
    int columns = GetColumnCount();
    int newRow = row, newColumn = column;
    switch (wParam) {
    case VK_DOWN: newRow = std::min(row + 1, rows - 1); break;
    case VK_UP: newRow = std::max(row - 1, 0); break;
    case VK_NEXT: newRow = std::min(row - 1 + GetVisibleRowCount(FALSE), rows - 1); break;
    case VK_PRIOR: newRow = std::max(row - GetVisibleRowCount(FALSE) + 1, 0); break;
    case VK_HOME: newRow = 0; break;
    case VK_END: newRow = rows - 1; break;
    case VK_LEFT:
    case VK_RIGHT:
        if (!m_focusSubItem) {
            int step = ctrl ? 50 : 5;
            UpdateHScroll(std::max(0, m_scrollX + (wParam == VK_LEFT ? -step : step)));
            this->Invalidate();
            return 0;
        }
        newColumn = wParam == VK_LEFT ? std::max(column - 1, 0) : std::min(column + 1, columns - 1);
        break;
    case VK_TAB:
        if (ctrl) {
            Notify(kListNotifySelChanged, m_focusRow, m_focusColumn);
            return 0;
        }
        if (m_focusSubItem)
            newColumn = shift ? std::max(column - 1, 0) : std::min(column + 1, columns - 1);
        break;
    default:
        if (ctrl) {
            if (wParam == 'A' && !m_singleSelect) {
                for (int i = 0; i < rows; ++i) m_selection.insert(i);
                this->Invalidate();
            }
            return 0;
        }
        if (wParam >= 'A' && wParam <= 'Z') TypeAhead(static_cast<wchar_t>(wParam));
        return 0;
    }
    if (rows == 0) newRow = -1;
    SetFocusItem(newRow, newColumn);
    if (!ctrl && newRow >= 0) SelectItem(newRow, newColumn, shift ? MK_SHIFT : 0);
    Notify(kListNotifySelChanged, m_focusRow, m_focusColumn);
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::TypeAhead(wchar_t letter) {
    DWORD now = ::GetTickCount();
    int current, column;
    GetFocusCell(current, column);
    bool quick = m_typeAheadStarted && now - m_typeAheadTime < static_cast<DWORD>(kTypeAheadPause);
    int start;
    if (quick) {
        if (m_typeAhead.empty() || ::towupper(m_typeAhead[0]) != letter) m_typeAhead.push_back(letter);
        start = current + 1;
    } else {
        bool sameLetter = !m_typeAhead.empty() && ::towupper(m_typeAhead[0]) == letter;
        m_typeAhead.assign(1, letter);
        start = sameLetter ? current + 1 : 0;
    }
    m_typeAheadTime = now;
    m_typeAheadStarted = true;
    if (current < 0) start = 0;

    // The search column is the sort column (its cells by creation index), else the first one.
    int searchColumn = m_sortColumn >= 0 ? m_sortColumn : 0;
    int rows = pT()->GetItemCount();
    auto startsWith = [&](int row) {
        std::wstring text = pT()->GetItemText(row, searchColumn);
        if (text.size() < m_typeAhead.size()) return false;
        for (size_t i = 0; i < m_typeAhead.size(); ++i)
            if (::towupper(text[i]) != ::towupper(m_typeAhead[i])) return false;
        return true;
    };
    if (m_typeAhead.size() >= 2 && current >= 0 && startsWith(current)) return;
    if (start >= rows) start = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = pass == 0 ? start : 0; i < rows; ++i) {
            if (startsWith(i)) {
                SelectItem(i, m_focusColumn, 0);
                EnsureVisible(i, -1);
                return;
            }
        }
    }
}

// The members defined here, for the list type the program uses.
template void VistaList::HideTitleTip();
template LRESULT VistaList::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&);
template void VistaList::ShowContextMenu(POINT);
template LRESULT VistaList::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
template void VistaList::UpdateHotCell(int, int);
template void VistaList::UpdateRowTooltip(int);
template void VistaList::RemoveRowTooltip();
template RECT VistaList::CellTextRect(int, int, const RECT&, int*) const;
template void VistaList::OfferTitleTip(int, int, POINT);
template void VistaList::ResizeTo(int);
template void VistaList::OnResizeTick();
template void VistaList::UpdateRubberBand(POINT);
template LRESULT VistaList::OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
template void VistaList::TypeAhead(wchar_t);
