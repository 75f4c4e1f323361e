// The list control with its row store: rows of cells plus one data word per row, and the group
// map of the group rows. Every list of the program derives from CVistaListCtrlData<ULONG_PTR>
// and overrides some of its virtual operations (drawing hooks, column set-up, sorting).
#pragma once
#include "controls/list_automation.h"
#include "controls/list_vista_style.h"

#include <unordered_map>

template <class DATA>
class CVistaListCtrlData : public CVistaStyleListImpl<CVistaListCtrlData<DATA>> {
    typedef CVistaStyleListImpl<CVistaListCtrlData<DATA>> Base;

public:
    CVistaListCtrlData() = default;
    ~CVistaListCtrlData() override = default;

    HWND CreateListWindow(HWND parent, RECT rect, LPCWSTR name = nullptr,
                          DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, DWORD exStyle = 0,
                          UINT id = 0, LPVOID param = nullptr);

    // ---- hooks --------------------------------------------------------------------------
    virtual void Sort(int column, BOOL ascending);
    virtual BOOL DrawBackground(HDC dc, const RECT& clip);
    virtual BOOL DrawHeader(HDC dc, const RECT& header);
    virtual void DrawCustomCell(HDC dc, int row, int position, const RECT& cell);
    virtual void DrawSelection(HDC dc, int row, const RECT& rowRect);
    virtual void DrawCustomGroupRow(HDC dc, int row, const RECT& rowRect, const ListGroupInfo& group);
    virtual void InitColumns();
    virtual BOOL LoadSkinResources();
    virtual void Refresh();
    // A row that held a non-zero data word is gone (DeleteItem, DeleteAllItems, ResetItems),
    // called after the row left the store. Lists whose rows hold a reference release it here;
    // a list that deletes its rows in its destructor must release them itself.
    virtual void OnDeleteItemData(ULONG_PTR data) { (void)data; }
    // What a cell shows, as automation reads it: its text, or what a list draws in its place.
    virtual std::wstring AutomationText(int row, int column) const { return GetItemText(row, column); }

    BEGIN_MSG_MAP(CVistaListCtrlData)
        LIST_AUTOMATION_HANDLERS()
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()
    LIST_AUTOMATION_METHODS()

    // ---- rows and cells (cells by creation index of the column) -------------------------
    int InsertItem(LPCWSTR text, int image = -1, int type = 0, unsigned long flags = 0);
    int InsertGroupedItem(LPCWSTR key, LPCWSTR text, int image = -1, int type = 0, unsigned long flags = 0);
    int AddGroup(LPCWSTR key);
    int GetItemCount() const { return static_cast<int>(rows_.size()); }
    BOOL SetItemText(int row, int column, LPCWSTR text);
    std::wstring GetItemText(int row, int column) const;
    int GetItemImage(int row, int column) const;
    int GetItemType(int row, int column) const;
    unsigned long GetItemFlags(int row, int column) const;
    HFONT GetItemFont(int row, int column) const;
    BOOL GetItemColours(int row, int column, COLORREF& background, COLORREF& text) const;
    BOOL SetRowTipText(int row, LPCWSTR text);
    std::wstring GetRowTipText(int row) const;
    BOOL SetItemData(int row, DATA data);
    BOOL GetItemData(int row, DATA& data) const;
    int FindItemByData(DATA data) const;
    BOOL GetRow(int row, ListRow& out) const;
    BOOL GetCell(int row, int column, ListCell& out) const;
    BOOL IsGroupRow(int row) const;
    BOOL GetGroupInfo(int row, ListGroupInfo& out) const;
    BOOL DeleteItem(int row);
    void DeleteAllItems();
    void ResetItems();
    BOOL AutoSizeColumn(int position);

    // ---- sorting ------------------------------------------------------------------------
    void SortItemsByText(int column);
    void SortItemsBySize(int column);
    void SortItemsByPercent(int column);
    void ReverseItems();

    // For the painting and input code of the base: the row itself, nullptr out of range.
    const ListRow* RowAt(int row) const {
        return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[row] : nullptr;
    }
    const ListCell* CellAt(int row, int column) const;

protected:
    ListRow MakeRow(LPCWSTR text, int image, int type, unsigned long flags) const;
    // Adds a row at the end, filed under groupKey when one is given: its index, or -1 when
    // memory runs out.
    int AppendRow(LPCWSTR groupKey, LPCWSTR text, int image, int type, unsigned long flags);
    template <class Less>
    void SortByCells(int column, Less less);

    // A header click that cycles ascending → reversed → the list's own order, which Refresh puts
    // back; the wait cursor shows while it sorts.
    void CycleSortOnHeaderClick(int position);

    // For the lists' own drawing and layout.
    // The cell's text, 4 pixels in from either side, transparent, in the colour and with the
    // cell's font (the list's when it has none); nothing for an empty cell.
    void DrawCellTextInColour(HDC dc, int row, int column, const RECT& cell, COLORREF colour, UINT format) const;
    // What is left of the client width beside the columns created first to last (creation
    // indices), wherever the user has moved them: the share of a stretched column.
    int WidthBesideColumns(int clientWidth, int firstCreation, int lastCreation) const;
    // What is left beside the first `positions` columns as the header shows them now.
    int WidthBesideColumns(int clientWidth, int positions) const;
    // The width of the column created as `creation`, wherever it shows.
    BOOL SetCreatedColumnWidth(int creation, int width);
    // WM_SIZE of a list whose last column takes what the others leave of the client width; the
    // list's own handling follows.
    LRESULT OnSizeStretchLastColumn(UINT, WPARAM, LPARAM lParam, BOOL& handled);

    std::vector<ListRow> rows_;
    std::unordered_map<std::wstring, ListGroupInfo> groups_;
};

extern template class CVistaStyleListImpl<CVistaListCtrlData<ULONG_PTR>>;
extern template class CVistaListCtrlData<ULONG_PTR>;

typedef CVistaListCtrlData<ULONG_PTR> CVistaListCtrl;
