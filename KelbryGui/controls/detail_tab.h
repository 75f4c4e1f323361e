// The pages of the detail dialogs and the global scan: a tabbed host (CExtDetailTabbed) that
// shows one view at a time under a small tab strip (CExtDetailTabControl). The strip draws its
// tabs in the skin's colours in one of two looks and shows a formatted caption to the right of
// the tabs.
//
// Use: set the reflect flag and the strip style (0x4500 for the detail dialogs, 0x4400 with
// look 1 for the global scan) before Create; then AddTab for each view, SetCaptionText as the
// numbers change.
#pragma once

#include "controls/rich_text.h"

#include <atlwtl/atlwtl.h>
#include <wtlext/tabbedframe.h>

#include <string>

// The two looks of the strip.
enum DetailTabLook : int { kDetailTabLookDialog = 0, kDetailTabLookScan = 1 };

class CExtDetailTabControl : public WTL::CCustomTabCtrl<CExtDetailTabControl, WTL::CTabViewTabItem> {
    typedef WTL::CCustomTabCtrl<CExtDetailTabControl, WTL::CTabViewTabItem> Base;

public:
    DECLARE_WND_CLASS_EX(L"Ext_Detail_Panel_TabControl", CS_DBLCLKS, COLOR_WINDOW)

    // Spacings of the layout, in pixels.
    enum {
        kStripMargin = 5,
        kTextSpacing = 4,
        kItemSpacing = 3,
        kSelectedItemSpacing = 3,
        kMinTextWidth = 12,
        kCaptionGap = 30,
        kCaptionCharWidth = 8,
    };

    CExtDetailTabControl() = default;
    ~CExtDetailTabControl() override;

    void SetLook(int look) { look_ = look; }
    int GetLook() const { return look_; }

    // The caption right of the tabs, in the formatted-text markup; redrawn when it changes.
    void SetCaptionText(LPCWSTR text);
    const std::wstring& GetCaptionText() const { return caption_; }
    // Where the caption goes (empty when it does not fit).
    const RECT& GetCaptionRect() const { return captionRect_; }
    // Characters of a caption as the layout counts them: a tag counts as one.
    static int CountCaptionCharacters(const std::wstring& caption);

    // Hooks of the tab control.
    void UpdateLayout();
    void InitializeDrawStruct(WTL::NMCTCCUSTOMDRAW* draw);
    void DoPrePaint(RECT rc, WTL::NMCTCCUSTOMDRAW* draw);
    void DoItemPaint(WTL::NMCTCCUSTOMDRAW* draw);
    void DoPostPaint(RECT rc, WTL::NMCTCCUSTOMDRAW* draw);
    void OnSettingsChanged();

    BEGIN_MSG_MAP(CExtDetailTabControl)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    int TabWidth(HDC dc, int index) const;

    int look_ = kDetailTabLookDialog;
    HBRUSH background_ = nullptr;
    int textOffset_ = 0;
    RECT captionRect_ = {0, 0, 0, 0};
    std::wstring caption_;
    CRichTextRender captionRender_;
};

class CExtDetailTabbed : public WTL::CTabbedFrameImpl<CExtDetailTabbed, CExtDetailTabControl> {
    typedef WTL::CTabbedFrameImpl<CExtDetailTabbed, CExtDetailTabControl> Base;

public:
    DECLARE_WND_CLASS_EX(L"TabbedChildWindow", CS_DBLCLKS, -1)

    // Tab-area heights once the first tab is there.
    enum { kTabAreaHeightDialog = 35, kTabAreaHeightScan = 32 };

    CExtDetailTabbed() { SetTabStyles(CTCS_TOOLTIPS | CTCS_BOTTOM); }

    // Adds a tab for a view and returns its index (-1 on failure); the first tab shows the strip.
    int AddTab(HWND view, LPCWSTR text, int image = -1);
    void SetCaptionText(LPCWSTR text);

    // The strip's height from its font.
    int CalcTabAreaHeight();

    BEGIN_MSG_MAP(CExtDetailTabbed)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

private:
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
};
