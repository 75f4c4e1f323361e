// The help frame of the main window's tab host: the about and the news page.
#pragma once
#include "app/commands.h"
#include "shell/dui_page_frame.h"
#include "shell/dui_page_view.h"

class CHelpaboutview : public CDuiPageView<CHelpaboutview, kDuiPageAbout> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneHelpAboutView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
};

class CHelpnewsview : public CDuiPageView<CHelpnewsview, kDuiPageNews> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneHelpNewsView", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
};

class CHelpFrame : public CDuiPageFrame<CHelpFrame, CHelpaboutview, CHelpnewsview> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneHelpFrame", CS_DBLCLKS, COLOR_WINDOW)
    static constexpr const wchar_t* kFirstTabText = L"about";
    static constexpr const wchar_t* kSecondTabText = L"news";
    static constexpr UINT kFirstCommand = ID_VIEW_ABOUT;
    static constexpr UINT kSecondCommand = ID_VIEW_NEWS;
};

// The main window's factory for the help frame (see CreateOptionsFrame).
HWND CreateHelpFrame(HWND tabHost);
