// The verdicts of one file on the report page: one row per engine with its icon, name,
// whether it found something, the virus name and its virus-database time. Columns: 0 name
// (drawn), 1 icon index, 2 "0" nothing found / "1" found, 3 virus name, 4 database time.
#pragma once
#include "controls/list_ctrl_data.h"

class CVirusListViewCtrl : public CVistaListCtrl {
public:
    CVirusListViewCtrl() = default;
    ~CVirusListViewCtrl() override = default;

    // Cell focus off, single selection, tall rows, no header, the five columns.
    void SetUpVerdictColumns();
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    BEGIN_MSG_MAP_EX(CVirusListViewCtrl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButtonDown)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled);
};
