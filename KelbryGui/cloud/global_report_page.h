// The report page of the global scan, at the right of the view. Three reports:
//   1  the cloud scan's summary: one row per engine with the number of files it found
//      something in; a double click opens the engine's findings;
//   2  one file's verdicts, engine by engine, with buttons to its folder and back to 1;
//   3  the system report (pie, tip line, legend) and the risky files of the co-scan.
// The page keeps every finding reported to it, in arrival order, for the counts and the
// engine detail dialog.
#pragma once
#include "app/commands.h"
#include "app/messages.h"
#include "cloud/check_box_lable.h"
#include "cloud/cloudsec_assist_label_ctrl.h"
#include "cloud/engine_result_record.h"
#include "cloud/pie_static.h"
#include "cloud/soft_list_ctrl.h"
#include "cloud/sures_list_ctrl.h"
#include "cloud/tip_static.h"
#include "cloud/virus_list_ctrl.h"
#include "controls/window_bases.h"
#include "res/global_scan_ids.h"

#include <brannock/brannock.h>

#include <string>
#include <vector>

class CCloudGlobalDetailContext;

class CCloudGlobalAffixPage : public CExtendWindowImpl<CCloudGlobalAffixPage> {
public:
    DECLARE_WND_CLASS_EX(nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    CCloudGlobalAffixPage();
    ~CCloudGlobalAffixPage() override;

    void ShowReport(int type);
    // Records a finding; false when the page has no engine list yet, when the result is "no
    // found" (any case) or when the same finding is already recorded.
    bool AddEngineResult(LPCWSTR engine, LPCWSTR path, LPCWSTR virus, double suspicion);
    // Report 2 for a traced file with a result list.
    void ShowFileReport(CloudsecTrackItem* item);
    // Lists the file when the server rated it (state 3) with index <= 0.5 and ownership <= 0.1.
    void AddRiskyFile(LPCWSTR path, int state, double index, double ownership);
    // The shares in percent of users with a newer and an older Windows.
    void SetAdvanceRatio(int newer, int older);
    int GetRiskyCount() const { return risky_.GetItemCount(); }

    void AddEngineRow(const CloudsecAntiItem* item);
    int FindEngineRow(const std::wstring& name) const;

    // For the view and tests.
    int GetReportType() const { return type_; }
    const std::vector<EngineResultRecord>& GetFindings() const { return findings_; }
    const CSoftListViewCtrl& GetEngineList() const { return engines_; }
    const CVirusListViewCtrl& GetFileResultList() const { return fileResults_; }
    const CSuresListViewCtrl& GetRiskyList() const { return risky_; }
    CSuresListViewCtrl& GetRiskyList() { return risky_; }
    CSoftListViewCtrl& GetEngineList() { return engines_; }
    const CPieStatic& GetPie() const { return pie_; }
    const CTipStatic& GetTipLine() const { return tipLine_; }
    const CCheckBoxLable& GetLegend(int i) const { return legends_[i]; }
    const CCloudsecAssistLabelCtrl& GetTitleLabel() const { return title_; }
    const CCloudsecAssistLabelCtrl& GetRiskyTitleLabel() const { return riskyTitle_; }
    const CCloudsecAssistLabelCtrl& GetSuspicionLabel() const { return suspicion_; }
    const CCloudsecAssistLabelCtrl& GetTimeLabel() const { return time_; }
    HWND GetLocateButton() const { return locate_; }
    HWND GetOverviewButton() const { return overview_; }
    const std::wstring& GetCurrentPath() const { return currentPath_; }

    // The engine detail dialog of the double-clicked engine row; replaceable so that tests can
    // look at it instead of running it modally.
    typedef void (*DetailRunner)(CCloudGlobalDetailContext& dialog, HWND owner);
    static DetailRunner SetDetailRunner(DetailRunner runner);

    void UpdateLayout() override;
    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCloudGlobalAffixPage)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(UM_CLOUDSEC_ENGINE_LIST, OnEngineList)
        NOTIFY_HANDLER(IDC_GLOBAL_ENGINE_LIST, NM_DBLCLK, OnEngineDoubleClick)
        NOTIFY_HANDLER(IDC_GLOBAL_FILE_RESULT_LIST, NM_DBLCLK, OnIgnoredNotify)
        COMMAND_ID_HANDLER(IDC_GLOBAL_LOCATE_FILE, OnLocateFile)
        COMMAND_ID_HANDLER(IDC_GLOBAL_SHOW_OVERVIEW, OnShowOverview)
        COMMAND_ID_HANDLER(ID_CLOUDFILE_WEB_SEARCH, OnRiskyWebSearch)
        COMMAND_ID_HANDLER(ID_CLOUDFILE_LOCATE_FILE, OnRiskyLocate)
        COMMAND_ID_HANDLER(ID_CLOUDFILE_CLOUD_SCAN, OnRiskyCloudScan)
        CHAIN_MSG_MAP(CExtendWindowImpl<CCloudGlobalAffixPage>)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnEngineList(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnEngineDoubleClick(int, LPNMHDR, BOOL&);
    LRESULT OnIgnoredNotify(int, LPNMHDR, BOOL&) { return 0; }
    LRESULT OnLocateFile(WORD, WORD, HWND, BOOL&);
    LRESULT OnShowOverview(WORD, WORD, HWND, BOOL&);
    LRESULT OnRiskyWebSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnRiskyLocate(WORD, WORD, HWND, BOOL&);
    LRESULT OnRiskyCloudScan(WORD, WORD, HWND, BOOL&);

    int CountFindings(const std::wstring& engine) const;
    void ShowEngineCount(int row);
    void SortEnginesByCount();
    std::wstring SelectedRiskyText(int column) const;
    void Place(HWND window, int left, int top, int right, int bottom);

    int type_ = 0;
    HFONT font_ = nullptr;      // owned
    HFONT skinFont_ = nullptr;  // owned copy of the skin's font 0
    CCloudsecAssistLabelCtrl picture1_, picture2_, title_, riskyTitle_, suspicion_, time_;
    HWND locate_ = nullptr, overview_ = nullptr;
    CSoftListViewCtrl engines_;
    CVirusListViewCtrl fileResults_;
    CSuresListViewCtrl risky_;
    std::wstring currentPath_;
    CTipStatic tipLine_;
    CPieStatic pie_;
    CCheckBoxLable legends_[3];
    std::vector<EngineResultRecord> findings_;
};
