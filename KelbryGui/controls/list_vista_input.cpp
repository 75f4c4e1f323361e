// Mouse and keyboard of the owner-drawn list: selection by clicks, bands and keys, hot cells, tips,
// resizing columns and typing ahead.
#include "controls/global_command_bar.h"
#include "controls/list_vista_parts.h"

using namespace list_vista;

namespace {

const UINT_PTR kRowToolId = 1000;
// In milliseconds: keys that follow each other faster than this build one prefix in TypeAhead.
const int kTypeAheadPause = 800;

}  // namespace

// ---- mouse --------------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::HideTitleTip() {
    titleTip_.Hide();
    tipRow_ = tipColumn_ = -1;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    HideTitleTip();
    pressPoint_ = point;
    bandAnchor_ = {point.x + scrollX_, point.y + scrollY_};
    buttonDown_ = true;
    this->Invalidate();
    this->SetFocus();
    this->SetCapture();

    int position;
    BOOL divider;
    if (HitTestHeader(point.x, point.y, position, divider)) {
        if (divider) {
            if (!columns_[position].fixed) {
                ::SetCursor(cursorSize_);
                POINT screen = point;
                this->ClientToScreen(&screen);
                resizeColumn_ = position;
                resizeStartWidth_ = columns_[position].width;
                resizeReferenceX_ = screen.x;
            }
        } else {
            pressedColumn_ = position;
        }
        return 0;
    }
    if (point.y < RowsTop()) return 0;
    int row;
    if (!HitTest(point.x, point.y, row, position) && row < 0) {
        anchor_ = -1;
        return 0;
    }
    if (groupMode_ && pT()->IsGroupRow(row)) return 0;
    UINT modifiers = static_cast<UINT>(wParam) & (MK_SHIFT | MK_CONTROL);
    bool plainInMulti = modifiers == 0 && IsItemSelected(row) && selection_.size() >= 2;
    if (!plainInMulti) SelectItem(row, position, modifiers);
    if (position >= 0 && pT()->GetItemType(row, columns_[position].creationIndex) == kListCellLink) {
        ::SetCursor(cursorHand_);
        Notify(kListNotifyLinkClick, row, position);
    }
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    bool wasResizing = resizeColumn_ >= 0;
    int pressed = pressedColumn_;
    buttonDown_ = false;
    resizeColumn_ = -1;
    pressedColumn_ = -1;
    if (resizeTimer_) {
        this->KillTimer(kListTimerResize);
        resizeTimer_ = false;
    }
    if (!wasResizing && pressed >= 0) OnHeaderClick(pressed);
    this->Invalidate();
    if (rubberBand_) {
        rubberBand_ = false;
        this->KillTimer(kListTimerRubberBand);
        return 0;
    }
    int row, position;
    HitTest(point.x, point.y, row, position);
    if (row >= 0 && !(groupMode_ && pT()->IsGroupRow(row)) && IsItemSelected(row) && selection_.size() >= 2 &&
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
    if (row >= 0 && groupMode_ && pT()->IsGroupRow(row)) return 0;
    HideTitleTip();
    OnLButtonDown(WM_LBUTTONDOWN, 0, lParam, handled);
    handled = TRUE;
    int headerPosition;
    BOOL divider;
    if (HitTestHeader(point.x, point.y, headerPosition, divider) && divider) {
        // The press above started a resize; the double click sizes the column instead.
        resizeColumn_ = -1;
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
    if (row >= 0 && !IsItemSelected(row) && !(groupMode_ && pT()->IsGroupRow(row)))
        SelectItem(row, position, static_cast<UINT>(wParam) & (MK_SHIFT | MK_CONTROL));
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnRButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int row, position;
    HitTest(point.x, point.y, row, position);
    if (row < 0) ResetSelection();
    if (row >= 0 && groupMode_ && pT()->IsGroupRow(row)) return 0;
    Notify(kListNotifyRightClick, row, position);
    if (row >= 0) ShowContextMenu(point);
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::ShowContextMenu(POINT client) {
    if (menuTarget_ == nullptr || menuId_ == 0) return;
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    if (bar.m_hWnd == nullptr || !::IsWindow(bar.m_hWnd)) return;
    HMENU menu = ::LoadMenuW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(menuId_));
    if (menu == nullptr) return;
    HMENU popup = ::GetSubMenu(menu, 0);
    POINT screen = client;
    this->ClientToScreen(&screen);
    int command = popup != nullptr ? bar.TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y) : 0;
    ::DestroyMenu(menu);
    if (command != 0 && ::IsWindow(menuTarget_)) ::PostMessageW(menuTarget_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    leaveTracked_ = false;
    if (hotRow_ >= 0 || hotColumn_ >= 0) {
        hotRow_ = hotColumn_ = -1;
        this->Invalidate();
    }
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!(wParam & MK_LBUTTON) && buttonDown_) {
        buttonDown_ = false;
        if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    }
    if (!leaveTracked_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, this->m_hWnd, 0};
        if (::TrackMouseEvent(&track)) leaveTracked_ = true;
    }
    if (buttonDown_) {
        if (resizeColumn_ >= 0) {
            POINT screen = point;
            this->ClientToScreen(&screen);
            ResizeTo(screen.x);
            return 0;
        }
        if (pressedColumn_ >= 0) {
            if (std::abs(point.x - pressPoint_.x) > 4 || std::abs(point.y - pressPoint_.y) > 4) BeginHeaderDrag();
            return 0;
        }
        // A band starts in the rows area only; a press on the header is a resize or a drag.
        if (!singleSelect_ && !rubberBand_ && pressPoint_.y >= RowsTop() &&
            (std::abs(point.x - pressPoint_.x) > 3 || std::abs(point.y - pressPoint_.y) > 3))
            rubberBand_ = true;
        if (rubberBand_) UpdateRubberBand(point);
        return 0;
    }
    int position;
    BOOL divider;
    if (point.y >= 0 && point.y < RowsTop()) {
        HideTitleTip();
        if (HitTestHeader(point.x, point.y, position, divider) && divider && !columns_[position].fixed)
            ::SetCursor(cursorSize_);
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
               pT()->GetItemType(r, columns_[p].creationIndex) == kListCellLink;
    };
    if (row == hotRow_ && position == hotColumn_) {
        if (isLink(row, position)) ::SetCursor(cursorHand_);
        return;
    }
    if (isLink(hotRow_, hotColumn_)) InvalidateItem(hotRow_, hotColumn_);
    hotRow_ = row;
    hotColumn_ = position;
    if (isLink(row, position)) {
        InvalidateItem(row, position);
        ::SetCursor(cursorHand_);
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
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.rect = rect;
    tool.lpszText = const_cast<LPWSTR>(tip.c_str());
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
    rowToolAdded_ = true;
}

template <class T>
void CVistaStyleListImpl<T>::RemoveRowTooltip() {
    if (tooltip_ == nullptr) return;
    ::SendMessageW(tooltip_, TTM_ACTIVATE, FALSE, 0);
    if (!rowToolAdded_) return;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = this->m_hWnd;
    tool.uId = kRowToolId;
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    rowToolAdded_ = false;
}

template <class T>
RECT CVistaStyleListImpl<T>::CellTextRect(int row, int position, const RECT& cell, int* imageLeft) const {
    RECT text = cell;
    text.left += position == 0 ? 4 : 3;
    text.left += 4;
    text.right -= 4;
    if (imageLeft) *imageLeft = text.left;
    int creation = columns_[position].creationIndex;
    if (cellImages_ != nullptr && pT()->GetItemImage(row, creation) >= 0) text.left += IconSize(cellImages_).cx + 4;
    return text;
}

template <class T>
void CVistaStyleListImpl<T>::OfferTitleTip(int row, int position, POINT mouse) {
    if (position < 0) {
        HideTitleTip();
        return;
    }
    if (row == tipRow_ && position == tipColumn_ && titleTip_.IsShown()) return;
    RECT cell;
    if (!GetItemRect(row, position, cell)) return;
    cell.right -= 1;
    RECT text = CellTextRect(row, position, cell, nullptr);
    if (!::PtInRect(&text, mouse)) {
        HideTitleTip();
        return;
    }
    std::wstring value = pT()->GetItemText(row, columns_[position].creationIndex);
    RECT screen = text;
    ::MapWindowPoints(this->m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    if (!value.empty() && titleTip_.Show(screen, value, pT()->GetRowTipText(row))) {
        tipRow_ = row;
        tipColumn_ = position;
    } else {
        HideTitleTip();
    }
}

template <class T>
void CVistaStyleListImpl<T>::ResizeTo(int screenX) {
    int width = std::max(0, resizeStartWidth_ + (screenX - resizeReferenceX_));
    bool hBar = MaxScrollX() > 0;
    if (hBar && scrollX_ >= MaxScrollX() && width < columns_[resizeColumn_].width) {
        if (!resizeTimer_) {
            resizeTimer_ = true;
            resizeTimerX_ = screenX;
            this->SetTimer(kListTimerResize, 20);
        }
        return;
    }
    if (!resizeTimer_) SetColumnWidth(resizeColumn_, width);
}

template <class T>
void CVistaStyleListImpl<T>::OnResizeTick() {
    POINT mouse;
    ::GetCursorPos(&mouse);
    bool keepGoing = resizeColumn_ >= 0 && MaxScrollX() > 0 && mouse.x <= resizeTimerX_;
    if (!keepGoing) {
        this->KillTimer(kListTimerResize);
        resizeReferenceX_ = mouse.x;
        if (resizeColumn_ >= 0) resizeStartWidth_ = columns_[resizeColumn_].width;
        resizeTimer_ = false;
        return;
    }
    if (mouse.x >= resizeReferenceX_ || scrollX_ < MaxScrollX()) return;
    int width = std::max(0, columns_[resizeColumn_].width + static_cast<int>(mouse.x - resizeTimerX_));
    resizeStartWidth_ = width;
    SetColumnWidth(resizeColumn_, width);
}

template <class T>
void CVistaStyleListImpl<T>::UpdateRubberBand(POINT mouse) {
    POINT current = {mouse.x + scrollX_, mouse.y + scrollY_};
    RECT band = {std::min(bandAnchor_.x, current.x), std::min(bandAnchor_.y, current.y),
                 std::max(bandAnchor_.x, current.x), std::max(bandAnchor_.y, current.y)};
    if (::IsRectEmpty(&band)) return;
    bandRect_ = band;
    selection_.clear();
    anchor_ = -1;
    if (band.left < totalWidth_ && rowHeight_ > 0) {
        int first = std::max(0, static_cast<int>((band.top - RowsTop()) / rowHeight_));
        int last = std::min(pT()->GetItemCount() - 1, static_cast<int>((band.bottom - RowsTop()) / rowHeight_));
        if (band.bottom >= RowsTop())
            for (int i = first; i <= last; ++i) selection_.insert(i);
        if (!selection_.empty()) {
            anchor_ = *selection_.begin();
            focusRow_ = *selection_.rbegin();
        }
    }
    focusColumn_ = -1;
    this->SetTimer(kListTimerRubberBand, 100);
    DWORD now = ::GetTickCount();
    if (now - lastBandScroll_ > 90) {
        RECT client = ClientRect();
        int oldY = scrollY_, oldX = scrollX_;
        if (mouse.y < RowsTop()) this->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        else if (mouse.y > client.bottom) this->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        if (mouse.x < 0) this->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        else if (mouse.x > client.right) this->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        if (oldY != scrollY_ || oldX != scrollX_) {
            lastBandScroll_ = now;
            if (scrollY_ < oldY) bandRect_.top = std::min<LONG>(bandRect_.top, scrollY_ + RowsTop());
            if (scrollY_ > oldY) bandRect_.bottom = std::max<LONG>(bandRect_.bottom, scrollY_ + client.bottom);
            if (scrollX_ < oldX) bandRect_.left = std::min<LONG>(bandRect_.left, scrollX_);
            if (scrollX_ > oldX) bandRect_.right = std::max<LONG>(bandRect_.right, scrollX_ + client.right);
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
        case VK_DOWN:
            newRow = std::min(row + 1, rows - 1);
            break;
        case VK_UP:
            newRow = std::max(row - 1, 0);
            break;
        case VK_NEXT:
            newRow = std::min(row - 1 + GetVisibleRowCount(FALSE), rows - 1);
            break;
        case VK_PRIOR:
            newRow = std::max(row - GetVisibleRowCount(FALSE) + 1, 0);
            break;
        case VK_HOME:
            newRow = 0;
            break;
        case VK_END:
            newRow = rows - 1;
            break;
        case VK_LEFT:
        case VK_RIGHT:
            if (!focusSubItem_) {
                int step = ctrl ? 50 : 5;
                UpdateHScroll(std::max(0, scrollX_ + (wParam == VK_LEFT ? -step : step)));
                this->Invalidate();
                return 0;
            }
            newColumn = wParam == VK_LEFT ? std::max(column - 1, 0) : std::min(column + 1, columns - 1);
            break;
        case VK_TAB:
            if (ctrl) {
                Notify(kListNotifySelChanged, focusRow_, focusColumn_);
                return 0;
            }
            if (focusSubItem_) newColumn = shift ? std::max(column - 1, 0) : std::min(column + 1, columns - 1);
            break;
        default:
            if (ctrl) {
                if (wParam == 'A' && !singleSelect_) {
                    for (int i = 0; i < rows; ++i) selection_.insert(i);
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
    Notify(kListNotifySelChanged, focusRow_, focusColumn_);
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::TypeAhead(wchar_t letter) {
    DWORD now = ::GetTickCount();
    int current, column;
    GetFocusCell(current, column);
    bool quick = typeAheadStarted_ && now - typeAheadTime_ < static_cast<DWORD>(kTypeAheadPause);
    int start;
    if (quick) {
        if (typeAhead_.empty() || ::towupper(typeAhead_[0]) != letter) typeAhead_.push_back(letter);
        start = current + 1;
    } else {
        bool sameLetter = !typeAhead_.empty() && ::towupper(typeAhead_[0]) == letter;
        typeAhead_.assign(1, letter);
        start = sameLetter ? current + 1 : 0;
    }
    typeAheadTime_ = now;
    typeAheadStarted_ = true;
    if (current < 0) start = 0;

    // The search column is the sort column (its cells by creation index), else the first one.
    int searchColumn = sortColumn_ >= 0 ? sortColumn_ : 0;
    int rows = pT()->GetItemCount();
    auto startsWith = [&](int row) {
        std::wstring text = pT()->GetItemText(row, searchColumn);
        if (text.size() < typeAhead_.size()) return false;
        for (size_t i = 0; i < typeAhead_.size(); ++i)
            if (::towupper(text[i]) != ::towupper(typeAhead_[i])) return false;
        return true;
    };
    if (typeAhead_.size() >= 2 && current >= 0 && startsWith(current)) return;
    if (start >= rows) start = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = pass == 0 ? start : 0; i < rows; ++i) {
            if (startsWith(i)) {
                SelectItem(i, focusColumn_, 0);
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
