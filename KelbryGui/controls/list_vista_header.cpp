// Sorting by a header click and moving columns by dragging their header.
#include "controls/list_vista_parts.h"

using namespace list_vista;

// ---- sorting ------------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::OnHeaderClick(int position) {
    if (position < 0 || position >= GetColumnCount()) return;
    int creation = columns_[position].creationIndex;
    if (creation == sortColumn_) {
        arrowState_ = ascending_ ? 1 : 2;
        ascending_ = !ascending_;
        pT()->ReverseItems();
    } else {
        sortColumn_ = creation;
        ascending_ = TRUE;
        arrowState_ = 2;
        pT()->Sort(creation, TRUE);
    }
    ResetSelection();
    if (this->m_hWnd) this->Invalidate();
}

// ---- header drag and drop -----------------------------------------------------------------

template <class T>
HBITMAP CVistaStyleListImpl<T>::PaintDragImage(int position, SIZE& size) {
    RECT cell;
    GetHeaderItemRect(position, cell);
    size = {cell.right - cell.left, cell.bottom - cell.top};
    if (size.cx <= 0 || size.cy <= 0) return nullptr;
    HDC screen = ::GetDC(this->m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
    ::ReleaseDC(this->m_hWnd, screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT local = {0, 0, size.cx, size.cy};
    if (theme_ != nullptr) {
        ::DrawThemeBackground(theme_, memory, HP_HEADERITEM, HIS_PRESSED, &local, nullptr);
    } else {
        FillSolid(memory, local, clrHeaderTop_);
        Line(memory, 0, 0, size.cx, 0, clrSepLight_);
        Line(memory, 0, 0, 0, size.cy, clrSepLight_);
        Line(memory, 0, size.cy - 1, size.cx, size.cy - 1, clrSepDark_);
        Line(memory, size.cx - 1, 0, size.cx - 1, size.cy, clrSepDark_);
    }
    DrawHeaderCaption(memory, position, local);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return bitmap;
}

template <class T>
void CVistaStyleListImpl<T>::BeginHeaderDrag() {
    HideTitleTip();
    int position = pressedColumn_;
    if (position < 0 || position >= GetColumnCount() || dragDrop_.data_ == nullptr) return;
    dragColumn_ = position;
    SIZE size = {};
    HBITMAP image = PaintDragImage(position, size);
    IDragSourceHelper* helper = nullptr;
    if (image != nullptr && SUCCEEDED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                                         IID_IDragSourceHelper, reinterpret_cast<void**>(&helper)))) {
        SHDRAGIMAGE drag = {};
        drag.sizeDragImage = size;
        drag.ptOffset = {size.cx / 2, size.cy / 2};
        drag.hbmpDragImage = image;
        drag.crColorKey = ::GetSysColor(COLOR_WINDOW);
        // The helper owns the bitmap once it has taken it.
        if (SUCCEEDED(helper->InitializeFromBitmap(&drag, dragDrop_.data_))) image = nullptr;
    }
    DWORD effect = DROPEFFECT_NONE;
    dragDrop_.Register();
    ::DoDragDrop(dragDrop_.data_, dragDrop_.source_, DROPEFFECT_MOVE, &effect);
    if (helper != nullptr) helper->Release();
    if (image != nullptr) ::DeleteObject(image);
    dropArrows_.Hide();
    if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    buttonDown_ = false;
    pressPoint_ = {};
    bandAnchor_ = {};
    pressedColumn_ = -1;
    dragColumn_ = -1;
    dropPosition_ = -1;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
BOOL CVistaStyleListImpl<T>::RenderHeaderData(FORMATETC format, STGMEDIUM* medium, BOOL) {
    if (format.cfFormat != headerFormat_ || medium == nullptr) return FALSE;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, 4);
    if (memory == nullptr) return FALSE;
    DWORD* words = static_cast<DWORD*>(::GlobalLock(memory));
    if (words == nullptr) {
        ::GlobalFree(memory);
        return FALSE;
    }
    // Window handles fit in 32 bits, also in 64-bit processes.
    *words = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(this->m_hWnd));
    ::GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return TRUE;
}

template <class T>
int CVistaStyleListImpl<T>::DropPositionAt(int x, int y) {
    dragHoverColumn_ = -1;
    if (headerHeight_ <= 0 || y < 0 || y >= headerHeight_) return -1;
    int count = GetColumnCount();
    for (int i = 0; i < count; ++i) {
        RECT cell;
        GetHeaderItemRect(i, cell);
        if (x >= cell.left && x < cell.right) {
            dragHoverColumn_ = i;
            return x >= (cell.left + cell.right) / 2 ? i + 1 : i;
        }
    }
    return -1;
}

template <class T>
DWORD CVistaStyleListImpl<T>::OnHeaderDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD, int x, int y) {
    if (format.cfFormat != headerFormat_ || medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr)
        return DROPEFFECT_NONE;
    if (::GlobalSize(medium.hGlobal) < 4) return DROPEFFECT_NONE;
    const DWORD* words = static_cast<const DWORD*>(::GlobalLock(medium.hGlobal));
    if (words == nullptr) return DROPEFFECT_NONE;
    DWORD source = *words;
    ::GlobalUnlock(medium.hGlobal);
    if (source != static_cast<DWORD>(reinterpret_cast<UINT_PTR>(this->m_hWnd)) || dragColumn_ < 0)
        return DROPEFFECT_NONE;
    int position = DropPositionAt(x, y);
    if (position < 0 || position == dragColumn_ || position == dragColumn_ + 1) {
        dropPosition_ = -1;
        dropArrows_.Hide();
        return DROPEFFECT_NONE;
    }
    dropPosition_ = position;
    int boundary;
    RECT cell;
    if (position < GetColumnCount()) {
        GetHeaderItemRect(position, cell);
        boundary = cell.left;
    } else {
        GetHeaderItemRect(GetColumnCount() - 1, cell);
        boundary = cell.right;
    }
    POINT screen = {boundary, headerHeight_ / 2};
    this->ClientToScreen(&screen);
    dropArrows_.ShowAt(screen.x, screen.y);
    return DROPEFFECT_MOVE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::OnHeaderDrop(FORMATETC& format, STGMEDIUM&, DWORD, int, int) {
    dropArrows_.Hide();
    if (format.cfFormat != headerFormat_ || dragColumn_ < 0 || dropPosition_ < 0) return FALSE;
    int target = dropPosition_;
    if (dragColumn_ < dragHoverColumn_ && target != 0) --target;
    dropPosition_ = -1;
    return MoveColumn(dragColumn_, target);
}

template <class T>
BOOL CVistaStyleListImpl<T>::MoveColumn(int from, int to) {
    if (from < 0 || from >= GetColumnCount()) return FALSE;
    ListColumn moved = columns_[from];
    columns_.erase(columns_.begin() + from);
    to = std::max(0, std::min(to, static_cast<int>(columns_.size())));
    columns_.insert(columns_.begin() + to, moved);
    if (this->m_hWnd) this->Invalidate();
    return TRUE;
}

template <class T>
void CVistaStyleListImpl<T>::OnHeaderDragLeave() {
    dropArrows_.Hide();
    dropPosition_ = -1;
}

// The members defined here, for the list type the program uses.
template void VistaList::OnHeaderClick(int);
template HBITMAP VistaList::PaintDragImage(int, SIZE&);
template void VistaList::BeginHeaderDrag();
template BOOL VistaList::RenderHeaderData(FORMATETC, STGMEDIUM*, BOOL);
template int VistaList::DropPositionAt(int, int);
template DWORD VistaList::OnHeaderDragOver(FORMATETC&, STGMEDIUM&, DWORD, int, int);
template BOOL VistaList::OnHeaderDrop(FORMATETC&, STGMEDIUM&, DWORD, int, int);
template BOOL VistaList::MoveColumn(int, int);
template void VistaList::OnHeaderDragLeave();
