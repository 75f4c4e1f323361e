#include <skins/dui_manager.h>
#include <skins/dui_window.h>

LPCWSTR CDuiBaseWindowWnd::GetSuperClassName() const { return nullptr; }

// Used for plain classes only; a superclassed window keeps the style copied from its super class.
UINT CDuiBaseWindowWnd::GetClassStyle() const { return 0; }

LRESULT CDuiBaseWindowWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_oldWndProc, m_hWnd, msg, wParam, lParam);
}

void CDuiBaseWindowWnd::OnFinalMessage(HWND /*window*/) {}

bool CDuiBaseWindowWnd::RegisterWindowClass() {
    WNDCLASSEXW wc = {sizeof(wc)};
    HINSTANCE instance = CPaintManagerUI::GetResourceInstance();
    if (GetClassInfoExW(instance, GetWindowClassName(), &wc)) return true;
    wc = {sizeof(wc)};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GetWindowClassName();
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The new class copies the super class and routes its messages through this object first.
bool CDuiBaseWindowWnd::RegisterSuperclass() {
    HINSTANCE instance = CPaintManagerUI::GetResourceInstance();
    WNDCLASSEXW wc = {sizeof(wc)};
    if (!GetClassInfoExW(nullptr, GetSuperClassName(), &wc) && !GetClassInfoExW(instance, GetSuperClassName(), &wc))
        return false;
    m_oldWndProc = wc.lpfnWndProc;
    WNDCLASSEXW existing = {sizeof(existing)};
    if (GetClassInfoExW(instance, GetWindowClassName(), &existing)) return true;
    wc.lpfnWndProc = SuperclassProc;
    wc.hInstance = instance;
    wc.lpszClassName = GetWindowClassName();
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CDuiBaseWindowWnd::Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy,
                               HMENU menu) {
    if (m_hWnd) return nullptr;  // one window per object
    const bool registered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!registered) return nullptr;
    m_hWnd = CreateWindowExW(exStyle, GetWindowClassName(), name, style, x, y, cx, cy, parent, menu,
                             CPaintManagerUI::GetResourceInstance(), this);
    return m_hWnd;
}

void CDuiBaseWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (::IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CDuiBaseWindowWnd::Close() {
    if (::IsWindow(m_hWnd)) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

LRESULT CDuiBaseWindowWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, msg, wParam, lParam);
}

// The object rides in the window's user data from WM_NCCREATE to WM_NCDESTROY.
LRESULT CALLBACK CDuiBaseWindowWnd::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    CDuiBaseWindowWnd* self = reinterpret_cast<CDuiBaseWindowWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        self = static_cast<CDuiBaseWindowWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (self) {
            self->m_hWnd = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    }
    if (self == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        const LRESULT result = self->HandleMessage(msg, wParam, lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        self->OnFinalMessage(window);
        return result;
    }
    return self->HandleMessage(msg, wParam, lParam);
}

// The super class's procedure is reached through HandleMessage (m_oldWndProc).
LRESULT CALLBACK CDuiBaseWindowWnd::SuperclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return WindowProc(window, msg, wParam, lParam);
}
