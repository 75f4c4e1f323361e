// The detail dialog of the cloud history (resource 2003): a file's name and scan time and one
// row per engine with its result, in a one-page tab strip. Modeless; closing only hides it.
#pragma once
#include "controls/detail_dialog_handlers.h"
#include "controls/detail_tab.h"
#include "controls/dialog_layout.h"
#include "controls/list_ctrl_data.h"
#include "res/cloud_history_detail_ids.h"
#include "res/resource.h"

#include <atlwtl/atlwtl.h>
#include <brannock/brannock.h>

#include <string>

// The engine results of one file.
class CCloudScanHisDetailCxtctrl : public CVistaListCtrl {
public:
    enum Column { kColumnEngine = 0, kColumnDatabaseTime, kColumnLastUpdate, kColumnResult, kColumnCount };

    void InitColumns() override;
    void DrawCustomCell(HDC dc, int row, int position, const RECT& cell) override;
    static COLORREF ResultColor(const std::wstring& text);

    BEGIN_MSG_MAP_EX(CCloudScanHisDetailCxtctrl)
        MESSAGE_HANDLER(WM_SIZE, OnSizeStretchLastColumn)
        CHAIN_MSG_MAP(CVistaListCtrl)
    END_MSG_MAP()
};

class CCloudHistoryDetailContext : public ATL::CDialogImpl<CCloudHistoryDetailContext>,
                                   public CDialogLayout<CCloudHistoryDetailContext>,
                                   public CDetailDialogBehavior<CCloudHistoryDetailContext> {
public:
    enum { IDD = IDD_CLOUDHISTORY_DETAIL };

    CCloudHistoryDetailContext() : CDialogLayout<CCloudHistoryDetailContext>(IDD_CLOUDHISTORY_DETAIL) {}
    ~CCloudHistoryDetailContext() override;

    // Fills the dialog from a file; the caller shows it. The rows are rebuilt unless they show
    // this file's current result list already.
    void SetTrackItem(CloudsecTrackItem* item);

    CCloudScanHisDetailCxtctrl& EngineList() { return list_; }
    CExtDetailTabbed& Tabs() { return tabs_; }

    void BuildLayout();
    void OnBeginLayout() override;
    void OnEndLayout() override;

    BEGIN_MSG_MAP_EX(CCloudHistoryDetailContext)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CDetailDialogBehavior<CCloudHistoryDetailContext>)
        CHAIN_MSG_MAP(CDialogLayout<CCloudHistoryDetailContext>)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void ReleaseShownResults();
    void GrowToSmallestSize();

    HWND nameEdit_ = nullptr;
    HWND timeEdit_ = nullptr;
    CCloudScanHisDetailCxtctrl list_;
    CExtDetailTabbed tabs_;
    std::wstring currentPath_;
    // The result list the rows show, held so that a newer list is told apart by its address.
    PMX_LIST shownResults_ = nullptr;
};
