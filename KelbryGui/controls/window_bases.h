// The program's window bases. Every view, page and tab frame derives from one of them:
//
//   CWindowImplSafe               plain window: virtual message map, deleting destructor,
//                                 window-procedure getter, final-message hook (in that order)
//   CDoubleBufferWindowImplSafe   + flicker-free painting into a memory bitmap (DoPaint)
//   CExtendWindowImpl             + UpdateLayout, called on every WM_SIZE that is not a minimise
//   CExtendChildFrame             base of the tab frames: like CExtendWindowImpl, painted by the
//                                 default procedure into the memory bitmap; it deletes itself
//                                 after its last message, since its owner creates it on the heap
//
// Derived classes open their maps with BEGIN_MSG_MAP_EX, which keeps the handled flag of an
// outer message intact across messages sent while a handler runs, and chain to the base map.
#pragma once

#include <atlwtl/atlwtl.h>

typedef ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0> CChildWinTraits;
typedef ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_ACCEPTFILES>
    CChildFrameWinTraits;

template <class T, class TBase = ATL::CWindow, class TWinTraits = CChildWinTraits>
class CWindowImplSafe : public ATL::CWindowImpl<T, TBase, TWinTraits> {
public:
    ~CWindowImplSafe() override = default;

    WNDPROC GetWindowProc() override { return ATL::CWindowImplBaseT<TBase, TWinTraits>::WindowProc; }
    void OnFinalMessage(HWND /*hWnd*/) override {}

protected:
    // For windows that own themselves: call from OnFinalMessage. The window is gone by then and no
    // further message can reach the object.
    void DeleteOnFinalMessage(HWND /*hWnd*/) { delete this; }
};

template <class T, class TBase = ATL::CWindow, class TWinTraits = CChildWinTraits>
class CDoubleBufferWindowImplSafe : public CWindowImplSafe<T, TBase, TWinTraits>, public WTL::CDoubleBufferImpl<T> {
public:
    // Unless the window paints for itself: the class background (or the window colour).
    void DoPaint(WTL::CDCHandle dc) { FillClassBackground(static_cast<T*>(this)->m_hWnd, dc); }

    BEGIN_MSG_MAP(CDoubleBufferWindowImplSafe)
        CHAIN_MSG_MAP(WTL::CDoubleBufferImpl<T>)
    END_MSG_MAP()

    static void FillClassBackground(HWND hWnd, WTL::CDCHandle dc) {
        RECT rc;
        dc.GetClipBox(&rc);
        HBRUSH brush = reinterpret_cast<HBRUSH>(::GetClassLongPtrW(hWnd, GCLP_HBRBACKGROUND));
        if (brush == nullptr) brush = ::GetSysColorBrush(COLOR_WINDOW);
        dc.FillRect(&rc, brush);
    }
};

// Calls T::UpdateLayout at each real size. A window without a client area (made, not yet laid
// out by its parent) has nothing to lay out; its first real size does it.
template <class T>
class CLayOutAtRealSize {
public:
    BEGIN_MSG_MAP(CLayOutAtRealSize)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
    END_MSG_MAP()

    LRESULT OnSize(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (wParam != SIZE_MINIMIZED && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) static_cast<T*>(this)->UpdateLayout();
        bHandled = FALSE;
        return 0;
    }
};

template <class T, class TBase = ATL::CWindow, class TWinTraits = CChildWinTraits>
class CExtendWindowImpl : public CDoubleBufferWindowImplSafe<T, TBase, TWinTraits>, public CLayOutAtRealSize<T> {
public:
    virtual void UpdateLayout() {}

    BEGIN_MSG_MAP(CExtendWindowImpl)
        CHAIN_MSG_MAP(CLayOutAtRealSize<T>)
        CHAIN_MSG_MAP(WTL::CDoubleBufferImpl<T>)
    END_MSG_MAP()
};

template <class T, class TBase = ATL::CWindow, class TWinTraits = CChildFrameWinTraits>
class CExtendChildFrame : public CWindowImplSafe<T, TBase, TWinTraits>,
                          public WTL::CDoubleBufferImpl<T>,
                          public CLayOutAtRealSize<T> {
public:
    // The owner creates a frame with new and never deletes it: the frame goes with its window.
    void OnFinalMessage(HWND hWnd) override { this->DeleteOnFinalMessage(hWnd); }
    virtual void UpdateLayout() {}

    // The frame's own painting is the default procedure's, drawn into the memory bitmap over the
    // class background (the tab host normally covers all of it).
    void DoPaint(WTL::CDCHandle dc) {
        CDoubleBufferWindowImplSafe<T, TBase, TWinTraits>::FillClassBackground(this->m_hWnd, dc);
        this->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    }

    BEGIN_MSG_MAP(CExtendChildFrame)
        CHAIN_MSG_MAP(CLayOutAtRealSize<T>)
        CHAIN_MSG_MAP(WTL::CDoubleBufferImpl<T>)
    END_MSG_MAP()
};
