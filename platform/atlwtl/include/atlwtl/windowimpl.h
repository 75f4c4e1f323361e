// Window implementations: window classes (declared, generated or superclassed), CWindowImpl
// with its message map, subclassing of existing windows, contained windows that route their
// messages to another object's map, and reflection of notifications.
#pragma once

#include "core.h"
#include "msgmap.h"
#include "thunk.h"
#include "window.h"

#include <cwchar>
#include <map>
#include <string>

namespace ATL {

// What a window class template registers. Fields left 0 in a superclass take the values of the
// original class; cbClsExtra and cbWndExtra always come from it, since its procedure uses them.
struct CWndClassInfo {
    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszOrigName;  // superclass: the class copied
    WNDPROC pWndProc;        // superclass: the original procedure
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    ATOM m_atom;
    UINT m_uCommonResourceID;  // frames: icon, menu, title string and accelerators
    WCHAR m_szAutoName[4 + sizeof(void*) * 2 + 1];

    static CWndClassInfo Make(LPCWSTR name, UINT style, int background, UINT resourceID = 0) {
        CWndClassInfo info = {};
        info.m_wc.cbSize = sizeof(WNDCLASSEXW);
        info.m_wc.style = style;
        info.m_wc.hbrBackground =
            background < 0 ? nullptr : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
        info.m_wc.lpszClassName = name;
        info.m_lpszCursorID = IDC_ARROW;
        info.m_bSystemCursor = TRUE;
        info.m_uCommonResourceID = resourceID;
        return info;
    }

    static CWndClassInfo MakeSuper(LPCWSTR name, LPCWSTR origName, UINT resourceID = 0) {
        CWndClassInfo info = {};
        info.m_wc.cbSize = sizeof(WNDCLASSEXW);
        info.m_wc.lpszClassName = name;
        info.m_lpszOrigName = origName;
        info.m_uCommonResourceID = resourceID;
        return info;
    }

    // Registers the class on first use (thread-safe); *pProc receives the procedure that the
    // window's default processing calls. Returns the class atom, 0 on failure.
    ATOM Register(WNDPROC* pProc) {
        if (m_atom == 0) {
            CAtlLibraryLock lock;
            if (m_atom == 0) m_atom = RegisterLocked();
        }
        if (pProc != nullptr) *pProc = (m_lpszOrigName != nullptr && pWndProc != nullptr) ? pWndProc : ::DefWindowProcW;
        return m_atom;
    }

    LPCWSTR GetClassName() const { return m_wc.lpszClassName; }

private:
    ATOM RegisterLocked() {
        HINSTANCE instance = AtlGetModuleInstance();
        WNDCLASSEXW wc = m_wc;
        if (m_lpszOrigName != nullptr) {
            WNDCLASSEXW orig = {};
            orig.cbSize = sizeof(orig);
            if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &orig) &&
                !::GetClassInfoExW(instance, m_lpszOrigName, &orig))
                return 0;
            pWndProc = orig.lpfnWndProc;
            wc.cbClsExtra = orig.cbClsExtra;
            wc.cbWndExtra = orig.cbWndExtra;
            if (wc.style == 0) wc.style = orig.style;
            if (wc.hbrBackground == nullptr) wc.hbrBackground = orig.hbrBackground;
            if (wc.hIcon == nullptr) wc.hIcon = orig.hIcon;
            if (wc.hIconSm == nullptr) wc.hIconSm = orig.hIconSm;
            if (wc.lpszMenuName == nullptr) wc.lpszMenuName = orig.lpszMenuName;
            wc.hCursor = m_lpszCursorID != nullptr ? LoadClassCursor(instance) : orig.hCursor;
        } else {
            wc.hCursor = m_lpszCursorID != nullptr ? LoadClassCursor(instance) : nullptr;
        }
        if (m_uCommonResourceID != 0) {
            wc.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(m_uCommonResourceID), IMAGE_ICON,
                                                       ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON),
                                                       LR_DEFAULTCOLOR));
            wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(m_uCommonResourceID), IMAGE_ICON,
                                                         ::GetSystemMetrics(SM_CXSMICON),
                                                         ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
        }
        if (wc.lpszClassName == nullptr) {
            std::swprintf(m_szAutoName, sizeof(m_szAutoName) / sizeof(m_szAutoName[0]), L"ATL:%p",
                          static_cast<void*>(this));
            wc.lpszClassName = m_szAutoName;
            m_wc.lpszClassName = m_szAutoName;
        }
        wc.style &= ~CS_GLOBALCLASS;
        wc.hInstance = instance;
        wc.lpfnWndProc = AtlStartWindowProc;
        ATOM atom = ::RegisterClassExW(&wc);
        if (atom == 0 && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
            // Another window template of this module registered the same name first; its class
            // procedure is ours as well, so the class serves both.
            WNDCLASSEXW probe = {};
            probe.cbSize = sizeof(probe);
            atom = static_cast<ATOM>(::GetClassInfoExW(instance, wc.lpszClassName, &probe));
            if (m_lpszOrigName == nullptr) pWndProc = nullptr;
        }
        return atom;
    }

    HCURSOR LoadClassCursor(HINSTANCE instance) const {
        return static_cast<HCURSOR>(::LoadImageW(m_bSystemCursor ? nullptr : instance, m_lpszCursorID, IMAGE_CURSOR, 0,
                                                 0, LR_DEFAULTSIZE | LR_SHARED));
    }
};

}  // namespace ATL

// Window class declarations inside a window class template. bkgnd is a COLOR_ index, or -1 for
// no background brush. Without a name the class gets a generated one ("ATL:" and an address).
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                     \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                           \
        static ATL::CWndClassInfo wc = ATL::CWndClassInfo::Make(WndClassName, style, bkgnd); \
        return wc;                                                                           \
    }

#define DECLARE_WND_CLASS(WndClassName) \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                        \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                                    \
        static ATL::CWndClassInfo wc = ATL::CWndClassInfo::MakeSuper(WndClassName, OrigWndClassName); \
        return wc;                                                                                    \
    }

// A superclass whose class styles, background and cursor are given rather than copied.
#define DECLARE_WND_SUPERCLASS_EX(WndClassName, OrigWndClassName, style, bkgnd)             \
    static ATL::CWndClassInfo& GetWndClassInfo() {                                          \
        static ATL::CWndClassInfo wc = [] {                                                 \
            ATL::CWndClassInfo info = ATL::CWndClassInfo::Make(WndClassName, style, bkgnd); \
            info.m_lpszOrigName = OrigWndClassName;                                         \
            return info;                                                                    \
        }();                                                                                \
        return wc;                                                                          \
    }

namespace ATL {

enum : DWORD { WINSTATE_DESTROYED = 0x00000001 };

// What every window implementation shares: the message being handled, and reflection.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
public:
    const MSG* m_pCurrentMsg = nullptr;
    DWORD m_dwState = 0;

    CWindowImplRoot() : TBase(nullptr) {}

    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    // Sends a notification from a child back to that child as message + OCM__BASE. Leaves
    // bHandled FALSE (and returns 1) when the message names no child.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        HWND hWndChild = FindNotifyingChild(uMsg, wParam, lParam);
        if (hWndChild == nullptr || !::IsWindow(hWndChild)) {
            bHandled = FALSE;
            return 1;
        }
        return ::SendMessageW(hWndChild, OCM__BASE + uMsg, wParam, lParam);
    }

    // Sends a notification on to the parent window unchanged.
    LRESULT ForwardNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (!IsNotification(uMsg)) {
            bHandled = FALSE;
            return 0;
        }
        return ::SendMessageW(::GetParent(this->m_hWnd), uMsg, wParam, lParam);
    }

    // A reflected message that the control's map left alone gets the default answer of the
    // original message.
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
        if (uMsg < OCM__BASE || !IsNotification(uMsg - OCM__BASE)) return FALSE;
        lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam);
        return TRUE;
    }

    static bool IsNotification(UINT uMsg) {
        switch (uMsg) {
            case WM_COMMAND:
            case WM_NOTIFY:
            case WM_PARENTNOTIFY:
            case WM_DRAWITEM:
            case WM_MEASUREITEM:
            case WM_COMPAREITEM:
            case WM_DELETEITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_HSCROLL:
            case WM_VSCROLL:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                return true;
            default:
                return false;
        }
    }

private:
    HWND FindNotifyingChild(UINT uMsg, WPARAM wParam, LPARAM lParam) const {
        switch (uMsg) {
            case WM_COMMAND:
                return reinterpret_cast<HWND>(lParam);  // NULL for menus and accelerators
            case WM_NOTIFY:
                return lParam != 0 ? reinterpret_cast<LPNMHDR>(lParam)->hwndFrom : nullptr;
            case WM_PARENTNOTIFY:
                switch (LOWORD(wParam)) {
                    case WM_CREATE:
                    case WM_DESTROY:
                        return reinterpret_cast<HWND>(lParam);
                    default: {
                        // Mouse events carry the point in the parent's client area, not the child.
                        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                        HWND child = ::ChildWindowFromPoint(this->m_hWnd, pt);
                        return child == this->m_hWnd ? nullptr : child;
                    }
                }
            case WM_DRAWITEM:
                return wParam != 0 ? reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem : nullptr;  // 0 = menu
            case WM_MEASUREITEM:
                return wParam != 0
                           ? ::GetDlgItem(this->m_hWnd,
                                          static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID))
                           : nullptr;
            case WM_COMPAREITEM:
                return reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)->hwndItem;
            case WM_DELETEITEM:
                return reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)->hwndItem;
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_HSCROLL:
            case WM_VSCROLL:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
                return reinterpret_cast<HWND>(lParam);
            default:
                return nullptr;
        }
    }
};

// A window with its own procedure (reached through a thunk), its message map and the hooks
// GetWindowProc and OnFinalMessage. OnFinalMessage runs after the window's last message
// (WM_NCDESTROY), when the object no longer has a window, so it may delete the object. A Create
// that fails (NULL) never calls it: the object then still belongs to the caller, also when
// OnFinalMessage would delete it.
//
// An object destroyed while its window still exists first detaches itself (no message reaches
// it afterwards) and then destroys the window when it created it.
// Procedure swaps of the window implementations that take a window over through a thunk.

// Puts the thunk's procedure on the window; the one it replaces goes to *previous. FALSE when
// the window does not take it.
inline BOOL AtlHookWindowProc(HWND hWnd, const CWndProcThunk& thunk, WNDPROC* previous) {
    WNDPROC replaced = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(thunk.GetWNDPROC())));
    if (replaced == nullptr) return FALSE;
    *previous = replaced;
    return TRUE;
}

// Puts super back on the window when the thunk's procedure is still on top (TRUE then).
inline BOOL AtlRestoreWindowProc(HWND hWnd, const CWndProcThunk& thunk, WNDPROC super) {
    WNDPROC current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    if (current != thunk.GetWNDPROC()) return FALSE;
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    return TRUE;
}

// Takes the thunk off a live window. When another procedure has been put above it, this fails
// (FALSE, nothing changed) unless forced: then the thunk stays with the window as a plain jump
// to super. On success super becomes the default procedure.
inline BOOL AtlUnhookWindowProc(HWND hWnd, CWndProcThunk& thunk, WNDPROC& super, BOOL bForce) {
    if (!AtlRestoreWindowProc(hWnd, thunk, super)) {
        if (!bForce) return FALSE;
        thunk.Abandon(reinterpret_cast<void*>(super));
    }
    super = ::DefWindowProcW;
    return TRUE;
}

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    CWindowImplBaseT() = default;
    CWindowImplBaseT(const CWindowImplBaseT&) = delete;
    CWindowImplBaseT& operator=(const CWindowImplBaseT&) = delete;

    ~CWindowImplBaseT() override { DetachFromLiveWindow(); }

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    HWND Create(HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName, DWORD dwStyle, DWORD dwExStyle,
                _U_MENUorID MenuOrID, ATOM atom, LPVOID lpCreateParam = nullptr) {
        if (atom == 0 || this->m_hWnd != nullptr) return nullptr;
        CAtlCreateRecord record = {static_cast<CWindowImplBaseT*>(this), &BindToWindow};
        CAtlCreateScope scope(&record);
        int x, y, cx, cy;
        CWindow::CreationGeometry(rect.m_lpRect, x, y, cx, cy);
        m_bCreating = true;
        HWND hWnd = ::CreateWindowExW(dwExStyle, MAKEINTATOM(atom), szWindowName, dwStyle, x, y, cx, cy, hWndParent,
                                      MenuOrID.m_hMenu, AtlGetModuleInstance(), lpCreateParam);
        m_bCreating = false;
        if (hWnd != nullptr) m_bCreatedHere = true;
        return hWnd;
    }

    // The final message clears m_hWnd; the object may already be gone when this returns (a window
    // that deletes itself in OnFinalMessage), so nothing here touches it afterwards.
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    // Takes over an existing window: its messages go through this object's map first, then to
    // its former procedure.
    BOOL SubclassWindow(HWND hWnd) {
        if (this->m_hWnd != nullptr || hWnd == nullptr || !::IsWindow(hWnd)) return FALSE;
        if (!m_thunk.Init(this->GetWindowProc(), static_cast<CWindowImplBaseT*>(this))) return FALSE;
        if (!AtlHookWindowProc(hWnd, m_thunk, &m_pfnSuperWindowProc)) return FALSE;
        this->m_hWnd = hWnd;
        m_bCreatedHere = false;
        return TRUE;
    }

    // Gives the window back its former procedure. Without bForce this fails (NULL) when another
    // procedure has been put above ours since.
    HWND UnsubclassWindow(BOOL bForce = FALSE) {
        if (this->m_hWnd == nullptr) return nullptr;
        if (!AtlUnhookWindowProc(this->m_hWnd, m_thunk, m_pfnSuperWindowProc, bForce)) return nullptr;
        return this->Detach();
    }

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    LRESULT DefWindowProc() {
        const MSG* pMsg = this->m_pCurrentMsg;
        return pMsg != nullptr ? DefWindowProc(pMsg->message, pMsg->wParam, pMsg->lParam) : 0;
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        // The thunk puts the object in place of the window handle.
        CWindowImplBaseT* pThis = reinterpret_cast<CWindowImplBaseT*>(hWnd);
        HWND hWndReal = pThis->m_hWnd;
        MSG msg = {hWndReal, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bHandled = pThis->ProcessWindowMessage(hWndReal, uMsg, wParam, lParam, lRes, 0);
        pThis->m_pCurrentMsg = pOldMsg;
        if (!bHandled) lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY) pThis->m_dwState |= WINSTATE_DESTROYED;
        if ((pThis->m_dwState & WINSTATE_DESTROYED) && pOldMsg == nullptr) pThis->FinishWindow(hWndReal);
        return lRes;
    }

protected:
    CWndProcThunk m_thunk;
    bool m_bCreatedHere = false;
    bool m_bCreating = false;

private:
    static void* BindToWindow(void* object, HWND hWnd) {
        CWindowImplBaseT* pThis = static_cast<CWindowImplBaseT*>(object);
        pThis->m_hWnd = hWnd;
        if (!pThis->m_thunk.Init(pThis->GetWindowProc(), pThis)) {
            pThis->m_hWnd = nullptr;
            return nullptr;
        }
        return reinterpret_cast<void*>(pThis->m_thunk.GetWNDPROC());
    }

    // After the last message (WM_NCDESTROY: nothing reaches the window afterwards, so the thunk
    // can be kept for the object's next window even when another procedure sits above ours):
    // give the window back its former procedure when ours is on top, forget it, then the hook.
    void FinishWindow(HWND hWnd) {
        this->m_dwState &= ~WINSTATE_DESTROYED;
        AtlRestoreWindowProc(hWnd, m_thunk, m_pfnSuperWindowProc);
        m_pfnSuperWindowProc = ::DefWindowProcW;
        m_bCreatedHere = false;
        this->m_hWnd = nullptr;
        if (!m_bCreating) this->OnFinalMessage(hWnd);  // a failed Create leaves the object to its caller
    }

    void DetachFromLiveWindow() {
        HWND hWnd = this->m_hWnd;
        if (hWnd == nullptr || !::IsWindow(hWnd)) return;
        bool destroy = m_bCreatedHere;
        UnsubclassWindow(TRUE);
        if (destroy) ::DestroyWindow(hWnd);
    }
};

typedef CWindowImplBaseT<CWindow> CWindowImplBase;

// The usual base of a window class: T's map, T's window class (GetWndClassInfo, by default a
// generated name; a TBase with a class name of its own, such as CButton, makes it a superclass
// of that class) and the traits' styles.
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        CWndClassInfo& info = T::GetWndClassInfo();
        if (info.m_lpszOrigName == nullptr && info.m_atom == 0) info.m_lpszOrigName = TBase::GetWndClassName();
        ATOM atom = info.Register(&this->m_pfnSuperWindowProc);
        dwStyle = T::GetWndStyle(dwStyle);
        dwExStyle = T::GetWndExStyle(dwExStyle);
        return CWindowImplBaseT<TBase, TWinTraits>::Create(hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                                                           atom, lpCreateParam);
    }
};

// A window whose messages go to another object's message map (with a chosen alternate map),
// then to the window's own class procedure. Created as a superclass "ATL:<class>" of the named
// class, or attached to an existing window by subclassing.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CContainedWindowT : public TBase {
public:
    CMessageMap* m_pObject;
    DWORD m_dwMsgMapID;
    LPCWSTR m_lpszClassName;
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;
    const MSG* m_pCurrentMsg = nullptr;

    CContainedWindowT(LPCWSTR lpszClassName, CMessageMap* pObject, DWORD dwMsgMapID = 0)
        : TBase(nullptr), m_pObject(pObject), m_dwMsgMapID(dwMsgMapID), m_lpszClassName(lpszClassName) {}
    CContainedWindowT(CMessageMap* pObject, DWORD dwMsgMapID = 0)
        : TBase(nullptr), m_pObject(pObject), m_dwMsgMapID(dwMsgMapID), m_lpszClassName(TBase::GetWndClassName()) {}
    CContainedWindowT(const CContainedWindowT&) = delete;
    CContainedWindowT& operator=(const CContainedWindowT&) = delete;

    ~CContainedWindowT() {
        HWND hWnd = this->m_hWnd;
        if (hWnd == nullptr || !::IsWindow(hWnd)) return;
        bool destroy = m_bCreatedHere;
        UnsubclassWindow(TRUE);
        if (destroy) ::DestroyWindow(hWnd);
    }

    static DWORD GetWndStyle(DWORD dwStyle) { return TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return TWinTraits::GetWndExStyle(dwExStyle); }

    void SwitchObject(CMessageMap* pObject, DWORD dwMsgMapID) {
        m_pObject = pObject;
        m_dwMsgMapID = dwMsgMapID;
    }
    void SwitchMessageMap(DWORD dwMsgMapID) { m_dwMsgMapID = dwMsgMapID; }

    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        if (this->m_hWnd != nullptr || m_lpszClassName == nullptr) return nullptr;
        ATOM atom = RegisterSuperclass(m_lpszClassName, m_pfnSuperWindowProc);
        if (atom == 0) return nullptr;
        CAtlCreateRecord record = {this, &BindToWindow};
        CAtlCreateScope scope(&record);
        int x, y, cx, cy;
        CWindow::CreationGeometry(rect.m_lpRect, x, y, cx, cy);
        HWND hWnd =
            ::CreateWindowExW(GetWndExStyle(dwExStyle), MAKEINTATOM(atom), szWindowName, GetWndStyle(dwStyle), x, y, cx,
                              cy, hWndParent, MenuOrID.m_hMenu, AtlGetModuleInstance(), lpCreateParam);
        if (hWnd != nullptr) m_bCreatedHere = true;
        return hWnd;
    }

    HWND Create(CMessageMap* pObject, DWORD dwMsgMapID, HWND hWndParent, _U_RECT rect, LPCWSTR szWindowName = nullptr,
                DWORD dwStyle = 0, DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        SwitchObject(pObject, dwMsgMapID);
        return Create(hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID, lpCreateParam);
    }

    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    BOOL SubclassWindow(HWND hWnd) {
        if (this->m_hWnd != nullptr || hWnd == nullptr || !::IsWindow(hWnd)) return FALSE;
        if (!m_thunk.Init(WindowProc, this)) return FALSE;
        if (!AtlHookWindowProc(hWnd, m_thunk, &m_pfnSuperWindowProc)) return FALSE;
        this->m_hWnd = hWnd;
        m_bCreatedHere = false;
        return TRUE;
    }

    HWND UnsubclassWindow(BOOL bForce = FALSE) {
        if (this->m_hWnd == nullptr) return nullptr;
        if (!AtlUnhookWindowProc(this->m_hWnd, m_thunk, m_pfnSuperWindowProc, bForce)) return nullptr;
        return this->Detach();
    }

    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
    LRESULT DefWindowProc() {
        return m_pCurrentMsg != nullptr
                   ? DefWindowProc(m_pCurrentMsg->message, m_pCurrentMsg->wParam, m_pCurrentMsg->lParam)
                   : 0;
    }

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        CContainedWindowT* pThis = reinterpret_cast<CContainedWindowT*>(hWnd);
        HWND hWndReal = pThis->m_hWnd;
        MSG msg = {hWndReal, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bHandled = pThis->m_pObject != nullptr && pThis->m_pObject->ProcessWindowMessage(
                                                           hWndReal, uMsg, wParam, lParam, lRes, pThis->m_dwMsgMapID);
        pThis->m_pCurrentMsg = pOldMsg;
        if (!bHandled) lRes = pThis->DefWindowProc(uMsg, wParam, lParam);
        if (uMsg == WM_NCDESTROY) pThis->m_bDestroyed = true;
        if (pThis->m_bDestroyed && pOldMsg == nullptr) {
            pThis->m_bDestroyed = false;
            // After WM_NCDESTROY nothing calls the thunk again.
            AtlRestoreWindowProc(hWndReal, pThis->m_thunk, pThis->m_pfnSuperWindowProc);
            pThis->m_pfnSuperWindowProc = ::DefWindowProcW;
            pThis->m_bCreatedHere = false;
            pThis->m_hWnd = nullptr;
        }
        return lRes;
    }

    // Registers (once per module and class) the superclass "ATL:<class>" and gives its original
    // procedure.
    static ATOM RegisterSuperclass(LPCWSTR lpszClassName, WNDPROC& superProc) {
        struct Entry {
            ATOM atom;
            WNDPROC proc;
        };
        static std::map<std::wstring, Entry> registered;
        CAtlLibraryLock lock;
        std::wstring key = lpszClassName;
        for (auto& c : key) c = static_cast<wchar_t>(::towupper(c));
        auto it = registered.find(key);
        if (it != registered.end()) {
            superProc = it->second.proc;
            return it->second.atom;
        }
        HINSTANCE instance = AtlGetModuleInstance();
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        if (!::GetClassInfoExW(nullptr, lpszClassName, &wc) && !::GetClassInfoExW(instance, lpszClassName, &wc))
            return 0;
        std::wstring name = L"ATL:" + std::wstring(lpszClassName);
        WNDPROC original = wc.lpfnWndProc;
        wc.lpszClassName = name.c_str();
        wc.lpfnWndProc = AtlStartWindowProc;
        wc.style &= ~CS_GLOBALCLASS;
        wc.hInstance = instance;
        ATOM atom = ::RegisterClassExW(&wc);
        if (atom == 0 && ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
            WNDCLASSEXW probe = {};
            probe.cbSize = sizeof(probe);
            atom = static_cast<ATOM>(::GetClassInfoExW(instance, name.c_str(), &probe));
        }
        if (atom == 0) return 0;
        registered[key] = Entry{atom, original};
        superProc = original;
        return atom;
    }

private:
    static void* BindToWindow(void* object, HWND hWnd) {
        CContainedWindowT* pThis = static_cast<CContainedWindowT*>(object);
        pThis->m_hWnd = hWnd;
        if (!pThis->m_thunk.Init(WindowProc, pThis)) {
            pThis->m_hWnd = nullptr;
            return nullptr;
        }
        return reinterpret_cast<void*>(pThis->m_thunk.GetWNDPROC());
    }

    CWndProcThunk m_thunk;
    bool m_bCreatedHere = false;
    bool m_bDestroyed = false;
};

typedef CContainedWindowT<CWindow> CContainedWindow;

}  // namespace ATL
