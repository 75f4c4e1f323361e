// The owner-drawn report list that every list of the program uses: a header of columns over
// rows of cells, painted entirely by the list in the skin's colours. This layer holds the
// window, the columns, the selection and focus, scrolling, painting, the mouse and the keyboard,
// the auxiliary windows and moving columns by dragging their header. T is the final class
// (CVistaListCtrlData), which keeps the rows and provides the drawing hooks.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <atlwtl/atlwtl.h>

#include <set>
#include <string>
#include <vector>

#include "controls/list_drag_drop.h"
#include "controls/list_records.h"
#include "controls/list_title_tip.h"

typedef ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0> CVistaListTraits;

// Timers of the list window.
enum : UINT_PTR {
    kListTimerResize = 1001,      // narrows a column while the list is scrolled fully right
    kListTimerEnsureVisible = 1002,
    kListTimerRubberBand = 1003,
};

template <class T>
class CVistaStyleListImpl : public ATL::CWindowImpl<T, ATL::CWindow, CVistaListTraits>,
                            public WTL::CDoubleBufferImpl<T> {
public:
    CVistaStyleListImpl();
    ~CVistaStyleListImpl() override;

    // ---- set-up -------------------------------------------------------------------------
    BOOL LoadSettings();
    void SetFocusSubItem(BOOL on);
    void SetSingleSelect(BOOL on);
    void SetItemHeight(int base);
    void ShowHeader(BOOL show);
    void SetBorder(BOOL flag);
    void SetContextMenu(HWND target, UINT menuId);
    void SetBackgroundImage(HBITMAP bitmap);
    void SetBackgroundImageRect(const RECT& rect);
    void SetNoScrollBars(BOOL on);
    void SetGroupMode(BOOL on, BOOL customDrawing);

    // ---- columns (display positions unless said otherwise) ------------------------------
    int AddColumn(LPCWSTR title, int width, int image = -1, BOOL fixed = FALSE, int type = 0, unsigned long flags = 0);
    int InsertColumn(const ListColumn& column);
    BOOL SetColumnFixed(int position, int value);
    BOOL SetColumnOption(int position, int value);
    BOOL GetColumn(int position, ListColumn& column) const;
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetColumnWidth(int position) const;
    int GetColumnType(int position) const;
    unsigned long GetColumnFlags(int position) const;
    int GetColumnIndex(int position) const;
    int GetColumnPosition(int creationIndex) const;
    BOOL SetColumnWidth(int position, int width);
    // Moves the column shown at `from` to the position `to` (counted without it), as a header
    // drop does; FALSE when `from` is out of range.
    BOOL MoveColumn(int from, int to);
    int GetTotalWidth(BOOL recompute = FALSE);
    BOOL GetHeaderItemRect(int position, RECT& rect) const;
    static unsigned long ValidateFlags(unsigned long flags);

    // ---- selection and focus ------------------------------------------------------------
    void SelectItem(int row, int column, UINT modifiers);
    int GetSelectedIndex() const { return m_selection.empty() ? -1 : *m_selection.begin(); }
    BOOL IsItemSelected(int row) const { return m_selection.count(row) != 0; }
    int GetSelectedCount() const { return static_cast<int>(m_selection.size()); }
    BOOL GetFocusCell(int& row, int& column) const;
    void SetFocusItem(int row, int column);
    void ResetSelection();

    // ---- geometry and scrolling ---------------------------------------------------------
    BOOL HitTest(int x, int y, int& row, int& position) const;
    BOOL HitTestHeader(int x, int y, int& position, BOOL& divider) const;
    BOOL GetItemRect(int row, int position, RECT& rect) const;
    BOOL IsItemVisible(int row, int position, BOOL partial) const;
    void EnsureVisible(int row, int position);
    void InvalidateItem(int row, int position);
    int GetTopIndex() const;
    int GetVisibleRowCount(BOOL partial) const;
    void SaveScrollPos();
    void RestoreScrollPos();
    void ResetScrollBars();
    int GetScrollPosV() const { return m_scrollY; }
    int GetScrollPosH() const { return m_scrollX; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetHeaderHeight() const { return m_headerHeight; }

    // ---- sorting ------------------------------------------------------------------------
    virtual void OnHeaderClick(int position);
    int GetSortColumn() const { return m_sortColumn; }
    BOOL IsSortAscending() const { return m_ascending; }
    int GetArrowState() const { return m_arrowState; }

    static BOOL DrawGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);

    // ---- painting -----------------------------------------------------------------------
    void DoPaint(WTL::CDCHandle dc);
    bool HasVisualStyles() const { return m_theme != nullptr; }
    HFONT GetListFont() const { return m_font; }
    CTitleTip& TitleTip() { return m_titleTip; }
    CDropArrows& DropArrows() { return m_dropArrows; }
    HWND GetTooltip() const { return m_tooltip; }

    // ---- header drag and drop (called by the drop target and the data object) -----------
    BOOL RenderHeaderData(FORMATETC format, STGMEDIUM* medium, BOOL dropped);
    DWORD OnHeaderDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y);
    BOOL OnHeaderDrop(FORMATETC& format, STGMEDIUM& medium, DWORD effect, int x, int y);
    void OnHeaderDragLeave();
    CLIPFORMAT HeaderClipboardFormat() const { return m_headerFormat; }
    CDragDrop<T>& DragDrop() { return m_dragDrop; }

    BEGIN_MSG_MAP_EX(CVistaStyleListImpl)
        MESSAGE_RANGE_HANDLER(0x200, 0x20D, OnRelayMouse)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETFOCUS, OnFocusChange)
        MESSAGE_HANDLER(WM_KILLFOCUS, OnFocusChange)
        MESSAGE_HANDLER(WM_CANCELMODE, OnCancelMode)
        MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
        MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
        MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
        MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
        MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSettingsChange)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingsChange)
        MESSAGE_HANDLER(WM_FONTCHANGE, OnSettingsChange)
        MESSAGE_HANDLER(WM_THEMECHANGED, OnSettingsChange)
        MESSAGE_HANDLER(WM_NCCALCSIZE, OnNcCalcSize)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_SYSKEYDOWN, OnSysKeyDown)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        CHAIN_MSG_MAP(WTL::CDoubleBufferImpl<T>)
    END_MSG_MAP()

protected:
    T* pT() { return static_cast<T*>(this); }
    const T* pT() const { return static_cast<const T*>(this); }

    LRESULT OnRelayMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnFocusChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCancelMode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&) { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; }
    LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSettingsChange(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSysKeyDown(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);

    // painting parts
    void PaintBackground(HDC dc, const RECT& clip);
    void DrawRows(HDC dc, const RECT& clip);
    void DrawItem(HDC dc, int row, const RECT& rowRect, const RECT& clip);
    void DrawGroupRow(HDC dc, int row, const RECT& rowRect);
    void DrawRubberBand(HDC dc);
    void PaintHeader(HDC dc, const RECT& clip);
    void DrawHeaderCaption(HDC dc, int position, const RECT& cell);
    void DrawSelectionFrames(HDC dc, const RECT& rect, bool active, bool focusCell);
    RECT CellTextRect(int row, int position, const RECT& cell, int* imageLeft) const;

    // behaviour parts
    void Notify(int code, int row, int position);
    void UpdateVScroll(int position);
    void UpdateHScroll(int position);
    bool ThumbMoved(int bar, int* position);
    void SetScrollY(int y);
    void SetScrollX(int x);
    int MaxScrollY() const;
    int MaxScrollX() const;
    void StretchColumns();
    void RecomputeTotalWidth();
    int RowsTop() const { return m_headerHeight < 0 ? 0 : m_headerHeight; }
    RECT ClientRect() const;
    bool HasClientArea() const;
    void ApplyScrollInfo(int bar, const SCROLLINFO& info);
    void UpdateHotCell(int row, int position);
    void OfferTitleTip(int row, int position, POINT mouse);
    void HideTitleTip();
    HWND EnsureTooltip();
    void UpdateRowTooltip(int row);
    void RemoveRowTooltip();
    void UpdateRubberBand(POINT mouse);
    void ResizeTo(int screenX);
    void OnResizeTick();
    void TypeAhead(wchar_t letter);
    void BeginHeaderDrag();
    HBITMAP PaintDragImage(int position, SIZE& size);
    void ShowContextMenu(POINT client);
    int DropPositionAt(int x, int y);
    void DestroyAuxiliaryWindows();
    bool ModifierDown(int key) const { return (::GetKeyState(key) & 0x8000) != 0; }

    // columns, selection, modes
    std::vector<ListColumn> m_columns;
    int m_totalWidth = 0;
    std::set<int> m_selection;
    int m_anchor = -1, m_focusRow = -1, m_focusColumn = -1;
    bool m_singleSelect = false, m_focusSubItem = false, m_groupMode = false, m_customGroup = false;
    bool m_noScrollBars = false, m_border = false;
    // sort
    int m_sortColumn = -1;
    BOOL m_ascending = TRUE;
    int m_arrowState = 0;
    // heights
    int m_itemHeightBase = 16, m_rowHeight = 0, m_headerHeight = 0;
    bool m_headerHidden = false;
    // interaction
    bool m_buttonDown = false;
    int m_resizeColumn = -1, m_resizeStartWidth = 0, m_resizeReferenceX = 0;
    bool m_resizeTimer = false;
    int m_resizeTimerX = 0;
    int m_pressedColumn = -1, m_dragColumn = -1, m_dragHoverColumn = -1, m_dropPosition = -1;
    int m_hotRow = -1, m_hotColumn = -1;
    int m_tipRow = -1, m_tipColumn = -1;
    bool m_rubberBand = false;
    POINT m_bandAnchor = {}, m_pressPoint = {};
    RECT m_bandRect = {};
    DWORD m_lastBandScroll = 0;
    std::wstring m_typeAhead;
    DWORD m_typeAheadTime = 0;
    bool m_typeAheadStarted = false;
    int m_savedScrollY = 0;
    bool m_vScrollUpdates = true, m_hScrollUpdates = true;
    bool m_trackingLeave = false;
    int m_scrollY = 0, m_scrollX = 0;
    UINT m_wheelLines = 3;
    bool m_inScrollUpdate = false;
    // appearance
    COLORREF m_clrWindow = 0, m_clrWindowText = 0, m_clrHighlight = 0, m_clrHighlightText = 0;
    COLORREF m_clrHeaderTop = 0, m_clrSepDark = 0, m_clrHeaderText = 0, m_clrSepLight = 0, m_clrPressed = 0;
    HFONT m_font = nullptr, m_fontUnderline = nullptr, m_fontBold = nullptr;
    HTHEME m_theme = nullptr;
    HCURSOR m_cursorSize = nullptr, m_cursorHand = nullptr;
    HIMAGELIST m_headerImages = nullptr, m_cellImages = nullptr;
    HBITMAP m_background = nullptr;
    RECT m_backgroundPart = {};
    bool m_backgroundPartSet = false;
    // context menu
    HWND m_menuTarget = nullptr;
    UINT m_menuId = 0;
    // auxiliary windows
    HWND m_tooltip = nullptr;
    bool m_rowToolAdded = false;
    CTitleTip m_titleTip;
    CDropArrows m_dropArrows;
    CDragDrop<T> m_dragDrop;
    CLIPFORMAT m_headerFormat = 0;
};
