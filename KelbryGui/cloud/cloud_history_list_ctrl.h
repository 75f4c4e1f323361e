// The cloud history list: one row per file that the cloud service judged, with its figures.
// A row's data word is the file's CloudsecTrackItem, for which the row holds a reference; a
// double click opens the file's engine results in the detail dialog.
#pragma once
#include "cloud/cloud_history_detail_dialog.h"
#include "controls/list_ctrl_data.h"

#include <brannock/brannock.h>

class CCloudhistoryListctrl : public CVistaListCtrl {
public:
    enum Column {
        kColumnName = 0,
        kColumnSize,
        kColumnAutostart,
        kColumnPath,
        kColumnVellox,
        kColumnOwnership,
        kColumnSuspicion,
        kColumnScanTime,
        kColumnCount
    };

    ~CCloudhistoryListctrl() override;

    void InitColumns() override;
    void Sort(int column, BOOL ascending) override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;
    void OnDeleteItemData(ULONG_PTR data) override;

    // Adds the item's row when it has none (the row takes a reference) and writes its figures.
    int AddOrUpdateItem(CloudsecTrackItem* item);
    // Writes the figures of the item's row; -1 when the item has no row.
    int UpdateItem(CloudsecTrackItem* item);
    CloudsecTrackItem* ItemAt(int row) const;
    // Opens the detail dialog for a row's file.
    void ShowDetail(int row);
    CCloudHistoryDetailContext& DetailDialog() { return detail_; }

    BEGIN_MSG_MAP_EX(CCloudhistoryListctrl)
        MESSAGE_HANDLER(WM_SIZE, OnSizeStretchLastColumn)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnDoubleClick)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()

private:
    LRESULT OnDoubleClick(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    void WriteFigures(int row, const CloudsecTrackItem* item);

    CCloudHistoryDetailContext detail_;
};
