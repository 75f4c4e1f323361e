// The first page of the global scan: the two scan methods with their buttons, and once the
// view has counted the listed files, their number, how many still need the cloud scan, their
// size and the estimated scan time. Until that first count a progress bar fills up.
#pragma once
#include "controls/fade_state_button.h"
#include "controls/rich_text.h"
#include "controls/text_automation.h"
#include "controls/window_bases.h"

#include <string>

class CCloudGlobalStartPage : public CExtendWindowImpl<CCloudGlobalStartPage> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneCloudGlobalStartPage", CS_DBLCLKS, COLOR_WINDOW)

    CCloudGlobalStartPage() = default;
    ~CCloudGlobalStartPage() override;

    // bytes: summed size of the listed files still to scan; files: listed files; done: those
    // already handled.
    void ShowEstimate(double bytes, int files, int done);
    // Whole minutes of cloud scanning for that many bytes (12,288,000 bytes a minute), at least
    // one while files remain.
    static unsigned long long EstimateMinutes(double bytes, int remaining);

    void UpdateLayout() override;
    void DoPaint(WTL::CDCHandle dc);

    const std::wstring& GetCountsText() const { return counts_; }
    const std::wstring& GetCloudText() const { return cloudText_; }
    int GetPictureObject() const { return pictureObject_; }
    HWND GetProgressBar() const { return progress_; }
    HWND GetCloudScanButton() const { return cloudButton_.m_hWnd; }
    HWND GetCoScanButton() const { return coButton_.m_hWnd; }

    BEGIN_MSG_MAP_EX(CCloudGlobalStartPage)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        TEXT_AUTOMATION_HANDLERS()
        CHAIN_MSG_MAP(CExtendWindowImpl<CCloudGlobalStartPage>)
    END_MSG_MAP()

    TEXT_AUTOMATION_METHODS()
    // The page draws its texts itself; automation reads them one a line, top to bottom.
    std::wstring AutomationText() const {
        return headline_ + L"\n" + counts_ + L"\n" + coText_ + L"\n" + cloudText_ + L"\n" + footnote_;
    }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    void SetPicture(int object);

    CRichTextRender headlineRender_, countsRender_, cloudRender_, coRender_, footRender_;
    CFadeStateButtonCtrl cloudButton_, coButton_;
    HWND progress_ = nullptr;
    HFONT font_ = nullptr;       // owned
    HBITMAP picture_ = nullptr;  // owned copy from the skin
    int pictureObject_ = 0;
    std::wstring headline_, counts_, coText_, cloudText_, footnote_;
};
