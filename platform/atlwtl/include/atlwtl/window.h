// CWindow: a thin wrapper over a window handle. It owns nothing: destroying the object leaves
// the window alone.
#pragma once

#include "core.h"
#include "types.h"

#include <string>

namespace ATL {

class CWindow {
public:
    HWND m_hWnd;

    static inline RECT rcDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};  // the system's default place and size

    CWindow(HWND hWnd = nullptr) : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd) {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    static LPCWSTR GetWndClassName() { return nullptr; }

    void Attach(HWND hWndNew) { m_hWnd = hWndNew; }
    HWND Detach() {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    HWND Create(LPCWSTR lpstrWndClass, HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        int x, y, cx, cy;
        CreationGeometry(rect.m_lpRect, x, y, cx, cy);
        m_hWnd = ::CreateWindowExW(dwExStyle, lpstrWndClass, szWindowName, dwStyle, x, y, cx, cy, hWndParent,
                                   MenuOrID.m_hMenu, AtlGetModuleInstance(), lpCreateParam);
        return m_hWnd;
    }

    // Position and size for CreateWindowEx; a missing rectangle or one that starts at
    // CW_USEDEFAULT lets the system choose.
    static void CreationGeometry(const RECT* prc, int& x, int& y, int& cx, int& cy) {
        if (prc == nullptr || prc->left == CW_USEDEFAULT) {
            x = y = cx = cy = CW_USEDEFAULT;  // a child window then starts at (0, 0) with no size
            return;
        }
        x = prc->left;
        y = prc->top;
        cx = prc->right - prc->left;
        cy = prc->bottom - prc->top;
    }

    BOOL DestroyWindow() {
        if (!::DestroyWindow(m_hWnd)) return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }

    BOOL IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(HWND hWnd) const { return ::IsChild(m_hWnd, hWnd); }

    // Styles
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
        return ModifyStyleImpl(GWL_STYLE, dwRemove, dwAdd, nFlags);
    }
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0) {
        return ModifyStyleImpl(GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
    }
    LONG GetWindowLong(int nIndex) const { return ::GetWindowLongW(m_hWnd, nIndex); }
    LONG SetWindowLong(int nIndex, LONG dwNewLong) { return ::SetWindowLongW(m_hWnd, nIndex, dwNewLong); }
    LONG_PTR GetWindowLongPtr(int nIndex) const { return ::GetWindowLongPtrW(m_hWnd, nIndex); }
    LONG_PTR SetWindowLongPtr(int nIndex, LONG_PTR dwNewLong) { return ::SetWindowLongPtrW(m_hWnd, nIndex, dwNewLong); }

    // Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL SendNotifyMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
    }
    // Sends the message to every direct child (and, with bDeep, to all their children).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE) const {
        for (HWND child = ::GetTopWindow(m_hWnd); child != nullptr; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
            ::SendMessageW(child, message, wParam, lParam);
            if (bDeep && ::GetTopWindow(child) != nullptr)
                CWindow(child).SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }

    // Text
    BOOL SetWindowText(LPCWSTR lpszString) { return ::SetWindowTextW(m_hWnd, lpszString); }
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const {
        return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    std::wstring GetWindowTextString() const {
        int n = GetWindowTextLength();
        std::wstring s(static_cast<size_t>(n > 0 ? n : 0) + 1, L'\0');
        int got = ::GetWindowTextW(m_hWnd, &s[0], static_cast<int>(s.size()));
        s.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return s;
    }
    int GetWindowText(WTL::CString& strText) const {
        strText = GetWindowTextString().c_str();
        return strText.GetLength();
    }
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE) {
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw, 0));
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon = TRUE) {
        return reinterpret_cast<HICON>(
            ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
    }

    // Geometry
    BOOL GetClientRect(LPRECT lpRect) const { return ::GetClientRect(m_hWnd, lpRect); }
    BOOL GetWindowRect(LPRECT lpRect) const { return ::GetWindowRect(m_hWnd, lpRect); }
    BOOL MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        return ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    BOOL MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
        return ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                            lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
    }
    BOOL SetWindowPos(HWND hWndInsertAfter, LPCRECT lpRect, UINT nFlags) {
        return ::SetWindowPos(m_hWnd, hWndInsertAfter, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                              lpRect->bottom - lpRect->top, nFlags);
    }
    BOOL ScreenToClient(LPPOINT lpPoint) const { return ::ScreenToClient(m_hWnd, lpPoint); }
    BOOL ClientToScreen(LPPOINT lpPoint) const { return ::ClientToScreen(m_hWnd, lpPoint); }
    BOOL ScreenToClient(LPRECT lpRect) const {
        return ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2) != 0 || ::GetLastError() == 0;
    }
    BOOL ClientToScreen(LPRECT lpRect) const {
        return ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2) != 0 || ::GetLastError() == 0;
    }
    int MapWindowPoints(HWND hWndTo, LPPOINT lpPoint, UINT nCount) const {
        return ::MapWindowPoints(m_hWnd, hWndTo, lpPoint, nCount);
    }
    int MapWindowPoints(HWND hWndTo, LPRECT lpRect) const {
        return ::MapWindowPoints(m_hWnd, hWndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
    }
    // Sizes the window so that its client area is nWidth x nHeight (-1 keeps that dimension).
    BOOL ResizeClient(int nWidth, int nHeight, BOOL bRedraw = TRUE) {
        RECT rcWnd, rcClient;
        if (!::GetWindowRect(m_hWnd, &rcWnd) || !::GetClientRect(m_hWnd, &rcClient)) return FALSE;
        if (nWidth < 0) nWidth = rcClient.right;
        if (nHeight < 0) nHeight = rcClient.bottom;
        RECT rc = {0, 0, nWidth, nHeight};
        DWORD style = GetStyle();
        BOOL hasMenu = !(style & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr;
        if (!::AdjustWindowRectEx(&rc, style, hasMenu, GetExStyle())) return FALSE;
        UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (bRedraw ? 0 : SWP_NOREDRAW);
        return ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, flags);
    }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw = FALSE) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }

    // Centres the window on hWndCenter; without one, on its owner or parent, or on the work area
    // of its monitor when it has neither (or they are hidden or minimised). Keeps the window
    // inside the work area.
    BOOL CenterWindow(HWND hWndCenter = nullptr) {
        DWORD style = GetStyle();
        if (hWndCenter == nullptr)
            hWndCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
        RECT rcWnd;
        ::GetWindowRect(m_hWnd, &rcWnd);
        RECT rcArea, rcCenter;
        HWND hWndParent = nullptr;
        if (!(style & WS_CHILD)) {
            if (hWndCenter != nullptr) {
                DWORD centerStyle = static_cast<DWORD>(::GetWindowLongW(hWndCenter, GWL_STYLE));
                if (!(centerStyle & WS_VISIBLE) || (centerStyle & WS_MINIMIZE)) hWndCenter = nullptr;
            }
            HMONITOR monitor = ::MonitorFromWindow(hWndCenter ? hWndCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
            MONITORINFO mi = {};
            mi.cbSize = sizeof(mi);
            ::GetMonitorInfoW(monitor, &mi);
            rcArea = mi.rcWork;
            if (hWndCenter == nullptr) rcCenter = rcArea;
            else ::GetWindowRect(hWndCenter, &rcCenter);
        } else {
            hWndParent = ::GetParent(m_hWnd);
            ::GetClientRect(hWndParent, &rcArea);
            if (hWndCenter == nullptr || hWndCenter == hWndParent) {
                rcCenter = rcArea;
            } else {
                ::GetClientRect(hWndCenter, &rcCenter);
                ::MapWindowPoints(hWndCenter, hWndParent, reinterpret_cast<LPPOINT>(&rcCenter), 2);
            }
        }
        int w = rcWnd.right - rcWnd.left, h = rcWnd.bottom - rcWnd.top;
        int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
        int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
        if (x + w > rcArea.right) x = rcArea.right - w;
        if (x < rcArea.left) x = rcArea.left;
        if (y + h > rcArea.bottom) y = rcArea.bottom - h;
        if (y < rcArea.top) y = rcArea.top;
        return ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // State
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    BOOL ShowWindowAsync(int nCmdShow) { return ::ShowWindowAsync(m_hWnd, nCmdShow); }
    BOOL IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessageW(m_hWnd, lpMsg); }
    DWORD GetWindowThreadID() const { return ::GetWindowThreadProcessId(m_hWnd, nullptr); }
    DWORD GetWindowProcessID() const {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(m_hWnd, &pid);
        return pid;
    }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    // A window that is not visible (itself or through a parent) is painted whole when it is shown;
    // invalidating it before is a round trip to the window system for nothing, and the hidden
    // pages of the program change their texts and lists all the time.
    BOOL Invalidate(BOOL bErase = TRUE) {
        return ::IsWindowVisible(m_hWnd) ? ::InvalidateRect(m_hWnd, nullptr, bErase) : TRUE;
    }
    BOOL InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) {
        return ::IsWindowVisible(m_hWnd) ? ::InvalidateRect(m_hWnd, lpRect, bErase) : TRUE;
    }
    BOOL InvalidateRgn(HRGN hRgn, BOOL bErase = TRUE) { return ::InvalidateRgn(m_hWnd, hRgn, bErase); }
    BOOL ValidateRect(LPCRECT lpRect) { return ::ValidateRect(m_hWnd, lpRect); }
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, HRGN hRgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
        return ::RedrawWindow(m_hWnd, lpRectUpdate, hRgnUpdate, flags);
    }
    void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HWND SetCapture() { return ::SetCapture(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
    BOOL FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }

    // Timers
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    // Device contexts
    HDC GetDC() { return ::GetDC(m_hWnd); }
    HDC GetWindowDC() { return ::GetWindowDC(m_hWnd); }
    HDC GetDCEx(HRGN hRgnClip, DWORD flags) { return ::GetDCEx(m_hWnd, hRgnClip, flags); }
    int ReleaseDC(HDC hDC) { return ::ReleaseDC(m_hWnd, hDC); }
    HDC BeginPaint(LPPAINTSTRUCT lpPaint) { return ::BeginPaint(m_hWnd, lpPaint); }
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }

    // Relatives and dialog items
    CWindow GetParent() const { return CWindow(::GetParent(m_hWnd)); }
    CWindow SetParent(HWND hWndNewParent) { return CWindow(::SetParent(m_hWnd, hWndNewParent)); }
    CWindow GetWindow(UINT nCmd) const { return CWindow(::GetWindow(m_hWnd, nCmd)); }
    CWindow GetTopWindow() const { return CWindow(::GetTopWindow(m_hWnd)); }
    CWindow GetTopLevelParent() const {
        HWND h = m_hWnd, parent = h;
        while (parent != nullptr) {
            h = parent;
            parent = (::GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr;
        }
        return CWindow(h);
    }
    CWindow GetTopLevelWindow() const {
        HWND h = GetTopLevelParent();
        for (HWND owner = ::GetWindow(h, GW_OWNER); owner != nullptr; owner = ::GetWindow(h, GW_OWNER)) h = owner;
        return CWindow(h);
    }
    CWindow GetDlgItem(int nID) const { return CWindow(::GetDlgItem(m_hWnd, nID)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongW(m_hWnd, GWL_ID, nID)); }
    BOOL SetDlgItemText(int nID, LPCWSTR lpszString) { return ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
    UINT GetDlgItemText(int nID, LPWSTR lpStr, int nMaxCount) const {
        return ::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount);
    }
    BOOL SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) {
        return ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
    }
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    BOOL CheckDlgButton(int nIDButton, UINT nCheck) { return ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
    }
    CWindow GetNextDlgTabItem(HWND hWndCtl, BOOL bPrevious = FALSE) const {
        return CWindow(::GetNextDlgTabItem(m_hWnd, hWndCtl, bPrevious));
    }
    CWindow ChildWindowFromPoint(POINT point) const { return CWindow(::ChildWindowFromPoint(m_hWnd, point)); }

    // Menus and scroll bars
    HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
    BOOL SetMenu(HMENU hMenu) { return ::SetMenu(m_hWnd, hMenu); }
    HMENU GetSystemMenu(BOOL bRevert) const { return ::GetSystemMenu(m_hWnd, bRevert); }
    BOOL DrawMenuBar() { return ::DrawMenuBar(m_hWnd); }
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpsi) const { return ::GetScrollInfo(m_hWnd, nBar, lpsi); }
    int SetScrollInfo(int nBar, LPSCROLLINFO lpsi, BOOL bRedraw = TRUE) {
        return ::SetScrollInfo(m_hWnd, nBar, lpsi, bRedraw);
    }
    BOOL ShowScrollBar(int nBar, BOOL bShow = TRUE) { return ::ShowScrollBar(m_hWnd, nBar, bShow); }
    int ScrollWindowEx(int dx, int dy, LPCRECT prcScroll, LPCRECT prcClip, HRGN hrgnUpdate, LPRECT prcUpdate,
                       UINT flags) {
        return ::ScrollWindowEx(m_hWnd, dx, dy, prcScroll, prcClip, hrgnUpdate, prcUpdate, flags);
    }

    // Properties
    BOOL SetProp(LPCWSTR lpString, HANDLE hData) { return ::SetPropW(m_hWnd, lpString, hData); }
    HANDLE GetProp(LPCWSTR lpString) const { return ::GetPropW(m_hWnd, lpString); }
    HANDLE RemoveProp(LPCWSTR lpString) { return ::RemovePropW(m_hWnd, lpString); }

    int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = L"", UINT nType = MB_OK) {
        return ::MessageBoxW(m_hWnd, lpszText, lpszCaption, nType);
    }

private:
    BOOL ModifyStyleImpl(int index, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
        DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, index));
        DWORD newStyle = (style & ~dwRemove) | dwAdd;
        if (style == newStyle) return FALSE;
        ::SetWindowLongW(m_hWnd, index, static_cast<LONG>(newStyle));
        if (nFlags != 0)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
        return TRUE;
    }
};

}  // namespace ATL
