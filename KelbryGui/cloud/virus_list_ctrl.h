// The verdicts of one file on the report page: one row per engine with its icon, name,
// whether it found something, the virus name and its virus-database time. Columns: 0 name
// (drawn), 1 icon index, 2 "0" nothing found / "1" found, 3 virus name, 4 database time.
#pragma once
#include "cloud/engine_row_list_ctrl.h"

class CVirusListViewCtrl : public CEngineRowListCtrl {
public:
    CVirusListViewCtrl() = default;
    ~CVirusListViewCtrl() override = default;

    // Cell focus off, single selection, tall rows, no header, the five columns.
    void SetUpVerdictColumns();
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;
};
