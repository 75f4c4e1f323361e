#include "controls/bitmap_button.h"

#include "controls/drawing_helpers.h"

#include <commctrl.h>

CBitmapBtnEx::~CBitmapBtnEx() {
    if (background_ != nullptr) ::DeleteObject(background_);
}

void CBitmapBtnEx::InitButton() {
    if (!IsWindow()) return;
    const LONG style = GetWindowLongW(GWL_STYLE);
    SetWindowLongW(GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    initialised_ = true;
    std::wstring text = toolTipText_;
    if (text.empty()) {
        wchar_t window[kMaxToolTipText + 1] = {};
        ::GetWindowTextW(m_hWnd, window, kMaxToolTipText + 1);
        text = window;
    }
    SetToolTipText(text.c_str());
}

void CBitmapBtnEx::SetToolTipText(LPCWSTR text) {
    toolTipText_ = text ? text : L"";
    if (toolTip_ == nullptr) return;
    ::SendMessageW(toolTip_, TTM_ACTIVATE, FALSE, 0);
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    // One tool at most: a new text replaces the old tool.
    ::SendMessageW(toolTip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (toolTipText_.empty()) return;
    tool.lpszText = const_cast<LPWSTR>(toolTipText_.c_str());
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(toolTip_, TTM_ACTIVATE, TRUE, 0);
}

void CBitmapBtnEx::Repaint() {
    if (IsWindow()) Invalidate(FALSE);
}

// Pop-ups cost far more to make than child windows, so the tooltip waits for the mouse.
void CBitmapBtnEx::EnsureToolTip() {
    if (toolTip_ != nullptr || !initialised_) return;
    toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                 ATL::AtlGetModuleInstance(), nullptr);
    if (toolTip_ != nullptr) SetToolTipText(std::wstring(toolTipText_).c_str());
}

LRESULT CBitmapBtnEx::OnMouseRelay(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    EnsureToolTip();
    if (toolTip_ != nullptr) {
        MSG msg = {m_hWnd, message, wParam, lParam, 0, {0, 0}};
        ::SendMessageW(toolTip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    bHandled = FALSE;
    return 0;
}

LRESULT CBitmapBtnEx::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!tracked_) {
        if (toolTip_ != nullptr && !toolTipText_.empty()) ::SendMessageW(toolTip_, TTM_ACTIVATE, TRUE, 0);
        TRACKMOUSEEVENT leave = {sizeof(leave), TME_LEAVE, m_hWnd, 0};
        tracked_ = ::TrackMouseEvent(&leave) != FALSE;
        if (tracked_) Repaint();
    }
    TRACKMOUSEEVENT hover = {sizeof(hover), TME_HOVER, m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&hover);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CBitmapBtnEx::OnMouseLeave(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    tracked_ = false;
    Repaint();
    if (toolTip_ != nullptr) ::SendMessageW(toolTip_, TTM_ACTIVATE, FALSE, 0);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CBitmapBtnEx::OnButton(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(message, wParam, lParam);
    Repaint();
    return result;
}

LRESULT CBitmapBtnEx::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    if (toolTip_ != nullptr && ::IsWindow(toolTip_)) ::DestroyWindow(toolTip_);
    toolTip_ = nullptr;
    initialised_ = false;
    tracked_ = false;
    bHandled = FALSE;
    return 0;
}

LRESULT CBitmapBtnEx::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&) {
    RECT client;
    GetClientRect(&client);
    PAINTSTRUCT ps = {};
    HDC target = message == WM_PAINT ? ::BeginPaint(m_hWnd, &ps) : reinterpret_cast<HDC>(wParam);
    const int width = client.right > 0 ? client.right : 1, height = client.bottom > 0 ? client.bottom : 1;
    HDC memory = ::CreateCompatibleDC(target);
    HBITMAP canvas = ::CreateCompatibleBitmap(target, width, height);
    if (memory != nullptr && canvas != nullptr) {
        HGDIOBJ old = ::SelectObject(memory, canvas);
        PaintInto(memory, client);
        ::BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    }
    if (canvas != nullptr) ::DeleteObject(canvas);
    if (memory != nullptr) ::DeleteDC(memory);
    if (message == WM_PAINT) ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CBitmapBtnEx::PaintInto(HDC dc, const RECT& client) {
    // The parent's background is taken once, at the first paint, and kept.
    if (background_ == nullptr) background_ = CreateParentBackgroundBrush(m_hWnd, GetParent());
    ::FillRect(dc, &client, background_ ? background_ : ::GetSysColorBrush(COLOR_BTNFACE));

    BITMAP info = {};
    if (image_ != nullptr && ::GetObjectW(image_, sizeof(info), &info) == sizeof(info) && info.bmHeight >= 2) {
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(source, image_);
        const int half = info.bmHeight / 2;
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, 0, 0, client.right, client.bottom, source, 0, tracked_ ? half : 0, info.bmWidth, half, blend);
        ::SelectObject(source, old);
        ::DeleteDC(source);
    }

    wchar_t text[256] = {};
    const int length = ::GetWindowTextW(m_hWnd, text, 256);
    if (length <= 0) return;
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColor_);
    const DWORD style = GetStyle();
    UINT format = DT_SINGLELINE;
    switch (style & BS_CENTER) {
        case BS_LEFT:
            format |= DT_LEFT;
            break;
        case BS_RIGHT:
            format |= DT_RIGHT;
            break;
        default:
            format |= DT_CENTER;
            break;
    }
    switch (style & BS_VCENTER) {
        case BS_TOP:
            format |= DT_TOP;
            break;
        case BS_BOTTOM:
            format |= DT_BOTTOM;
            break;
        default:
            format |= DT_VCENTER;
            break;
    }
    // The indent keeps the text clear of the image's picture; the text still ends at the
    // button's right side, so a text that fits the rest of the button is never cut.
    RECT area = client;
    area.left += textIndent_;
    ::DrawTextW(dc, text, length, &area, format);
    ::SelectObject(dc, oldFont);
}
