// The options frame of the main window's tab host: the general and the advanced options page.
#pragma once
#include "app/commands.h"
#include "shell/dui_page_frame.h"
#include "shell/dui_page_view.h"

class COptionGeneralView : public CDuiPageView<COptionGeneralView, kDuiPageGeneral> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneOptionGeneralView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
};

class COptionAdvancedView : public CDuiPageView<COptionAdvancedView, kDuiPageAdvanced> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneOptionAdvancedView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
};

class COptionsFrame : public CDuiPageFrame<COptionsFrame, COptionGeneralView, COptionAdvancedView> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneOptionsFrame", CS_DBLCLKS, COLOR_WINDOW)
    static constexpr const wchar_t* kFirstTabText = L"option_general";
    static constexpr const wchar_t* kSecondTabText = L"option_advanced";
    static constexpr UINT kFirstCommand = ID_VIEW_OPTION_GENERAL;
    static constexpr UINT kSecondCommand = ID_VIEW_OPTION_ADVANCED;
};

// The main window's factory for the options frame: a new frame as a child of the tab host
// (WS_EX_ACCEPTFILES), or nullptr. The frame owns itself.
HWND CreateOptionsFrame(HWND tabHost);
