// The custom tab control's vocabulary: the strip styles, the notification codes and records it
// sends its parent, and the tab items it keeps (see tabctrl.h for the strip itself).
#pragma once

#include <atlwtl/atlwtl.h>

#include <string>

// Strip styles (bits of the strip's window style).
#define CTCS_SCROLL 0x0001
#define CTCS_BOTTOM 0x0002
#define CTCS_CLOSEBUTTON 0x0008
#define CTCS_HOTTRACK 0x0040
#define CTCS_FLATEDGE 0x0100
#define CTCS_DRAGREARRANGE 0x0400
#define CTCS_BOLDSELECTEDTAB 0x2000
#define CTCS_TOOLTIPS 0x4000

// Notifications to the parent (WM_NOTIFY codes); besides these the strip sends NM_CLICK,
// NM_DBLCLK, NM_RCLICK, NM_RDBLCLK (NMCTCITEM) and NM_CUSTOMDRAW (NMCTCCUSTOMDRAW).
#define CTCN_FIRST (0U - 550U)
#define CTCN_SELCHANGE (CTCN_FIRST - 1)        // -551 NMCTC2ITEMS old, new; answer ignored
#define CTCN_SELCHANGING (CTCN_FIRST - 2)      // -552 NMCTC2ITEMS old, new; 1 cancels
#define CTCN_INSERTITEM (CTCN_FIRST - 11)      // -561 NMCTCITEM index
#define CTCN_DELETEITEM (CTCN_FIRST - 12)      // -562 NMCTCITEM index; 1 keeps the item
#define CTCN_BEGINITEMDRAG (CTCN_FIRST - 21)   // -571 NMCTCITEM tab, position; non-zero cancels
#define CTCN_ACCEPTITEMDRAG (CTCN_FIRST - 22)  // -572 NMCTC2ITEMS first index, present index
#define CTCN_CANCELITEMDRAG (CTCN_FIRST - 23)  // -573 NMCTCITEM first index
#define CTCN_MCLICK (CTCN_FIRST - 24)          // -574 NMCTCITEM tab, position
#define CTCN_MDBLCLK (CTCN_FIRST - 25)         // -575 NMCTCITEM tab, position

namespace WTL {

// A tab: image, text, tooltip, highlight and enabled flags, and its rectangle in the strip.
class CCustomTabItem {
public:
    CCustomTabItem() = default;
    virtual ~CCustomTabItem() = default;

    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int image) { m_nImage = image; }
    const std::wstring& GetText() const { return m_sText; }
    void SetText(LPCWSTR text) { m_sText = text ? text : L""; }
    // The tooltip text, or the tab text when no tooltip text was set.
    const std::wstring& GetToolTip() const { return m_sToolTip.empty() ? m_sText : m_sToolTip; }
    void SetToolTip(LPCWSTR text) { m_sToolTip = text ? text : L""; }
    bool IsHighlighted() const { return m_bHighlighted; }
    void SetHighlighted(bool on) { m_bHighlighted = on; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool on) { m_bEnabled = on; }
    const RECT& GetRect() const { return m_rect; }
    void SetRect(const RECT& rc) { m_rect = rc; }

private:
    int m_nImage = -1;
    std::wstring m_sText;
    std::wstring m_sToolTip;
    bool m_bHighlighted = false;
    bool m_bEnabled = true;
    RECT m_rect = {0, 0, 0, 0};
};

// A tab that shows a view window.
class CTabViewTabItem : public CCustomTabItem {
public:
    HWND GetTabView() const { return m_hWndTabView; }
    void SetTabView(HWND view) { m_hWndTabView = view; }

private:
    HWND m_hWndTabView = nullptr;
};

struct NMCTCITEM {
    NMHDR hdr;
    int iItem;  // -1: no tab
    POINT pt;   // cursor in the strip's client coordinates
};

struct NMCTC2ITEMS {
    NMHDR hdr;
    int iItem1;
    int iItem2;
    POINT pt;
};

// The record of NM_CUSTOMDRAW: the Windows header, the strip's fonts and background brush, and
// its colours in the strip's own order.
enum { CTC_CUSTOMDRAW_COLORS = 18 };
struct NMCTCCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    HFONT hFontInactive;
    HFONT hFontSelected;
    HBRUSH hBrushBackground;
    COLORREF clr[CTC_CUSTOMDRAW_COLORS];
};

}  // namespace WTL
