// A view that hosts one DirectUI page of a kind and keeps it at its own size.
#pragma once
#include "controls/window_bases.h"
#include "shell/dui_directuix.h"

template <class T, int Kind>
class CDuiPageView : public CWindowImplSafe<T> {
public:
    static constexpr int kPageKind = Kind;

    // The page window, nullptr until the view exists.
    HWND PageWindow() const { return page_; }

    BEGIN_MSG_MAP_EX(CDuiPageView)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        CDirectuixImpl* host = DirectuixHost(Kind);
        host->Init(nullptr, Kind);
        host->CreatePageWindow(this->m_hWnd, &page_);
        if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) loop->AddMessageFilter(host);
        handled = FALSE;
        return 0;
    }

    LRESULT OnSize(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&) {
        const LRESULT result = this->DefWindowProc(msg, wParam, lParam);
        if (page_ && ::IsWindow(page_))
            ::SetWindowPos(page_, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOACTIVATE | SWP_NOZORDER);
        return result;
    }

    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (page_ && ::IsWindow(page_)) ::SetFocus(page_);
        else handled = FALSE;
        return 0;
    }

    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
        CDirectuixImpl* host = DirectuixHost(Kind);
        host->ClosePageWindow(page_);
        host->Term();
        if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) loop->RemoveMessageFilter(host);
        page_ = nullptr;
        handled = FALSE;
        return 0;
    }

    HWND page_ = nullptr;
};
