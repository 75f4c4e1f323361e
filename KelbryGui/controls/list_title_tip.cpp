#include "controls/list_title_tip.h"
#include "controls/drawing_helpers.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

const UINT_PTR kTipToolId = 1;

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
    if (m_font != nullptr) ::DeleteObject(m_font);
}

bool CTitleTip::ThemeLibraryPresent() {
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
    m_list = list;
    m_background = background;
    m_textColour = text;
    if (m_font != nullptr) ::DeleteObject(m_font);
    m_font = CopyFont(font);
    return m_font != nullptr;
}

// A pop-up costs far more to make than a child window, and a program start makes a list for
// every page; so the tip is made when first needed.
bool CTitleTip::MakeWindow() {
    if (m_hWnd != nullptr) return true;
    if (m_list == nullptr || m_font == nullptr || Create(m_list, nullptr, nullptr) == nullptr) return false;
    m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0,
                                  0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
    if (m_tooltip == nullptr) {
        DestroyWindow();
        m_hWnd = nullptr;
        return false;
    }
    ::SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 32767);
    return true;
}

void CTitleTip::DestroyTip() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    m_hWnd = nullptr;
}

BOOL CTitleTip::Show(const RECT& rect, const std::wstring& text, const std::wstring& rowTip) {
    if (m_font == nullptr) return FALSE;
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, m_font);
    SIZE size = {};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    if (size.cx <= (rect.right - rect.left) - 1 || !MakeWindow()) {
        Hide();
        return FALSE;
    }
    m_text = text;
    SetWindowText(m_text.c_str());

    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_hWnd;
    tool.uId = kTipToolId;
    ::SendMessageW(m_tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (!rowTip.empty()) {
        std::wstring tip = rowTip.substr(0, 32767);
        tool.uFlags = 0;
        tool.rect = {0, 0, size.cx + 11, rect.bottom - rect.top};
        tool.lpszText = const_cast<LPWSTR>(tip.c_str());
        ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
    }
    SetWindowPos(HWND_TOPMOST, rect.left - 4, rect.top, size.cx + 11, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
    ::SetCapture(m_hWnd);
    return TRUE;
}

void CTitleTip::Hide() {
    if (m_hWnd == nullptr) return;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    ShowWindow(SW_HIDE);
}

LRESULT CTitleTip::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_tooltip != nullptr && ::IsWindow(m_tooltip)) ::DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
    handled = FALSE;
    return 0;
}

LRESULT CTitleTip::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (m_tooltip != nullptr) {
        MSG msg = {m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
        ::GetCursorPos(&msg.pt);
        ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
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
    if (m_list == nullptr || !::IsWindow(m_list)) return;
    LRESULT hit = ::SendMessageW(m_list, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit == HTCLIENT) {
        POINT client = screen;
        ::ScreenToClient(m_list, &client);
        ::PostMessageW(m_list, message, wParam, MAKELPARAM(client.x, client.y));
        return;
    }
    static const struct { UINT client, nonClient; } kNonClient[] = {
        {WM_LBUTTONDOWN, WM_NCLBUTTONDOWN}, {WM_LBUTTONUP, WM_NCLBUTTONUP}, {WM_LBUTTONDBLCLK, WM_NCLBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_NCRBUTTONDOWN}, {WM_RBUTTONUP, WM_NCRBUTTONUP}, {WM_RBUTTONDBLCLK, WM_NCRBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_NCMBUTTONDOWN}, {WM_MBUTTONUP, WM_NCMBUTTONUP}, {WM_MBUTTONDBLCLK, WM_NCMBUTTONDBLCLK},
    };
    for (const auto& entry : kNonClient)
        if (entry.client == message) {
            ::PostMessageW(m_list, entry.nonClient, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
            return;
        }
}

LRESULT CTitleTip::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&) {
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
    if (m_themed && ThemeLibraryPresent()) {
        RoundFrame(dc, client, 5, m_outerBorder);
        RECT inner = client;
        ::InflateRect(&inner, -1, -1);
        RoundFrame(dc, inner, 2, m_innerBorder);
        ::InflateRect(&inner, -1, -1);
        FillGradientRectV(dc, m_top, m_bottom, inner, 0);
    } else {
        HBRUSH fill = ::CreateSolidBrush(m_background);
        ::FillRect(dc, &client, fill);
        ::DeleteObject(fill);
        HBRUSH frame = ::CreateSolidBrush(m_textColour);
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
    HGDIOBJ oldFont = ::SelectObject(dc, m_font);
    ::SetTextColor(dc, m_textColour);
    ::SetBkMode(dc, TRANSPARENT);
    RECT text = client;
    ::OffsetRect(&text, 4, 0);
    ::DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, oldFont);
}

// ---- CDropArrows -------------------------------------------------------------------------

CDropArrows::~CDropArrows() { DestroyArrows(); }

void CDropArrows::Prepare(HWND owner, int length) {
    DestroyArrows();
    m_owner = owner;
    m_length = length;
    m_vertical = true;
}

bool CDropArrows::MakeWindow() {
    if (m_hWnd != nullptr) return true;
    const int length = m_length;
    if (m_owner == nullptr || Create(m_owner, RECT{0, 0, 12, length}, nullptr, WS_POPUP | WS_DISABLED,
                                     WS_EX_TOOLWINDOW | WS_EX_TOPMOST) == nullptr) {
        m_hWnd = nullptr;
        return false;
    }
    m_brush = ::CreateSolidBrush(RGB(255, 0, 0));
    // A downward arrow at the top and the same arrow mirrored at the bottom.
    const POINT down[] = {{4, 0}, {8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}};
    POINT up[7];
    for (int i = 0; i < 7; ++i) up[i] = {down[i].x, length - down[i].y};
    HRGN top = ::CreatePolygonRgn(down, 7, WINDING);
    HRGN bottom = ::CreatePolygonRgn(up, 7, WINDING);
    m_region = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(m_region, top, bottom, RGN_OR);
    ::DeleteObject(top);
    ::DeleteObject(bottom);
    // The window takes its own copy of the region; ours is deleted with the window.
    HRGN windowRegion = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(windowRegion, m_region, nullptr, RGN_COPY);
    if (!::SetWindowRgn(m_hWnd, windowRegion, FALSE)) ::DeleteObject(windowRegion);
    return true;
}

void CDropArrows::DestroyArrows() {
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
    m_hWnd = nullptr;
}

void CDropArrows::ShowAt(int x, int centreY) {
    if (!MakeWindow()) return;
    SetWindowPos(HWND_TOPMOST, x - 7, centreY - m_length / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CDropArrows::Hide() {
    if (m_hWnd != nullptr) ShowWindow(SW_HIDE);
}

void CDropArrows::Fill(HDC dc) {
    RECT rect = m_vertical ? RECT{0, 0, 12, m_length} : RECT{0, 0, m_length, 12};
    ::FillRect(dc, &rect, m_brush != nullptr ? m_brush : static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

LRESULT CDropArrows::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    Fill(reinterpret_cast<HDC>(wParam));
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
    if (m_brush != nullptr) ::DeleteObject(m_brush);
    if (m_region != nullptr) ::DeleteObject(m_region);
    m_brush = nullptr;
    m_region = nullptr;
    handled = FALSE;
    return 0;
}
