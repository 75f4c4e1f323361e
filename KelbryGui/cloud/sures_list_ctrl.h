// The risky files of the system report: file name with the file's icon, Vellox index,
// ownership and the (hidden) full path.
#pragma once
#include "controls/list_ctrl_data.h"

enum RiskyColumn : int { kRiskyName = 0, kRiskyVellox = 1, kRiskyOwnership = 2, kRiskyPath = 3 };

class CSuresListViewCtrl : public CVistaListCtrl {
public:
    CSuresListViewCtrl() = default;
    ~CSuresListViewCtrl() override = default;

    // Cell focus off, single selection, a header, a border, the four columns and the context
    // menu with the target window.
    void SetUpRiskyColumns(HWND menuTarget, UINT menuId);
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;

    BEGIN_MSG_MAP_EX(CSuresListViewCtrl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled);
};
