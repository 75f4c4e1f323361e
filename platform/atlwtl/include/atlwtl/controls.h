// Wrappers of the system controls: each names its window class (so that CWindowImpl over it
// makes a superclass) and forwards to the control's messages. Image lists and menus are handle
// wrappers; their managed forms destroy what they hold.
#pragma once

#include "gdi.h"
#include "types.h"
#include "window.h"

#include <commctrl.h>

namespace WTL {

template <class TBase = ATL::CWindow>
class CButtonT : public TBase {
public:
    CButtonT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CButtonT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return L"BUTTON"; }

    HWND Create(HWND hWndParent, ATL::_U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, ATL::_U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    UINT GetState() const { return static_cast<UINT>(::SendMessageW(this->m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL bHighlight) { ::SendMessageW(this->m_hWnd, BM_SETSTATE, bHighlight, 0); }
    int GetCheck() const { return static_cast<int>(::SendMessageW(this->m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { ::SendMessageW(this->m_hWnd, BM_SETCHECK, nCheck, 0); }
    UINT GetButtonStyle() const { return static_cast<UINT>(::GetWindowLongW(this->m_hWnd, GWL_STYLE)) & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        ::SendMessageW(this->m_hWnd, BM_SETSTYLE, nStyle, MAKELPARAM(bRedraw, 0));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessageW(this->m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageW(this->m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(
            ::SendMessageW(this->m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon)));
    }
    void Click() { ::SendMessageW(this->m_hWnd, BM_CLICK, 0, 0); }
};
typedef CButtonT<ATL::CWindow> CButton;

template <class TBase = ATL::CWindow>
class CStaticT : public TBase {
public:
    CStaticT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CStaticT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return L"STATIC"; }

    HWND Create(HWND hWndParent, ATL::_U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, ATL::_U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }

    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessageW(this->m_hWnd, STM_GETICON, 0, 0)); }
    HICON SetIcon(HICON hIcon) {
        return reinterpret_cast<HICON>(::SendMessageW(this->m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessageW(this->m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageW(this->m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
};
typedef CStaticT<ATL::CWindow> CStatic;

template <class TBase = ATL::CWindow>
class CEditT : public TBase {
public:
    CEditT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CEditT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return L"EDIT"; }

    HWND Create(HWND hWndParent, ATL::_U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, ATL::_U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }
    void SetSel(int nStart, int nEnd) { ::SendMessageW(this->m_hWnd, EM_SETSEL, nStart, nEnd); }
    void ReplaceSel(LPCWSTR text, BOOL bCanUndo = FALSE) {
        ::SendMessageW(this->m_hWnd, EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(text));
    }
    void SetReadOnly(BOOL bReadOnly = TRUE) { ::SendMessageW(this->m_hWnd, EM_SETREADONLY, bReadOnly, 0); }
    void SetLimitText(UINT nMax) { ::SendMessageW(this->m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
};
typedef CEditT<ATL::CWindow> CEdit;

template <class TBase = ATL::CWindow>
class CProgressBarCtrlT : public TBase {
public:
    CProgressBarCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CProgressBarCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return PROGRESS_CLASSW; }

    HWND Create(HWND hWndParent, ATL::_U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, ATL::_U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        return TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle, MenuOrID,
                             lpCreateParam);
    }
    DWORD SetRange(int nLower, int nUpper) {
        return static_cast<DWORD>(::SendMessageW(this->m_hWnd, PBM_SETRANGE32, nLower, nUpper));
    }
    int SetPos(int nPos) { return static_cast<int>(::SendMessageW(this->m_hWnd, PBM_SETPOS, nPos, 0)); }
    int GetPos() const { return static_cast<int>(::SendMessageW(this->m_hWnd, PBM_GETPOS, 0, 0)); }
    int OffsetPos(int nPos) { return static_cast<int>(::SendMessageW(this->m_hWnd, PBM_DELTAPOS, nPos, 0)); }
};
typedef CProgressBarCtrlT<ATL::CWindow> CProgressBarCtrl;

// TOOLINFO filled for a window tool (uId = the tool window) or a rectangle tool.
class CToolInfo : public TOOLINFOW {
public:
    CToolInfo(UINT nFlags, HWND hWnd, UINT_PTR nIDTool = 0, LPRECT lpRect = nullptr,
              LPWSTR lpstrText = LPSTR_TEXTCALLBACKW, LPARAM lUserParam = 0) {
        ZeroMemory(static_cast<TOOLINFOW*>(this), sizeof(TOOLINFOW));
        cbSize = sizeof(TOOLINFOW);
        uFlags = nFlags;
        if (nIDTool == 0) {
            hwnd = ::GetParent(hWnd);
            uFlags |= TTF_IDISHWND;
            uId = reinterpret_cast<UINT_PTR>(hWnd);
        } else {
            hwnd = hWnd;
            uId = nIDTool;
        }
        if (lpRect != nullptr) rect = *lpRect;
        hinst = ATL::AtlGetResourceInstance();
        lpszText = lpstrText;
        lParam = lUserParam;
    }
    operator LPTOOLINFOW() { return this; }
};

template <class TBase = ATL::CWindow>
class CToolTipCtrlT : public TBase {
public:
    CToolTipCtrlT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CToolTipCtrlT& operator=(HWND hWnd) {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return TOOLTIPS_CLASSW; }

    // A top-most popup tip owned by hWndParent (style TTS_ALWAYSTIP | TTS_NOPREFIX unless given).
    HWND Create(HWND hWndParent, ATL::_U_RECT rect = nullptr, LPCWSTR szWindowName = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, ATL::_U_MENUorID MenuOrID = 0U, LPVOID lpCreateParam = nullptr) {
        if (dwStyle == 0) dwStyle = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX;
        HWND hWnd = TBase::Create(GetWndClassName(), hWndParent, rect, szWindowName, dwStyle, dwExStyle | WS_EX_TOPMOST,
                                  MenuOrID, lpCreateParam);
        if (hWnd != nullptr) ::SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return hWnd;
    }

    BOOL AddTool(LPTOOLINFOW lpToolInfo) {
        return static_cast<BOOL>(::SendMessageW(this->m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo)));
    }
    // A tool for the whole window hWnd (a child of the tip's owner, or the owner itself).
    BOOL AddTool(HWND hWnd, LPCWSTR text = LPSTR_TEXTCALLBACKW, UINT nFlags = TTF_SUBCLASS) {
        CToolInfo ti(nFlags, hWnd, 0, nullptr, const_cast<LPWSTR>(text));
        return AddTool(&ti);
    }
    void DelTool(LPTOOLINFOW lpToolInfo) {
        ::SendMessageW(this->m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void DelTool(HWND hWnd) {
        CToolInfo ti(0, hWnd);
        DelTool(&ti);
    }
    void UpdateTipText(LPTOOLINFOW lpToolInfo) {
        ::SendMessageW(this->m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void UpdateTipText(LPCWSTR text, HWND hWnd) {
        CToolInfo ti(0, hWnd, 0, nullptr, const_cast<LPWSTR>(text));
        UpdateTipText(&ti);
    }
    void Activate(BOOL bActivate) { ::SendMessageW(this->m_hWnd, TTM_ACTIVATE, bActivate, 0); }
    void RelayEvent(LPMSG lpMsg) { ::SendMessageW(this->m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg)); }
    int SetMaxTipWidth(int nWidth) {
        return static_cast<int>(::SendMessageW(this->m_hWnd, TTM_SETMAXTIPWIDTH, 0, nWidth));
    }
    void SetDelayTime(DWORD dwType, int nTime) {
        ::SendMessageW(this->m_hWnd, TTM_SETDELAYTIME, dwType, MAKELPARAM(nTime, 0));
    }
    void TrackActivate(LPTOOLINFOW lpToolInfo, BOOL bActivate) {
        ::SendMessageW(this->m_hWnd, TTM_TRACKACTIVATE, bActivate, reinterpret_cast<LPARAM>(lpToolInfo));
    }
    void TrackPosition(int xPos, int yPos) {
        ::SendMessageW(this->m_hWnd, TTM_TRACKPOSITION, 0, MAKELPARAM(xPos, yPos));
    }
    void Pop() { ::SendMessageW(this->m_hWnd, TTM_POP, 0, 0); }
    void Popup() { ::SendMessageW(this->m_hWnd, TTM_POPUP, 0, 0); }
    int GetToolCount() const { return static_cast<int>(::SendMessageW(this->m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }
    void SetTipBkColor(COLORREF clr) { ::SendMessageW(this->m_hWnd, TTM_SETTIPBKCOLOR, clr, 0); }
    void SetTipTextColor(COLORREF clr) { ::SendMessageW(this->m_hWnd, TTM_SETTIPTEXTCOLOR, clr, 0); }
    void SetFont(HFONT hFont, BOOL bRedraw = TRUE) {
        ::SendMessageW(this->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), bRedraw);
    }
};
typedef CToolTipCtrlT<ATL::CWindow> CToolTipCtrl;

// Image list. CImageList never destroys its list (Destroy does, on request); CImageListManaged
// destroys it when it goes away.
template <bool t_bManaged>
class CImageListT : private CHandleCopyPolicy<t_bManaged> {
public:
    HIMAGELIST m_hImageList = nullptr;

    CImageListT(HIMAGELIST h = nullptr) : m_hImageList(h) {}
    ~CImageListT() {
        if (t_bManaged && m_hImageList != nullptr) ::ImageList_Destroy(m_hImageList);
    }
    CImageListT& operator=(HIMAGELIST h) {
        Attach(h);
        return *this;
    }
    operator HIMAGELIST() const { return m_hImageList; }
    bool IsNull() const { return m_hImageList == nullptr; }
    void Attach(HIMAGELIST h) {
        if (t_bManaged && m_hImageList != nullptr && m_hImageList != h) ::ImageList_Destroy(m_hImageList);
        m_hImageList = h;
    }
    HIMAGELIST Detach() {
        HIMAGELIST h = m_hImageList;
        m_hImageList = nullptr;
        return h;
    }

    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
        Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
        return m_hImageList != nullptr;
    }
    BOOL Create(ATL::_U_STRINGorID bitmap, int cx, int nGrow, COLORREF crMask) {
        Attach(::ImageList_LoadImageW(ATL::AtlGetResourceInstance(), bitmap.m_lpstr, cx, nGrow, crMask, IMAGE_BITMAP,
                                      LR_CREATEDIBSECTION));
        return m_hImageList != nullptr;
    }
    BOOL Destroy() {
        if (m_hImageList == nullptr) return FALSE;
        BOOL ok = ::ImageList_Destroy(m_hImageList);
        if (ok) m_hImageList = nullptr;
        return ok;
    }
    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
    BOOL GetIconSize(int& cx, int& cy) const { return ::ImageList_GetIconSize(m_hImageList, &cx, &cy); }
    BOOL GetIconSize(SIZE& size) const {
        int cx = 0, cy = 0;
        BOOL ok = ::ImageList_GetIconSize(m_hImageList, &cx, &cy);
        size.cx = cx;
        size.cy = cy;
        return ok;
    }
    BOOL GetImageInfo(int nImage, IMAGEINFO* pInfo) const {
        return ::ImageList_GetImageInfo(m_hImageList, nImage, pInfo);
    }
    COLORREF SetBkColor(COLORREF cr) { return ::ImageList_SetBkColor(m_hImageList, cr); }
    int Add(HBITMAP hBitmap, HBITMAP hBitmapMask = nullptr) {
        return ::ImageList_Add(m_hImageList, hBitmap, hBitmapMask);
    }
    int Add(HBITMAP hBitmap, COLORREF crMask) { return ::ImageList_AddMasked(m_hImageList, hBitmap, crMask); }
    int AddIcon(HICON hIcon) { return ::ImageList_AddIcon(m_hImageList, hIcon); }
    BOOL Remove(int nImage) { return ::ImageList_Remove(m_hImageList, nImage); }
    BOOL RemoveAll() { return ::ImageList_Remove(m_hImageList, -1); }
    BOOL Replace(int nImage, HBITMAP hBitmap, HBITMAP hBitmapMask) {
        return ::ImageList_Replace(m_hImageList, nImage, hBitmap, hBitmapMask);
    }
    HICON GetIcon(int nIndex, UINT uFlags = ILD_NORMAL) const {
        return ::ImageList_GetIcon(m_hImageList, nIndex, uFlags);
    }
    BOOL Draw(HDC hDC, int nImage, int x, int y, UINT nStyle) const {
        return ::ImageList_Draw(m_hImageList, nImage, hDC, x, y, nStyle);
    }
    BOOL Draw(HDC hDC, int nImage, POINT pt, UINT nStyle) const { return Draw(hDC, nImage, pt.x, pt.y, nStyle); }
    BOOL DrawEx(int nImage, HDC hDC, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg, UINT fStyle) const {
        return ::ImageList_DrawEx(m_hImageList, nImage, hDC, x, y, dx, dy, rgbBk, rgbFg, fStyle);
    }
};
typedef CImageListT<false> CImageList;
typedef CImageListT<true> CImageListManaged;

// Menus. CMenu destroys its menu when it goes away; CMenuHandle never does.
template <bool t_bManaged>
class CMenuT : private CHandleCopyPolicy<t_bManaged> {
public:
    HMENU m_hMenu = nullptr;

    CMenuT(HMENU h = nullptr) : m_hMenu(h) {}
    ~CMenuT() {
        if (t_bManaged && m_hMenu != nullptr) ::DestroyMenu(m_hMenu);
    }
    CMenuT& operator=(HMENU h) {
        Attach(h);
        return *this;
    }
    operator HMENU() const { return m_hMenu; }
    bool IsNull() const { return m_hMenu == nullptr; }
    BOOL IsMenu() const { return ::IsMenu(m_hMenu); }
    void Attach(HMENU h) {
        if (t_bManaged && m_hMenu != nullptr && m_hMenu != h) ::DestroyMenu(m_hMenu);
        m_hMenu = h;
    }
    HMENU Detach() {
        HMENU h = m_hMenu;
        m_hMenu = nullptr;
        return h;
    }

    BOOL CreateMenu() {
        Attach(::CreateMenu());
        return m_hMenu != nullptr;
    }
    BOOL CreatePopupMenu() {
        Attach(::CreatePopupMenu());
        return m_hMenu != nullptr;
    }
    BOOL LoadMenu(ATL::_U_STRINGorID menu) {
        Attach(::LoadMenuW(ATL::AtlGetResourceInstance(), menu.m_lpstr));
        return m_hMenu != nullptr;
    }
    BOOL DestroyMenu() {
        if (m_hMenu == nullptr) return FALSE;
        BOOL ok = ::DestroyMenu(m_hMenu);
        if (ok) m_hMenu = nullptr;
        return ok;
    }
    HMENU GetSubMenu(int nPos) const { return ::GetSubMenu(m_hMenu, nPos); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    BOOL GetMenuItemInfo(UINT uItem, BOOL bByPosition, LPMENUITEMINFOW lpmii) const {
        return ::GetMenuItemInfoW(m_hMenu, uItem, bByPosition, lpmii);
    }
    int GetMenuString(UINT nIDItem, LPWSTR lpString, int nMaxCount, UINT nFlags) const {
        return ::GetMenuStringW(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
    }
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
        return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
        return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
    }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck); }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable); }
    BOOL SetMenuDefaultItem(UINT uItem = static_cast<UINT>(-1), BOOL bByPos = FALSE) {
        return ::SetMenuDefaultItem(m_hMenu, uItem, bByPos);
    }
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, HWND hWnd, LPCRECT lpRect = nullptr) {
        return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, hWnd, lpRect);
    }
};
typedef CMenuT<false> CMenuHandle;
typedef CMenuT<true> CMenu;

}  // namespace WTL
