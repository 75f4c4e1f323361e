// Frame windows: a top-level (or child) window with optional tool bar, status bar and client
// window, laid out on every WM_SIZE, and the accelerator translation of its message filter.
// A top-level frame ends the thread's message loop when it is destroyed (WM_QUIT, code 1).
#pragma once

#include "types.h"
#include "windowimpl.h"

// Frame window classes: the resource id names the icon, and the menu, title string and
// accelerator table that Create loads when they exist.
#define DECLARE_FRAME_WND_CLASS(WndClassName, uCommonResourceID)                                                    \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                                                  \
        static ATL::CWndClassInfo wc = ATL::CWndClassInfo::Make(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, \
                                                                COLOR_WINDOW, uCommonResourceID);                   \
        return wc;                                                                                                  \
    }

#define DECLARE_FRAME_WND_CLASS_EX(WndClassName, uCommonResourceID, style, bkgnd)                               \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                                              \
        static ATL::CWndClassInfo wc = ATL::CWndClassInfo::Make(WndClassName, style, bkgnd, uCommonResourceID); \
        return wc;                                                                                              \
    }

#define DECLARE_FRAME_WND_SUPERCLASS(WndClassName, OrigWndClassName, uCommonResourceID)       \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                            \
        static ATL::CWndClassInfo wc =                                                        \
            ATL::CWndClassInfo::MakeSuper(WndClassName, OrigWndClassName, uCommonResourceID); \
        return wc;                                                                            \
    }

namespace WTL {

template <class T, class TBase = ATL::CWindow, class TWinTraits = ATL::CFrameWinTraits>
class CFrameWindowImpl : public ATL::CWindowImplBaseT<TBase, TWinTraits> {
public:
    DECLARE_FRAME_WND_CLASS(nullptr, 0)

    HWND m_hWndToolBar = nullptr;
    HWND m_hWndStatusBar = nullptr;
    HWND m_hWndClient = nullptr;
    HACCEL m_hAccel = nullptr;

    ~CFrameWindowImpl() override {
        if (m_hAccel != nullptr) ::DestroyAcceleratorTable(m_hAccel);
    }

    HWND Create(HWND hWndParent = nullptr, ATL::_U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, HMENU hMenu = nullptr, LPVOID lpCreateParam = nullptr) {
        ATL::CWndClassInfo& info = T::GetWndClassInfo();
        ATOM atom = info.Register(&this->m_pfnSuperWindowProc);
        dwStyle = T::GetWndStyle(dwStyle);
        dwExStyle = T::GetWndExStyle(dwExStyle);
        return ATL::CWindowImplBaseT<TBase, TWinTraits>::Create(hWndParent, rect, szWindowName, dwStyle, dwExStyle,
                                                                hMenu, atom, lpCreateParam);
    }

    // Creates the frame with the title, menu and accelerators of the class's resource id (each
    // only when the resource exists).
    HWND CreateEx(HWND hWndParent = nullptr, ATL::_U_RECT rect = nullptr, DWORD dwStyle = 0, DWORD dwExStyle = 0,
                  LPVOID lpCreateParam = nullptr) {
        UINT id = T::GetWndClassInfo().m_uCommonResourceID;
        CString title;
        HMENU hMenu = nullptr;
        if (id != 0) {
            title.LoadString(id);
            hMenu = ::LoadMenuW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(id));
        }
        HWND hWnd = static_cast<T*>(this)->Create(hWndParent, rect, title.IsEmpty() ? nullptr : title.GetString(),
                                                  dwStyle, dwExStyle, hMenu, lpCreateParam);
        if (hWnd == nullptr) {
            if (hMenu != nullptr) ::DestroyMenu(hMenu);
            return nullptr;
        }
        if (id != 0 && m_hAccel == nullptr)
            m_hAccel = ::LoadAcceleratorsW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(id));
        return hWnd;
    }

    // The frame's own pre-translation: its accelerators.
    BOOL PreTranslateMessage(MSG* pMsg) {
        return m_hAccel != nullptr && this->m_hWnd != nullptr && ::TranslateAcceleratorW(this->m_hWnd, m_hAccel, pMsg);
    }

    // Tool bar at the top (full width at its own height; with bResizeBars it also gets WM_SIZE
    // 0, 0 so that it can size itself), status bar at the bottom at its own height (each when it
    // exists and is visible), the client window in what is left.
    void UpdateLayout(BOOL bResizeBars = TRUE) {
        RECT rect;
        this->GetClientRect(&rect);
        static_cast<T*>(this)->UpdateBarsPosition(rect, bResizeBars);
        if (m_hWndClient != nullptr)
            ::SetWindowPos(m_hWndClient, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void UpdateBarsPosition(RECT& rect, BOOL bResizeBars = TRUE) {
        if (m_hWndToolBar != nullptr && (::GetWindowLongW(m_hWndToolBar, GWL_STYLE) & WS_VISIBLE)) {
            RECT rcBar;
            ::GetWindowRect(m_hWndToolBar, &rcBar);
            int height = rcBar.bottom - rcBar.top;
            ::SetWindowPos(m_hWndToolBar, nullptr, rect.left, rect.top, rect.right - rect.left, height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            if (bResizeBars) {
                ::SendMessageW(m_hWndToolBar, WM_SIZE, 0, 0);
                ::GetWindowRect(m_hWndToolBar, &rcBar);
                height = rcBar.bottom - rcBar.top;
            }
            rect.top += height;
        }
        if (m_hWndStatusBar != nullptr && (::GetWindowLongW(m_hWndStatusBar, GWL_STYLE) & WS_VISIBLE)) {
            RECT rcBar;
            ::GetWindowRect(m_hWndStatusBar, &rcBar);
            int height = rcBar.bottom - rcBar.top;
            ::SetWindowPos(m_hWndStatusBar, nullptr, rect.left, rect.bottom - height, rect.right - rect.left, height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            rect.bottom -= height;
        }
        if (rect.bottom < rect.top) rect.bottom = rect.top;
    }

    BEGIN_MSG_MAP(CFrameWindowImpl)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        NOTIFY_CODE_HANDLER(RBN_AUTOSIZE, OnReBarAutoSize)
    END_MSG_MAP()

    LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        if (wParam != SIZE_MINIMIZED) static_cast<T*>(this)->UpdateLayout();
        bHandled = FALSE;
        return 1;
    }

    // With a client window covering the frame there is nothing to erase.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        if (m_hWndClient != nullptr) return 1;
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        if (m_hWndClient != nullptr && ::IsWindowVisible(m_hWndClient)) ::SetFocus(m_hWndClient);
        bHandled = FALSE;
        return 1;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        if ((this->GetStyle() & (WS_CHILD | WS_POPUP)) == 0) ::PostQuitMessage(1);
        bHandled = FALSE;
        return 1;
    }

    LRESULT OnReBarAutoSize(int, LPNMHDR, BOOL&) {
        static_cast<T*>(this)->UpdateLayout(FALSE);
        return 0;
    }
};

}  // namespace WTL
