// Basic definitions shared by every part of the window class library: the module state,
// window traits, the small argument adapters of Create, and the assertion macros.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <cstddef>
#include <cstdint>

// <windowsx.h> defines function-like macros with the names of our methods.
#undef SubclassWindow
#undef SelectFont
#undef SelectBitmap
#undef SelectBrush
#undef SelectPen

#ifndef ATLASSERT
#ifdef ATLWTL_DEBUG_ASSERTS
#include <cassert>
#define ATLASSERT(expr) assert(expr)
#else
#define ATLASSERT(expr) ((void)0)
#endif
#endif
#ifndef ATLVERIFY
#define ATLVERIFY(expr) ((void)(expr))
#endif
#ifndef ATLTRACE
#define ATLTRACE(...) ((void)0)
#endif

// Reflected messages arrive at the child as the original message number plus OCM__BASE.
#ifndef OCM__BASE
#define OCM__BASE (WM_USER + 0x1c00)
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#define OCM_CTLCOLORBTN (OCM__BASE + WM_CTLCOLORBTN)
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#define OCM_CTLCOLORDLG (OCM__BASE + WM_CTLCOLORDLG)
#define OCM_CTLCOLORLISTBOX (OCM__BASE + WM_CTLCOLORLISTBOX)
#define OCM_CTLCOLORMSGBOX (OCM__BASE + WM_CTLCOLORMSGBOX)
#define OCM_CTLCOLORSCROLLBAR (OCM__BASE + WM_CTLCOLORSCROLLBAR)
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#define OCM_DRAWITEM (OCM__BASE + WM_DRAWITEM)
#define OCM_MEASUREITEM (OCM__BASE + WM_MEASUREITEM)
#define OCM_DELETEITEM (OCM__BASE + WM_DELETEITEM)
#define OCM_VKEYTOITEM (OCM__BASE + WM_VKEYTOITEM)
#define OCM_CHARTOITEM (OCM__BASE + WM_CHARTOITEM)
#define OCM_COMPAREITEM (OCM__BASE + WM_COMPAREITEM)
#define OCM_HSCROLL (OCM__BASE + WM_HSCROLL)
#define OCM_VSCROLL (OCM__BASE + WM_VSCROLL)
#define OCM_PARENTNOTIFY (OCM__BASE + WM_PARENTNOTIFY)
#define OCM_NOTIFY (OCM__BASE + WM_NOTIFY)
#endif

// A window that pre-translates on behalf of another receives the message as WM_FORWARDMSG
// with lParam pointing at the MSG; a non-zero answer means it was translated.
#ifndef WM_FORWARDMSG
#define WM_FORWARDMSG 0x037F
#endif

namespace ATL {

// The instance whose resources and window classes this module uses. Each module (program or
// DLL) that includes these headers has its own value: by default the module that holds this
// code, changed by CAppModule::Init.
inline HINSTANCE& AtlModuleInstanceSlot() {
    static HINSTANCE instance = nullptr;
    return instance;
}

inline HINSTANCE AtlGetModuleInstance() {
    HINSTANCE& slot = AtlModuleInstanceSlot();
    if (slot == nullptr) {
        HMODULE self = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<LPCWSTR>(&AtlModuleInstanceSlot), &self);
        slot = self != nullptr ? self : ::GetModuleHandleW(nullptr);
    }
    return slot;
}

inline HINSTANCE AtlGetResourceInstance() { return AtlGetModuleInstance(); }

// Window traits: the default styles of a window class template; a style of 0 given to
// Create means "use the traits".
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle == 0 ? t_dwStyle : dwStyle; }
    static DWORD GetWndExStyle(DWORD dwExStyle) { return dwExStyle == 0 ? t_dwExStyle : dwExStyle; }
};

// Traits that add their bits to the given style (or to those of the base traits).
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0, class TWinTraits = CWinTraits<0, 0>>
class CWinTraitsOR {
public:
    static DWORD GetWndStyle(DWORD dwStyle) { return dwStyle | t_dwStyle | TWinTraits::GetWndStyle(dwStyle); }
    static DWORD GetWndExStyle(DWORD dwExStyle) {
        return dwExStyle | t_dwExStyle | TWinTraits::GetWndExStyle(dwExStyle);
    }
};

typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>
    CFrameWinTraits;
typedef CWinTraits<WS_OVERLAPPEDWINDOW | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_MDICHILD>
    CMDIChildWinTraits;
typedef CWinTraits<0, 0> CNullTraits;

// Rectangle argument of Create: a RECT pointer, a RECT (temporaries included: Create only reads
// it while the call lasts) or nothing.
class _U_RECT {
public:
    _U_RECT(LPRECT lpRect) : m_lpRect(lpRect) {}
    _U_RECT(const RECT& rc) : m_lpRect(const_cast<LPRECT>(&rc)) {}
    LPRECT m_lpRect;
};

// Menu-or-id argument of Create: a menu for a top-level window, a control id for a child.
class _U_MENUorID {
public:
    _U_MENUorID(HMENU hMenu) : m_hMenu(hMenu) {}
    _U_MENUorID(UINT nID) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID))) {}
    _U_MENUorID(int nID) : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(static_cast<UINT>(nID)))) {}
    HMENU m_hMenu;
};

// A resource named by number or by text.
class _U_STRINGorID {
public:
    _U_STRINGorID(LPCWSTR lpString) : m_lpstr(lpString) {}
    _U_STRINGorID(UINT nID) : m_lpstr(MAKEINTRESOURCEW(nID)) {}
    _U_STRINGorID(int nID) : m_lpstr(MAKEINTRESOURCEW(nID)) {}
    LPCWSTR m_lpstr;
};

// A lock for the library's process-wide tables (window classes). Slim reader/writer locks need
// no initialisation or clean-up, so a static one is safe at any time.
class CAtlLibraryLock {
public:
    static SRWLOCK& Lock() {
        static SRWLOCK lock = SRWLOCK_INIT;
        return lock;
    }
    CAtlLibraryLock() { ::AcquireSRWLockExclusive(&Lock()); }
    ~CAtlLibraryLock() { ::ReleaseSRWLockExclusive(&Lock()); }
    CAtlLibraryLock(const CAtlLibraryLock&) = delete;
    CAtlLibraryLock& operator=(const CAtlLibraryLock&) = delete;
};

}  // namespace ATL
