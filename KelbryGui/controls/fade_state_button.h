// A push button drawn from a four-picture strip (disabled, normal, hot, pressed) that fades
// between its pictures. The ribbon and the global scan pages use it.
#pragma once
#include "controls/drawing_helpers.h"

#include <atlwtl/atlwtl.h>

#include <string>

// Style bits of SetButtonStyle.
enum FadeButtonStyle : DWORD {
    // Read once, in OnCreate, so this bit has to be set before the window is created. The other
    // two are read at each paint.
    kFadeBackgroundBlack = 1,   // background colour 0 instead of the window colour
    kFadeParentBackground = 2,  // paint the parent's background behind the pictures
    kFadeDoubleBuffered = 4,    // paint through a memory bitmap (dropped on composited parents)
};

// Pictures of the strip, in column order.
enum FadePicture : int { kPictureDisabled = 0, kPictureNormal = 1, kPictureHot = 2, kPicturePressed = 3 };

template <class T, class TBase = WTL::CButton, class TWinTraits = ATL::CWinTraits<0x56000000, 0>>
class CFadeStateButtonImpl : public ATL::CWindowImpl<T, TBase, TWinTraits> {
public:
    DECLARE_WND_SUPERCLASS(nullptr, L"BUTTON")

    static constexpr UINT_PTR kFadeTimer = 5;
    // A redraw interval, not the fade's speed: AdvanceFade measures the elapsed time, so late
    // ticks make the fade coarser but hardly longer.
    static constexpr UINT kFadeTimerMs = 20;
    static constexpr int kPressNotification = 2;

    // The button owns both GDI objects, so a strip given to SetImage must not be deleted by the
    // caller or shared with another button.
    ~CFadeStateButtonImpl() override {
        if (strip_) DeleteObject(strip_);
        if (backgroundBrush_) DeleteObject(backgroundBrush_);
    }

    // Previous bits; redraws.
    DWORD SetButtonStyle(DWORD bits) {
        DWORD previous = style_;
        style_ = bits;
        Redraw();
        return previous;
    }
    // Takes the strip (the button deletes it).
    void SetImage(HBITMAP strip) {
        if (strip_ && strip_ != strip) DeleteObject(strip_);
        strip_ = strip;
        stripSize_ = SIZE{0, 0};
        BITMAP info;
        if (strip_ && GetObjectW(strip_, sizeof(info), &info)) stripSize_ = SIZE{info.bmWidth, info.bmHeight};
        DropBackgroundBrush();
        Redraw();
    }
    void SizeToImage() {
        if (!this->IsWindow() || stripSize_.cx == 0) return;
        RECT r = {0, 0, stripSize_.cx / 4, stripSize_.cy};
        AdjustWindowRectEx(&r, this->GetStyle(), FALSE, this->GetExStyle());
        this->SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void SetTooltipText(LPCWSTR text) {
        tooltipText_ = text ? text : L"";
        if (!tooltip_.IsWindow()) return;
        tooltip_.Activate(FALSE);
        if (!tooltipText_.empty()) {
            TOOLINFOW info = {};
            info.cbSize = sizeof(info);
            info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            info.hwnd = this->m_hWnd;
            info.uId = (UINT_PTR)this->m_hWnd;
            info.lpszText = const_cast<LPWSTR>(tooltipText_.c_str());
            tooltip_.SendMessage(TTM_DELTOOLW, 0, (LPARAM)&info);
            tooltip_.AddTool(&info);
            tooltip_.Activate(TRUE);
        }
    }

    int CurrentPicture() const { return current_; }
    int Alpha() const { return alpha_; }
    const std::wstring& TooltipText() const { return tooltipText_; }

    // The relay range comes first and leaves its messages unhandled, so the mouse handlers further
    // down still receive them. Double clicks share the button-down handler, so that fast clicking
    // counts as repeated presses.
    BEGIN_MSG_MAP(CFadeStateButtonImpl)
        MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouseRelay)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLeftButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLeftButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLeftButtonUp)
        MESSAGE_HANDLER(WM_CAPTURECHANGED, OnCaptureChanged)
        MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
        MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
        MESSAGE_HANDLER(WM_ENABLE, OnEnable)
        MESSAGE_HANDLER(WM_MOVE, OnMove)
    END_MSG_MAP()

protected:
    void Redraw() {
        if (this->IsWindow()) this->InvalidateRect(nullptr, FALSE);
    }
    void DropBackgroundBrush() {
        if (backgroundBrush_) DeleteObject(backgroundBrush_);
        backgroundBrush_ = nullptr;
    }

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
        this->ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
        backgroundColour_ = (style_ & kFadeBackgroundBlack) ? RGB(0, 0, 0) : GetSysColor(COLOR_WINDOW);
        wchar_t text[300] = {};
        this->GetWindowText(text, 300);
        if (text[0]) tooltipText_ = text;
        if (!tooltipText_.empty()) SetTooltipText(std::wstring(tooltipText_).c_str());
        if (!this->IsWindowEnabled()) current_ = previous_ = kPictureDisabled;
        handled = FALSE;
        return 0;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (tooltip_.IsWindow()) tooltip_.DestroyWindow();
        handled = FALSE;
        return 0;
    }
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    // The order decides: pressed wins over disabled, and disabled wins over hot, so a disabled
    // button does not light up under the mouse.
    int TargetPicture() {
        LRESULT state = this->SendMessage(BM_GETSTATE, 0, 0);
        if ((state & (BST_PUSHED | BST_CHECKED)) || pressed_) return kPicturePressed;
        if (!this->IsWindowEnabled()) return kPictureDisabled;
        return hot_ ? kPictureHot : kPictureNormal;
    }

    void AdvanceFade() {
        int target = TargetPicture();
        if (target != current_) {
            // Presses answer at once, both going in and coming out, and a hidden button has nobody
            // to show a fade to.
            if (target == kPicturePressed || current_ == kPicturePressed || !this->IsWindowVisible()) {
                current_ = target;
                alpha_ = 255;
                this->KillTimer(kFadeTimer);
            } else {
                previous_ = current_;
                current_ = target;
                // A settled button (alpha_ 255) starts the new fade at 0. A fade interrupted at
                // 200 continues with 110, and one interrupted at 100 gives 310, which is cut to
                // 255 and shows the new picture at once.
                alpha_ = 510 - 2 * alpha_;
                if (alpha_ > 254) alpha_ = 255;
                lastTick_ = GetTickCount();
                this->SetTimer(kFadeTimer, kFadeTimerMs, nullptr);
            }
        }
        if (alpha_ < 255) {
            DWORD now = GetTickCount();
            // A gap of 20 ms adds 200 / 13 = 15, so a full fade takes about a third of a second.
            // The unsigned subtraction stays right when the tick count wraps to zero.
            alpha_ += (int)((now - lastTick_) * 10 / 13);
            lastTick_ = now;
            if (alpha_ >= 255) {
                alpha_ = 255;
                this->KillTimer(kFadeTimer);
            }
        }
    }

    void DrawPicture(HDC dc, HDC source, int picture, BYTE alpha, const RECT& client) {
        // With a strip 400 wide the hot picture, number 2, is read from x = 200 to 299 and
        // stretched to the client area.
        int w = stripSize_.cx / 4;
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, 0, 0, client.right, client.bottom, source, picture * w, 0, w, stripSize_.cy, blend);
    }

    void Paint(HDC dc, const RECT& client) {
        if (style_ & kFadeParentBackground) {
            // The brush is kept between paints, because making it means having the parent paint
            // itself. OnMove and SetImage drop it; after a failure the window colour is used and
            // the next paint tries again.
            if (!backgroundBrush_) backgroundBrush_ = CreateParentBackgroundBrush(this->m_hWnd, this->GetParent());
            FillRect(dc, &client, backgroundBrush_ ? backgroundBrush_ : GetSysColorBrush(COLOR_WINDOW));
        } else {
            HBRUSH brush = CreateSolidBrush(backgroundColour_);
            FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
        // Runs before the check for a strip, so the state keeps up even while there is nothing to
        // draw.
        AdvanceFade();
        if (!strip_ || stripSize_.cx < 4) return;
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, strip_);
        if (alpha_ >= 255) {
            DrawPicture(dc, source, current_, 255, client);
        } else {
            // At alpha_ 60 the old picture is drawn with 195 and the new one over it with 122.
            // From 127 on the new one is at full strength, and the old one fades out beneath its
            // transparent pixels.
            DrawPicture(dc, source, previous_, (BYTE)(255 - alpha_), client);
            int currentAlpha = 2 * alpha_ + 2;
            DrawPicture(dc, source, current_, (BYTE)(currentAlpha > 255 ? 255 : currentAlpha), client);
        }
        SelectObject(source, old);
        DeleteDC(source);
    }

    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&) {
        RECT client;
        this->GetClientRect(&client);
        bool buffered =
            (style_ & kFadeDoubleBuffered) && !(GetWindowLongW(this->GetParent(), GWL_EXSTYLE) & WS_EX_COMPOSITED);
        PAINTSTRUCT ps = {};
        HDC dc = wParam ? (HDC)wParam : BeginPaint(this->m_hWnd, &ps);
        if (buffered) {
            WTL::CMemoryDC memory(dc, client);
            Paint(memory.m_hDC, client);
        } else {
            Paint(dc, client);
        }
        if (!wParam) EndPaint(this->m_hWnd, &ps);
        (void)message;
        return 0;
    }

    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        if (wParam != kFadeTimer) {
            handled = FALSE;
            return 0;
        }
        // The fade advances as the button paints; a button hidden (itself or with its page)
        // before its fade ended paints no more, and its timer would wake the program for ever.
        if (!this->IsWindowVisible()) {
            alpha_ = 255;
            this->KillTimer(kFadeTimer);
            return 0;
        }
        Redraw();
        return 0;
    }

    // Pop-ups cost far more to make than child windows; the tooltip comes with the first mouse
    // message, before it can have anything to show.
    void EnsureTooltip() {
        if (tooltip_.IsWindow()) return;
        tooltip_.Create(this->m_hWnd, nullptr, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0);
        if (!tooltipText_.empty()) SetTooltipText(std::wstring(tooltipText_).c_str());
    }

    LRESULT OnMouseRelay(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        EnsureTooltip();
        if (tooltip_.IsWindow()) {
            MSG msg = {this->m_hWnd, message, wParam, lParam};
            tooltip_.RelayEvent(&msg);
        }
        handled = FALSE;
        return 0;
    }
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
        if (!hot_) {
            if (tooltip_.IsWindow()) tooltip_.Activate(TRUE);
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, this->m_hWnd, 0};
            TrackMouseEvent(&track);
            hot_ = true;
            Redraw();
        }
        handled = FALSE;
        return 0;
    }
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
        hot_ = false;
        Redraw();
        if (tooltip_.IsWindow()) tooltip_.Activate(FALSE);
        handled = FALSE;
        return 0;
    }
    LRESULT OnLeftButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
        LRESULT result = this->DefWindowProc(message, wParam, lParam);
        if (GetCapture() == this->m_hWnd) pressed_ = true;
        Redraw();
        ::SendMessageW(this->GetParent(), WM_COMMAND, MAKEWPARAM(this->GetDlgCtrlID(), kPressNotification),
                       (LPARAM)this->m_hWnd);
        return result;
    }
    LRESULT OnLeftButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
        pressed_ = false;
        Redraw();
        handled = FALSE;
        return 0;
    }
    LRESULT OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& handled) {
        pressed_ = false;
        Redraw();
        handled = FALSE;
        return 0;
    }
    LRESULT OnFocus(UINT message, WPARAM, LPARAM, BOOL& handled) {
        focus_ = message == WM_SETFOCUS;
        Redraw();
        handled = FALSE;
        return 0;
    }
    LRESULT OnEnable(UINT, WPARAM, LPARAM, BOOL& handled) {
        Redraw();
        handled = FALSE;
        return 0;
    }
    LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL& handled) {
        DropBackgroundBrush();
        handled = FALSE;
        return 0;
    }

    std::wstring tooltipText_;
    WTL::CToolTipCtrl tooltip_;
    HBRUSH backgroundBrush_ = nullptr;
    HBITMAP strip_ = nullptr;
    SIZE stripSize_ = {0, 0};
    COLORREF backgroundColour_ = 0;
    DWORD style_ = 0;
    bool pressed_ = false, hot_ = false, focus_ = false;
    // previous_ is drawn only while alpha_ is below 255.
    int current_ = kPictureNormal, previous_ = kPictureNormal;
    int fadeStep_ = 13;
    int alpha_ = 255;
    DWORD lastTick_ = 0;
};

class CFadeStateButtonCtrl : public CFadeStateButtonImpl<CFadeStateButtonCtrl> {
public:
    // A fixed class name, where the template's nullptr has ATL generate one.
    DECLARE_WND_SUPERCLASS(L"TorvaneFadeStateButton", L"BUTTON")
};
