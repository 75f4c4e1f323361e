// The automatic defense: it checks the modules of every new process against the cloud history,
// or submits them to the cloud scan, and shows an alert at the bottom right of the screen for a
// file in which engines found a virus; once per run it also shows a notice that it is on.
//
// The global scan view creates the popup (hidden, top-level) and owns it; every cloud result
// that the popup receives is passed on to the view as UM_DEFENSE_RESULT.
#pragma once
#include "app/messages.h"
#include "cloud/cloudsec_assist_label_ctrl.h"
#include "cloud/defense_alerts.h"
#include "cloud/soft_list_ctrl.h"
#include "controls/rich_text.h"
#include "controls/window_bases.h"

#include <brannock/brannock.h>

#include <string>

// Control ids of the popup.
constexpr UINT kDefenseButtonId = 12345;
constexpr UINT kDefenseNoticeBoxId = 12346;
constexpr UINT kDefenseMuteBoxId = 10247;
constexpr UINT kDefenseEngineListId = 30002;
constexpr UINT kDefenseHideTimer = 1;
constexpr UINT kDefenseNoticeMs = 10000;

class CCloudsecDefenseFrm
    : public CDoubleBufferWindowImplSafe<CCloudsecDefenseFrm, ATL::CWindow,
                                         ATL::CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                                         WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>> {
public:
    enum Mode { kNotice = 0, kAlert = 1 };

    DECLARE_WND_CLASS_EX(L"TorvaneCloudsecDefenseFrm", 0, COLOR_WINDOW)

    CCloudsecDefenseFrm();
    ~CCloudsecDefenseFrm() override;

    // Hidden top-level popup, as the view makes it.
    HWND CreatePopup();
    // Mode 0 the notice (hides itself after ten seconds), 1 the alert frame.
    void ShowTip(int mode, int value);

    void SetOwnerWindow(HWND owner) { owner_ = owner; }
    void SetFileCount(int count) { fileCount_ = count; }
    const std::wstring& CurrentAlertPath() const { return currentAlert_; }
    int GetMode() const { return mode_; }
    CSoftListViewCtrl& EngineList() { return engines_; }
    CCloudsecAssistLabelCtrl& BodyLabel() { return body_; }
    const CDefenseAlertQueue& Alerts() const { return alerts_; }
    HBITMAP GetPicture() const { return picture_; }
    HWND MuteBox() const { return muteBox_; }
    HWND NoticeBox() const { return noticeBox_; }

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCloudsecDefenseFrm)
        MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        COMMAND_ID_HANDLER(kDefenseButtonId, OnButton)
        COMMAND_ID_HANDLER(kDefenseNoticeBoxId, OnNoticeBox)
        MESSAGE_HANDLER(UM_MODULE_ADDED, OnModuleAdded)
        MESSAGE_HANDLER(UM_CLOUDSEC_RESULT, OnCloudResult)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnNoticeBox(WORD, WORD, HWND, BOOL&);
    LRESULT OnModuleAdded(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnCloudResult(UINT, WPARAM, LPARAM lParam, BOOL&);

    void ShowNextAlert();
    void SetPicture(int object);
    void Layout();
    void StopWatching();

    HFONT font_ = nullptr;  // owned
    CCloudsecAssistLabelCtrl body_{CCloudsecAssistLabelCtrl::kFormattedText};
    CCloudsecAssistLabelCtrl hint_{CCloudsecAssistLabelCtrl::kFormattedText};
    HWND button_ = nullptr;
    CSoftListViewCtrl engines_;  // the report page's engine rows
    int mode_ = kNotice;
    int fileCount_ = 0;
    HWND noticeBox_ = nullptr;
    HWND muteBox_ = nullptr;
    CDefenseAlertQueue alerts_;
    std::wstring currentAlert_;
    HWND owner_ = nullptr;
    HBITMAP picture_ = nullptr;  // owned copy of the skin's picture
    CRichTextRender titleRender_;
    std::wstring title_;
};

// The observer of channels 1 and 32 (registered by the popup at its creation).
void DefenseObserverProc(ObserverEvent* event);
