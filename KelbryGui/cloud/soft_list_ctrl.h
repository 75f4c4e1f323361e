// The engine list of the report page (and of the defense popup): one tall row per engine
// with its icon, name, virus-database time and the number of files it found something in.
// Columns: 0 name (drawn), 1 icon index, 2 "病毒库时间:..." text, 3 count (empty: none).
#pragma once
#include "cloud/engine_row_list_ctrl.h"

class CSoftListViewCtrl : public CEngineRowListCtrl {
public:
    CSoftListViewCtrl() = default;
    ~CSoftListViewCtrl() override = default;

    // Cell focus off, single selection, tall rows, no border, no header, the four columns.
    void SetUpEngineColumns();
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;
    // Rows in descending text order of their counts (so "9" above "10", rows without a count
    // last); rows with equal counts keep their order.
    void SortByCountDescending();
};
