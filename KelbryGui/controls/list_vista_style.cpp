// Window, columns, selection, scrolling, painting and input of the owner-drawn list.
#include "controls/list_ctrl_data.h"
#include "controls/drawing_helpers.h"

#include <windowsx.h>
#include <shlobj.h>
#include <vssym32.h>

#include <algorithm>
#include <cwctype>

#include <skins/skins.h>

#include "controls/drawing_helpers.h"
#include "shell/main_frame.h"

namespace {

const UINT_PTR kRowToolId = 1000;
const int kTypeAheadPause = 800;

// Colours of the selection and focus-cell look; the system and skin colours are read per load.
const COLORREF kFrameFocused = RGB(170, 200, 245);
const COLORREF kInnerFocused = RGB(230, 250, 250);
const COLORREF kTopFocused = RGB(210, 240, 250);
const COLORREF kBottomFocused = RGB(185, 215, 250);
const COLORREF kTopUnfocused = RGB(250, 250, 250);
const COLORREF kBottomUnfocused = RGB(235, 235, 235);
const COLORREF kFrameUnfocused = RGB(220, 220, 220);
const COLORREF kInnerUnfocused = RGB(245, 245, 245);
const COLORREF kFocusCellTop = RGB(235, 245, 245);
const COLORREF kFocusCellBottom = RGB(225, 235, 245);
const COLORREF kBandFlat = RGB(180, 190, 210);
const COLORREF kLinkColour = RGB(0, 0, 200);

COLORREF SkinColour(int index) {
    COLORREF colour = skins_Querycolor(index);
    return colour == CLR_INVALID ? ::GetSysColor(COLOR_BTNFACE) : colour;
}

void RoundFrame(HDC dc, const RECT& rect, int corner, COLORREF pen, COLORREF fill) {
    HPEN p = ::CreatePen(PS_SOLID, 1, pen);
    HBRUSH b = ::CreateSolidBrush(fill);
    HGDIOBJ oldPen = ::SelectObject(dc, p);
    HGDIOBJ oldBrush = ::SelectObject(dc, b);
    ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(b);
    ::DeleteObject(p);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

UINT AlignmentFormat(unsigned long flags) {
    if (flags & kListAlignCentre) return DT_CENTER;
    if (flags & kListAlignRight) return DT_RIGHT;
    return DT_LEFT;
}

SIZE IconSize(HIMAGELIST images) {
    int cx = 0, cy = 0;
    if (images != nullptr) ::ImageList_GetIconSize(images, &cx, &cy);
    return SIZE{cx, cy};
}

}  // namespace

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

    if (!m_dropArrows.CreateArrows(this->m_hWnd, measured + 20)) return FALSE;

    if (m_theme) ::CloseThemeData(m_theme);
    m_theme = ::OpenThemeData(this->m_hWnd, L"HEADER");

    COLORREF tipText = m_theme != nullptr ? ::GetSysColor(COLOR_WINDOWTEXT) : ::GetSysColor(COLOR_INFOTEXT);
    return m_titleTip.CreateTip(this->m_hWnd, ::GetSysColor(COLOR_INFOBK), tipText, m_font);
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

// ---- geometry -----------------------------------------------------------------------------

template <class T>
RECT CVistaStyleListImpl<T>::ClientRect() const {
    RECT client = {};
    if (this->m_hWnd) ::GetClientRect(this->m_hWnd, &client);
    return client;
}

template <class T>
int CVistaStyleListImpl<T>::GetTopIndex() const {
    return m_rowHeight > 0 ? m_scrollY / m_rowHeight : 0;
}

template <class T>
int CVistaStyleListImpl<T>::GetVisibleRowCount(BOOL partial) const {
    if (m_rowHeight <= 0) return 1;
    int height = ClientRect().bottom - RowsTop();
    int count = height / m_rowHeight;
    if (partial && height > 0 && height % m_rowHeight) ++count;
    return count < 1 ? 1 : count;
}

template <class T>
BOOL CVistaStyleListImpl<T>::HitTest(int x, int y, int& row, int& position) const {
    row = -1;
    position = -1;
    if (y < RowsTop() || m_rowHeight <= 0) return FALSE;
    int candidate = GetTopIndex() + (y - RowsTop()) / m_rowHeight;
    if (candidate < 0 || candidate >= pT()->GetItemCount()) return FALSE;
    row = candidate;
    int left = -m_scrollX;
    for (int i = 0; i < GetColumnCount(); ++i) {
        int right = left + m_columns[i].width;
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
    if (m_headerHeight <= 0 || y < 0 || y >= m_headerHeight) return FALSE;
    int left = -m_scrollX;
    int count = GetColumnCount();
    for (int i = 0; i < count; ++i) {
        int right = left + m_columns[i].width;
        if (x >= right - 5 && x <= right + 4) {
            int owner = i;
            if (x > right)
                while (owner + 1 < count && m_columns[owner + 1].width == 0) ++owner;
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
    rect.top = RowsTop() + (row - top) * m_rowHeight;
    rect.bottom = rect.top + m_rowHeight;
    rect.left = client.left;
    rect.right = std::min<LONG>(client.right, m_totalWidth - 1 - m_scrollX);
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
    if (m_focusSubItem && position >= 0) {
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
    if (row < top || m_rowHeight > rowsHeight)
        UpdateVScroll(row * m_rowHeight);
    else if (row >= top + full)
        UpdateVScroll((row - full + 1) * m_rowHeight);
    if (m_focusSubItem && position >= 0) {
        RECT cell, client = ClientRect();
        if (GetHeaderItemRect(position, cell)) {
            if (cell.right - cell.left > client.right || cell.left < client.left)
                UpdateHScroll(m_scrollX + cell.left);
            else if (cell.right > client.right)
                UpdateHScroll(m_scrollX + (cell.right - client.right));
        }
    }
    this->Invalidate();
}

template <class T>
void CVistaStyleListImpl<T>::InvalidateItem(int row, int position) {
    RECT rect;
    if (this->m_hWnd && GetItemRect(row, position, rect)) this->InvalidateRect(&rect, FALSE);
}

// ---- scrolling ----------------------------------------------------------------------------

template <class T>
int CVistaStyleListImpl<T>::MaxScrollY() const {
    int rows = pT()->GetItemCount() + (m_headerHeight < 0 ? 1 : 0);
    int range = m_headerHeight + rows * m_rowHeight;
    int page = ClientRect().bottom - m_headerHeight;
    if (page + m_headerHeight >= range) return 0;
    return std::max(0, range - page + 1);
}

template <class T>
int CVistaStyleListImpl<T>::MaxScrollX() const {
    int width = ClientRect().right;
    return m_totalWidth > width ? m_totalWidth - width : 0;
}

template <class T>
void CVistaStyleListImpl<T>::SetScrollY(int y) {
    m_scrollY = std::max(0, std::min(y, MaxScrollY()));
}

template <class T>
void CVistaStyleListImpl<T>::SetScrollX(int x) {
    m_scrollX = std::max(0, std::min(x, MaxScrollX()));
}

template <class T>
void CVistaStyleListImpl<T>::UpdateVScroll(int position) {
    if (position >= 0) SetScrollY(position);
    else SetScrollY(m_scrollY);
    if (!m_vScrollUpdates || this->m_hWnd == nullptr || m_inScrollUpdate) return;
    m_inScrollUpdate = true;
    int rows = pT()->GetItemCount() + (m_headerHeight < 0 ? 1 : 0);
    int range = m_headerHeight + rows * m_rowHeight;
    int page = ClientRect().bottom - m_headerHeight;
    if (m_noScrollBars) {  // the list still scrolls (keys, EnsureVisible), it shows no bar
        m_inScrollUpdate = false;
        return;
    }
    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS};
    if (page + m_headerHeight >= range) {
        info.nMax = 0;
        info.nPage = 0;
        m_scrollY = 0;
    } else {
        info.nMax = range;
        info.nPage = static_cast<UINT>(std::max(page, 0));
    }
    info.nPos = m_scrollY;
    this->SetScrollInfo(SB_VERT, &info, TRUE);
    SetScrollY(m_scrollY);
    m_inScrollUpdate = false;
    HideTitleTip();
}

template <class T>
void CVistaStyleListImpl<T>::UpdateHScroll(int position) {
    if (position >= 0) SetScrollX(position);
    else SetScrollX(m_scrollX);
    if (!m_hScrollUpdates || this->m_hWnd == nullptr || m_inScrollUpdate) return;
    m_inScrollUpdate = true;
    int page = ClientRect().right;
    if (m_noScrollBars) {
        m_inScrollUpdate = false;
        return;
    }
    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS};
    if (page >= m_totalWidth) {
        info.nMax = 0;
        info.nPage = 0;
        m_scrollX = 0;
    } else {
        info.nMax = m_totalWidth - 1;
        info.nPage = static_cast<UINT>(page);
    }
    info.nPos = m_scrollX;
    this->SetScrollInfo(SB_HORZ, &info, TRUE);
    SetScrollX(m_scrollX);
    m_inScrollUpdate = false;
    HideTitleTip();
}

template <class T>
void CVistaStyleListImpl<T>::ResetScrollBars() {
    UpdateVScroll(-1);
    UpdateHScroll(-1);
}

template <class T>
void CVistaStyleListImpl<T>::SaveScrollPos() {
    m_savedScrollY = m_scrollY;
    m_vScrollUpdates = false;
}

template <class T>
void CVistaStyleListImpl<T>::RestoreScrollPos() {
    m_vScrollUpdates = true;
    UpdateVScroll(m_savedScrollY);
    if (this->m_hWnd) this->Invalidate();
}

// The thumb's tracking position in *position, when it differs from the one there.
template <class T>
bool CVistaStyleListImpl<T>::ThumbMoved(int bar, int* position) {
    SCROLLINFO info = {sizeof(info), SIF_TRACKPOS};
    this->GetScrollInfo(bar, &info);
    if (info.nTrackPos == *position) return false;
    *position = info.nTrackPos;
    return true;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int position = m_scrollY;
    int page = ClientRect().bottom - RowsTop();
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position = std::max(0, position - m_rowHeight); break;
    case SB_LINEDOWN: position += m_rowHeight; break;
    case SB_PAGEUP: position = std::max(0, position - page); break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = pT()->GetItemCount() * m_rowHeight; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (!ThumbMoved(SB_VERT, &position)) return 0;
        break;
    default: return 0;
    }
    UpdateVScroll(position);
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnHScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int position = m_scrollX;
    int last = std::max(0, m_totalWidth - 1);
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: position = std::max(0, position - 5); break;
    case SB_LINERIGHT: position = std::min(last, position + 5); break;
    case SB_PAGELEFT: position = std::max(0, position - static_cast<int>(ClientRect().right)); break;
    case SB_PAGERIGHT: position += ClientRect().right; break;
    case SB_LEFT: position = 0; break;
    case SB_RIGHT: position = m_totalWidth; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        if (!ThumbMoved(SB_HORZ, &position)) return 0;
        break;
    default: return 0;
    }
    UpdateHScroll(position);
    this->Invalidate();
    return 0;
}

template <class T>
LRESULT CVistaStyleListImpl<T>::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
    int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    int steps = delta * static_cast<int>(m_wheelLines) / WHEEL_DELTA;
    int position = m_scrollY - steps * m_rowHeight;
    if (position < 0) position = 0;
    UpdateVScroll(position);
    this->Invalidate();
    return 0;
}

template <class T>
void CVistaStyleListImpl<T>::StretchColumns() {
    int width = ClientRect().right;
    int stretchCount = 0, others = 0, total = 0;
    for (const ListColumn& column : m_columns) {
        total += column.width;
        if (column.stretch) ++stretchCount;
        else others += column.width;
    }
    if (stretchCount == 0 || total >= width) return;
    int share = (width - others) / stretchCount;
    for (ListColumn& column : m_columns)
        if (column.stretch) column.width = share;
    RecomputeTotalWidth();
}

// ---- window messages ----------------------------------------------------------------------

template <class T>
LRESULT CVistaStyleListImpl<T>::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    pT()->LoadSkinResources();
    if (!LoadSettings()) return -1;
    this->ModifyStyle(WS_BORDER, WS_CLIPCHILDREN);
    this->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_dragDrop.Initialize(pT(), this->m_hWnd, m_headerFormat);
    m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                  0, 0, 0, this->m_hWnd, nullptr, nullptr, nullptr);
    if (m_tooltip == nullptr) return -1;
    ::SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 32767);
    return 0;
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
    if (m_tooltip != nullptr) {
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
    if (m_tooltip == nullptr) return;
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

// ---- sorting ------------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::OnHeaderClick(int position) {
    if (position < 0 || position >= GetColumnCount()) return;
    int creation = m_columns[position].creationIndex;
    if (creation == m_sortColumn) {
        m_arrowState = m_ascending ? 1 : 2;
        m_ascending = !m_ascending;
        pT()->ReverseItems();
    } else {
        m_sortColumn = creation;
        m_ascending = TRUE;
        m_arrowState = 2;
        pT()->Sort(creation, TRUE);
    }
    ResetSelection();
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
BOOL CVistaStyleListImpl<T>::DrawGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
    return FillGradientRectV(dc, top, bottom, rect, 0);
}

// ---- painting -----------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT clip;
    ::GetClipBox(dc, &clip);
    int saved = ::SaveDC(dc);
    PaintBackground(dc, clip);
    DrawRows(dc, clip);
    if (m_rubberBand) DrawRubberBand(dc);
    PaintHeader(dc, clip);
    ::RestoreDC(dc, saved);
}

template <class T>
void CVistaStyleListImpl<T>::PaintBackground(HDC dc, const RECT& clip) {
    if (pT()->DrawBackground(dc, clip)) return;
    FillSolid(dc, clip, m_clrWindow);
    RECT client = ClientRect();
    if (m_border) {
        HBRUSH frame = ::CreateSolidBrush(m_clrSepLight);
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
    if (m_background == nullptr || clip.bottom <= RowsTop()) return;
    BITMAP info = {};
    if (::GetObjectW(m_background, sizeof(info), &info) == 0) return;
    RECT source = {0, 0, info.bmWidth, info.bmHeight};
    if (m_backgroundPartSet) {
        source = m_backgroundPart;
        if (source.right > info.bmWidth) source.right = info.bmWidth;
        if (source.bottom > info.bmHeight) source.bottom = info.bmHeight;
    }
    if (source.right <= source.left || source.bottom <= source.top) return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_background);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    int top = RowsTop();
    ::AlphaBlend(dc, 0, top, client.right, client.bottom + std::max(m_headerHeight, 0), memory, source.left,
                 source.top, source.right - source.left, source.bottom - source.top, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

template <class T>
void CVistaStyleListImpl<T>::DrawRows(HDC dc, const RECT& clip) {
    if (m_rowHeight <= 0) return;
    int first = GetTopIndex();
    int rows = pT()->GetItemCount();
    for (int row = first; row < rows; ++row) {
        RECT rect = {-m_scrollX, RowsTop() + (row - first) * m_rowHeight, m_totalWidth - 1 - m_scrollX, 0};
        rect.bottom = rect.top + m_rowHeight;
        if (rect.top >= clip.bottom) break;
        if (rect.bottom <= clip.top) continue;
        if (m_groupMode && pT()->IsGroupRow(row))
            DrawGroupRow(dc, row, rect);
        else
            DrawItem(dc, row, rect, clip);
    }
}

template <class T>
void CVistaStyleListImpl<T>::DrawSelectionFrames(HDC dc, const RECT& rect, bool active, bool focusCell) {
    COLORREF frame = active ? kFrameFocused : kFrameUnfocused;
    COLORREF inner = active ? kInnerFocused : kInnerUnfocused;
    COLORREF top = focusCell ? kFocusCellTop : (active ? kTopFocused : kTopUnfocused);
    COLORREF bottom = focusCell ? kFocusCellBottom : (active ? kBottomFocused : kBottomUnfocused);
    RoundFrame(dc, rect, 3, frame, m_clrWindow);
    RECT second = rect;
    ::InflateRect(&second, -1, -1);
    RoundFrame(dc, second, 2, inner, m_clrWindow);
    RECT fill = rect;
    ::InflateRect(&fill, -2, -2);
    if (fill.right > fill.left && fill.bottom > fill.top) DrawGradient(dc, fill, top, bottom);
}

template <class T>
void CVistaStyleListImpl<T>::DrawItem(HDC dc, int row, const RECT& rowRect, const RECT& clip) {
    bool active = ::GetFocus() == this->m_hWnd;
    bool selected = IsItemSelected(row) != FALSE;
    bool themed = m_theme != nullptr;
    if (selected) {
        if (themed)
            DrawSelectionFrames(dc, rowRect, active, false);
        else
            FillSolid(dc, rowRect, m_clrHighlight);
    }
    int left = rowRect.left;
    for (int position = 0; position < GetColumnCount(); ++position) {
        const ListColumn& column = m_columns[position];
        RECT cell = {left, rowRect.top, left + column.width - 1, rowRect.bottom};
        left += column.width;
        if (cell.right < clip.left) continue;
        if (cell.left > clip.right) break;
        if (column.width <= 0) continue;
        int creation = column.creationIndex;
        int type = pT()->GetItemType(row, creation);
        if (type == kListCellCustom) {
            pT()->DrawCustomCell(dc, row, position, cell);
            continue;
        }
        const ListCell* data = pT()->CellAt(row, creation);
        bool focusCell = m_focusSubItem && row == m_focusRow && position == m_focusColumn;
        if (focusCell) {
            if (themed) {
                if (active) DrawSelectionFrames(dc, cell, true, true);
            } else {
                FillSolid(dc, cell, kBandFlat);
            }
        } else if (data != nullptr && data->background != m_clrWindow) {
            RoundFrame(dc, cell, 3, data->background, data->background);
        }
        int imageLeft = 0;
        RECT text = CellTextRect(row, position, cell, &imageLeft);
        std::wstring value = data != nullptr ? data->text : std::wstring();
        int image = data != nullptr ? data->image : -1;
        if (m_cellImages != nullptr && image >= 0) {
            SIZE icon = IconSize(m_cellImages);
            int x = value.empty() ? cell.left + (cell.right - cell.left - icon.cx) / 2 : imageLeft;
            if (themed) --x;
            int y = cell.top + (cell.bottom - cell.top - icon.cy) / 2;
            int width = std::min<int>(icon.cx, cell.right - x);
            if (width > 0)
                ::ImageList_DrawEx(m_cellImages, image, dc, x, y, width, icon.cy, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
        }
        COLORREF colour = data != nullptr ? data->textColour : m_clrWindowText;
        if (!themed && selected && !focusCell) colour = m_clrHighlightText;
        HFONT font = data != nullptr && data->font != nullptr ? data->font : m_font;
        if (type == kListCellLink && row == m_hotRow && position == m_hotColumn) {
            font = m_fontUnderline;
            colour = kLinkColour;
        }
        if (type == kListCellText || type == kListCellLink || type == kListCellGroup) {
            HGDIOBJ oldFont = ::SelectObject(dc, font);
            ::SetTextColor(dc, colour);
            ::SetBkMode(dc, TRANSPARENT);
            unsigned long flags = pT()->GetItemFlags(row, creation);
            ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &text,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentFormat(flags));
            ::SelectObject(dc, oldFont);
        }
    }
    pT()->DrawSelection(dc, row, rowRect);
}

template <class T>
void CVistaStyleListImpl<T>::DrawGroupRow(HDC dc, int row, const RECT& rowRect) {
    ListGroupInfo group;
    if (!pT()->GetGroupInfo(row, group)) return;
    if (m_customGroup) {
        pT()->DrawCustomGroupRow(dc, row, rowRect, group);
        return;
    }
    RECT text = rowRect;
    text.left += 4;
    HGDIOBJ oldFont = ::SelectObject(dc, m_fontBold);
    ::SetTextColor(dc, m_clrWindowText);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, group.caption.c_str(), static_cast<int>(group.caption.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, oldFont);
    RECT bottomLine = {rowRect.left, rowRect.bottom - 1, rowRect.right, rowRect.bottom};
    DrawGradient(dc, bottomLine, m_clrWindow, m_clrWindow);
}

template <class T>
void CVistaStyleListImpl<T>::DrawRubberBand(HDC dc) {
    RECT client = ClientRect();
    RECT band = m_bandRect;
    ::OffsetRect(&band, -m_scrollX, -m_scrollY);
    RECT area = {0, RowsTop(), client.right, client.bottom};
    if (!::IntersectRect(&band, &band, &area)) return;
    int width = band.right - band.left, height = band.bottom - band.top;
    COLORREF fill = m_theme != nullptr ? m_clrHighlight : kBandFlat;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT local = {0, 0, width, height};
    FillSolid(memory, local, fill);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 180, 0};
    ::AlphaBlend(memory, 0, 0, width, height, dc, band.left, band.top, width, height, blend);
    ::BitBlt(dc, band.left, band.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    HBRUSH frame = ::CreateSolidBrush(m_theme != nullptr ? m_clrHighlight : m_clrWindowText);
    ::FrameRect(dc, &band, frame);
    ::DeleteObject(frame);
}

template <class T>
void CVistaStyleListImpl<T>::DrawHeaderCaption(HDC dc, int position, const RECT& cell) {
    const ListColumn& column = m_columns[position];
    RECT caption = cell;
    caption.top += 1;
    caption.bottom += 1;
    caption.left += (position == 0 ? 4 : 3) + 4;
    caption.right -= 5;
    if (!column.fixed && column.width > 15 && column.creationIndex == m_sortColumn) caption.right -= 15;
    if (m_headerImages != nullptr && column.image >= 0) {
        SIZE icon = IconSize(m_headerImages);
        int x = column.title.empty() ? cell.left + (cell.right - cell.left - icon.cx) / 2 : caption.left;
        int y = cell.top + (cell.bottom - cell.top - icon.cy) / 2;
        int width = std::min<int>(icon.cx, cell.right - 2 - x);
        if (width > 0)
            ::ImageList_DrawEx(m_headerImages, column.image, dc, x, y, width, icon.cy, CLR_NONE, CLR_NONE,
                               ILD_TRANSPARENT);
        caption.left = x + icon.cx + 4;
    }
    HGDIOBJ oldFont = ::SelectObject(dc, m_font);
    ::SetTextColor(dc, m_clrHeaderText);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, column.title.c_str(), static_cast<int>(column.title.size()), &caption,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentFormat(column.flags));
    ::SelectObject(dc, oldFont);
    if (column.creationIndex == m_sortColumn && m_arrowState != 0 && m_headerImages != nullptr && !column.fixed &&
        column.width > 15)
        ::ImageList_Draw(m_headerImages, m_arrowState == 1 ? 0 : 1, dc, caption.right + 4, m_headerHeight / 2 - 3,
                         ILD_TRANSPARENT);
}

template <class T>
void CVistaStyleListImpl<T>::PaintHeader(HDC dc, const RECT& clip) {
    if (m_headerHeight <= 0 || clip.top >= m_headerHeight) return;
    RECT client = ClientRect();
    RECT header = {0, 0, client.right, m_headerHeight};
    if (pT()->DrawHeader(dc, header)) return;
    RECT inside = header;
    if (!m_border) {
        HBRUSH frame = ::CreateSolidBrush(m_clrSepLight);
        ::FrameRect(dc, &header, frame);
        ::DeleteObject(frame);
        ::InflateRect(&inside, -1, -1);
    }
    int split = (m_headerHeight - 2) / 2;
    RECT upper = {inside.left, inside.top, inside.right, split};
    RECT lower = {inside.left, split, inside.right, inside.bottom};
    if (upper.bottom > upper.top) DrawGradient(dc, upper, m_clrHeaderTop, SkinColour(SKIN_CLR_HEADER_SPLIT));
    FillSolid(dc, lower, SkinColour(SKIN_CLR_HEADER_LOWER));

    for (int position = 0; position < GetColumnCount(); ++position) {
        RECT cell;
        GetHeaderItemRect(position, cell);
        if (cell.right < clip.left) continue;
        if (cell.left > clip.right) break;
        if (m_columns[position].width <= 0) continue;
        if (position == m_pressedColumn && m_buttonDown) FillSolid(dc, cell, m_clrPressed);
        int right = cell.right - 1;
        Line(dc, right - 1, 4, right - 1, m_headerHeight - 4, m_clrSepDark);
        Line(dc, right, 4, right, m_headerHeight - 4, m_clrSepLight);
        DrawHeaderCaption(dc, position, cell);
    }
    if (m_totalWidth > 0) {
        int right = header.right + 2;
        Line(dc, 0, 0, right, 0, m_clrSepLight);
        Line(dc, 0, 0, 0, m_headerHeight - 1, m_clrSepLight);
        Line(dc, 0, m_headerHeight - 1, right, m_headerHeight - 1, m_clrSepDark);
        Line(dc, header.right - 1, 0, header.right - 1, m_headerHeight, m_clrSepDark);
    }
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
    if (m_theme != nullptr) {
        ::DrawThemeBackground(m_theme, memory, HP_HEADERITEM, HIS_PRESSED, &local, nullptr);
    } else {
        FillSolid(memory, local, m_clrHeaderTop);
        Line(memory, 0, 0, size.cx, 0, m_clrSepLight);
        Line(memory, 0, 0, 0, size.cy, m_clrSepLight);
        Line(memory, 0, size.cy - 1, size.cx, size.cy - 1, m_clrSepDark);
        Line(memory, size.cx - 1, 0, size.cx - 1, size.cy, m_clrSepDark);
    }
    DrawHeaderCaption(memory, position, local);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return bitmap;
}

template <class T>
void CVistaStyleListImpl<T>::BeginHeaderDrag() {
    HideTitleTip();
    int position = m_pressedColumn;
    if (position < 0 || position >= GetColumnCount() || m_dragDrop.m_data == nullptr) return;
    m_dragColumn = position;
    SIZE size = {};
    HBITMAP image = PaintDragImage(position, size);
    IDragSourceHelper* helper = nullptr;
    if (image != nullptr &&
        SUCCEEDED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IDragSourceHelper,
                                     reinterpret_cast<void**>(&helper)))) {
        SHDRAGIMAGE drag = {};
        drag.sizeDragImage = size;
        drag.ptOffset = {size.cx / 2, size.cy / 2};
        drag.hbmpDragImage = image;
        drag.crColorKey = ::GetSysColor(COLOR_WINDOW);
        // The helper owns the bitmap once it has taken it.
        if (SUCCEEDED(helper->InitializeFromBitmap(&drag, m_dragDrop.m_data))) image = nullptr;
    }
    DWORD effect = DROPEFFECT_NONE;
    ::DoDragDrop(m_dragDrop.m_data, m_dragDrop.m_source, DROPEFFECT_MOVE, &effect);
    if (helper != nullptr) helper->Release();
    if (image != nullptr) ::DeleteObject(image);
    m_dropArrows.Hide();
    if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
    m_buttonDown = false;
    m_pressPoint = {};
    m_bandAnchor = {};
    m_pressedColumn = -1;
    m_dragColumn = -1;
    m_dropPosition = -1;
    if (this->m_hWnd) this->Invalidate();
}

template <class T>
BOOL CVistaStyleListImpl<T>::RenderHeaderData(FORMATETC format, STGMEDIUM* medium, BOOL) {
    if (format.cfFormat != m_headerFormat || medium == nullptr) return FALSE;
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
    m_dragHoverColumn = -1;
    if (m_headerHeight <= 0 || y < 0 || y >= m_headerHeight) return -1;
    int count = GetColumnCount();
    for (int i = 0; i < count; ++i) {
        RECT cell;
        GetHeaderItemRect(i, cell);
        if (x >= cell.left && x < cell.right) {
            m_dragHoverColumn = i;
            return x >= (cell.left + cell.right) / 2 ? i + 1 : i;
        }
    }
    return -1;
}

template <class T>
DWORD CVistaStyleListImpl<T>::OnHeaderDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD, int x, int y) {
    if (format.cfFormat != m_headerFormat || medium.tymed != TYMED_HGLOBAL || medium.hGlobal == nullptr)
        return DROPEFFECT_NONE;
    if (::GlobalSize(medium.hGlobal) < 4) return DROPEFFECT_NONE;
    const DWORD* words = static_cast<const DWORD*>(::GlobalLock(medium.hGlobal));
    if (words == nullptr) return DROPEFFECT_NONE;
    DWORD source = *words;
    ::GlobalUnlock(medium.hGlobal);
    if (source != static_cast<DWORD>(reinterpret_cast<UINT_PTR>(this->m_hWnd)) || m_dragColumn < 0)
        return DROPEFFECT_NONE;
    int position = DropPositionAt(x, y);
    if (position < 0 || position == m_dragColumn || position == m_dragColumn + 1) {
        m_dropPosition = -1;
        m_dropArrows.Hide();
        return DROPEFFECT_NONE;
    }
    m_dropPosition = position;
    int boundary;
    RECT cell;
    if (position < GetColumnCount()) {
        GetHeaderItemRect(position, cell);
        boundary = cell.left;
    } else {
        GetHeaderItemRect(GetColumnCount() - 1, cell);
        boundary = cell.right;
    }
    POINT screen = {boundary, m_headerHeight / 2};
    this->ClientToScreen(&screen);
    m_dropArrows.ShowAt(screen.x, screen.y);
    return DROPEFFECT_MOVE;
}

template <class T>
BOOL CVistaStyleListImpl<T>::OnHeaderDrop(FORMATETC& format, STGMEDIUM&, DWORD, int, int) {
    m_dropArrows.Hide();
    if (format.cfFormat != m_headerFormat || m_dragColumn < 0 || m_dropPosition < 0) return FALSE;
    int target = m_dropPosition;
    if (m_dragColumn < m_dragHoverColumn && target != 0) --target;
    ListColumn moved = m_columns[m_dragColumn];
    m_columns.erase(m_columns.begin() + m_dragColumn);
    if (target > static_cast<int>(m_columns.size())) target = static_cast<int>(m_columns.size());
    m_columns.insert(m_columns.begin() + target, moved);
    m_dropPosition = -1;
    this->Invalidate();
    return TRUE;
}

template <class T>
void CVistaStyleListImpl<T>::OnHeaderDragLeave() {
    m_dropArrows.Hide();
    m_dropPosition = -1;
}

template class CVistaStyleListImpl<CVistaListCtrlData<ULONG_PTR>>;
