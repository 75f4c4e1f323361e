// The global scan page of the cloud-scan frame: every file that runs on the machine, the cloud
// scan and the co-scan over them, and their reports. The phases themselves live in
// CGlobalScanPhases; this window gathers the files, turns the core's events into calls on the
// phases, and shows what the phases ask for on its pages, lists and popups.
#pragma once
#include "app/messages.h"
#include "cloud/cloudsec_defense_frm.h"
#include "cloud/file_list_ctrl.h"
#include "cloud/global_report_page.h"
#include "cloud/global_scan_phases.h"
#include "cloud/global_start_page.h"
#include "cloud/global_status_page.h"
#include "cloud/global_tip_frm.h"
#include "controls/detail_tab.h"
#include "controls/window_bases.h"

#include <memory>
#include <string>

class CGlobalScanViewPorts;

class CCloudGlobalScanView
    : public CExtendWindowImpl<CCloudGlobalScanView, ATL::CWindow, ATL::CWinTraits<0x56000000, 0>> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneCloudGlobalScanView", CS_DBLCLKS, COLOR_WINDOW)

    CCloudGlobalScanView();
    ~CCloudGlobalScanView() override;

    void OnFinalMessage(HWND) override { delete this; }
    void UpdateLayout() override;

    CGlobalScanPhases& Phases() { return *phases_; }
    CFileListViewCtrl& ScanList() { return scanList_; }
    CFileListViewCtrl& ResultList() { return resultList_; }
    CCloudGlobalStatusPage& StatusPage() { return statusPage_; }
    CCloudsecDefenseFrm* DefensePopup() { return defense_.get(); }
    CCloudGlobalAffixPage& ReportPage() { return report_; }
    CCloudGlobalTipFrm& Tip() { return tip_; }

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCloudGlobalScanView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_CLOSE, OnDestroy)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        COMMAND_ID_HANDLER(ID_CLOUDFILE_WEB_SEARCH, OnWebSearch)
        COMMAND_ID_HANDLER(ID_CLOUDFILE_LOCATE_FILE, OnLocateFile)
        COMMAND_ID_HANDLER(ID_CLOUDGLOBAL_CLOUD_SCAN, OnSwitchState)
        COMMAND_ID_HANDLER(ID_CLOUDGLOBAL_CO_SCAN, OnSwitchState)
        COMMAND_ID_HANDLER(ID_CLOUDGLOBAL_SHOW_RESULT, OnSwitchState)
        COMMAND_ID_HANDLER(ID_CLOUDGLOBAL_BACK, OnBack)
        MESSAGE_HANDLER(UM_CLOUDSEC_FILE_LIST, OnFileList)
        MESSAGE_HANDLER(UM_CLOUDSEC_RESULT, OnFileResult)
        MESSAGE_HANDLER(UM_CLOUDSEC_UPLOAD_PROGRESS, OnUploadProgress)
        MESSAGE_HANDLER(UM_DEFENSE_RESULT, OnDefenseResult)
        MESSAGE_HANDLER(UM_CLOUDSEC_ENGINE_LIST, OnEngineList)
        MESSAGE_HANDLER(UM_CLOUDSEC_RATIO, OnRatio)
        NOTIFY_HANDLER(IDC_GLOBAL_FILE_LIST_ID, NM_DBLCLK, OnFileDoubleClick)
        CHAIN_MSG_MAP(CExtendWindowImpl)
    END_MSG_MAP()

    static constexpr UINT IDC_GLOBAL_FILE_LIST_ID = 30001;
    // The window names of the two lists, by which automation tells them apart.
    static constexpr const wchar_t* kScanListName = L"global_scan_list";
    static constexpr const wchar_t* kResultListName = L"global_result_list";

private:
    friend class CGlobalScanViewPorts;

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnWebSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnLocateFile(WORD, WORD, HWND, BOOL&);
    LRESULT OnSwitchState(WORD code, WORD id, HWND, BOOL&);
    LRESULT OnBack(WORD code, WORD, HWND, BOOL&);
    LRESULT OnFileList(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnFileResult(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnUploadProgress(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnDefenseResult(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnEngineList(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnRatio(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnFileDoubleClick(int, LPNMHDR, BOOL&);

    void CreateListHost(CExtDetailTabbed& host, CFileListViewCtrl& list, FileListKind kind, LPCWSTR tab, LPCWSTR name);
    void ShowLayout(GlobalScanLayout layout, int state);
    void ShowPhaseColumns(int phase);
    void WriteRow(CFileListViewCtrl& list, int index, const CloudFileRow& row, bool added);
    int SelectedIndex(CFileListViewCtrl& list) const;
    void CreateDefensePopup(int files);

    HFONT font_ = nullptr;  // owned
    CCloudGlobalTipFrm tip_;
    std::unique_ptr<CCloudsecDefenseFrm> defense_;
    CCloudGlobalStartPage startPage_;
    CCloudGlobalStatusPage statusPage_;
    CCloudGlobalAffixPage report_;
    CExtDetailTabbed scanHost_;
    CFileListViewCtrl scanList_;
    CExtDetailTabbed resultHost_;
    CFileListViewCtrl resultList_;
    std::unique_ptr<CGlobalScanViewPorts> ports_;
    std::unique_ptr<CGlobalScanPhases> phases_;
};

// The page as the cloud-scan frame creates it (see global_scan_page.h).
void CloudGlobalScanObserverProc(ObserverEvent* event);
