#include <skins/dui_controls.h>
#include <skins/dui_manager.h>
#include <skins/skins.h>

#include "dui_render.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <vector>

namespace {

// Shared by all the managers in the process; while it is null, the executable's own module is
// used.
HINSTANCE g_resourceInstance = nullptr;

// Every manager that sits on a window, for the message filter.
SRWLOCK g_managersLock = SRWLOCK_INIT;
std::vector<CPaintManagerUI*>& Managers() {
    static std::vector<CPaintManagerUI*> managers;
    return managers;
}

struct LoadedImage {
    HBITMAP bitmap = nullptr;
    SIZE size = {0, 0};
};

HFONT MakeFont(LPCWSTR face, int size, bool bold, bool underline, bool italic) {
    LOGFONTW lf = {};
    lf.lfHeight = -std::max(1, size);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfUnderline = underline ? TRUE : FALSE;
    lf.lfItalic = italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(lf.lfFaceName, face && *face ? face : L"Microsoft YaHei", LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

HFONT UnderlinedCopy(HFONT font) {
    LOGFONTW lf = {};
    if (!font || !GetObjectW(font, sizeof(lf), &lf)) return nullptr;
    lf.lfUnderline = TRUE;
    return CreateFontIndirectW(&lf);
}

bool IsActivationKey(WPARAM key) { return key == VK_SPACE || key == VK_RETURN; }

}  // namespace

struct CPaintManagerUI::Impl {
    HWND window = nullptr;
    CControlUI* root = nullptr;
    std::vector<INotifyUI*> notifiers;
    RECT caption = {0, 0, 0, 0};
    SIZE roundCorner = {0, 0};
    SIZE initSize = {0, 0};
    std::vector<HFONT> fonts;
    std::vector<HFONT> underlined;
    HFONT defaultFont = nullptr;  // owned when set by the page file
    HFONT defaultUnderlined = nullptr;
    std::map<std::wstring, LoadedImage> images;
    std::map<std::wstring, std::wstring> defaults;
    std::map<std::wstring, std::vector<CControlUI*>> groups;
    CControlUI* focus = nullptr;
    CControlUI* hot = nullptr;
    CControlUI* pressed = nullptr;
    bool needUpdate = true;
    bool windowInitSent = false;
    bool trackingMouse = false;

    void Layout() {
        needUpdate = false;
        if (!root || !window) return;
        RECT client;
        GetClientRect(window, &client);
        root->SetPos(client);
    }

    void Paint(HDC target, const RECT& area);
    void Event(CControlUI* control, DuiEventType type, POINT pt, WPARAM wParam = 0) {
        if (!control) return;
        TEventUI event;
        event.Type = type;
        event.pSender = control;
        event.ptMouse = pt;
        event.wParam = wParam;
        control->DoEvent(event);
    }
};

void CPaintManagerUI::Impl::Paint(HDC target, const RECT& area) {
    RECT client;
    GetClientRect(window, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    FillRect(memory, &area, GetSysColorBrush(COLOR_WINDOW));
    if (root) root->DoPaint(memory, area);
    BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left, area.top,
           SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

CPaintManagerUI::CPaintManagerUI() : m_impl(new Impl) {}

CPaintManagerUI::~CPaintManagerUI() {
    AcquireSRWLockExclusive(&g_managersLock);
    auto& all = Managers();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    ReleaseSRWLockExclusive(&g_managersLock);
    delete m_impl->root;  // its controls still reach the manager while they go
    m_impl->root = nullptr;
    for (HFONT font : m_impl->fonts) DeleteObject(font);
    for (HFONT font : m_impl->underlined)
        if (font) DeleteObject(font);
    if (m_impl->defaultFont) DeleteObject(m_impl->defaultFont);
    if (m_impl->defaultUnderlined) DeleteObject(m_impl->defaultUnderlined);
    for (auto& entry : m_impl->images) DeleteObject(entry.second.bitmap);
    delete m_impl;
}

void CPaintManagerUI::SetResourceInstance(HINSTANCE instance) { g_resourceInstance = instance; }

HINSTANCE CPaintManagerUI::GetResourceInstance() {
    return g_resourceInstance ? g_resourceInstance : GetModuleHandleW(nullptr);
}

std::wstring CPaintManagerUI::GetResourcePath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(GetResourceInstance(), path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder;
}

bool CPaintManagerUI::TranslateMessage(const LPMSG msg) {
    if (msg == nullptr || msg->message != WM_KEYDOWN || !IsActivationKey(msg->wParam)) return false;
    CPaintManagerUI* target = nullptr;
    AcquireSRWLockShared(&g_managersLock);
    for (CPaintManagerUI* manager : Managers())
        if (manager->m_impl->window == msg->hwnd) target = manager;
    ReleaseSRWLockShared(&g_managersLock);
    if (target == nullptr) return false;
    LRESULT ignored = 0;
    return target->MessageHandler(msg->message, msg->wParam, msg->lParam, ignored);
}

void CPaintManagerUI::Init(HWND window) {
    m_impl->window = window;
    AcquireSRWLockExclusive(&g_managersLock);
    auto& all = Managers();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    ReleaseSRWLockExclusive(&g_managersLock);
}

HWND CPaintManagerUI::GetPaintWindow() const { return m_impl->window; }

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (root == nullptr) return false;
    if (m_impl->root && m_impl->root != root) {
        CControlUI* old = m_impl->root;
        m_impl->root = nullptr;
        delete old;
    }
    m_impl->focus = m_impl->hot = m_impl->pressed = nullptr;
    m_impl->root = root;
    root->SetManager(this, nullptr);
    m_impl->windowInitSent = false;
    NeedUpdate();
    return true;
}

CControlUI* CPaintManagerUI::GetRoot() const { return m_impl->root; }

CControlUI* CPaintManagerUI::FindControl(LPCWSTR name) const {
    return m_impl->root && name ? m_impl->root->FindControlByName(name) : nullptr;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    return m_impl->root ? m_impl->root->FindControlAt(pt) : nullptr;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier) return false;
    auto& list = m_impl->notifiers;
    if (std::find(list.begin(), list.end(), notifier) != list.end()) return false;
    list.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto& list = m_impl->notifiers;
    auto it = std::find(list.begin(), list.end(), notifier);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(CControlUI* sender, LPCWSTR type, WPARAM wParam, LPARAM lParam) {
    TNotifyUI msg;
    msg.sType = type ? type : L"";
    msg.pSender = sender;
    msg.dwTimestamp = GetTickCount();
    msg.wParam = wParam;
    msg.lParam = lParam;
    if (m_impl->window) {
        GetCursorPos(&msg.ptMouse);
        ScreenToClient(m_impl->window, &msg.ptMouse);
    }
    // A notifier may add or remove notifiers while it is called.
    const std::vector<INotifyUI*> notifiers = m_impl->notifiers;
    for (INotifyUI* notifier : notifiers) {
        auto& now = m_impl->notifiers;
        if (std::find(now.begin(), now.end(), notifier) != now.end()) notifier->Notify(msg);
    }
}

bool CPaintManagerUI::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    Impl& d = *m_impl;
    if (d.window == nullptr) return false;
    const POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // Mouse input finds controls where they are now, even before the next paint.
    const bool mouse = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || msg == WM_SETCURSOR;
    if (mouse && d.needUpdate) d.Layout();
    switch (msg) {
        case WM_ERASEBKGND:
            result = 1;
            return true;
        case WM_PAINT: {
            if (d.needUpdate) d.Layout();
            if (!d.windowInitSent && d.root) {
                d.windowInitSent = true;
                SendNotify(d.root, L"windowinit");
                if (d.needUpdate) d.Layout();
            }
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(d.window, &ps);
            if (dc) d.Paint(dc, ps.rcPaint);
            EndPaint(d.window, &ps);
            result = 0;
            return true;
        }
        case WM_PRINTCLIENT: {
            if (d.needUpdate) d.Layout();
            RECT client;
            GetClientRect(d.window, &client);
            d.Paint(reinterpret_cast<HDC>(wParam), client);
            result = 0;
            return true;
        }
        case WM_SIZE:
            NeedUpdate();
            return false;
        case WM_MOUSEMOVE: {
            if (!d.trackingMouse) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, d.window, 0};
                d.trackingMouse = TrackMouseEvent(&track) != FALSE;
            }
            CControlUI* under = FindControl(pt);
            if (under != d.hot) {
                CControlUI* old = d.hot;
                d.hot = under;
                d.Event(old, DUIEVENT_MOUSELEAVE, pt);
                d.Event(under, DUIEVENT_MOUSEENTER, pt);
            }
            result = 0;
            return true;
        }
        case WM_MOUSELEAVE: {
            d.trackingMouse = false;
            CControlUI* old = d.hot;
            d.hot = nullptr;
            d.Event(old, DUIEVENT_MOUSELEAVE, pt);
            result = 0;
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (::GetFocus() != d.window && IsWindowVisible(d.window)) ::SetFocus(d.window);
            CControlUI* under = FindControl(pt);
            if (under && under->IsEnabled()) {
                if (under->IsFocusable()) SetFocus(under);
                d.pressed = under;
                SetCapture();
                d.Event(under, msg == WM_LBUTTONDOWN ? DUIEVENT_BUTTONDOWN : DUIEVENT_DBLCLICK, pt);
            }
            result = 0;
            return true;
        }
        case WM_LBUTTONUP: {
            CControlUI* pressed = d.pressed;
            d.pressed = nullptr;
            ReleaseCapture();
            d.Event(pressed, DUIEVENT_BUTTONUP, pt);
            result = 0;
            return true;
        }
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != d.window) d.pressed = nullptr;
            return false;
        case WM_SETCURSOR: {
            if (LOWORD(lParam) != HTCLIENT) return false;
            POINT cursor;
            GetCursorPos(&cursor);
            ScreenToClient(d.window, &cursor);
            ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            d.Event(FindControl(cursor), DUIEVENT_SETCURSOR, cursor);
            result = TRUE;
            return true;
        }
        case WM_KEYDOWN: {
            CControlUI* focus = d.focus;
            if (!focus || !IsActivationKey(wParam)) return false;
            CButtonUI* button = static_cast<CButtonUI*>(focus->GetInterface(L"Button"));
            if (!button) return false;
            button->Activate();
            result = 0;
            return true;
        }
        default:
            return false;
    }
}

void CPaintManagerUI::SetWindowAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"caption") == 0) m_impl->caption = DuiParseRect(value);
    else if (wcscmp(name, L"roundcorner") == 0) {
        RECT rc = DuiParseRect(value);
        m_impl->roundCorner = {rc.left, rc.top};
    } else if (wcscmp(name, L"size") == 0) {
        RECT rc = DuiParseRect(value);
        m_impl->initSize = {rc.left, rc.top};
    }
}

RECT CPaintManagerUI::GetCaptionRect() const { return m_impl->caption; }
SIZE CPaintManagerUI::GetRoundCorner() const { return m_impl->roundCorner; }
SIZE CPaintManagerUI::GetInitSize() const { return m_impl->initSize; }

int CPaintManagerUI::AddFont(LPCWSTR face, int size, bool bold, bool underline, bool italic) {
    HFONT font = MakeFont(face, size, bold, underline, italic);
    if (!font) return -1;
    m_impl->fonts.push_back(font);
    m_impl->underlined.push_back(nullptr);
    return static_cast<int>(m_impl->fonts.size()) - 1;
}

void CPaintManagerUI::SetDefaultFont(LPCWSTR face, int size, bool bold, bool underline, bool italic) {
    HFONT font = MakeFont(face, size, bold, underline, italic);
    if (!font) return;
    if (m_impl->defaultFont) DeleteObject(m_impl->defaultFont);
    if (m_impl->defaultUnderlined) DeleteObject(m_impl->defaultUnderlined);
    m_impl->defaultFont = font;
    m_impl->defaultUnderlined = nullptr;
}

HFONT CPaintManagerUI::GetFont(int index) const {
    if (index >= 0 && index < static_cast<int>(m_impl->fonts.size())) return m_impl->fonts[static_cast<size_t>(index)];
    if (m_impl->defaultFont) return m_impl->defaultFont;
    return skins_QueryFont(SKIN_FONT_NORMAL);
}

HFONT CPaintManagerUI::GetUnderlinedFont(int index) {
    if (index >= 0 && index < static_cast<int>(m_impl->fonts.size())) {
        HFONT& slot = m_impl->underlined[static_cast<size_t>(index)];
        if (!slot) slot = UnderlinedCopy(m_impl->fonts[static_cast<size_t>(index)]);
        return slot ? slot : m_impl->fonts[static_cast<size_t>(index)];
    }
    if (!m_impl->defaultUnderlined) m_impl->defaultUnderlined = UnderlinedCopy(GetFont(-1));
    return m_impl->defaultUnderlined ? m_impl->defaultUnderlined : GetFont(-1);
}

int CPaintManagerUI::GetFontCount() const { return static_cast<int>(m_impl->fonts.size()); }

HBITMAP CPaintManagerUI::GetImage(const std::wstring& file, SIZE* size) {
    if (file.empty()) return nullptr;
    auto it = m_impl->images.find(file);
    if (it == m_impl->images.end()) {
        const bool absolute = file.size() > 1 && (file[1] == L':' || (file[0] == L'\\' && file[1] == L'\\'));
        LoadedImage image;
        image.bitmap = dui::LoadImageFile(absolute ? file : GetResourcePath() + file, &image.size);
        // A file that cannot be loaded is remembered as such, so it is not read on every paint.
        it = m_impl->images.emplace(file, image).first;
    }
    if (size) *size = it->second.size;
    return it->second.bitmap;
}

void CPaintManagerUI::AddDefaultAttributeList(LPCWSTR controlClass, LPCWSTR list) {
    if (controlClass && list) m_impl->defaults[controlClass] = list;
}

LPCWSTR CPaintManagerUI::GetDefaultAttributeList(LPCWSTR controlClass) const {
    auto it = m_impl->defaults.find(controlClass ? controlClass : L"");
    return it == m_impl->defaults.end() ? nullptr : it->second.c_str();
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
    if (m_impl->window) InvalidateRect(m_impl->window, &rc, FALSE);
}

void CPaintManagerUI::NeedUpdate() {
    m_impl->needUpdate = true;
    if (m_impl->window) InvalidateRect(m_impl->window, nullptr, FALSE);
}

CControlUI* CPaintManagerUI::GetFocus() const { return m_impl->focus; }

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == m_impl->focus) return;
    CControlUI* old = m_impl->focus;
    m_impl->focus = control;
    if (old) {
        m_impl->Event(old, DUIEVENT_KILLFOCUS, {0, 0});
        SendNotify(old, L"killfocus");
    }
    if (control && m_impl->focus == control) {
        m_impl->Event(control, DUIEVENT_SETFOCUS, {0, 0});
        SendNotify(control, L"setfocus");
    }
}

void CPaintManagerUI::SetCapture() {
    if (m_impl->window) ::SetCapture(m_impl->window);
}

void CPaintManagerUI::ReleaseCapture() {
    if (m_impl->window && ::GetCapture() == m_impl->window) ::ReleaseCapture();
}

bool CPaintManagerUI::IsCaptured() const { return m_impl->window && ::GetCapture() == m_impl->window; }

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (m_impl->focus == control) m_impl->focus = nullptr;
    if (m_impl->hot == control) m_impl->hot = nullptr;
    if (m_impl->pressed == control) m_impl->pressed = nullptr;
}

void CPaintManagerUI::AddOptionGroup(LPCWSTR group, CControlUI* option) {
    auto& members = m_impl->groups[group];
    if (std::find(members.begin(), members.end(), option) == members.end()) members.push_back(option);
}

void CPaintManagerUI::RemoveOptionGroup(LPCWSTR group, CControlUI* option) {
    auto it = m_impl->groups.find(group);
    if (it == m_impl->groups.end()) return;
    auto& members = it->second;
    members.erase(std::remove(members.begin(), members.end(), option), members.end());
}

int CPaintManagerUI::GetOptionGroup(LPCWSTR group, CControlUI** options, int capacity) const {
    auto it = m_impl->groups.find(group);
    if (it == m_impl->groups.end()) return 0;
    const int count = std::min(capacity, static_cast<int>(it->second.size()));
    for (int i = 0; i < count; ++i) options[i] = it->second[static_cast<size_t>(i)];
    return count;
}
