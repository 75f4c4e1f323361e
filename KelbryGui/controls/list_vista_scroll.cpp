// Geometry, hit tests and scrolling of the owner-drawn list.
#include "controls/list_vista_parts.h"

// ---- geometry -----------------------------------------------------------------------------

template <class T>
RECT CVistaStyleListImpl<T>::ClientRect() const {
    // Stays all zero while there is no window, so callers see an area without width or height.
    RECT client = {};
    if (this->m_hWnd) ::GetClientRect(this->m_hWnd, &client);
    return client;
}

template <class T>
int CVistaStyleListImpl<T>::GetTopIndex() const {
    return rowHeight_ > 0 ? scrollY_ / rowHeight_ : 0;
}

template <class T>
int CVistaStyleListImpl<T>::GetVisibleRowCount(BOOL partial) const {
    if (rowHeight_ <= 0) return 1;
    int height = ClientRect().bottom - RowsTop();
    int count = height / rowHeight_;
    if (partial && height > 0 && height % rowHeight_) ++count;
    return count < 1 ? 1 : count;
}

template <class T>
BOOL CVistaStyleListImpl<T>::HitTest(int x, int y, int& row, int& position) const {
    row = -1;
    position = -1;
    if (y < RowsTop() || rowHeight_ <= 0) return FALSE;
    int candidate = GetTopIndex() + (y - RowsTop()) / rowHeight_;
    if (candidate < 0 || candidate >= pT()->GetItemCount()) return FALSE;
    row = candidate;
    int left = -scrollX_;
    for (int i = 0; i < GetColumnCount(); ++i) {
        int right = left + columns_[i].width;
        if (x > left && x < right) {
            position = i;
            return TRUE;
        }
        left = right;
    }
    return FALSE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::HitTestHeader(int x, int y, int& position, BOOL& divider) const {
    position = -1;
    divider = FALSE;
    if (headerHeight_ <= 0 || y < 0 || y >= headerHeight_) return FALSE;
    int left = -scrollX_;
    int count = GetColumnCount();
    for (int i = 0; i < count; ++i) {
        int right = left + columns_[i].width;
        if (x >= right - 5 && x <= right + 4) {
            int owner = i;
            if (x > right)
                while (owner + 1 < count && columns_[owner + 1].width == 0) ++owner;
            position = owner;
            divider = TRUE;
            return TRUE;
        }
        if (x > left && x < right) {
            position = i;
            return TRUE;
        }
        left = right;
    }
    return FALSE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetItemRect(int row, int position, RECT& rect) const {
    int top = GetTopIndex();
    if (row < top || row >= top + GetVisibleRowCount(TRUE)) return FALSE;
    RECT client = ClientRect();
    rect.top = RowsTop() + (row - top) * rowHeight_;
    rect.bottom = rect.top + rowHeight_;
    rect.left = client.left;
    rect.right = std::min<LONG>(client.right, totalWidth_ - 1 - scrollX_);
    if (position >= 0) {
        RECT header;
        if (!GetHeaderItemRect(position, header)) return FALSE;
        rect.left = header.left;
        rect.right = header.right;
    }
    return TRUE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::IsItemVisible(int row, int position, BOOL partial) const {
    int top = GetTopIndex();
    if (row < top || row >= top + GetVisibleRowCount(partial)) return FALSE;
    if (focusSubItem_ && position >= 0) {
        RECT cell, client = ClientRect();
        if (!GetHeaderItemRect(position, cell)) return FALSE;
        if (cell.left < client.left || cell.right > client.right) return FALSE;
    }
    return TRUE;
}

template <class T>
void CVistaStyleListImpl<T>::EnsureVisible(int row, int position) {
    if (row < 0 || row >= pT()->GetItemCount() || this->m_hWnd == nullptr) return;
    if (IsItemVisible(row, position, FALSE)) return;
    HideTitleTip();
    int top = GetTopIndex();
    int full = GetVisibleRowCount(FALSE);
    int rowsHeight = ClientRect().bottom - RowsTop();
    if (row < top || rowHeight_ > rowsHeight) UpdateVScroll(row * rowHeight_);
    else if (row >= top + full) UpdateVScroll((row - full + 1) * rowHeight_);
    if (focusSubItem_ && position >= 0) {
        RECT cell, client = ClientRect();
        if (GetHeaderItemRect(position, cell)) {
            if (cell.right - cell.left > client.right || cell.left < client.left) UpdateHScroll(scrollX_ + cell.left);
            else if (cell.right > client.right) UpdateHScroll(scrollX_ + (cell.right - client.right));
        }
    }
    this->Invalidate();
}

// Does nothing for rows outside the view, so callers need not check first.
template <class T>
void CVistaStyleListImpl<T>::InvalidateItem(int row, int position) {
    RECT rect;
    if (this->m_hWnd && GetItemRect(row, position, rect)) this->InvalidateRect(&rect, FALSE);
}

// ---- scrolling ----------------------------------------------------------------------------

template <class T>
int CVistaStyleListImpl<T>::MaxScrollY() const {
    int rows = pT()->GetItemCount() + (headerHeight_ < 0 ? 1 : 0);
    int range = headerHeight_ + rows * rowHeight_;
    int page = ClientRect().bottom - headerHeight_;
    if (page + headerHeight_ >= range) return 0;
    return std::max(0, range - page + 1);
}

template <class T>
int CVistaStyleListImpl<T>::MaxScrollX() const {
    int width = ClientRect().right;
    return totalWidth_ > width ? totalWidth_ - width : 0;
}

template <class T>
void CVistaStyleListImpl<T>::SetScrollY(int y) {
    scrollY_ = std::max(0, std::min(y, MaxScrollY()));
}

template <class T>
void CVistaStyleListImpl<T>::SetScrollX(int x) {
    scrollX_ = std::max(0, std::min(x, MaxScrollX()));
}

// A bar that already holds these figures is left alone: every change is a trip to the window
// system, and a bar that comes or goes lays the whole list out again.
template <class T>
void CVistaStyleListImpl<T>::ApplyScrollInfo(int bar, const SCROLLINFO& info) {
    SCROLLINFO now = {sizeof(now), SIF_RANGE | SIF_PAGE | SIF_POS};
    if (this->GetScrollInfo(bar, &now) && now.nMin == info.nMin && now.nMax == info.nMax && now.nPage == info.nPage &&
        now.nPos == info.nPos)
        return;
    SCROLLINFO copy = info;
    this->SetScrollInfo(bar, &copy, TRUE);
}

// A list without a client area (not laid out yet) has nothing to scroll; its first size sets
// the bars.
template <class T>
bool CVistaStyleListImpl<T>::HasClientArea() const {
    RECT client = ClientRect();
    return client.right > 0 && client.bottom > 0;
}

template <class T>
void CVistaStyleListImpl<T>::UpdateVScroll(int position) {
    if (position >= 0) SetScrollY(position);
    else SetScrollY(scrollY_);
    if (!vScrollUpdates_ || this->m_hWnd == nullptr || inScrollUpdate_ || !HasClientArea()) return;
    inScrollUpdate_ = true;
    int rows = pT()->GetItemCount() + (headerHeight_ < 0 ? 1 : 0);
    int range = headerHeight_ + rows * rowHeight_;
    int page = ClientRect().bottom - headerHeight_;
    if (noScrollBars_) {  // the list still scrolls (keys, EnsureVisible), it shows no bar
        inScrollUpdate_ = false;
        return;
    }
    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS};
    if (page + headerHeight_ >= range) {
        info.nMax = 0;
        info.nPage = 0;
        scrollY_ = 0;
    } else {
        info.nMax = range;
        info.nPage = static_cast<UINT>(std::max(page, 0));
    }
    info.nPos = scrollY_;
    ApplyScrollInfo(SB_VERT, info);
    SetScrollY(scrollY_);
    inScrollUpdate_ = false;
    HideTitleTip();
}

template <class T>
void CVistaStyleListImpl<T>::UpdateHScroll(int position) {
    if (position >= 0) SetScrollX(position);
    else SetScrollX(scrollX_);
    if (!hScrollUpdates_ || this->m_hWnd == nullptr || inScrollUpdate_ || !HasClientArea()) return;
    inScrollUpdate_ = true;
    int page = ClientRect().right;
    if (noScrollBars_) {
        inScrollUpdate_ = false;
        return;
    }
    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS};
    if (page >= totalWidth_) {
        info.nMax = 0;
        info.nPage = 0;
        scrollX_ = 0;
    } else {
        info.nMax = totalWidth_ - 1;
        info.nPage = static_cast<UINT>(page);
    }
    info.nPos = scrollX_;
    ApplyScrollInfo(SB_HORZ, info);
    SetScrollX(scrollX_);
    inScrollUpdate_ = false;
    HideTitleTip();
}

template <class T>
void CVistaStyleListImpl<T>::ResetScrollBars() {
    UpdateVScroll(-1);
    UpdateHScroll(-1);
}

template <class T>
void CVistaStyleListImpl<T>::SaveScrollPos() {
    savedScrollY_ = scrollY_;
    vScrollUpdates_ = false;
}

template <class T>
void CVistaStyleListImpl<T>::RestoreScrollPos() {
    vScrollUpdates_ = true;
    UpdateVScroll(savedScrollY_);
    if (this->m_hWnd) this->Invalidate();
}

// The thumb's tracking position in *position, when it differs from the one there.
template <class T>
bool CVistaStyleListImpl<T>::ThumbMoved(int bar, int* position) {
    // Asks the bar for the position because the scroll message carries only 16 bits of it, too few
    // for a long list measured in pixels.
    SCROLLINFO info = {sizeof(info), SIF_TRACKPOS};
    this->GetScrollInfo(bar, &info);
    if (info.nTrackPos == *position) return false;
    *position = info.nTrackPos;
    return true;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int position = scrollY_;
    int page = ClientRect().bottom - RowsTop();
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            position = std::max(0, position - rowHeight_);
            break;
        case SB_LINEDOWN:
            position += rowHeight_;
            break;
        case SB_PAGEUP:
            position = std::max(0, position - page);
            break;
        case SB_PAGEDOWN:
            position += page;
            break;
        case SB_TOP:
            position = 0;
            break;
        case SB_BOTTOM:
            position = pT()->GetItemCount() * rowHeight_;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            if (!ThumbMoved(SB_VERT, &position)) return 0;
            break;
        default:
            return 0;
    }
    UpdateVScroll(position);
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnHScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int position = scrollX_;
    int last = std::max(0, totalWidth_ - 1);
    switch (LOWORD(wParam)) {
        case SB_LINELEFT:
            position = std::max(0, position - 5);
            break;
        case SB_LINERIGHT:
            position = std::min(last, position + 5);
            break;
        case SB_PAGELEFT:
            position = std::max(0, position - static_cast<int>(ClientRect().right));
            break;
        case SB_PAGERIGHT:
            position += ClientRect().right;
            break;
        case SB_LEFT:
            position = 0;
            break;
        case SB_RIGHT:
            position = totalWidth_;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            if (!ThumbMoved(SB_HORZ, &position)) return 0;
            break;
        default:
            return 0;
    }
    UpdateHScroll(position);
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    int steps = delta * static_cast<int>(wheelLines_) / WHEEL_DELTA;
    int position = scrollY_ - steps * rowHeight_;
    if (position < 0) position = 0;
    UpdateVScroll(position);
    this->Invalidate();
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::StretchColumns() {
    int width = ClientRect().right;
    int stretchCount = 0, others = 0, total = 0;
    for (const ListColumn& column : columns_) {
        total += column.width;
        if (column.stretch) ++stretchCount;
        else others += column.width;
    }
    if (stretchCount == 0 || total >= width) return;
    int share = (width - others) / stretchCount;
    for (ListColumn& column : columns_)
        if (column.stretch) column.width = share;
    RecomputeTotalWidth();
}

// The members defined here, for the list type the program uses.
template RECT VistaList::ClientRect() const;
template int VistaList::GetTopIndex() const;
template int VistaList::GetVisibleRowCount(BOOL) const;
template BOOL VistaList::HitTest(int, int, int&, int&) const;
template BOOL VistaList::HitTestHeader(int, int, int&, BOOL&) const;
template BOOL VistaList::GetItemRect(int, int, RECT&) const;
template BOOL VistaList::IsItemVisible(int, int, BOOL) const;
template void VistaList::EnsureVisible(int, int);
template void VistaList::InvalidateItem(int, int);
template int VistaList::MaxScrollY() const;
template int VistaList::MaxScrollX() const;
template void VistaList::SetScrollY(int);
template void VistaList::SetScrollX(int);
template bool VistaList::HasClientArea() const;
template void VistaList::ApplyScrollInfo(int, const SCROLLINFO&);
template void VistaList::UpdateVScroll(int);
template void VistaList::UpdateHScroll(int);
template void VistaList::ResetScrollBars();
template void VistaList::SaveScrollPos();
template void VistaList::RestoreScrollPos();
template bool VistaList::ThumbMoved(int, int*);
template LRESULT VistaList::OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
template LRESULT VistaList::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
template void VistaList::StretchColumns();
