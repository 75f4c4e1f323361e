#include "controls/list_title_tip.h"
#include "controls/drawing_helpers.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

const UINT_PTR kTipToolId = 1;

// The caller owns the returned font. A null font, or a handle that GetObject cannot read, falls
// back to the system's message font; the result is null when that lookup or the creation fails.
HFONT CopyFont(HFONT font) {
    LOGFONTW lf = {};
    if (font == nullptr || ::GetObjectW(font, sizeof(lf), &lf) == 0) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
        lf = metrics.lfMessageFont;
    }
    return ::CreateFontIndirectW(&lf);
}

// The null brush leaves the inside untouched, so only the outline is drawn. The old pen is
// selected back before the new one is deleted, because a pen must not be deleted while a DC holds
// it.
void RoundFrame(HDC dc, const RECT& rect, int corner, COLORREF colour) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

}  // namespace

// ---- CTitleTip ---------------------------------------------------------------------------

CTitleTip::~CTitleTip() {
    DestroyTip();
    if (font_ != nullptr) ::DeleteObject(font_);
}

bool CTitleTip::ThemeLibraryPresent() {
    // The lambda runs once per process and later calls return the stored answer. The library is
    // freed at once because only its presence is asked for.
    static const bool present = [] {
        HMODULE module = ::LoadLibraryW(L"uxtheme.dll");
        if (module == nullptr) return false;
        ::FreeLibrary(module);
        return true;
    }();
    return present;
}

BOOL CTitleTip::Prepare(HWND list, COLORREF background, COLORREF text, HFONT font) {
    DestroyTip();
    list_ = list;
    background_ = background;
    textColour_ = text;
    if (font_ != nullptr) ::DeleteObject(font_);
    font_ = CopyFont(font);
    return font_ != nullptr;
}

// A pop-up costs far more to make than a child window, and a program start makes a list for
// every page; so the tip is made when first needed.
bool CTitleTip::MakeWindow() {
    if (m_hWnd != nullptr) return true;
    if (list_ == nullptr || font_ == nullptr || Create(list_, nullptr, nullptr) == nullptr) return false;
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    if (tooltip_ == nullptr) {
        DestroyWindow();
        m_hWnd = nullptr;
        return false;
    }
    ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 32767);
    return true;
}

void CTitleTip::DestroyTip() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    m_hWnd = nullptr;
}

BOOL CTitleTip::Show(const RECT& rect, const std::wstring& text, const std::wstring& rowTip) {
    if (font_ == nullptr) return FALSE;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font_);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    if (size.cx <= (rect.right - rect.left) - 1 || !MakeWindow()) {
        Hide();
        return FALSE;
    }
    text_ = text;
    SetWindowText(text_.c_str());

    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = kTipToolId;
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!rowTip.empty()) {
        std::wstring tip = rowTip.substr(0, 32767);
        tool.uFlags = 0;
        tool.rect = {0, 0, size.cx + 11, rect.bottom - rect.top};
        tool.lpszText = const_cast<LPWSTR>(tip.c_str());
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(tooltip_, TTM_ACTIVATE, TRUE, 0);
    }
    SetWindowPos(HWND_TOPMOST, rect.left - 4, rect.top, size.cx + 11, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    ::SetCapture(m_hWnd);
    return TRUE;
}

void CTitleTip::Hide() {
    if (m_hWnd == nullptr) return;
    // Released only when the tip holds it, so that another window's capture is not broken.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ShowWindow(SW_HIDE);
}

LRESULT CTitleTip::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (tooltip_ != nullptr && ::IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
    tooltip_ = nullptr;
    handled = FALSE;
    return 0;
}

LRESULT CTitleTip::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (tooltip_ != nullptr) {
        MSG msg = {m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
        ::GetCursorPos(&msg.pt);
        ::SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) ClientToScreen(&screen);
    if (message == WM_MOUSEMOVE) {
        RECT window;
        GetWindowRect(&window);
        if (!::PtInRect(&window, screen)) Hide();
        return 0;
    }
    ForwardToList(message, wParam, screen);
    return 0;
}

void CTitleTip::ForwardToList(UINT message, WPARAM wParam, POINT screen) {
    if (list_ == nullptr || !::IsWindow(list_)) return;
    LRESULT hit = ::SendMessageW(list_, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT) {
        POINT client = screen;
        ::ScreenToClient(list_, &client);
        ::PostMessageW(list_, message, wParam, MAKELPARAM(client.x, client.y));
        return;
    }
    static const struct {
        UINT client, nonClient;
    } kNonClient[] = {
        {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN}, {WM_LBUTTONUP, WM_NCLBUTTONUP}, {WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_NCRBUTTONDOWN}, {WM_RBUTTONUP, WM_NCRBUTTONUP}, {WM_RBUTTONDBLCLK, WM_NCRBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_NCMBUTTONDOWN}, {WM_MBUTTONUP, WM_NCMBUTTONUP}, {WM_MBUTTONDBLCLK, WM_NCMBUTTONDBLCLK},
    };
    for (const auto& entry : kNonClient)
        if (entry.client == message) {
            ::PostMessageW(list_, entry.nonClient, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
            return;
        }
}

LRESULT CTitleTip::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&) {
    // Here wParam is a DC supplied by the sender, so BeginPaint must not be used.
    if (message == WM_PRINTCLIENT || wParam != 0) {
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    Paint(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CTitleTip::Paint(HDC dc) {
    RECT client;
    GetClientRect(&client);
    if (themed_ && ThemeLibraryPresent()) {
        RoundFrame(dc, client, 5, outerBorder_);
        RECT inner = client;
        ::InflateRect(&inner, -1, -1);
        RoundFrame(dc, inner, 2, innerBorder_);
        ::InflateRect(&inner, -1, -1);
        FillGradientRectV(dc, top_, bottom_, inner, 0);
    } else {
        HBRUSH fill = ::CreateSolidBrush(background_);
        ::FillRect(dc, &client, fill);
        ::DeleteObject(fill);
        HBRUSH frame = ::CreateSolidBrush(textColour_);
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
    HGDIOBJ oldFont = ::SelectObject(dc, font_);
    ::SetTextColor(dc, textColour_);
    ::SetBkMode(dc, TRANSPARENT);
    RECT text = client;
    ::OffsetRect(&text, 4, 0);
    ::DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
}

// ---- CDropArrows -------------------------------------------------------------------------

CDropArrows::~CDropArrows() { DestroyArrows(); }

void CDropArrows::Prepare(HWND owner, int length) {
    DestroyArrows();
    owner_ = owner;
    length_ = length;
    vertical_ = true;
}

bool CDropArrows::MakeWindow() {
    if (m_hWnd != nullptr) return true;
    const int length = length_;
    if (owner_ == nullptr || Create(owner_, RECT{0, 0, 12, length}, nullptr, WS_POPUP | WS_DISABLED,
                                    WS_EX_TOOLWINDOW | WS_EX_TOPMOST) == nullptr) {
        m_hWnd = nullptr;
        return false;
    }
    brush_ = ::CreateSolidBrush(RGB(255, 0, 0));
    // A downward arrow at the top and the same arrow mirrored at the bottom.
    const POINT down[] = {{4, 0}, {8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}};
    POINT up[7];
    for (int i = 0; i < 7; ++i) up[i] = {down[i].x, length - down[i].y};
    HRGN top = ::CreatePolygonRgn(down, 7, WINDING);
    HRGN bottom = ::CreatePolygonRgn(up, 7, WINDING);
    region_ = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(region_, top, bottom, RGN_OR);
    ::DeleteObject(top);
    ::DeleteObject(bottom);
    // The window takes its own copy of the region; ours is deleted with the window.
    HRGN windowRegion = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(windowRegion, region_, nullptr, RGN_COPY);
    if (!::SetWindowRgn(m_hWnd, windowRegion, FALSE)) ::DeleteObject(windowRegion);
    return true;
}

void CDropArrows::DestroyArrows() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    m_hWnd = nullptr;
}

void CDropArrows::ShowAt(int x, int centreY) {
    if (!MakeWindow()) return;
    SetWindowPos(HWND_TOPMOST, x - 7, centreY - length_ / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CDropArrows::Hide() {
    if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
}

void CDropArrows::Fill(HDC dc) {
    RECT rect = vertical_ ? RECT{0, 0, 12, length_} : RECT{0, 0, length_, 12};
    ::FillRect(dc, &rect, brush_ != nullptr ? brush_ : static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

LRESULT CDropArrows::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Fill(reinterpret_cast<HDC>(wParam));
    // Nonzero tells Windows that the background is done.
    return 1;
}

LRESULT CDropArrows::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    Fill(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CDropArrows::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (brush_ != nullptr) ::DeleteObject(brush_);
    if (region_ != nullptr) ::DeleteObject(region_);
    brush_ = nullptr;
    region_ = nullptr;
    handled = FALSE;
    return 0;
}
