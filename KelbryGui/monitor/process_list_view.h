// The system frame's first page: every running process in the order of the process tree, two
// lines a row (icon, name and description), the cloud verdict of its program file and its CPU,
// memory and disk figures. The selected row carries four hover buttons; a right click opens
// the process menu, a double click the process detail dialog. It is the only receiver of the
// scheduling core's process events and passes module and connection events on to the detail
// dialog (monitor/process_list_observer.h).
//
// Each row's data word holds a ProcessTreeNode with a reference that the row releases when it
// is deleted, so a node that the worker removes stays valid until the rows are rebuilt.
#pragma once
#include "app/messages.h"
#include "controls/list_ctrl_data.h"
#include "monitor/hover_buttons.h"
#include "monitor/process_icon_cache.h"
#include "monitor/process_list_columns.h"
#include "monitor/process_tree.h"

#include <commctrl.h>

#include <unordered_map>
#include <vector>

class CProcessListView : public CVistaListCtrl {
public:
    static constexpr UINT_PTR kFadeTimer = 42;
    static constexpr UINT kFadeTimerMs = 25;
    static constexpr const wchar_t* kViewName = L"process_list_view";

    CProcessListView() = default;
    ~CProcessListView() override;

    // Creates the list window (its text is the view name), adds the columns and fills the rows
    // from the tree. With ownsItself the object deletes itself after its window's last message.
    HWND CreateView(HWND parent, bool ownsItself);

    // Selects the row of the pid (whether or not it is visible); nothing without node or row.
    void SelectProcess(ULONG pid);
    // The item of the first selected row, referenced for the caller, or nullptr.
    PEX_PROCESS_ITEM ReferenceSelectedItem() const;
    // The node of a row (nullptr out of range); read its fields under the tree's shared lock.
    ProcessTreeNode* NodeOf(int row) const;
    // The click counter of the header: 1 and 2 sorted, 0 tree order.
    int SortState() const { return arrowState_; }
    const CHoverButtons& HoverButtons() const { return buttons_; }
    // The tooltip's text and whether it is active (the hover buttons' and the status tip).
    const std::wstring& TooltipText() const { return tipText_; }
    bool TooltipActive() const { return tipActive_; }

    // ---- overrides of the list control ---------------------------------------------------
    void OnHeaderClick(int position) override;
    void Sort(int column, BOOL ascending) override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;
    void DrawSelection(HDC dc, int row, const RECT& rowRect) override;
    void InitColumns() override;
    void Refresh() override;
    void OnDeleteItemData(ULONG_PTR data) override;
    void OnFinalMessage(HWND window) override;

    BEGIN_MSG_MAP_EX(CProcessListView)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
        MESSAGE_RANGE_HANDLER(WM_MOUSEMOVE, 0x20D, OnRelayToTip)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(UM_PROCESS_ADDED, OnProcessAdded)
        MESSAGE_HANDLER(UM_PROCESS_REMOVED, OnProcessRemoved)
        MESSAGE_HANDLER(UM_PROCESS_REFRESH, OnProcessRefresh)
        MESSAGE_HANDLER(UM_PROCESS_CHANGED, OnProcessChanged)
        MESSAGE_HANDLER(LVM_GETITEMW, OnGetItem)
        MESSAGE_HANDLER(LVM_GETNEXTITEM, OnGetNextItem)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

    // Fills rows from the children of the item (the roots for nullptr) in pre-order, starting
    // with the given depth: existing rows are updated, missing ones appended.
    void FillTree(PEX_PROCESS_ITEM item, ULONG depth);
    // Brings the node's row up to date (appending it when it has none).
    void UpdateProcessRow(ProcessTreeNode* node);
    // Deletes every row and fills them again in tree order, keeping scroll position and the
    // selected process.
    void Rebuild();

    // The commands on an item (the list's command table calls them for the selected row).
    void OpenDetails(PEX_PROCESS_ITEM item);
    void SearchWeb(PEX_PROCESS_ITEM item);
    void TrimMemory(PEX_PROCESS_ITEM item);
    void SubmitCloudScan(PEX_PROCESS_ITEM item);
    void Terminate(PEX_PROCESS_ITEM item);
    void TerminateTree(PEX_PROCESS_ITEM item);
    void LocateFile(PEX_PROCESS_ITEM item);

private:
    struct RowFacts;  // what painting reads of a node, copied under the tree's lock

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnRelayToTip(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnRButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnProcessAdded(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnProcessRemoved(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnProcessRefresh(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnProcessChanged(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnGetItem(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnGetNextItem(UINT, WPARAM wParam, LPARAM lParam, BOOL&);

    bool RunCommand(UINT command);
    void ShowProcessMenu(POINT client);

    // rows
    int AppendNodeRow(ProcessTreeNode* node);
    void ShowAppendedRows();
    void SetCellIfChanged(int row, int column, const std::wstring& text);
    void PaintHeldCells();
    void UpdateRow(int row, ProcessTreeNode* node);
    bool ReadRowFacts(int row, RowFacts& facts) const;
    void ReleaseAllRowReferences();

    // painting and the hover buttons
    void DrawNameCell(HDC dc, int row, const RECT& cell);
    void DrawLevelCell(HDC dc, int row, const RECT& cell);
    void PlaceButtons();
    void InvalidateButtons();
    void UpdateTooltip(POINT point);
    void SetTooltip(const std::wstring& text);
    void SetTooltipText(const std::wstring& text);
    void HideTooltip();
    void CreateFonts();
    void CreateTooltip();

    HFONT normalFont_ = nullptr;  // ours
    TEXTMETRICW normalMetrics_ = {};
    HFONT nameFont_ = nullptr;          // the skin's, shared
    HICON defaultIcon_ = nullptr;       // ours, taken on first use
    HBITMAP childrenMarker_ = nullptr;  // ours
    CHoverButtons buttons_;
    int pressedButton_ = -1;
    bool trackingLeave_ = false;
    HWND tip_ = nullptr;
    std::wstring tipText_;
    bool tipActive_ = false;
    CProcessIconCache icons_;
    bool ownsItself_ = false;
    std::unordered_map<ULONG_PTR, int> rowOfNode_;  // filled while FillTree runs
    bool filling_ = false;
    bool rowsAppended_ = false;
    // Processes came or went since the last rebuild. A scheduling-core pass reports them one
    // by one and then its end: the rows are rebuilt once, at the end, not once per process (a
    // rebuild per process left the list seconds behind a machine that starts many of them).
    bool rowsStale_ = false;
    // Cells that a modified event of the running pass changed, painted at the pass's end. The
    // worker sends its events one by one and the thread paints whenever its queue runs dry, so
    // a cell invalidated at once cost a paint of the list for every modified process.
    std::vector<std::pair<int, int>> heldCells_;  // (row, column)
};
