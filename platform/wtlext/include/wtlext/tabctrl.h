// The custom tab control: the base template CCustomTabCtrl that keeps the items, the selection,
// mouse, keyboard, drag and tooltip handling and the custom-draw protocol (the items, styles and
// notifications are in tab_items.h). A concrete strip derives from it and supplies the look through
// the hooks below (CDotNetTabCtrl is the plain one).
//
// Hooks that a derived strip T may define (each has a default here):
//   void UpdateLayout()                         tab rectangles from the client area
//   void InitializeDrawStruct(NMCTCCUSTOMDRAW*) fonts, brush and colours for one paint
//   void DoPrePaint(RECT, NMCTCCUSTOMDRAW*)     background
//   void DoItemPaint(NMCTCCUSTOMDRAW*)          one tab (nmcd.dwItemSpec, nmcd.uItemState)
//   void DoPostPaint(RECT, NMCTCCUSTOMDRAW*)    anything over the tabs
//   void OnSettingsChanged()                    fonts after a system settings change
//   TItem* CreateNewItem()                      a new item for the host
#pragma once

#include <atlwtl/atlwtl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tab_items.h"

namespace WTL {

typedef ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0> CCustomTabCtrlWinTraits;

template <class T, class TItem = CCustomTabItem, class TBase = ATL::CWindow, class TWinTraits = CCustomTabCtrlWinTraits>
class CCustomTabCtrl : public ATL::CWindowImpl<T, TBase, TWinTraits> {
public:
    typedef TItem TTabItem;

    DECLARE_WND_CLASS_EX(nullptr, CS_DBLCLKS, COLOR_WINDOW)

    CCustomTabCtrl() = default;
    ~CCustomTabCtrl() override { FreeItems(); }

    // ---- Items ------------------------------------------------------------------------------

    TItem* CreateNewItem() { return new TItem(); }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    TItem* GetItem(int index) const {
        return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
    }
    int GetCurSel() const { return m_iCurSel; }
    int GetHotItem() const { return m_iHotItem; }

    // Inserts an item the strip then owns (the index is clamped to the count). The only item is
    // selected, or the new one when asked, with notifications. Returns the index, or -1 (the
    // item is then deleted) when the strip has no window or the item is missing.
    int InsertItem(int index, TItem* item, bool bSelect = false) {
        if (item == nullptr) return -1;
        if (!this->IsWindow()) {
            delete item;
            return -1;
        }
        index = std::clamp(index, 0, GetItemCount());
        m_items.insert(m_items.begin() + index, item);
        if (m_iCurSel >= index) ++m_iCurSel;
        NotifyItem(CTCN_INSERTITEM, index);
        if (GetItemCount() == 1) SetCurSel(0, true);
        else if (bSelect) SetCurSel(index, true);
        AddTool();
        Relayout();
        return index;
    }

    // Removes and deletes an item unless the parent answers CTCN_DELETEITEM with non-zero.
    BOOL DeleteItem(int index, bool bNotify = true) {
        if (GetItem(index) == nullptr) return FALSE;
        if (bNotify && NotifyItem(CTCN_DELETEITEM, index) != 0) return FALSE;
        delete m_items[static_cast<size_t>(index)];
        m_items.erase(m_items.begin() + index);
        RemoveLastTool();
        if (m_iHotItem == index) m_iHotItem = -1;
        if (m_iCurSel == index) {
            m_iCurSel = -1;
            if (GetItemCount() > 0) SetCurSel(std::min(index, GetItemCount() - 1), bNotify);
        } else if (m_iCurSel > index) {
            --m_iCurSel;
        }
        Relayout();
        return TRUE;
    }

    void DeleteAllItems() {
        const BOOL redraw = this->IsWindow();
        if (redraw) this->SendMessage(WM_SETREDRAW, FALSE, 0);
        while (GetItemCount() > 0) DeleteItem(GetItemCount() - 1, false);
        m_iCurSel = -1;
        if (redraw) this->SendMessage(WM_SETREDRAW, TRUE, 0);
    }

    // Changes the selection; an index past the end means the current one. With notification,
    // CTCN_SELCHANGING goes first (1 cancels: returns -1) and CTCN_SELCHANGE follows. Returns the
    // previous selection.
    int SetCurSel(int index, bool bNotify = true) {
        const int old = m_iCurSel;
        if (index < 0 || index >= GetItemCount()) index = old;
        if (index == old && old >= 0) return old;
        if (bNotify && NotifyPair(CTCN_SELCHANGING, old, index) == 1) return -1;
        m_iCurSel = index;
        Relayout();
        if (bNotify) NotifyPair(CTCN_SELCHANGE, old, index);
        return old;
    }

    // Moves an item; the selection follows the moved or displaced item.
    bool MoveItem(int from, int to) {
        if (GetItem(from) == nullptr || to < 0 || to >= GetItemCount() || from == to) return false;
        TItem* item = m_items[static_cast<size_t>(from)];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, item);
        if (m_iCurSel == from) m_iCurSel = to;
        else if (from < m_iCurSel && to >= m_iCurSel) --m_iCurSel;
        else if (from > m_iCurSel && to <= m_iCurSel) ++m_iCurSel;
        Relayout();
        return true;
    }

    int HitTest(POINT pt) const {
        for (int i = 0; i < GetItemCount(); ++i)
            if (::PtInRect(&m_items[static_cast<size_t>(i)]->GetRect(), pt)) return i;
        return -1;
    }

    BOOL GetItemRect(int index, RECT* rc) const {
        TItem* item = GetItem(index);
        if (item == nullptr || rc == nullptr) return FALSE;
        *rc = item->GetRect();
        return TRUE;
    }

    HIMAGELIST GetImageList() const { return m_hImageList; }
    HIMAGELIST SetImageList(HIMAGELIST images) {
        HIMAGELIST old = m_hImageList;
        m_hImageList = images;
        Relayout();
        return old;
    }
    HWND GetToolTips() const { return m_tooltip; }
    HFONT GetFont() const { return m_hFont; }
    HFONT GetSelectedFont() const { return m_hFontSel ? m_hFontSel : m_hFont; }

    // Lays out again and repaints (not while redraw is switched off).
    void Relayout() {
        if (!this->IsWindow() || !m_bRedraw) return;
        static_cast<T*>(this)->UpdateLayout();
        UpdateToolRects();
        this->Invalidate(FALSE);
    }

    // ---- Default hooks ------------------------------------------------------------------

    // Tabs side by side from x = 0, each its text width plus padding, the full client height.
    void UpdateLayout() {
        RECT client;
        this->GetClientRect(&client);
        HDC dc = ::GetDC(this->m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, m_hFont ? m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
        int x = client.left;
        for (TItem* item : m_items) {
            int width = 16;
            if (item->GetImageIndex() >= 0 && m_hImageList) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(m_hImageList, &cx, &cy);
                width += cx + 4;
            }
            if (!item->GetText().empty()) {
                RECT r = {0, 0, 0, 0};
                ::DrawTextW(dc, item->GetText().c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
                width += r.right - r.left;
            }
            RECT rc = {x, client.top, x + width, client.bottom};
            item->SetRect(rc);
            x += width;
        }
        ::SelectObject(dc, old);
        ::ReleaseDC(this->m_hWnd, dc);
    }

    void InitializeDrawStruct(NMCTCCUSTOMDRAW* draw) {
        draw->hFontInactive = m_hFont;
        draw->hFontSelected = GetSelectedFont();
        draw->hBrushBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        for (COLORREF& c : draw->clr) c = ::GetSysColor(COLOR_BTNTEXT);
    }

    void DoPrePaint(RECT rc, NMCTCCUSTOMDRAW* draw) { ::FillRect(draw->nmcd.hdc, &rc, draw->hBrushBackground); }

    void DoItemPaint(NMCTCCUSTOMDRAW* draw) {
        TItem* item = GetItem(static_cast<int>(draw->nmcd.dwItemSpec));
        if (item == nullptr) return;
        RECT rc = draw->nmcd.rc;
        const bool selected = (draw->nmcd.uItemState & CDIS_SELECTED) != 0;
        if (selected) {
            ::FillRect(draw->nmcd.hdc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
            ::DrawEdge(draw->nmcd.hdc, &rc, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        }
        HGDIOBJ old = ::SelectObject(draw->nmcd.hdc, selected ? draw->hFontSelected : draw->hFontInactive);
        ::SetBkMode(draw->nmcd.hdc, TRANSPARENT);
        ::SetTextColor(draw->nmcd.hdc, ::GetSysColor(COLOR_BTNTEXT));
        ::InflateRect(&rc, -8, 0);
        if (item->GetImageIndex() >= 0 && m_hImageList) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(m_hImageList, &cx, &cy);
            ImageList_Draw(m_hImageList, item->GetImageIndex(), draw->nmcd.hdc, rc.left, (rc.top + rc.bottom - cy) / 2,
                           ILD_TRANSPARENT);
            rc.left += cx + 4;
        }
        ::DrawTextW(draw->nmcd.hdc, item->GetText().c_str(), -1, &rc,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        ::SelectObject(draw->nmcd.hdc, old);
    }

    void DoPostPaint(RECT /*rc*/, NMCTCCUSTOMDRAW* /*draw*/) {}

    // The icon-title font of the system (bold for the selected tab with CTCS_BOLDSELECTEDTAB).
    void OnSettingsChanged() {
        LOGFONTW lf = {};
        if (!::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0)) return;
        if (m_hFont != nullptr) {
            LOGFONTW current = {};
            ::GetObjectW(m_hFont, sizeof(current), &current);
            if (_wcsicmp(current.lfFaceName, lf.lfFaceName) == 0 && current.lfHeight == lf.lfHeight) return;
        }
        SetFonts(lf);
    }

    // ---- Message handling -------------------------------------------------------------------

    BEGIN_MSG_MAP(CCustomTabCtrl)
        MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouseRelay)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_SETTINGCHANGE, OnSettingChange)
        MESSAGE_HANDLER(WM_SYSCOLORCHANGE, OnSettingChange)
        MESSAGE_HANDLER(WM_THEMECHANGED, OnSettingChange)
        MESSAGE_HANDLER(WM_GETFONT, OnGetFont)
        MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(WM_STYLECHANGED, OnStyleChanged)
        MESSAGE_HANDLER(WM_SETREDRAW, OnSetRedraw)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnButtonNotify)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
        MESSAGE_HANDLER(WM_RBUTTONDBLCLK, OnButtonNotify)
        MESSAGE_HANDLER(WM_MBUTTONDOWN, OnButtonNotify)
        MESSAGE_HANDLER(WM_MBUTTONDBLCLK, OnButtonNotify)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
        MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
        NOTIFY_CODE_HANDLER(TTN_GETDISPINFOW, OnGetToolTipInfo)
    END_MSG_MAP()

protected:
    LRESULT OnMouseRelay(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
        EnsureToolTip();
        if (m_tooltip != nullptr) {
            MSG msg = {this->m_hWnd, uMsg, wParam, lParam, 0, {0, 0}};
            ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
        }
        bHandled = FALSE;
        return 0;
    }

    // Pop-ups cost far more to make than child windows, and most strips (the hidden ones of the
    // tab hosts among them) never meet the mouse; the tooltip comes with the first mouse message,
    // with a tool for every tab.
    void EnsureToolTip() {
        if (m_tooltip != nullptr || !this->IsWindow()) return;
        m_tooltip =
            ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, this->m_hWnd, nullptr, ATL::AtlGetModuleInstance(), nullptr);
        if (m_tooltip == nullptr) return;
        const UINT dbl = ::GetDoubleClickTime();
        ::SendMessageW(m_tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(dbl, 0));
        ::SendMessageW(m_tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(dbl * 20, 0));
        ::SendMessageW(m_tooltip, TTM_SETDELAYTIME, TTDT_RESHOW, MAKELPARAM(dbl / 5, 0));
        ::SendMessageW(m_tooltip, TTM_ACTIVATE, (this->GetStyle() & CTCS_TOOLTIPS) != 0, 0);
        m_nTools = 0;
        while (m_nTools < GetItemCount()) AddTool();
        UpdateToolRects();
    }

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        static_cast<T*>(this)->OnSettingsChanged();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        DeleteAllItems();
        if (m_tooltip != nullptr && ::IsWindow(m_tooltip)) ::DestroyWindow(m_tooltip);
        m_tooltip = nullptr;
        m_nTools = 0;
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnSize(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        if (wParam != SIZE_MINIMIZED) Relayout();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM, BOOL&) {
        RECT client;
        this->GetClientRect(&client);
        PAINTSTRUCT ps = {};
        HDC target = uMsg == WM_PAINT ? ::BeginPaint(this->m_hWnd, &ps) : reinterpret_cast<HDC>(wParam);
        if (uMsg != WM_PAINT) ps.rcPaint = client;
        const int width = std::max(1L, client.right - client.left), height = std::max(1L, client.bottom - client.top);
        HDC memory = ::CreateCompatibleDC(target);
        HBITMAP bitmap = ::CreateCompatibleBitmap(target, width, height);
        if (memory != nullptr && bitmap != nullptr) {
            HGDIOBJ old = ::SelectObject(memory, bitmap);
            PaintInto(memory, client, ps.rcPaint);
            ::BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, old);
        }
        if (bitmap) ::DeleteObject(bitmap);
        if (memory) ::DeleteDC(memory);
        if (uMsg == WM_PAINT) ::EndPaint(this->m_hWnd, &ps);
        return 0;
    }

    // The custom-draw protocol around the hooks: pre-paint, the unselected tabs, the selected
    // one, post-paint; the parent's answers skip or add stages.
    void PaintInto(HDC dc, const RECT& client, const RECT& paint) {
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
        HFONT font = reinterpret_cast<HFONT>(this->SendMessage(WM_GETFONT, 0, 0));
        if (font) ::SelectObject(dc, font);
        NMCTCCUSTOMDRAW draw = {};
        draw.nmcd.hdr.hwndFrom = this->m_hWnd;
        draw.nmcd.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(this->m_hWnd));
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.hdc = dc;
        draw.nmcd.rc = client;
        static_cast<T*>(this)->InitializeDrawStruct(&draw);
        draw.nmcd.dwDrawStage = CDDS_PREPAINT;
        const LRESULT first = SendNotify(&draw.nmcd.hdr);
        if ((first & CDRF_SKIPDEFAULT) == 0) static_cast<T*>(this)->DoPrePaint(client, &draw);
        if (first == CDRF_DODEFAULT || (first & CDRF_NOTIFYITEMDRAW)) {
            bool post_asked = false;
            auto paint_item = [&](int i) {
                TItem* item = m_items[static_cast<size_t>(i)];
                RECT ignored;
                if (!::IntersectRect(&ignored, &item->GetRect(), &paint)) return;
                draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
                draw.nmcd.rc = item->GetRect();
                draw.nmcd.uItemState = (i == m_iCurSel ? CDIS_SELECTED : 0) |
                                       (item->IsHighlighted() ? CDIS_MARKED : 0) | (i == m_iHotItem ? CDIS_HOT : 0);
                LRESULT answer = CDRF_DODEFAULT;
                if (first & CDRF_NOTIFYITEMDRAW) {
                    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                    answer = SendNotify(&draw.nmcd.hdr);
                }
                if ((answer & CDRF_SKIPDEFAULT) == 0) static_cast<T*>(this)->DoItemPaint(&draw);
                if ((first & CDRF_NOTIFYITEMDRAW) && (answer & CDRF_NOTIFYPOSTPAINT)) {
                    draw.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                    SendNotify(&draw.nmcd.hdr);
                }
                post_asked = post_asked || (answer & CDRF_NOTIFYPOSTPAINT);
            };
            for (int i = 0; i < GetItemCount(); ++i)
                if (i != m_iCurSel) paint_item(i);
            if (m_iCurSel >= 0 && m_iCurSel < GetItemCount()) paint_item(m_iCurSel);
        }
        draw.nmcd.rc = client;
        draw.nmcd.dwItemSpec = 0;
        draw.nmcd.uItemState = 0;
        if ((first & CDRF_SKIPDEFAULT) == 0) static_cast<T*>(this)->DoPostPaint(client, &draw);
        if (first & CDRF_NOTIFYPOSTPAINT) {
            draw.nmcd.dwDrawStage = CDDS_POSTPAINT;
            SendNotify(&draw.nmcd.hdr);
        }
        ::RestoreDC(dc, saved);
    }

    LRESULT OnSettingChange(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        static_cast<T*>(this)->OnSettingsChanged();
        Relayout();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnGetFont(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(m_hFont); }

    LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        LOGFONTW lf = {};
        if (wParam != 0 && ::GetObjectW(reinterpret_cast<HFONT>(wParam), sizeof(lf), &lf) == sizeof(lf)) SetFonts(lf);
        if (LOWORD(lParam)) Relayout();
        return 0;
    }

    LRESULT OnStyleChanged(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        if (wParam == static_cast<WPARAM>(GWL_STYLE) && m_tooltip != nullptr)
            ::SendMessageW(m_tooltip, TTM_ACTIVATE, (this->GetStyle() & CTCS_TOOLTIPS) != 0, 0);
        Relayout();
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnSetRedraw(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        m_bRedraw = wParam != 0;
        bHandled = FALSE;
        if (m_bRedraw) {
            const LRESULT result = this->DefWindowProc(WM_SETREDRAW, wParam, 0);
            bHandled = TRUE;
            Relayout();
            return result;
        }
        return 0;
    }

    LRESULT OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
        const POINT pt = {GET_X(lParam), GET_Y(lParam)};
        if (!m_bMouseTracked) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, this->m_hWnd, 0};
            m_bMouseTracked = ::TrackMouseEvent(&tme) != FALSE;
        }
        if (this->GetStyle() & CTCS_HOTTRACK) {
            const int hot = HitTest(pt);
            if (hot != m_iHotItem) {
                m_iHotItem = hot;
                this->Invalidate(FALSE);
            }
        }
        if (m_iDragItem >= 0) ContinueDrag(pt);
        else if ((wParam & MK_LBUTTON) && m_iPressedItem >= 0 && pt.x != m_ptPress.x &&
                 (this->GetStyle() & CTCS_DRAGREARRANGE))
            BeginDrag(pt);
        return 0;
    }

    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
        m_bMouseTracked = false;
        if (m_iHotItem >= 0) {
            m_iHotItem = -1;
            this->Invalidate(FALSE);
        }
        if (m_iDragItem < 0 && ::GetCapture() != this->m_hWnd) m_iPressedItem = -1;
        return 0;
    }

    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM lParam, BOOL&) {
        if (reinterpret_cast<HWND>(lParam) == this->m_hWnd) return 0;  // taken again by the strip
        if (m_iDragItem >= 0) CancelDrag();
        m_iPressedItem = -1;
        return 0;
    }

    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
        const POINT pt = {GET_X(lParam), GET_Y(lParam)};
        const int hit = HitTest(pt);
        if (NotifyPoint(NM_CLICK, hit, pt) == 0 && hit >= 0) {
            SetCurSel(hit, true);
            m_iPressedItem = hit;
            m_ptPress = pt;
            this->SetCapture();
        }
        return 0;
    }

    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
        if (::GetCapture() == this->m_hWnd) {
            if (m_iDragItem >= 0) EndDrag();
            m_iPressedItem = -1;
            ::ReleaseCapture();
            Relayout();
        }
        return 0;
    }

    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
        const POINT pt = {GET_X(lParam), GET_Y(lParam)};
        const int hit = HitTest(pt);
        if (NotifyPoint(NM_RCLICK, hit, pt) == 0 && hit >= 0) SetCurSel(hit, true);
        return 0;
    }

    LRESULT OnButtonNotify(UINT uMsg, WPARAM, LPARAM lParam, BOOL&) {
        const POINT pt = {GET_X(lParam), GET_Y(lParam)};
        UINT code = NM_DBLCLK;
        if (uMsg == WM_RBUTTONDBLCLK) code = NM_RDBLCLK;
        else if (uMsg == WM_MBUTTONDOWN) code = CTCN_MCLICK;
        else if (uMsg == WM_MBUTTONDBLCLK) code = CTCN_MDBLCLK;
        NotifyPoint(code, HitTest(pt), pt);
        return 0;
    }

    LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        switch (wParam) {
            case VK_ESCAPE:
                if (m_iDragItem >= 0) {
                    CancelDrag();
                    if (::GetCapture() == this->m_hWnd) ::ReleaseCapture();
                    return 0;
                }
                break;
            case VK_LEFT:
                if (m_iCurSel > 0) SetCurSel(m_iCurSel - 1, true);
                return 0;
            case VK_RIGHT:
                if (m_iCurSel >= 0 && m_iCurSel + 1 < GetItemCount()) SetCurSel(m_iCurSel + 1, true);
                return 0;
            default:
                break;
        }
        bHandled = FALSE;
        return 0;
    }

    LRESULT OnGetDlgCode(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
        return this->DefWindowProc(uMsg, wParam, lParam) | DLGC_WANTARROWS;
    }

    LRESULT OnGetToolTipInfo(int, LPNMHDR pnmh, BOOL& bHandled) {
        if (pnmh->hwndFrom != m_tooltip) {
            bHandled = FALSE;
            return 0;
        }
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(pnmh);
        TItem* item = GetItem(static_cast<int>(info->hdr.idFrom) - 1);
        m_sToolTipText = item ? item->GetToolTip() : std::wstring();
        info->lpszText = const_cast<LPWSTR>(m_sToolTipText.c_str());
        info->hinst = nullptr;
        return 0;
    }

    // ---- Notifications ----------------------------------------------------------------------

    LRESULT SendNotify(NMHDR* hdr) {
        HWND parent = this->GetParent();
        return parent ? ::SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
    }

    LRESULT NotifyItem(UINT code, int index) {
        NMCTCITEM nm = {{this->m_hWnd, static_cast<UINT_PTR>(::GetDlgCtrlID(this->m_hWnd)), code}, index, {-1, -1}};
        return SendNotify(&nm.hdr);
    }

    LRESULT NotifyPoint(UINT code, int index, POINT pt) {
        NMCTCITEM nm = {{this->m_hWnd, static_cast<UINT_PTR>(::GetDlgCtrlID(this->m_hWnd)), code}, index, pt};
        return SendNotify(&nm.hdr);
    }

    LRESULT NotifyPair(UINT code, int first, int second) {
        NMCTC2ITEMS nm = {
            {this->m_hWnd, static_cast<UINT_PTR>(::GetDlgCtrlID(this->m_hWnd)), code}, first, second, {-1, -1}};
        return SendNotify(&nm.hdr);
    }

    // ---- Dragging ---------------------------------------------------------------------------

    void BeginDrag(POINT pt) {
        if (NotifyPoint(CTCN_BEGINITEMDRAG, m_iPressedItem, pt) != 0) {
            m_iPressedItem = -1;
            return;
        }
        m_iDragItem = m_iPressedItem;
        m_iDragStart = m_iPressedItem;
        m_ptLastDrag = pt;
        if (::GetCapture() != this->m_hWnd) this->SetCapture();
        this->SetFocus();
        HMODULE ole = ::GetModuleHandleW(L"ole32.dll");
        if (ole == nullptr) ole = ::LoadLibraryW(L"ole32.dll");
        if (ole) {
            m_hDragCursorIn = ::LoadCursorW(ole, MAKEINTRESOURCEW(2));
            m_hDragCursorOut = ::LoadCursorW(ole, MAKEINTRESOURCEW(1));
        }
        if (m_hDragCursorIn) ::SetCursor(m_hDragCursorIn);
    }

    void ContinueDrag(POINT pt) {
        RECT client;
        this->GetClientRect(&client);
        HCURSOR cursor = ::PtInRect(&client, pt) ? m_hDragCursorIn : m_hDragCursorOut;
        if (cursor) ::SetCursor(cursor);
        const int over = HitTest(pt);
        if (over >= 0 && over != m_iDragItem) {
            const RECT& r = m_items[static_cast<size_t>(over)]->GetRect();
            const int middle = (r.left + r.right) / 2;
            const bool passed = over > m_iDragItem ? pt.x > middle : pt.x < middle;
            if (passed) {
                const bool was_selected = m_iCurSel == m_iDragItem;
                MoveItem(m_iDragItem, over);
                m_iDragItem = over;
                if (was_selected) m_iCurSel = over;
            }
        }
        m_ptLastDrag = pt;
    }

    void EndDrag() {
        NMCTC2ITEMS nm = {{this->m_hWnd, static_cast<UINT_PTR>(::GetDlgCtrlID(this->m_hWnd)), CTCN_ACCEPTITEMDRAG},
                          m_iDragStart,
                          m_iDragItem,
                          m_ptLastDrag};
        FinishDrag();
        SendNotify(&nm.hdr);
    }

    void CancelDrag() {
        const int start = m_iDragStart, now = m_iDragItem;
        FinishDrag();
        if (now != start) MoveItem(now, start);
        NotifyItem(CTCN_CANCELITEMDRAG, start);
    }

    void FinishDrag() {
        m_iDragItem = -1;
        m_iPressedItem = -1;
        // Cursors loaded from a module are shared: nothing to destroy.
        m_hDragCursorIn = m_hDragCursorOut = nullptr;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    }

    // ---- Fonts and tooltips -----------------------------------------------------------------

    void SetFonts(const LOGFONTW& lf) {
        if (m_hFont) ::DeleteObject(m_hFont);
        if (m_hFontSel) ::DeleteObject(m_hFontSel);
        m_hFont = ::CreateFontIndirectW(&lf);
        LOGFONTW bold = lf;
        if (this->GetStyle() & CTCS_BOLDSELECTEDTAB) bold.lfWeight = FW_BOLD;
        m_hFontSel = ::CreateFontIndirectW(&bold);
        if (m_hFont == nullptr) m_hFont = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }

    void AddTool() {
        if (m_tooltip == nullptr) return;
        TOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        ti.hwnd = this->m_hWnd;
        ti.uId = static_cast<UINT_PTR>(++m_nTools);
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }

    void RemoveLastTool() {
        if (m_tooltip == nullptr || m_nTools == 0) return;
        TOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        ti.hwnd = this->m_hWnd;
        ti.uId = static_cast<UINT_PTR>(m_nTools--);
        ::SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }

    void UpdateToolRects() {
        if (m_tooltip == nullptr) return;
        RECT client;
        this->GetClientRect(&client);
        for (int i = 0; i < GetItemCount() && i < m_nTools; ++i) {
            TOOLINFOW ti = {};
            ti.cbSize = sizeof(ti);
            ti.hwnd = this->m_hWnd;
            ti.uId = static_cast<UINT_PTR>(i + 1);
            ::IntersectRect(&ti.rect, &m_items[static_cast<size_t>(i)]->GetRect(), &client);
            ::SendMessageW(m_tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }

    void FreeItems() {
        for (TItem* item : m_items) delete item;
        m_items.clear();
        if (m_hFontSel) ::DeleteObject(m_hFontSel);
        if (m_hFont && m_hFont != reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))) ::DeleteObject(m_hFont);
        m_hFont = m_hFontSel = nullptr;
    }

    static int GET_X(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
    static int GET_Y(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

    std::vector<TItem*> m_items;
    int m_iCurSel = -1;
    int m_iHotItem = -1;
    int m_iPressedItem = -1;
    int m_iDragItem = -1;
    int m_iDragStart = -1;
    POINT m_ptPress = {0, 0};
    POINT m_ptLastDrag = {0, 0};
    HCURSOR m_hDragCursorIn = nullptr;
    HCURSOR m_hDragCursorOut = nullptr;
    bool m_bMouseTracked = false;
    bool m_bRedraw = true;
    HWND m_tooltip = nullptr;
    int m_nTools = 0;
    std::wstring m_sToolTipText;
    HFONT m_hFont = nullptr;
    HFONT m_hFontSel = nullptr;
    HIMAGELIST m_hImageList = nullptr;
};

// The plain strip: flat tabs in the system colours, the selected one raised on a white face.
template <class T, class TItem = CTabViewTabItem, class TBase = ATL::CWindow,
          class TWinTraits = CCustomTabCtrlWinTraits>
class CDotNetTabCtrlImpl : public CCustomTabCtrl<T, TItem, TBase, TWinTraits> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_DotNetTabCtrl", CS_DBLCLKS, COLOR_BTNFACE)

    void DoPrePaint(RECT rc, NMCTCCUSTOMDRAW* draw) {
        ::FillRect(draw->nmcd.hdc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        RECT line = rc;
        if (this->GetStyle() & CTCS_BOTTOM) line.bottom = line.top + 1;
        else line.top = line.bottom - 1;
        ::FillRect(draw->nmcd.hdc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
};

template <class TItem = CTabViewTabItem>
class CDotNetTabCtrl : public CDotNetTabCtrlImpl<CDotNetTabCtrl<TItem>, TItem> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_DotNetTabCtrl", CS_DBLCLKS, COLOR_BTNFACE)
};

}  // namespace WTL
