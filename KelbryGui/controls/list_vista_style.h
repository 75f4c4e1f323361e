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
    kListTimerResize = 1001,  // narrows a column while the list is scrolled fully right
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
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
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
    int GetSelectedIndex() const { return selection_.empty() ? -1 : *selection_.begin(); }
    BOOL IsItemSelected(int row) const { return selection_.count(row) != 0; }
    int GetSelectedCount() const { return static_cast<int>(selection_.size()); }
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
    int GetScrollPosV() const { return scrollY_; }
    int GetScrollPosH() const { return scrollX_; }
    int GetRowHeight() const { return rowHeight_; }
    int GetHeaderHeight() const { return headerHeight_; }

    // ---- sorting ------------------------------------------------------------------------
    virtual void OnHeaderClick(int position);
    int GetSortColumn() const { return sortColumn_; }
    BOOL IsSortAscending() const { return ascending_; }
    int GetArrowState() const { return arrowState_; }

    static BOOL DrawGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom);

    // ---- painting -----------------------------------------------------------------------
    void DoPaint(WTL::CDCHandle dc);
    bool HasVisualStyles() const { return theme_ != nullptr; }
    HFONT GetListFont() const { return font_; }
    CTitleTip& TitleTip() { return titleTip_; }
    CDropArrows& DropArrows() { return dropArrows_; }
    HWND GetTooltip() const { return tooltip_; }

    // ---- header drag and drop (called by the drop target and the data object) -----------
    BOOL RenderHeaderData(FORMATETC format, STGMEDIUM* medium, BOOL dropped);
    DWORD OnHeaderDragOver(FORMATETC& format, STGMEDIUM& medium, DWORD keyState, int x, int y);
    BOOL OnHeaderDrop(FORMATETC& format, STGMEDIUM& medium, DWORD effect, int x, int y);
    void OnHeaderDragLeave();
    CLIPFORMAT HeaderClipboardFormat() const { return headerFormat_; }
    CDragDrop<T>& DragDrop() { return dragDrop_; }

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
    int RowsTop() const { return headerHeight_ < 0 ? 0 : headerHeight_; }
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
    std::vector<ListColumn> columns_;
    int totalWidth_ = 0;
    std::set<int> selection_;
    int anchor_ = -1, focusRow_ = -1, focusColumn_ = -1;
    bool singleSelect_ = false, focusSubItem_ = false, groupMode_ = false, customGroup_ = false;
    bool noScrollBars_ = false, border_ = false;
    // sort
    int sortColumn_ = -1;
    BOOL ascending_ = TRUE;
    int arrowState_ = 0;
    // heights
    int itemHeightBase_ = 16, rowHeight_ = 0, headerHeight_ = 0;
    bool headerHidden_ = false;
    // interaction
    bool buttonDown_ = false;
    int resizeColumn_ = -1, resizeStartWidth_ = 0, resizeReferenceX_ = 0;
    bool resizeTimer_ = false;
    int resizeTimerX_ = 0;
    int pressedColumn_ = -1, dragColumn_ = -1, dragHoverColumn_ = -1, dropPosition_ = -1;
    int hotRow_ = -1, hotColumn_ = -1;
    int tipRow_ = -1, tipColumn_ = -1;
    bool rubberBand_ = false;
    POINT bandAnchor_ = {}, pressPoint_ = {};
    RECT bandRect_ = {};
    DWORD lastBandScroll_ = 0;
    std::wstring typeAhead_;
    DWORD typeAheadTime_ = 0;
    bool typeAheadStarted_ = false;
    int savedScrollY_ = 0;
    bool vScrollUpdates_ = true, hScrollUpdates_ = true;
    bool leaveTracked_ = false;
    int scrollY_ = 0, scrollX_ = 0;
    UINT wheelLines_ = 3;
    bool inScrollUpdate_ = false;
    // appearance
    COLORREF clrWindow_ = 0, clrWindowText_ = 0, clrHighlight_ = 0, clrHighlightText_ = 0;
    COLORREF clrHeaderTop_ = 0, clrSepDark_ = 0, clrHeaderText_ = 0, clrSepLight_ = 0, clrPressed_ = 0;
    HFONT font_ = nullptr, fontUnderline_ = nullptr, fontBold_ = nullptr;
    HTHEME theme_ = nullptr;
    HCURSOR cursorSize_ = nullptr, cursorHand_ = nullptr;
    HIMAGELIST headerImages_ = nullptr, cellImages_ = nullptr;
    HBITMAP background_ = nullptr;
    RECT backgroundPart_ = {};
    bool backgroundPartSet_ = false;
    // context menu
    HWND menuTarget_ = nullptr;
    UINT menuId_ = 0;
    // auxiliary windows
    HWND tooltip_ = nullptr;
    bool rowToolAdded_ = false;
    CTitleTip titleTip_;
    CDropArrows dropArrows_;
    CDragDrop<T> dragDrop_;
    CLIPFORMAT headerFormat_ = 0;
};
