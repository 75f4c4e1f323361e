// The tabbed host: a window with a tab strip above its views, one view shown at a time.
// CTabbedFrameImpl<T, TTabCtrl> holds the logic (T may redefine UpdateLayout and
// CalcTabAreaHeight, and chain its own map before the host's); CTabbedChildWindow is the
// ready child window of class "TabbedChildWindow".
//
// Routing: WM_COMMAND goes to the displayed view (and only to it); WM_FORWARDMSG and the
// keyboard messages go to the displayed view; with SetReflectNotifications(true) the
// notifications of the host's children come back to them as message + OCM__BASE; with
// SetForwardNotifications(true) their owner-draw messages go on to the host's parent instead.
#pragma once

#include "tabctrl.h"

namespace WTL {

template <class T, class TTabCtrl = CDotNetTabCtrl<CTabViewTabItem>, class TBase = ATL::CWindow,
          class TWinTraits = ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>>
class CTabbedFrameImpl : public ATL::CWindowImpl<T, TBase, TWinTraits> {
public:
    typedef typename TTabCtrl::TTabItem TTabItem;
    enum { kTabCtrlId = 0xFFF0 };

    TTabCtrl m_TabCtrl;

    CTabbedFrameImpl() = default;
    ~CTabbedFrameImpl() override { DestroyImageList(); }

    // ---- Settings before creation ---------------------------------------------------------

    void SetReflectNotifications(bool on) { m_bReflectNotifications = on; }
    bool GetReflectNotifications() const { return m_bReflectNotifications; }
    void SetForwardNotifications(bool on) { m_bForwardNotifications = on; }
    bool GetForwardNotifications() const { return m_bForwardNotifications; }
    void SetTabStyles(DWORD styles) { m_dwTabStyles = styles; }
    DWORD GetTabStyles() const { return m_dwTabStyles; }
    void SetMinTabCountForVisibleTabs(int count) { m_nMinTabCountForVisibleTabs = count; }
    void SetViewMargins(int cx, int cy) {
        m_cxViewMargin = cx;
        m_cyViewMargin = cy;
    }

    TTabCtrl& GetTabCtrl() { return m_TabCtrl; }
    HWND GetActiveView() const { return m_hWndActive; }
    HIMAGELIST GetImageList() const { return m_hImageList; }
    int GetTabCount() const { return m_TabCtrl.GetItemCount(); }

    // ---- Tabs -------------------------------------------------------------------------------

    // Adds a tab for a view (the view is hidden until its tab is displayed) and returns its
    // index, or -1. The first tab is selected and its view shown; the strip appears once the
    // count reaches the appearance count, unless the tabs are kept hidden.
    int AddTab(HWND hWndView, LPCWSTR text, int image = -1, LPCWSTR toolTip = nullptr, bool select = false) {
        if (!this->IsWindow() || hWndView == nullptr || !::IsWindow(hWndView)) return -1;
        TTabItem* item = m_TabCtrl.CreateNewItem();
        if (item == nullptr) return -1;
        item->SetText(text);
        item->SetImageIndex(image);
        item->SetToolTip(toolTip);
        item->SetTabView(hWndView);
        ::ShowWindow(hWndView, SW_HIDE);
        const int index = m_TabCtrl.InsertItem(m_TabCtrl.GetItemCount(), item, select);
        if (index < 0) return -1;
        if (m_bTabAreaHidden && !m_bKeepTabsHidden && m_TabCtrl.GetItemCount() >= m_nMinTabCountForVisibleTabs)
            ShowTabControl();
        return index;
    }

    int FindTab(HWND hWndView) const {
        for (int i = 0; i < m_TabCtrl.GetItemCount(); ++i)
            if (m_TabCtrl.GetItem(i)->GetTabView() == hWndView) return i;
        return -1;
    }

    // Selects the tab of a view and shows the view. A view without a tab is added first when
    // asked (with its window text when bUseWindowText). Returns false when nothing is shown.
    bool DisplayTab(HWND hWndView, bool bAddIfNotFound = true, bool bUseWindowText = false) {
        int index = FindTab(hWndView);
        if (index < 0) {
            if (!bAddIfNotFound) return false;
            wchar_t text[256] = L"";
            if (bUseWindowText) ::GetWindowTextW(hWndView, text, 256);
            index = AddTab(hWndView, text);
            if (index < 0) return false;
        }
        if (m_TabCtrl.GetCurSel() == index) {
            if (m_hWndActive != hWndView) ActivateView(hWndView);
            return true;
        }
        return m_TabCtrl.SetCurSel(index, true) != -1 || m_hWndActive == hWndView;
    }

    // Removes a view's tab (the view is hidden, not destroyed).
    bool RemoveTab(HWND hWndView) {
        const int index = FindTab(hWndView);
        if (index < 0) return false;
        if (m_hWndActive == hWndView) {
            ::ShowWindow(hWndView, SW_HIDE);
            m_hWndActive = nullptr;
        }
        m_TabCtrl.DeleteItem(index, true);
        if (m_TabCtrl.GetItemCount() < m_nMinTabCountForVisibleTabs) HideTabControl();
        static_cast<T*>(this)->UpdateLayout();
        return true;
    }

    // ---- The strip ------------------------------------------------------------------------

    void ShowTabControl() {
        if (m_bKeepTabsHidden) return;
        m_bTabAreaHidden = false;
        if (m_TabCtrl.IsWindow()) m_TabCtrl.ShowWindow(SW_SHOWNOACTIVATE);
        SetTabAreaHeight(static_cast<T*>(this)->CalcTabAreaHeight());
    }

    void HideTabControl() {
        m_bTabAreaHidden = true;
        if (m_TabCtrl.IsWindow()) m_TabCtrl.ShowWindow(SW_HIDE);
        m_nTabAreaHeight = 0;
        if (this->IsWindow()) static_cast<T*>(this)->UpdateLayout();
    }

    // Keeps the strip hidden whatever the number of tabs.
    void KeepTabsHidden(bool keep = true) {
        m_bKeepTabsHidden = keep;
        if (keep) HideTabControl();
    }

    bool IsTabControlVisible() const { return !m_bTabAreaHidden; }
    int GetTabAreaHeight() const { return m_nTabAreaHeight; }

    // While the strip is hidden the height stays 0.
    void SetTabAreaHeight(int height) {
        if (m_bTabAreaHidden) height = 0;
        if (height == m_nTabAreaHeight) return;
        m_nTabAreaHeight = height;
        if (this->IsWindow()) {
            static_cast<T*>(this)->UpdateLayout();
            this->Invalidate();
        }
    }

    // ---- Hooks ------------------------------------------------------------------------------

    // The strip's height from its font: a little over twice the text height.
    int CalcTabAreaHeight() {
        int height = 24;
        HFONT font = m_TabCtrl.IsWindow() ? reinterpret_cast<HFONT>(m_TabCtrl.SendMessage(WM_GETFONT, 0, 0)) : nullptr;
        if (font) {
            HDC dc = ::GetDC(this->m_hWnd);
            HGDIOBJ old = ::SelectObject(dc, font);
            TEXTMETRICW tm = {};
            ::GetTextMetricsW(dc, &tm);
            ::SelectObject(dc, old);
            ::ReleaseDC(this->m_hWnd, dc);
            height = std::max(height, static_cast<int>(tm.tmHeight) + 10);
        }
        return height;
    }

    // The strip on top at the tab-area height, the displayed view below it, in one batch.
    void UpdateLayout() {
        if (!this->IsWindow()) return;
        RECT rc;
        this->GetClientRect(&rc);
        if (rc.right <= 0 || rc.bottom <= 0) return;  // not laid out yet: the first real size does it
        const int height = m_bTabAreaHidden ? 0 : m_nTabAreaHeight;
        HDWP batch = ::BeginDeferWindowPos(2);
        if (m_TabCtrl.IsWindow() && batch)
            batch = ::DeferWindowPos(batch, m_TabCtrl, nullptr, rc.left, rc.top, rc.right - rc.left, height,
                                     SWP_NOZORDER | SWP_NOACTIVATE | (m_bTabAreaHidden ? SWP_HIDEWINDOW : 0));
        if (m_hWndActive != nullptr && ::IsWindow(m_hWndActive) && batch)
            batch = ::DeferWindowPos(batch, m_hWndActive, nullptr, rc.left + m_cxViewMargin,
                                     rc.top + height + m_cyViewMargin, rc.right - rc.left - 2 * m_cxViewMargin,
                                     rc.bottom - m_cyViewMargin - height - rc.top, SWP_NOZORDER | SWP_SHOWWINDOW);
        if (batch) ::EndDeferWindowPos(batch);
        if (m_TabCtrl.IsWindow()) m_TabCtrl.Relayout();
    }

    // ---- Message handling -----------------------------------------------------------------

    BEGIN_MSG_MAP(CTabbedFrameImpl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_FORWARDMSG, OnForwardMsg)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_RANGE_HANDLER(WM_KEYFIRST, WM_KEYLAST, OnKeyMessage)
        MESSAGE_HANDLER(WM_NOTIFY, OnTabNotify)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_DRAWITEM, OnOwnerDraw)
        MESSAGE_HANDLER(WM_MEASUREITEM, OnOwnerDraw)
        MESSAGE_HANDLER(WM_COMPAREITEM, OnOwnerDraw)
        MESSAGE_HANDLER(WM_DELETEITEM, OnOwnerDraw)
        if (m_bReflectNotifications) REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

protected:
    LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
        const LRESULT result = this->DefWindowProc(uMsg, wParam, lParam);
        if (result == -1) return -1;
        m_hImageList = ImageList_Create(m_cxImage, m_cyImage, ILC_COLOR32 | ILC_MASK, 4, 4);
        m_TabCtrl.Create(this->m_hWnd, ATL::CWindow::rcDefault, nullptr,
                         WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | m_dwTabStyles, 0, kTabCtrlId);
        if (m_TabCtrl.IsWindow()) m_TabCtrl.SetImageList(m_hImageList);
        m_nTabAreaHeight = m_bTabAreaHidden ? 0 : static_cast<T*>(this)->CalcTabAreaHeight();
        return result;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        m_hWndActive = nullptr;
        if (m_TabCtrl.IsWindow()) m_TabCtrl.DestroyWindow();
        DestroyImageList();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        if (wParam != SIZE_MINIMIZED) static_cast<T*>(this)->UpdateLayout();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
        if (m_hWndActive != nullptr && ::IsWindow(m_hWndActive) && ::GetCapture() != m_TabCtrl.m_hWnd)
            ::SetFocus(m_hWndActive);
        return 0;
    }

    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
        RECT rc;
        this->GetClientRect(&rc);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }

    LRESULT OnForwardMsg(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        if (m_hWndActive == nullptr || !::IsWindow(m_hWndActive)) return 0;
        return ::SendMessageW(m_hWndActive, WM_FORWARDMSG, wParam, lParam);
    }

    LRESULT OnSettingChange(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (m_TabCtrl.IsWindow()) m_TabCtrl.SendMessage(uMsg, wParam, lParam);
        if (!m_bTabAreaHidden) SetTabAreaHeight(static_cast<T*>(this)->CalcTabAreaHeight());
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnKeyMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (m_hWndActive == nullptr || !::IsWindow(m_hWndActive)) {
            bHandled = FALSE;
            return 0;
        }
        return ::SendMessageW(m_hWndActive, uMsg, wParam, lParam);
    }

    // The strip's notifications are the host's own and all answered 0; a child's are left to
    // reflection.
    LRESULT OnTabNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr == nullptr || hdr->hwndFrom != m_TabCtrl.m_hWnd) {
            bHandled = FALSE;
            return 0;
        }
        switch (hdr->code) {
            case CTCN_SELCHANGE: {
                const auto* pair = reinterpret_cast<const NMCTC2ITEMS*>(lParam);
                TTabItem* item = m_TabCtrl.GetItem(pair->iItem2);
                if (item != nullptr) ActivateView(item->GetTabView());
                break;
            }
            case NM_CLICK: {
                const auto* nm = reinterpret_cast<const NMCTCITEM*>(lParam);
                if (nm->iItem >= 0 && nm->iItem == m_TabCtrl.GetCurSel()) FocusView(nm->iItem);
                break;
            }
            case CTCN_ACCEPTITEMDRAG:
                FocusView(reinterpret_cast<const NMCTC2ITEMS*>(lParam)->iItem2);
                break;
            case CTCN_CANCELITEMDRAG:
                FocusView(reinterpret_cast<const NMCTCITEM*>(lParam)->iItem);
                break;
            default:
                break;
        }
        return 0;
    }

    // Commands go to the displayed view only. A command that the view itself sends up to the
    // host while it handles one is not sent back down again.
    LRESULT OnCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        LRESULT result = 0;
        HWND view = m_hWndActive;
        if (view != nullptr && ::IsWindow(view) && !m_bRoutingCommand) {
            m_bRoutingCommand = true;
            result = ::SendMessageW(view, uMsg, wParam, lParam);
            m_bRoutingCommand = false;
        }
        HWND control = reinterpret_cast<HWND>(lParam);
        if (control != nullptr && control != view && ::IsWindow(control) && ::GetParent(control) == this->m_hWnd) {
            if (m_bForwardNotifications) return ::SendMessageW(this->GetParent(), uMsg, wParam, lParam);
            if (m_bReflectNotifications) return ::SendMessageW(control, OCM__BASE + uMsg, wParam, lParam);
        }
        bHandled = TRUE;
        return result;
    }

    LRESULT OnOwnerDraw(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        if (m_bForwardNotifications) return ::SendMessageW(this->GetParent(), uMsg, wParam, lParam);
        bHandled = FALSE;  // reflection, when on, comes next
        return 0;
    }

    void ActivateView(HWND view) {
        if (view == m_hWndActive) return;
        HWND previous = m_hWndActive;
        m_hWndActive = view;
        static_cast<T*>(this)->UpdateLayout();
        if (previous != nullptr && ::IsWindow(previous)) ::ShowWindow(previous, SW_HIDE);
        // The view takes the focus when the user works in this window, not while it is elsewhere.
        if (view != nullptr && ::IsWindow(view) && ::GetActiveWindow() == ::GetAncestor(this->m_hWnd, GA_ROOT))
            ::SetFocus(view);
    }

    void FocusView(int index) {
        TTabItem* item = m_TabCtrl.GetItem(index);
        if (item != nullptr && ::IsWindow(item->GetTabView())) ::SetFocus(item->GetTabView());
    }

    void DestroyImageList() {
        if (m_hImageList != nullptr) ImageList_Destroy(m_hImageList);
        m_hImageList = nullptr;
    }

    HIMAGELIST m_hImageList = nullptr;
    int m_cxImage = 16;
    int m_cyImage = 16;
    int m_nTabAreaHeight = 24;
    int m_cxViewMargin = 0;
    int m_cyViewMargin = 0;
    int m_nMinTabCountForVisibleTabs = 1;
    bool m_bTabAreaHidden = true;
    bool m_bKeepTabsHidden = false;
    bool m_bReflectNotifications = false;
    bool m_bForwardNotifications = false;
    bool m_bRoutingCommand = false;
    DWORD m_dwTabStyles = CTCS_TOOLTIPS | CTCS_BOTTOM;
    HWND m_hWndActive = nullptr;
};

template <class TTabCtrl = CDotNetTabCtrl<CTabViewTabItem>>
class CTabbedChildWindow : public CTabbedFrameImpl<CTabbedChildWindow<TTabCtrl>, TTabCtrl> {
public:
    DECLARE_WND_CLASS_EX(L"TabbedChildWindow", CS_DBLCLKS, -1)
};

}  // namespace WTL
