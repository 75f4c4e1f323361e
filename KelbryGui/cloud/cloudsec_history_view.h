// The cloud history page ("cloudsec_history"): every file that the cloud service judged, kept
// current from the channel-32 events; its menu searches the web for a file or opens its folder.
#pragma once
#include "app/messages.h"
#include "cloud/cloud_history_list_ctrl.h"
#include "controls/window_bases.h"

#include <brannock/brannock.h>

// Runs on the scheduling worker: sends sub-kinds 1, 3 and 6 of category 12 to the page.
void CloudsecHistoryObserverProc(ObserverEvent* event);

class CCloudsecHistoryView : public CExtendWindowImpl<CCloudsecHistoryView> {
public:
    DECLARE_WND_CLASS_EX(nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    void UpdateLayout() override;
    void DoPaint(WTL::CDCHandle dc);
    CCloudhistoryListctrl& List() { return list_; }

    BEGIN_MSG_MAP_EX(CCloudsecHistoryView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(UM_CLOUDSEC_HISTORY, OnHistory)
        MESSAGE_HANDLER(UM_CLOUDSEC_RESULT, OnResult)
        MESSAGE_HANDLER(UM_CLOUDSEC_HISTORY_CHANGED, OnRatingChanged)
        COMMAND_ID_HANDLER(ID_CLOUDHISTORY_WEB_SEARCH, OnWebSearch)
        COMMAND_ID_HANDLER(ID_CLOUDHISTORY_LOCATE_FILE, OnLocateFile)
        MESSAGE_HANDLER(WM_COMMAND, OnOtherCommand)
        CHAIN_MSG_MAP(CExtendWindowImpl<CCloudsecHistoryView>)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnHistory(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnResult(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnRatingChanged(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnWebSearch(WORD, WORD, HWND, BOOL&);
    LRESULT OnLocateFile(WORD, WORD, HWND, BOOL&);
    LRESULT OnOtherCommand(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

    CCloudhistoryListctrl list_;
};
