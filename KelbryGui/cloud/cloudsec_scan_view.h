// The single-file cloud scan page ("cloudsec_scan"): the user submits one file, the page shows
// its upload progress, an animation over the engines, and finally every engine's verdict. It
// asks the scheduling core through its query exports and hears the answers through its
// channel-32 observer, which turns them into window messages to the page.
#pragma once
#include "app/cloud_handover.h"
#include "app/messages.h"
#include "cloud/cloud_scan_list_ctrl.h"
#include "cloud/cloudsec_assist_label_ctrl.h"
#include "controls/bitmap_button.h"
#include "controls/window_bases.h"

#include <brannock/brannock.h>

#include <string>

// Runs on the scheduling worker: sends sub-kinds 0, 1 and 2 of category 12 to the page.
void CloudsecScanObserverProc(ObserverEvent* event);

class CCloudsecScanView : public CExtendWindowImpl<CCloudsecScanView> {
public:
    DECLARE_WND_CLASS_EX(nullptr, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    enum : UINT { kListId = 1025, kButtonId = 250 };
    enum : UINT_PTR { kAnimationTimer = 1, kWatchdogTimer = 2 };
    static constexpr UINT kAnimationMs = 3000;
    static constexpr UINT kWatchdogMs = 10000;
    static constexpr UINT64 kRequeryAfterSeconds = 40;
    static constexpr UINT64 kGiveUpAfterSeconds = 120;
    static constexpr UINT64 kLargestFile = 0x1400000;  // 20 MiB
    static constexpr size_t kLongestPath = 259;        // units, the terminator not counted
    static constexpr int kHeaderHeight = 160;

    CCloudsecScanView();
    ~CCloudsecScanView() override;

    // Starts the scan of one file; TRUE when it started.
    BOOL StartFileScan(LPCWSTR path);
    void UpdateLayout() override;
    void DoPaint(WTL::CDCHandle dc);

    // What the page shows, for its owner and tests.
    const std::wstring& CurrentPath() const { return currentPath_; }
    CCloudScanListctrl& EngineList() { return list_; }
    const std::wstring& ProgressText() const { return textLabel_.GetText1(); }
    const std::wstring& FileText() const { return panel_.GetText1(); }
    const std::wstring& HashText() const { return panel_.GetText2(); }
    int ProgressPosition() const;
    std::wstring ButtonText() const;
    HWND ButtonWindow() const { return buttonWindow_; }

    BEGIN_MSG_MAP_EX(CCloudsecScanView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(UM_CLOUDSEC_ENGINE_LIST, OnEngineList)
        MESSAGE_HANDLER(UM_CLOUDSEC_RESULT, OnResult)
        MESSAGE_HANDLER(UM_CLOUDSEC_UPLOAD_PROGRESS, OnUploadProgress)
        // A press or a double click of the owner-drawn button sends other codes: only the
        // click runs it.
        COMMAND_HANDLER(kButtonId, BN_CLICKED, OnBrowseOrCancel)
        NOTIFY_HANDLER(kListId, static_cast<UINT>(kListNotifyLinkClick), OnEngineLink)
        CHAIN_MSG_MAP(CExtendWindowImpl<CCloudsecScanView>)
    END_MSG_MAP()

    LRESULT OnBrowseOrCancel(WORD, WORD, HWND, BOOL&);

private:
    // The hand-over target while the page exists.
    class HandOverTarget : public CloudScanTarget {
    public:
        explicit HandOverTarget(CCloudsecScanView* view) : view_(view) {}
        void StartFileScan(LPCWSTR path) override { view_->StartFileScan(path); }

    private:
        CCloudsecScanView* view_;
    };

    // What the file panel shows; the status line is kept apart so that it can change alone.
    struct PanelFields {
        std::wstring name, size, path, md5, digest, status;
        COLORREF color = 0;
    };

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnEngineList(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnResult(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnUploadProgress(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnEngineLink(int, LPNMHDR header, BOOL&);

    void CreateButton();
    void ShowBrowseButton();
    void ShowCancelButton(LPCWSTR tooltip);
    void OnAnimationTick();
    void OnWatchdogTick();
    void StopTimers();
    void ResetAnimation();
    void SubmitCurrentPath(bool rescan);
    void EndScanWithTimeout();
    void CancelScan();
    bool IsCurrentItem(const CloudsecTrackItem* item) const;
    void ShowItemInPanel(const CloudsecTrackItem* item, LPCWSTR status, COLORREF color);
    void ShowPanel();
    void ClearPanel();
    void SetProgressText(const std::wstring& text);
    void SetProgressPosition(int position);
    void ClearProgressResults();
    void AskBusyOrRefused(const std::wstring& content);

    HFONT font_ = nullptr;
    CCloudScanListctrl list_;
    CCloudsecAssistLabelCtrl emblem_;
    CCloudsecAssistLabelCtrl textLabel_;
    CCloudsecAssistLabelCtrl panel_;
    HWND progress_ = nullptr;
    HWND buttonWindow_ = nullptr;
    CBitmapBtnEx button_;
    // Taken from the skin once and released with the page.
    HBITMAP browseImage_ = nullptr;
    HBITMAP cancelImage_ = nullptr;
    std::wstring currentPath_;
    UINT64 startTime_ = 0;
    PanelFields panelFields_;
    HandOverTarget handOverTarget_;
};

// The panel's two formatted texts, as the page writes them.
std::wstring BuildScanFileText(const std::wstring& name, const std::wstring& size, const std::wstring& path);
std::wstring BuildScanHashText(const std::wstring& md5, const std::wstring& digest, const std::wstring& status,
                               COLORREF color);
