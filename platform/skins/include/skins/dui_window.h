// A window whose messages go to a virtual HandleMessage: the base of DirectUI page windows.
// The class is registered on first use under GetWindowClassName (or, with a super class
// name, as a subclass of that class) in the resource instance of the paint manager.
#pragma once

#include "dui_base.h"

class DUI_API CDuiBaseWindowWnd {
public:
    CDuiBaseWindowWnd() = default;
    virtual ~CDuiBaseWindowWnd() = default;
    CDuiBaseWindowWnd(const CDuiBaseWindowWnd&) = delete;
    CDuiBaseWindowWnd& operator=(const CDuiBaseWindowWnd&) = delete;

    virtual LPCWSTR GetWindowClassName() const = 0;
    virtual LPCWSTR GetSuperClassName() const;
    virtual UINT GetClassStyle() const;
    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // After the last message (WM_NCDESTROY); the window handle is already cleared.
    virtual void OnFinalMessage(HWND window);

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    HWND Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT,
                int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU menu = nullptr);
    void ShowWindow(bool show = true, bool takeFocus = true);
    void Close();
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    bool RegisterWindowClass();
    bool RegisterSuperclass();
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SuperclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_oldWndProc = ::DefWindowProcW;
    bool m_subclassed = false;
};
