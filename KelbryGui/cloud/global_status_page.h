// The status band of the global scan above the file lists. Four states: 1 cloud scan
// running, 2 cloud scan finished, 3 co-scan running, 4 co-scan finished. A running phase shows
// its progress, the file in work and a cancel button; a finished one its verdict and the
// buttons for the next step. The co-scan also shows the current file with its icon and
// description and two person bars (same copy, different copy).
#pragma once
#include "cloud/cloudsec_assist_label_ctrl.h"
#include "cloud/phase_coverage.h"
#include "cloud/person_static.h"
#include "cloud/skin_handles.h"
#include "controls/fade_state_button.h"
#include "controls/window_bases.h"

#include <string>

class CCloudGlobalStatusPage : public CExtendWindowImpl<CCloudGlobalStatusPage> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneCloudGlobalStatusPage", CS_DBLCLKS, COLOR_WINDOW)

    // The children, for SetStatus's table and for tests.
    enum Child {
        kPictureLabel,
        kHeadlineLabel,
        kHintLabel,
        kTipLabel,
        kFileLabel,
        kCurrentFileLabel,
        kProgressBar,
        kCancelButton,
        kCoScanButton,
        kCloudScanButton,
        kBackButton,
        kSameBar,
        kDifferBar,
        kChildCount
    };

    CCloudGlobalStatusPage();
    ~CCloudGlobalStatusPage() override;

    // state 1-4; count: virus files (state 2) or risky files (state 4). A finished state also
    // shows what the phase left out; by default the phase covered every file.
    void SetStatus(int state, int count, const PhaseCoverage& coverage = PhaseCoverage());
    void SetProgressRange(int count);
    void SetProgressPos(int pos);
    void SetTipText(LPCWSTR text);
    // Paths over 80 characters are shortened to "<head>...\<name>".
    void SetFileText(LPCWSTR path);
    // The co-scan's current file: its icon, name and description, and the two bars.
    void ShowCurrentFile(LPCWSTR path, int same, int differ);

    static std::wstring ShortenPath(const std::wstring& path);
    // The file's description from its version information (first translation), when both
    // its FileDescription and its CompanyName exist; else empty.
    static std::wstring FileDescription(LPCWSTR path);

    int GetState() const { return state_; }
    HWND GetChild(Child child) const;
    const CCloudsecAssistLabelCtrl& GetLabel(Child child) const;
    const CPersonStatic& GetSameBar() const { return sameBar_; }
    const CPersonStatic& GetDifferBar() const { return differBar_; }
    int GetPictureObject() const { return pictureObject_; }
    bool HasCurrentIcon() const { return static_cast<bool>(currentIcon_); }
    bool CurrentIconIsDefault() const { return currentIconIsDefault_; }

    void UpdateLayout() override;
    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCloudGlobalStatusPage)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CExtendWindowImpl<CCloudGlobalStatusPage>)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    CCloudsecAssistLabelCtrl* LabelOf(Child child);
    void ShowChild(Child child, bool show);
    void SetPicture(int object);
    void Place(Child child, int left, int top, int right, int bottom);

    int state_ = 0;
    HFONT font_ = nullptr, boldFont_ = nullptr;  // owned
    OwnedIcon currentIcon_;
    bool currentIconIsDefault_ = false;
    CCloudsecAssistLabelCtrl picture_, headline_, hint_, tip_, file_, currentFile_;
    HWND progress_ = nullptr, cancel_ = nullptr;
    CFadeStateButtonCtrl coScan_, cloudScan_, back_;
    CPersonStatic sameBar_, differBar_;
    int pictureObject_ = 0;
};
