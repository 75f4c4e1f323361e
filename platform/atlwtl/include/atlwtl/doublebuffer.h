// Flicker-free painting: WM_ERASEBKGND does nothing, WM_PAINT and WM_PRINTCLIENT paint into a
// memory bitmap over the area to paint, which is then copied to the screen in one go. The
// window class provides DoPaint(CDCHandle dc).
#pragma once

#include "gdi.h"
#include "msgmap.h"

namespace WTL {

template <class T>
class CDoubleBufferImpl {
public:
    // The derived class paints here; the DC draws in client coordinates.
    void DoPaint(CDCHandle /*dc*/) {}

    BEGIN_MSG_MAP(CDoubleBufferImpl)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    END_MSG_MAP()

    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM /*lParam*/, BOOL& /*bHandled*/) {
        T* pT = static_cast<T*>(this);
        HWND hWnd = pT->m_hWnd;
        if (wParam != 0) {
            // WM_PRINTCLIENT (or WM_PAINT with a DC): the whole client area into the given DC.
            RECT rc;
            ::GetClientRect(hWnd, &rc);
            CMemoryDC dcMem(reinterpret_cast<HDC>(wParam), rc);
            pT->DoPaint(dcMem.m_hDC);
        } else {
            CPaintDC dc(hWnd);
            if (!::IsRectEmpty(&dc.m_ps.rcPaint)) {
                CMemoryDC dcMem(dc.m_hDC, dc.m_ps.rcPaint);
                pT->DoPaint(dcMem.m_hDC);
            }
        }
        (void)uMsg;
        return 0;
    }
};

}  // namespace WTL
