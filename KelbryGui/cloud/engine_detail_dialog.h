// The findings of one antivirus engine over the global scan: every file it found something
// in, with the virus name it reported, in the order the findings arrived. Run modally from
// the report page; its menu searches the web for the file or the virus and shows the file in
// Explorer.
#pragma once
#include "cloud/engine_result_record.h"
#include "controls/detail_dialog_handlers.h"
#include "controls/detail_tab.h"
#include "controls/dialog_layout.h"
#include "controls/list_ctrl_data.h"
#include "res/resource.h"

#include <string>
#include <vector>

class CCloudGlobalDetailContext : public ATL::CDialogImpl<CCloudGlobalDetailContext>,
                                  public CDialogLayout<CCloudGlobalDetailContext>,
                                  public CDetailDialogBehavior<CCloudGlobalDetailContext> {
public:
    enum { IDD = IDD_CLOUDGLOBAL_DETAIL };
    enum Column { kColumnFile = 0, kColumnVirus = 1, kColumnPath = 2 };
    // The window name of the findings list, by which automation finds it.
    static constexpr const wchar_t* kListName = L"engine_findings_list";

    CCloudGlobalDetailContext();
    ~CCloudGlobalDetailContext() override = default;

    // Filled before the dialog runs.
    void AddFinding(const EngineResultRecord& finding) { findings_.push_back(finding); }
    void SetEngine(LPCWSTR name, LPCWSTR databaseTimeText);
    const std::vector<EngineResultRecord>& GetFindings() const { return findings_; }
    const CVistaListCtrl& GetList() const { return list_; }
    CVistaListCtrl& GetList() { return list_; }
    const CExtDetailTabbed& GetTabs() const { return tabs_; }

    void BuildLayout();
    void OnBeginLayout() override;
    void OnEndLayout() override;

    BEGIN_MSG_MAP_EX(CCloudGlobalDetailContext)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)  // modal: it ends rather than hides
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CDetailDialogBehavior<CCloudGlobalDetailContext>)
        CHAIN_MSG_MAP(CDialogLayout<CCloudGlobalDetailContext>)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    std::wstring SelectedText(int column) const;

    std::vector<EngineResultRecord> findings_;
    CExtDetailTabbed tabs_;
    CVistaListCtrl list_;
    std::wstring engine_;
    std::wstring databaseTime_;
};
