// Window, set-up, columns, selection and window messages of the owner-drawn list.
#include "controls/list_vista_parts.h"

using namespace list_vista;

template <class T>
CVistaStyleListImpl<T>::CVistaStyleListImpl() = default;

template <class T>
CVistaStyleListImpl<T>::~CVistaStyleListImpl() {
    m_dragDrop.Terminate();
    if (m_font) ::DeleteObject(m_font);
    if (m_fontUnderline) ::DeleteObject(m_fontUnderline);
    if (m_fontBold) ::DeleteObject(m_fontBold);
    if (m_background) ::DeleteObject(m_background);
    if (m_theme) ::CloseThemeData(m_theme);
    // The cursors are shared system cursors (LoadCursor), which are never destroyed.
}

// ---- set-up -------------------------------------------------------------------------------

template <class T>
BOOL CVistaStyleListImpl<T>::LoadSettings() {
    m_clrWindow = ::GetSysColor(COLOR_WINDOW);
    m_clrWindowText = ::GetSysColor(COLOR_WINDOWTEXT);
    m_clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    m_clrHighlightText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_clrHeaderTop = SkinColour(SKIN_CLR_HEADER_TOP);
    m_clrSepDark = SkinColour(SKIN_CLR_HEADER_SEP_DARK);
    m_clrHeaderText = SkinColour(SKIN_CLR_HEADER_TEXT);
    m_clrSepLight = SkinColour(SKIN_CLR_HEADER_SEP_LIGHT);
    m_clrPressed = SkinColour(SKIN_CLR_HEADER_PRESSED);

    m_headerFormat = static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"HEADERCLIPBOARDFORMAT"));
    UINT lines = 3;
    if (::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) m_wheelLines = lines;

    LOGFONTW lf;
    if (!GetMessageBoxLogFont(&lf)) return FALSE;
    HFONT font = ::CreateFontIndirectW(&lf);
    lf.lfUnderline = TRUE;
    HFONT underline = ::CreateFontIndirectW(&lf);
    lf.lfUnderline = FALSE;
    lf.lfWeight = FW_BOLD;
    HFONT bold = ::CreateFontIndirectW(&lf);
    if (m_font) ::DeleteObject(m_font);
    if (m_fontUnderline) ::DeleteObject(m_fontUnderline);
    if (m_fontBold) ::DeleteObject(m_fontBold);
    m_font = font;
    m_fontUnderline = underline;
    m_fontBold = bold;
    if (font == nullptr || underline == nullptr || bold == nullptr) return FALSE;

    HDC dc = ::GetDC(this->m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, L"Height", 6, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(this->m_hWnd, dc);
    m_rowHeight = m_itemHeightBase + 12;
    int measured = size.cy + 10;
    m_headerHeight = m_headerHidden ? -1 : measured;
    if (this->m_hWnd == nullptr) return TRUE;

    m_dropArrows.Prepare(this->m_hWnd, measured + 20);

    if (m_theme) ::CloseThemeData(m_theme);
    m_theme = ::OpenThemeData(this->m_hWnd, L"HEADER");

    COLORREF tipText = m_theme != nullptr ? ::GetSysColor(COLOR_WINDOWTEXT) : ::GetSysColor(COLOR_INFOTEXT);
    return m_titleTip.Prepare(this->m_hWnd, ::GetSysColor(COLOR_INFOBK), tipText, m_font);
}

template <class T>
void CVistaStyleListImpl<T>::SetFocusSubItem(BOOL on) {
    m_focusSubItem = on != FALSE;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetSingleSelect(BOOL on) {
    m_singleSelect = on != FALSE;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetItemHeight(int base) {
    m_itemHeightBase = base;
    LoadSettings();
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::ShowHeader(BOOL show) {
    m_headerHidden = !show;
    if (m_headerHidden) {
        m_headerHeight = -1;
    } else if (m_headerHeight < 0) {
        LoadSettings();
    }
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetBorder(BOOL flag) {
    m_border = flag != FALSE;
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
    m_menuTarget = target;
    m_menuId = menuId;
}

template <class T>
void CVistaStyleListImpl<T>::SetBackgroundImage(HBITMAP bitmap) {
    if (m_background != nullptr && m_background != bitmap) ::DeleteObject(m_background);
    m_background = bitmap;
    m_backgroundPartSet = false;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetBackgroundImageRect(const RECT& rect) {
    m_backgroundPart = rect;
    if (m_backgroundPart.left < 0) m_backgroundPart.left = 0;
    if (m_backgroundPart.top < 0) m_backgroundPart.top = 0;
    m_backgroundPartSet = true;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::SetNoScrollBars(BOOL on) {
    m_noScrollBars = on != FALSE;
    if (this->m_hWnd) {
        if (m_noScrollBars) this->ShowScrollBar(SB_BOTH, FALSE);
        this->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!m_noScrollBars) ResetScrollBars();
        this->Invalidate();
    }
}

template <class T>
void CVistaStyleListImpl<T>::SetGroupMode(BOOL on, BOOL customDrawing) {
    m_groupMode = on != FALSE;
    m_customGroup = customDrawing != FALSE;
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
int CVistaStyleListImpl<T>::AddColumn(LPCWSTR title, int width, int image, BOOL fixed, int type,
                                      unsigned long flags) {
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
        column.width = IconSize(m_headerImages).cx + 5;
    }
    column.stretch = 0;
    column.flags = ValidateFlags(column.flags);
    column.creationIndex = static_cast<int>(m_columns.size());
    try {
        m_columns.push_back(column);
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
    m_columns[position].fixed = value;
    return TRUE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::SetColumnOption(int position, int value) {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    if (m_columns[position].fixed) return TRUE;
    m_columns[position].stretch = value;
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
    return TRUE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetColumn(int position, ListColumn& column) const {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    column = m_columns[position];
    return TRUE;
}

template <class T>
int CVistaStyleListImpl<T>::GetColumnWidth(int position) const {
    return position >= 0 && position < GetColumnCount() ? m_columns[position].width : 0;
}
template <class T>
int CVistaStyleListImpl<T>::GetColumnType(int position) const {
    return position >= 0 && position < GetColumnCount() ? m_columns[position].type : 0;
}
template <class T>
unsigned long CVistaStyleListImpl<T>::GetColumnFlags(int position) const {
    return position >= 0 && position < GetColumnCount() ? m_columns[position].flags : 0;
}
template <class T>
int CVistaStyleListImpl<T>::GetColumnIndex(int position) const {
    return position >= 0 && position < GetColumnCount() ? m_columns[position].creationIndex : 0;
}
template <class T>
int CVistaStyleListImpl<T>::GetColumnPosition(int creationIndex) const {
    for (int i = 0; i < GetColumnCount(); ++i)
        if (m_columns[i].creationIndex == creationIndex) return i;
    return -1;
}

template <class T>
BOOL CVistaStyleListImpl<T>::SetColumnWidth(int position, int width) {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    if (m_columns[position].fixed) return TRUE;
    m_columns[position].width = width < 0 ? 0 : width;
    RecomputeTotalWidth();
    ResetScrollBars();
    if (this->m_hWnd) this->Invalidate();
    return TRUE;
}

template <class T>
void CVistaStyleListImpl<T>::RecomputeTotalWidth() {
    int total = 0;
    for (const ListColumn& column : m_columns) total += column.width;
    m_totalWidth = total;
}

template <class T>
int CVistaStyleListImpl<T>::GetTotalWidth(BOOL recompute) {
    if (recompute) RecomputeTotalWidth();
    return m_totalWidth - 1;
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetHeaderItemRect(int position, RECT& rect) const {
    if (position < 0 || position >= GetColumnCount()) return FALSE;
    int left = 0;
    for (int i = 0; i < position; ++i) left += m_columns[i].width;
    rect.left = left - m_scrollX;
    rect.right = rect.left + m_columns[position].width;
    rect.top = 0;
    rect.bottom = m_headerHeight < 0 ? 0 : m_headerHeight;
    return TRUE;
}

// ---- selection ----------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::SelectItem(int row, int column, UINT modifiers) {
    if (row < 0 || row >= pT()->GetItemCount()) return;
    bool range = !m_singleSelect && (modifiers & MK_SHIFT);
    bool toggle = (modifiers & MK_CONTROL) && (!(modifiers & MK_SHIFT) || m_singleSelect);
    if (toggle) {
        if (m_singleSelect) m_selection.clear();
        bool wasSelected = m_selection.count(row) != 0;
        if (wasSelected)
            m_selection.erase(row);
        else
            m_selection.insert(row);
        m_anchor = row;
        m_focusRow = row;
        m_focusColumn = m_selection.size() <= 1 ? column : -1;
        if (!wasSelected) Notify(kListNotifySelChanged, m_focusRow, m_focusColumn);
    } else if (!range && m_selection.size() == 1 && *m_selection.begin() == row) {
        m_anchor = row;
        m_focusRow = row;
        m_focusColumn = column;
    } else {
        m_selection.clear();
        if (range) {
            int from = m_anchor >= 0 && m_anchor < pT()->GetItemCount() ? m_anchor : row;
            int low = std::min(from, row), high = std::max(from, row);
            for (int i = low; i <= high; ++i) m_selection.insert(i);
            m_anchor = from;
        } else {
            m_selection.insert(row);
            m_anchor = row;
        }
        m_focusRow = row;
        m_focusColumn = m_selection.size() == 1 ? column : -1;
        Notify(kListNotifySelChanged, m_focusRow, m_focusColumn);
    }
    int position = (m_focusSubItem && m_selection.size() == 1) ? m_focusColumn : -1;
    if (this->m_hWnd && !IsItemVisible(row, position, FALSE)) this->SetTimer(kListTimerEnsureVisible, 250);
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
BOOL CVistaStyleListImpl<T>::GetFocusCell(int& row, int& column) const {
    row = -1;
    column = -1;
    if (m_focusRow >= 0 && m_selection.count(m_focusRow))
        row = m_focusRow;
    else if (!m_selection.empty())
        row = *m_selection.begin();
    if (row != -1 && m_focusSubItem) column = m_focusColumn;
    return row != -1;
}

template <class T>
void CVistaStyleListImpl<T>::SetFocusItem(int row, int column) {
    m_focusRow = row;
    m_focusColumn = column;
    EnsureVisible(row, column);
}

template <class T>
void CVistaStyleListImpl<T>::ResetSelection() {
    m_selection.clear();
    m_anchor = m_focusRow = m_focusColumn = -1;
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
    notify.column = position >= 0 && position < GetColumnCount() ? m_columns[position].creationIndex : 0;
    HWND parent = this->GetParent();
    if (parent != nullptr)
        ::SendMessageW(parent, WM_NOTIFY, notify.hdr.idFrom, reinterpret_cast<LPARAM>(&notify));
}

// ---- window messages ----------------------------------------------------------------------

template <class T>
LRESULT CVistaStyleListImpl<T>::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    pT()->LoadSkinResources();
    if (!LoadSettings()) return -1;
    this->ModifyStyle(WS_BORDER, WS_CLIPCHILDREN);
    this->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_dragDrop.Initialize(pT(), this->m_hWnd, m_headerFormat);
    return 0;
}

// Pop-ups cost far more to make than child windows; the tooltip comes with the first mouse
// message, before it can have anything to show.
template <class T>
HWND CVistaStyleListImpl<T>::EnsureTooltip() {
    if (m_tooltip != nullptr || this->m_hWnd == nullptr) return m_tooltip;
    m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                  0, 0, 0, this->m_hWnd, nullptr, nullptr, nullptr);
    if (m_tooltip != nullptr) ::SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 32767);
    return m_tooltip;
}

template <class T>
void CVistaStyleListImpl<T>::DestroyAuxiliaryWindows() {
    m_dropArrows.DestroyArrows();
    m_titleTip.DestroyTip();
    if (m_tooltip != nullptr && ::IsWindow(m_tooltip)) ::DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
    m_rowToolAdded = false;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_dragDrop.Terminate();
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
    if (m_buttonDown && ::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    m_buttonDown = false;
    HideTitleTip();
    m_dropArrows.Hide();
    m_dragColumn = -1;
    m_pressedColumn = -1;
    m_dropPosition = -1;
    m_resizeColumn = -1;
    m_rubberBand = false;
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
    if (m_noScrollBars) this->ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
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
        ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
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
        int position = (m_focusSubItem && m_selection.size() == 1) ? m_focusColumn : -1;
        EnsureVisible(m_focusRow, position);
        break;
    }
    case kListTimerRubberBand:
        if (!m_rubberBand) {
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
