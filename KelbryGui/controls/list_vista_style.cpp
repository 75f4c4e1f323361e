// Window, set-up, columns, selection and window messages of the owner-drawn list.
#include "controls/list_vista_parts.h"

using namespace list_vista;

template <class T>
CVistaStyleListImpl<T>::CVistaStyleListImpl() = default;

template <class T>
CVistaStyleListImpl<T>::~CVistaStyleListImpl() {
    dragDrop_.Terminate();
    if (font_) ::DeleteObject(font_);
    if (fontUnderline_) ::DeleteObject(fontUnderline_);
    if (fontBold_) ::DeleteObject(fontBold_);
    if (background_) ::DeleteObject(background_);
    if (theme_) ::CloseThemeData(theme_);
    // The cursors are shared system cursors (LoadCursor), which are never destroyed.
}

// ---- set-up -------------------------------------------------------------------------------

template <class T>
BOOL CVistaStyleListImpl<T>::LoadSettings() {
    clrWindow_ = ::GetSysColor(COLOR_WINDOW);
    clrWindowText_ = ::GetSysColor(COLOR_WINDOWTEXT);
    clrHighlight_ = ::GetSysColor(COLOR_HIGHLIGHT);
    clrHighlightText_ = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    clrHeaderTop_ = SkinColour(SKIN_CLR_HEADER_TOP);
    clrSepDark_ = SkinColour(SKIN_CLR_HEADER_SEP_DARK);
    clrHeaderText_ = SkinColour(SKIN_CLR_HEADER_TEXT);
    clrSepLight_ = SkinColour(SKIN_CLR_HEADER_SEP_LIGHT);
    clrPressed_ = SkinColour(SKIN_CLR_HEADER_PRESSED);

    headerFormat_ = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"HEADERCLIPBOARDFORMAT"));
    UINT lines = 3;
    if (::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) wheelLines_ = lines;

    LOGFONTW lf;
    if (!GetMessageBoxLogFont(&lf)) return FALSE;
    HFONT font = ::CreateFontIndirectW(&lf);
    lf.lfUnderline = TRUE;
    HFONT underline = ::CreateFontIndirectW(&lf);
    lf.lfUnderline = FALSE;
    lf.lfWeight = FW_BOLD;
    HFONT bold = ::CreateFontIndirectW(&lf);
    if (font_) ::DeleteObject(font_);
    if (fontUnderline_) ::DeleteObject(fontUnderline_);
    if (fontBold_) ::DeleteObject(fontBold_);
    font_ = font;
    fontUnderline_ = underline;
    fontBold_ = bold;
    if (font == nullptr || underline == nullptr || bold == nullptr) return FALSE;

    HDC dc = ::GetDC(this->m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, font_);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, L"Height", 6, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(this->m_hWnd, dc);
    rowHeight_ = itemHeightBase_ + 12;
    int measured = size.cy + 10;
    headerHeight_ = headerHidden_ ? -1 : measured;
    if (this->m_hWnd == nullptr) return TRUE;

    dropArrows_.Prepare(this->m_hWnd, measured + 20);

    if (theme_) ::CloseThemeData(theme_);
    theme_ = ::OpenThemeData(this->m_hWnd, L"HEADER");

    COLORREF tipText = theme_ != nullptr ? ::GetSysColor(COLOR_WINDOWTEXT) : ::GetSysColor(COLOR_INFOTEXT);
    return titleTip_.Prepare(this->m_hWnd, ::GetSysColor(COLOR_INFOBK), tipText, font_);
}

template <class T>
void CVistaStyleListImpl<T>::SetFocusSubItem(BOOL on) {
    focusSubItem_ = on != FALSE;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetSingleSelect(BOOL on) {
    singleSelect_ = on != FALSE;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetItemHeight(int base) {
    itemHeightBase_ = base;
    LoadSettings();
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::ShowHeader(BOOL show) {
    headerHidden_ = !show;
    if (headerHidden_) {
        headerHeight_ = -1;
    } else if (headerHeight_ < 0) {
        LoadSettings();
    }
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetBorder(BOOL flag) {
    border_ = flag != FALSE;
    if (this->m_hWnd) {
        this->ModifyStyle(WS_CLIPCHILDREN, 0);
        this->ModifyStyleEx(WS_EX_STATICEDGE, 0);
        this->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        this->Invalidate();
    }
}

template <class T>
void CVistaStyleListImpl<T>::SetContextMenu(HWND target, UINT menuId) {
    if (target == nullptr || !::IsWindow(target)) return;
    menuTarget_ = target;
    menuId_ = menuId;
}

template <class T>
void CVistaStyleListImpl<T>::SetBackgroundImage(HBITMAP bitmap) {
    if (background_ != nullptr && background_ != bitmap) ::DeleteObject(background_);
    background_ = bitmap;
    backgroundPartSet_ = false;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetBackgroundImageRect(const RECT& rect) {
    backgroundPart_ = rect;
    if (backgroundPart_.left < 0) backgroundPart_.left = 0;
    if (backgroundPart_.top < 0) backgroundPart_.top = 0;
    backgroundPartSet_ = true;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetNoScrollBars(BOOL on) {
    noScrollBars_ = on != FALSE;
    if (this->m_hWnd) {
        if (noScrollBars_) this->ShowScrollBar(SB_BOTH, FALSE);
        this->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!noScrollBars_) ResetScrollBars();
        this->Invalidate();
    }
}

template <class T>
void CVistaStyleListImpl<T>::SetGroupMode(BOOL on, BOOL customDrawing) {
    groupMode_ = on != FALSE;
    customGroup_ = customDrawing != FALSE;
    if (this->m_hWnd) this->Invalidate();
}

// ---- columns ------------------------------------------------------------------------------

template <class T>
unsigned long CVistaStyleListImpl<T>::ValidateFlags(unsigned long flags) {
    if (flags & kListAlignCentre) flags &= ~(kListAlignLeft | kListAlignRight);
    if (flags & kListAlignRight) flags &= ~kListAlignLeft;
    return flags;
}

template <class T>
int CVistaStyleListImpl<T>::AddColumn(LPCWSTR title, int width, int image, BOOL fixed, int type, unsigned long flags) {
    ListColumn column;
    column.title = title != nullptr ? title : L"";
    column.width = width;
    column.image = image;
    column.fixed = fixed;
    column.type = type;
    column.flags = flags;
    return InsertColumn(column);
}

template <class T>
int CVistaStyleListImpl<T>::InsertColumn(const ListColumn& source) {
    ListColumn column = source;
    if (column.title.empty() && column.image >= 0) {
        column.flags |= kListAlignCentre;
        column.width = IconSize(headerImages_).cx + 5;
    }
    column.stretch = 0;
    column.flags = ValidateFlags(column.flags);
    column.creationIndex = static_cast<int>(columns_.size());
    try {
        columns_.push_back(column);
    } catch (...) {
        return -1;
    }
    RecomputeTotalWidth();
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
    return column.creationIndex;
}

template <class T>
BOOL CVistaStyleListImpl<T>::SetColumnFixed(int position, int value) {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    columns_[position].fixed = value;
    return TRUE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::SetColumnOption(int position, int value) {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    if (columns_[position].fixed) return TRUE;
    columns_[position].stretch = value;
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
    return TRUE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetColumn(int position, ListColumn& column) const {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    column = columns_[position];
    return TRUE;
}

template <class T>
int CVistaStyleListImpl<T>::GetColumnWidth(int position) const {
    return position >= 0 && position < GetColumnCount() ? columns_[position].width : 0;
}
template <class T>
int CVistaStyleListImpl<T>::GetColumnType(int position) const {
    return position >= 0 && position < GetColumnCount() ? columns_[position].type : 0;
}
template <class T>
unsigned long CVistaStyleListImpl<T>::GetColumnFlags(int position) const {
    return position >= 0 && position < GetColumnCount() ? columns_[position].flags : 0;
}
template <class T>
int CVistaStyleListImpl<T>::GetColumnIndex(int position) const {
    return position >= 0 && position < GetColumnCount() ? columns_[position].creationIndex : 0;
}
template <class T>
int CVistaStyleListImpl<T>::GetColumnPosition(int creationIndex) const {
    for (int i = 0; i < GetColumnCount(); ++i)
        if (columns_[i].creationIndex == creationIndex) return i;
    return -1;
}

template <class T>
BOOL CVistaStyleListImpl<T>::SetColumnWidth(int position, int width) {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    if (columns_[position].fixed) return TRUE;
    columns_[position].width = width < 0 ? 0 : width;
    RecomputeTotalWidth();
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
    return TRUE;
}

template <class T>
void CVistaStyleListImpl<T>::RecomputeTotalWidth() {
    int total = 0;
    for (const ListColumn& column : columns_) total += column.width;
    totalWidth_ = total;
}

template <class T>
int CVistaStyleListImpl<T>::GetTotalWidth(BOOL recompute) {
    if (recompute) RecomputeTotalWidth();
    return totalWidth_ - 1;
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetHeaderItemRect(int position, RECT& rect) const {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    int left = 0;
    for (int i = 0; i < position; ++i) left += columns_[i].width;
    rect.left = left - scrollX_;
    rect.right = rect.left + columns_[position].width;
    rect.top = 0;
    rect.bottom = headerHeight_ < 0 ? 0 : headerHeight_;
    return TRUE;
}

// ---- selection ----------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::SelectItem(int row, int column, UINT modifiers) {
    if (row < 0 || row >= pT()->GetItemCount()) return;
    bool range = !singleSelect_ && (modifiers & MK_SHIFT);
    bool toggle = (modifiers & MK_CONTROL) && (!(modifiers & MK_SHIFT) || singleSelect_);
    if (toggle) {
        if (singleSelect_) selection_.clear();
        bool wasSelected = selection_.count(row) != 0;
        if (wasSelected) selection_.erase(row);
        else selection_.insert(row);
        anchor_ = row;
        focusRow_ = row;
        focusColumn_ = selection_.size() <= 1 ? column : -1;
        if (!wasSelected) Notify(kListNotifySelChanged, focusRow_, focusColumn_);
    } else if (!range && selection_.size() == 1 && *selection_.begin() == row) {
        anchor_ = row;
        focusRow_ = row;
        focusColumn_ = column;
    } else {
        selection_.clear();
        if (range) {
            int from = anchor_ >= 0 && anchor_ < pT()->GetItemCount() ? anchor_ : row;
            int low = std::min(from, row), high = std::max(from, row);
            for (int i = low; i <= high; ++i) selection_.insert(i);
            anchor_ = from;
        } else {
            selection_.insert(row);
            anchor_ = row;
        }
        focusRow_ = row;
        focusColumn_ = selection_.size() == 1 ? column : -1;
        Notify(kListNotifySelChanged, focusRow_, focusColumn_);
    }
    int position = (focusSubItem_ && selection_.size() == 1) ? focusColumn_ : -1;
    if (this->m_hWnd && !IsItemVisible(row, position, FALSE)) this->SetTimer(kListTimerEnsureVisible, 250);
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetFocusCell(int& row, int& column) const {
    row = -1;
    column = -1;
    if (focusRow_ >= 0 && selection_.count(focusRow_)) row = focusRow_;
    else if (!selection_.empty()) row = *selection_.begin();
    if (row != -1 && focusSubItem_) column = focusColumn_;
    return row != -1;
}

template <class T>
void CVistaStyleListImpl<T>::SetFocusItem(int row, int column) {
    focusRow_ = row;
    focusColumn_ = column;
    EnsureVisible(row, column);
}

template <class T>
void CVistaStyleListImpl<T>::ResetSelection() {
    selection_.clear();
    anchor_ = focusRow_ = focusColumn_ = -1;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::Notify(int code, int row, int position) {
    if (this->m_hWnd == nullptr) return;
    ListNotify notify = {};
    notify.hdr.hwndFrom = this->m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(this->m_hWnd));
    notify.hdr.code = static_cast<UINT>(code);
    notify.item = row;
    notify.column = position >= 0 && position < GetColumnCount() ? columns_[position].creationIndex : 0;
    HWND parent = this->GetParent();
    if (parent != nullptr) ::SendMessageW(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

// ---- window messages ----------------------------------------------------------------------

template <class T>
LRESULT CVistaStyleListImpl<T>::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    pT()->LoadSkinResources();
    if (!LoadSettings()) return -1;
    this->ModifyStyle(WS_BORDER, WS_CLIPCHILDREN);
    this->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dragDrop_.Initialize(pT(), this->m_hWnd, headerFormat_);
    return 0;
}

// Pop-ups cost far more to make than child windows; the tooltip comes with the first mouse
// message, before it can have anything to show.
template <class T>
HWND CVistaStyleListImpl<T>::EnsureTooltip() {
    if (tooltip_ != nullptr || this->m_hWnd == nullptr) return tooltip_;
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                 0, 0, this->m_hWnd, nullptr, nullptr, nullptr);
    if (tooltip_ != nullptr) ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 32767);
    return tooltip_;
}

template <class T>
void CVistaStyleListImpl<T>::DestroyAuxiliaryWindows() {
    dropArrows_.DestroyArrows();
    titleTip_.DestroyTip();
    if (tooltip_ != nullptr && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    tooltip_ = nullptr;
    rowToolAdded_ = false;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    dragDrop_.Terminate();
    DestroyAuxiliaryWindows();
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    this->Invalidate();
    StretchColumns();
    ResetScrollBars();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnFocusChange(UINT, WPARAM, LPARAM, BOOL&) {
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnCancelMode(UINT, WPARAM, LPARAM, BOOL&) {
    if (buttonDown_ && ::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    buttonDown_ = false;
    HideTitleTip();
    dropArrows_.Hide();
    dragColumn_ = -1;
    pressedColumn_ = -1;
    dropPosition_ = -1;
    resizeColumn_ = -1;
    rubberBand_ = false;
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnSettingsChange(UINT, WPARAM, LPARAM, BOOL&) {
    LoadSettings();
    ResetScrollBars();
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (noScrollBars_) this->ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    HideTitleTip();
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnRelayMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (EnsureTooltip() != nullptr) {
        MSG msg = {this->m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
        ::GetCursorPos(&msg.pt);
        ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    handled = FALSE;
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (wParam) {
        case kListTimerResize:
            OnResizeTick();
            break;
        case kListTimerEnsureVisible: {
            this->KillTimer(kListTimerEnsureVisible);
            int position = (focusSubItem_ && selection_.size() == 1) ? focusColumn_ : -1;
            EnsureVisible(focusRow_, position);
            break;
        }
        case kListTimerRubberBand:
            if (!rubberBand_) {
                this->KillTimer(kListTimerRubberBand);
            } else {
                POINT mouse;
                ::GetCursorPos(&mouse);
                this->ScreenToClient(&mouse);
                UpdateRubberBand(mouse);
            }
            break;
        default:
            handled = FALSE;
    }
    return 0;
}

template class CVistaStyleListImpl<CVistaListCtrlData<ULONG_PTR>>;
