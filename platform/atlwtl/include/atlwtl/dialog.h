// Dialogs from a dialog template resource (T::IDD), modal (DoModal/EndDialog) or modeless
// (Create/DestroyWindow), with the same message maps as windows.
#pragma once

#include "windowimpl.h"

namespace ATL {

template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    CDialogImplBaseT() = default;
    CDialogImplBaseT(const CDialogImplBaseT&) = delete;
    CDialogImplBaseT& operator=(const CDialogImplBaseT&) = delete;

    // An object that goes away before its modeless dialog detaches from it first, then destroys
    // it; no message reaches the object afterwards.
    ~CDialogImplBaseT() override {
        HWND hWnd = this->m_hWnd;
        if (hWnd == nullptr || !::IsWindow(hWnd)) return;
        if (reinterpret_cast<DLGPROC>(::GetWindowLongPtrW(hWnd, DWLP_DLGPROC)) == m_thunk.GetDLGPROC())
            ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, 0);
        else m_thunk.Abandon(reinterpret_cast<void*>(&NullDialogProc));
        this->m_hWnd = nullptr;
        if (!m_bModal) ::DestroyWindow(hWnd);
    }

    virtual DLGPROC GetDialogProc() { return DialogProc; }
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        CDialogImplBaseT* pThis = reinterpret_cast<CDialogImplBaseT*>(hWnd);
        HWND hWndReal = pThis->m_hWnd;
        MSG msg = {hWndReal, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* pOldMsg = pThis->m_pCurrentMsg;
        pThis->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL bHandled = pThis->ProcessWindowMessage(hWndReal, uMsg, wParam, lParam, lRes, 0);
        pThis->m_pCurrentMsg = pOldMsg;
        INT_PTR result = FALSE;
        if (bHandled) {
            switch (uMsg) {
                // These answer through the dialog procedure's own result.
                case WM_COMPAREITEM:
                case WM_VKEYTOITEM:
                case WM_CHARTOITEM:
                case WM_INITDIALOG:
                case WM_QUERYDRAGICON:
                case WM_CTLCOLORMSGBOX:
                case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                case WM_CTLCOLORSCROLLBAR:
                case WM_CTLCOLORSTATIC:
                    result = static_cast<INT_PTR>(lRes);
                    break;
                default:
                    if (uMsg != WM_NCDESTROY)
                        ::SetWindowLongPtrW(hWndReal, DWLP_MSGRESULT, static_cast<LONG_PTR>(lRes));
                    result = TRUE;
                    break;
            }
        }
        if (uMsg == WM_NCDESTROY) pThis->m_dwState |= WINSTATE_DESTROYED;
        if ((pThis->m_dwState & WINSTATE_DESTROYED) && pOldMsg == nullptr) {
            pThis->m_dwState &= ~WINSTATE_DESTROYED;
            pThis->m_hWnd = nullptr;
            if (!pThis->m_bCreating)
                pThis->OnFinalMessage(hWndReal);  // a failed Create leaves the object to its caller
        }
        return result;
    }

    BOOL MapDialogRect(LPRECT lpRect) { return ::MapDialogRect(this->m_hWnd, lpRect); }

    // Dialogs have no default procedure of their own: the dialog manager does that work.
    LRESULT DefWindowProc() { return 0; }
    LRESULT DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

protected:
    static void* BindToDialog(void* object, HWND hWnd) {
        CDialogImplBaseT* pThis = static_cast<CDialogImplBaseT*>(object);
        pThis->m_hWnd = hWnd;
        if (!pThis->m_thunk.Init(pThis->GetDialogProc(), pThis)) {
            pThis->m_hWnd = nullptr;
            return nullptr;
        }
        return reinterpret_cast<void*>(pThis->m_thunk.GetDLGPROC());
    }

    static INT_PTR CALLBACK NullDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

    CWndProcThunk m_thunk;
    bool m_bModal = false;
    bool m_bCreating = false;
};

template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    // Modal: runs the dialog until EndDialog; returns its result, or -1 when the dialog could not
    // be created. dwInitParam reaches WM_INITDIALOG as lParam.
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0) {
        if (this->m_hWnd != nullptr) return -1;
        CAtlCreateRecord record = {static_cast<CDialogImplBaseT<TBase>*>(this), &CDialogImplBaseT<TBase>::BindToDialog};
        CAtlCreateScope scope(&record);
        this->m_bModal = true;
        INT_PTR result = ::DialogBoxParamW(AtlGetResourceInstance(), MAKEINTRESOURCEW(static_cast<T*>(this)->IDD),
                                           hWndParent, AtlStartDialogProc, dwInitParam);
        this->m_bModal = false;
        return result;
    }

    BOOL EndDialog(int nRetCode) { return ::EndDialog(this->m_hWnd, nRetCode); }

    // Modeless: creates the dialog and returns its handle (NULL on failure, and then OnFinalMessage
    // has not run: the object still belongs to the caller). The caller's message loop must pass
    // the dialog's messages through IsDialogMessage for keyboard navigation.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        if (this->m_hWnd != nullptr) return nullptr;
        CAtlCreateRecord record = {static_cast<CDialogImplBaseT<TBase>*>(this), &CDialogImplBaseT<TBase>::BindToDialog};
        CAtlCreateScope scope(&record);
        this->m_bModal = false;
        this->m_bCreating = true;
        HWND hWnd = ::CreateDialogParamW(AtlGetResourceInstance(), MAKEINTRESOURCEW(static_cast<T*>(this)->IDD),
                                         hWndParent, AtlStartDialogProc, dwInitParam);
        this->m_bCreating = false;
        return hWnd;
    }

    HWND Create(HWND hWndParent, RECT&, LPARAM dwInitParam = 0) { return Create(hWndParent, dwInitParam); }

    BOOL DestroyWindow() {
        if (this->m_hWnd == nullptr) return FALSE;
        return ::DestroyWindow(this->m_hWnd);
    }
};

}  // namespace ATL
