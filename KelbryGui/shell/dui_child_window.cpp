#include "shell/dui_child_window.h"

#include <kelbrycore/kelbrycore.h>
#include <mobrelix/mobrelix.h>

#include <windowsx.h>

std::wstring DuiResourceFile(LPCWSTR relative) {
    std::wstring path;
    if (PMX_STRING folder = klrtlGetApplicationDirectory()) {
        path.assign(folder->Buffer, MX_STRING_CCH(folder));
        ObrtlDereferenceObject(folder);
    }
    return path + L"duixres\\" + relative;
}

void CDuiChildWndTemplate::OnFinalMessage(HWND) { delete this; }

LRESULT CDuiChildWndTemplate::OnCreate() {
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);

    paintManager_.Init(m_hWnd);
    const std::wstring file = DuiResourceFile((std::wstring(PageFolder()) + L"\\skin.xml").c_str());
    CDialogBuilder builder;
    CDialogBuilderCallbackEx callback;
    // A missing or unreadable file leaves the page empty.
    CControlUI* root = builder.Create(file.c_str(), nullptr, &callback, &paintManager_);
    paintManager_.AttachDialog(root);
    paintManager_.AddNotifier(this);
    OnPageBuilt();
    OnInitPage();
    return 0;
}

void CDuiChildWndTemplate::ApplyRoundCorner() {
    const SIZE corner = paintManager_.GetRoundCorner();
    if ((corner.cx == 0 && corner.cy == 0) || IsIconic(m_hWnd)) return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    HRGN region = CreateRectRgn(rc.left, rc.top + corner.cx, rc.right, rc.bottom);
    HRGN rounded = CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom - corner.cx, corner.cx, corner.cy);
    CombineRgn(region, region, rounded, RGN_OR);
    DeleteObject(rounded);
    SetWindowRgn(m_hWnd, region, TRUE);  // the window owns the region from here
}

LRESULT CDuiChildWndTemplate::OnGetMinMaxInfo(LPARAM lParam) {
    MONITORINFO info = {sizeof(info)};
    auto* minMax = reinterpret_cast<MINMAXINFO*>(lParam);
    if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
        minMax->ptMaxPosition = {0, 0};
        minMax->ptMaxSize = {info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top};
    }
    return 0;
}

// The caption area of the page file drags the window, except over its buttons, options and
// texts.
LRESULT CDuiChildWndTemplate::OnNcHitTest(LPARAM lParam) {
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const RECT caption = paintManager_.GetCaptionRect();
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        CControlUI* control = paintManager_.FindControl(pt);
        if (control && wcscmp(control->GetClass(), L"ButtonUI") != 0 && wcscmp(control->GetClass(), L"OptionUI") != 0 &&
            wcscmp(control->GetClass(), L"TextUI") != 0)
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT CDuiChildWndTemplate::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (msg) {
        case WM_CREATE:
            return OnCreate();
        case WM_SIZE:
            ApplyRoundCorner();
            break;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(lParam);
            break;
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            return 0;  // no non-client area
        case WM_NCHITTEST:
            return OnNcHitTest(lParam);
        case WM_NCACTIVATE:
            return wParam == FALSE ? TRUE : FALSE;
        default:
            // WM_DESTROY goes to the engine and the base only: a page does not end the thread's
            // message loop, the main window does.
            break;
    }
    if (paintManager_.MessageHandler(msg, wParam, lParam, result)) return result;
    return CDuiBaseWindowWnd::HandleMessage(msg, wParam, lParam);
}

ComputerExamineUI::ComputerExamineUI() {
    CDialogBuilder builder;
    const std::wstring file = DuiResourceFile(L"helpnews\\ComputerExamine.xml");
    if (CControlUI* root = builder.Create(file.c_str(), nullptr, nullptr, nullptr)) Add(root);
}

CControlUI* CDialogBuilderCallbackEx::CreateControl(LPCWSTR className) {
    if (className && wcscmp(className, L"ComputerExamine") == 0) return new ComputerExamineUI;
    return nullptr;
}
