// A tab frame with two page views in a tab host whose strip stays hidden; a page command
// shows its view, every other command goes on to the tab host (and so to the shown view).
#pragma once
#include "controls/window_bases.h"

#include <wtlext/tabbedframe.h>

template <class T, class TFirstView, class TSecondView>
class CDuiPageFrame : public CExtendChildFrame<T>, public WTL::CMessageFilter {
public:
    // The frame takes part in the message loop, without translating anything.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }

    WTL::CTabbedChildWindow<>& TabHost() { return tabHost_; }
    TFirstView& FirstView() { return first_; }
    TSecondView& SecondView() { return second_; }

    void UpdateLayout() override {
        if (!tabHost_.IsWindow()) return;
        RECT rc;
        this->GetClientRect(&rc);
        tabHost_.SetWindowPos(nullptr, &rc, SWP_NOACTIVATE | SWP_NOZORDER);
    }

    BEGIN_MSG_MAP_EX(CDuiPageFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        CHAIN_MSG_MAP(CExtendChildFrame<T>)
    END_MSG_MAP()

protected:
    // T names the tab texts (kFirstTabText, kSecondTabText) and page commands (kFirstCommand,
    // kSecondCommand) of its two views.
    static constexpr DWORD kTabStyles = 0x4400;  // tool tips, drag to rearrange
    static constexpr DWORD kHostStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        handled = FALSE;
        WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop();
        if (!loop) return 0;  // no loop on this thread: the frame stays empty
        loop->AddMessageFilter(this);

        tabHost_.SetForwardNotifications(true);
        tabHost_.SetTabStyles(kTabStyles);
        tabHost_.Create(this->m_hWnd, ATL::CWindow::rcDefault, nullptr, kHostStyle);
        if (!tabHost_.IsWindow()) return 0;
        tabHost_.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        if (tabHost_.GetTabCtrl().IsWindow())
            tabHost_.GetTabCtrl().ModifyStyle(CTCS_BOTTOM, CTCS_SCROLL | CTCS_CLOSEBUTTON);

        AddView(first_, T::kFirstTabText);
        AddView(second_, T::kSecondTabText);
        if (first_.IsWindow()) tabHost_.DisplayTab(first_.m_hWnd, false);
        tabHost_.KeepTabsHidden(true);
        return 0;
    }

    template <class TView>
    void AddView(TView& view, LPCWSTR text) {
        view.Create(tabHost_.m_hWnd, ATL::CWindow::rcDefault);
        if (!view.IsWindow()) return;
        tabHost_.AddTab(view.m_hWnd, text);
        tabHost_.KeepTabsHidden(true);
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) loop->RemoveMessageFilter(this);
        handled = FALSE;
        return 0;
    }

    LRESULT OnCommand(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
        const UINT command = LOWORD(wParam);
        HWND view = nullptr;
        if (command == T::kFirstCommand) view = first_.m_hWnd;
        else if (command == T::kSecondCommand) view = second_.m_hWnd;
        if (view && ::IsWindow(view)) {
            tabHost_.DisplayTab(view, false);
            tabHost_.KeepTabsHidden(true);
            return 0;
        }
        return tabHost_.IsWindow() ? tabHost_.SendMessage(msg, wParam, lParam) : 0;
    }

    WTL::CTabbedChildWindow<> tabHost_;
    TFirstView first_;
    TSecondView second_;
};
