// The small window that tells the outcome of a global scan phase at the bottom right of the
// screen: viruses found or not (cloud scan), risky files found or not (co-scan). Its button
// brings the main window forward on the global scan page; closing it only hides it.
#pragma once
#include "cloud/cloudsec_assist_label_ctrl.h"
#include "cloud/phase_coverage.h"
#include "controls/window_bases.h"

typedef ATL::CWinTraits<WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW> CTipFrameTraits;

class CCloudGlobalTipFrm : public CDoubleBufferWindowImplSafe<CCloudGlobalTipFrm, ATL::CWindow, CTipFrameTraits> {
public:
    DECLARE_WND_CLASS_EX(L"CloudGlobalTipFrm", 0, COLOR_WINDOW)

    enum Result { kVirusesFound = 0, kNoVirus = 1, kRiskyFound = 2, kNoRisk = 3 };
    static constexpr int kWidth = 360, kHeight = 225;

    CCloudGlobalTipFrm();
    ~CCloudGlobalTipFrm() override;

    // Creates the tip hidden, 360 x 225 at the bottom right of the work area.
    HWND CreateHidden();
    static RECT BottomRightOfWorkArea();

    // Written by the view before SetResult: the number of virus or risky files, and what the
    // phase left out (results 0 and 1 are the cloud scan's, 2 and 3 the co-scan's). A phase that
    // left files out never tells the whole machine clean; one that covered none tells that it
    // could not complete.
    int fileCount = 0;
    PhaseCoverage coverage;
    void SetResult(int result);
    int GetResult() const { return result_; }
    const CCloudsecAssistLabelCtrl& GetTitle() const { return title_; }
    const CCloudsecAssistLabelCtrl& GetBody() const { return body_; }
    const CCloudsecAssistLabelCtrl& GetBottom() const { return bottom_; }
    HWND GetButton() const { return button_; }
    int GetPictureObject() const { return pictureObject_; }

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCloudGlobalTipFrm)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    bool Alerts() const;  // the band's colour

    HFONT font_ = nullptr;  // owned
    CCloudsecAssistLabelCtrl picture_, title_, body_, bottom_;
    HWND button_ = nullptr;
    int result_ = 0;
    int pictureObject_ = 0;
};
