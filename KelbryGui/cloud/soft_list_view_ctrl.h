// The engine list of the report page (and of the defense popup): one tall row per engine
// with its icon, name, virus-database time and the number of files it found something in.
// Columns: 0 name (drawn), 1 icon index, 2 "病毒库时间:..." text, 3 count (empty: none).
#pragma once
#include "controls/list_ctrl_data.h"

class CSoftListViewCtrl : public CVistaListCtrl {
public:
    CSoftListViewCtrl() = default;
    ~CSoftListViewCtrl() override = default;

    // Cell focus off, single selection, tall rows, no border, no header, the four columns.
    void SetUpEngineColumns();
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    BEGIN_MSG_MAP_EX(CSoftListViewCtrl)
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
