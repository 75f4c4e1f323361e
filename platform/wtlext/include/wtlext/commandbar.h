// The XP-style command bar: the one window through which the program tracks its popup menus.
// It draws every item itself (flat, in its fourteen colours, with the image that its
// command-to-image map names) and gives the menu windows a flat border (CFlatMenuWindow).
#pragma once

#include "tabctrl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WTL {

// The fourteen menu colours, in the order SetMenuColors takes them.
enum CommandBarColor {
    kCbrMenuBorder = 0,     // frame of a menu window
    kCbrImageMargin,        // band behind the images at the left
    kCbrSelectFill,         // face of the highlighted item
    kCbrSelectBorder,       // frame of the highlighted item
    kCbrCheckBorder,        // frame around the image of a checked item
    kCbrCheckFillSelected,  // face behind the image of a checked, highlighted item
    kCbrCheckMark,          // check mark of a checked item without image
    kCbrTextDisabled,       // text of a greyed item
    kCbrText,               // text of an item
    kCbrMenuBack,           // face of a menu
    kCbrCheckMarkSelected,  // check mark of a checked, highlighted item
    kCbrBarBack,            // face of the bar itself
    kCbrCheckFill,          // face behind the image of a checked item
    kCbrSeparator,          // separator lines
    kCbrColorCount
};

// The popup window of a menu while the command bar tracks it: a one-pixel flat frame.
class CFlatMenuWindow {
public:
    // Subclasses a menu window ("#32768") until it is destroyed.
    static void Attach(HWND menu, COLORREF border, COLORREF back);
};

class CCommandBarXPCtrl : public ATL::CWindowImpl<CCommandBarXPCtrl> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_CommandBarXP", CS_DBLCLKS, COLOR_BTNFACE)

    CCommandBarXPCtrl();
    ~CCommandBarXPCtrl() override;

    // Readies the bar after creation: the menu font and the default colours.
    BOOL Prepare();

    void SetMenuColors(const COLORREF* colors, int count);
    void SetMenuColor(int index, COLORREF color);
    COLORREF GetMenuColor(int index) const;

    // The images of the menu items: the bar does not own the list.
    HIMAGELIST GetImageList() const { return m_hImageList; }
    HIMAGELIST SetImageList(HIMAGELIST images);

    // The command-to-image map: the item with this command id shows that image (-1: none).
    void SetCommandImage(UINT command, int image);
    int GetCommandImage(UINT command) const;
    void ClearCommandImages() { m_commandImages.clear(); }

    // Tracks a popup menu at a screen position. With TPM_RETURNCMD the chosen command id is
    // returned (0 for none); without it the command is sent to the bar's parent as WM_COMMAND
    // and the result tells whether one was chosen. The menu is left as it was given.
    int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, LPTPMPARAMS params = nullptr);

    BEGIN_MSG_MAP(CCommandBarXPCtrl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_INITMENUPOPUP, OnInitMenuPopup)
        MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
        MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(WM_MENUCHAR, OnMenuChar)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_ENTERIDLE, OnForwardToParent)
        MESSAGE_HANDLER(WM_MENUSELECT, OnForwardToParent)
    END_MSG_MAP()

private:
    struct ItemRecord;
    struct SavedItem;

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    LRESULT OnMeasureItem(UINT, WPARAM, LPARAM lParam, BOOL& bHandled);
    LRESULT OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMenuChar(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnForwardToParent(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    void ConvertMenu(HMENU menu);
    void RestoreMenus();
    void EnsureFont();

    COLORREF m_colors[kCbrColorCount];
    HIMAGELIST m_hImageList = nullptr;
    std::map<UINT, int> m_commandImages;
    HFONT m_hMenuFont = nullptr;
    HFONT m_hMenuFontBold = nullptr;
    bool m_bTracking = false;
    std::vector<std::unique_ptr<ItemRecord>> m_records;
    std::vector<SavedItem> m_saved;
    std::vector<HMENU> m_converted;
};

}  // namespace WTL
