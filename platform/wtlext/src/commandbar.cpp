#include <wtlext/commandbar.h>

#include <algorithm>
#include <cwctype>
#include <set>

namespace WTL {
namespace {

constexpr int kImageMargin = 26;  // width of the image band
constexpr int kItemHeight = 22;
constexpr int kSeparatorHeight = 7;
constexpr UINT_PTR kFlatMenuSubclass = 0x464C4154;  // "FLAT"
constexpr DWORD kRecordMagic = 0x43425852;          // "CBXR"

const COLORREF kDefaultColors[kCbrColorCount] = {
    RGB(105, 160, 190), RGB(212, 231, 248), RGB(158, 206, 244), RGB(7, 104, 173),  RGB(7, 104, 173),
    RGB(255, 238, 180), RGB(0, 0, 0),       RGB(150, 150, 150), RGB(22, 71, 127),  RGB(255, 255, 255),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(242, 247, 251), RGB(200, 200, 200)};

struct FlatMenuColors {
    COLORREF border;
    COLORREF back;
};

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FrameRect(dc, &r, brush);
    ::DeleteObject(brush);
}

LRESULT CALLBACK FlatMenuProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    auto* colors = reinterpret_cast<FlatMenuColors*>(data);
    switch (message) {
        case WM_NCPAINT: {
            const LRESULT result = ::DefSubclassProc(window, message, wparam, lparam);
            HDC dc = ::GetWindowDC(window);
            if (dc) {
                RECT wr;
                ::GetWindowRect(window, &wr);
                RECT r = {0, 0, wr.right - wr.left, wr.bottom - wr.top};
                RECT client;
                ::GetClientRect(window, &client);
                POINT origin = {0, 0};
                ::ClientToScreen(window, &origin);
                ::OffsetRect(&client, origin.x - wr.left, origin.y - wr.top);
                ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
                FillSolid(dc, r, colors->back);
                FrameSolid(dc, r, colors->border);
                ::ReleaseDC(window, dc);
            }
            return result;
        }
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(window, FlatMenuProc, id);
            delete colors;
            break;
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
}

// The bar that tracks a menu on this thread, for the hook that finds the menu windows.
thread_local CCommandBarXPCtrl* t_trackingBar = nullptr;
// Hook handle of the innermost tracking call on this thread; TrackPopupMenu saves and restores it
// together with t_trackingBar so that calls of different bars can nest.
thread_local HHOOK t_hook = nullptr;

LRESULT CALLBACK MenuWindowHook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && t_trackingBar != nullptr) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (cwp->message == WM_CREATE) {
            wchar_t cls[16] = {};
            ::GetClassNameW(cwp->hwnd, cls, 16);
            if (wcscmp(cls, L"#32768") == 0)
                CFlatMenuWindow::Attach(cwp->hwnd, t_trackingBar->GetMenuColor(kCbrMenuBorder),
                                        t_trackingBar->GetMenuColor(kCbrMenuBack));
        }
    }
    return ::CallNextHookEx(t_hook, code, wparam, lparam);
}

// The mnemonic of an item's text: the character after a single '&'.
wchar_t Mnemonic(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(::towupper(text[i + 1]));
    }
    return 0;
}

}  // namespace

void CFlatMenuWindow::Attach(HWND menu, COLORREF border, COLORREF back) {
    if (menu == nullptr || !::IsWindow(menu)) return;
    auto* colors = new FlatMenuColors{border, back};
    if (!::SetWindowSubclass(menu, FlatMenuProc, kFlatMenuSubclass, reinterpret_cast<DWORD_PTR>(colors))) delete colors;
}

struct CCommandBarXPCtrl::ItemRecord {
    DWORD magic = kRecordMagic;
    UINT id = 0;
    std::wstring text;
    int image = -1;
    bool separator = false;
    bool popup = false;
};

struct CCommandBarXPCtrl::SavedItem {
    HMENU menu;
    UINT position;
    UINT type;
    ULONG_PTR data;
    std::wstring text;
};

CCommandBarXPCtrl::CCommandBarXPCtrl() { std::copy(kDefaultColors, kDefaultColors + kCbrColorCount, m_colors); }

CCommandBarXPCtrl::~CCommandBarXPCtrl() {
    if (m_hMenuFont) ::DeleteObject(m_hMenuFont);
    if (m_hMenuFontBold) ::DeleteObject(m_hMenuFontBold);
}

BOOL CCommandBarXPCtrl::Prepare() {
    if (!IsWindow()) return FALSE;
    EnsureFont();
    return TRUE;
}

void CCommandBarXPCtrl::SetMenuColors(const COLORREF* colors, int count) {
    if (colors == nullptr) return;
    for (int i = 0; i < std::min<int>(count, kCbrColorCount); ++i) m_colors[i] = colors[i];
}

void CCommandBarXPCtrl::SetMenuColor(int index, COLORREF color) {
    if (index >= 0 && index < kCbrColorCount) m_colors[index] = color;
}

COLORREF CCommandBarXPCtrl::GetMenuColor(int index) const {
    return index >= 0 && index < kCbrColorCount ? m_colors[index] : CLR_INVALID;
}

HIMAGELIST CCommandBarXPCtrl::SetImageList(HIMAGELIST images) {
    HIMAGELIST old = m_hImageList;
    m_hImageList = images;
    return old;
}

void CCommandBarXPCtrl::SetCommandImage(UINT command, int image) {
    if (image < 0) m_commandImages.erase(command);
    else m_commandImages[command] = image;
}

int CCommandBarXPCtrl::GetCommandImage(UINT command) const {
    const auto it = m_commandImages.find(command);
    return it == m_commandImages.end() ? -1 : it->second;
}

void CCommandBarXPCtrl::EnsureFont() {
    if (m_hMenuFont != nullptr) return;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    LOGFONTW lf = {};
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) lf = metrics.lfMenuFont;
    else ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    m_hMenuFont = ::CreateFontIndirectW(&lf);
    lf.lfWeight = FW_BOLD;
    m_hMenuFontBold = ::CreateFontIndirectW(&lf);
}

int CCommandBarXPCtrl::TrackPopupMenu(HMENU menu, UINT flags, int x, int y, LPTPMPARAMS params) {
    if (!IsWindow() || menu == nullptr || !::IsMenu(menu) || m_bTracking) return 0;
    EnsureFont();
    m_bTracking = true;
    ConvertMenu(menu);
    CCommandBarXPCtrl* outer = t_trackingBar;
    t_trackingBar = this;
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, MenuWindowHook, nullptr, ::GetCurrentThreadId());
    HHOOK outer_hook = t_hook;
    t_hook = hook;
    const int command =
        static_cast<int>(::TrackPopupMenuEx(menu, (flags | TPM_RETURNCMD) & ~TPM_NONOTIFY, x, y, m_hWnd, params));
    if (hook) ::UnhookWindowsHookEx(hook);
    t_hook = outer_hook;
    t_trackingBar = outer;
    RestoreMenus();
    m_bTracking = false;
    if (flags & TPM_RETURNCMD) return command;
    if (command != 0) ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return command != 0 ? TRUE : FALSE;
}

void CCommandBarXPCtrl::ConvertMenu(HMENU menu) {
    if (std::find(m_converted.begin(), m_converted.end(), menu) != m_converted.end()) return;
    m_converted.push_back(menu);
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_STRING;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) continue;
        if (mii.fType & MFT_OWNERDRAW) continue;  // drawn by its owner already
        std::wstring text;
        if (mii.cch > 0) {
            text.resize(mii.cch + 1);
            mii.dwTypeData = &text[0];
            mii.cch += 1;
            ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii);
            text.resize(wcslen(text.c_str()));
        }
        m_saved.push_back(SavedItem{menu, static_cast<UINT>(i), mii.fType, mii.dwItemData, text});
        auto record = std::make_unique<ItemRecord>();
        record->id = mii.wID;
        record->text = text;
        record->separator = (mii.fType & MFT_SEPARATOR) != 0;
        record->popup = mii.hSubMenu != nullptr;
        record->image = record->popup || record->separator ? -1 : GetCommandImage(mii.wID);
        MENUITEMINFOW set = {};
        set.cbSize = sizeof(set);
        set.fMask = MIIM_FTYPE | MIIM_DATA;
        set.fType = mii.fType | MFT_OWNERDRAW;
        set.dwItemData = reinterpret_cast<ULONG_PTR>(record.get());
        ::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &set);
        m_records.push_back(std::move(record));
    }
}

void CCommandBarXPCtrl::RestoreMenus() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (!::IsMenu(it->menu)) continue;
        MENUITEMINFOW set = {};
        set.cbSize = sizeof(set);
        set.fMask = MIIM_FTYPE | MIIM_DATA;
        set.fType = it->type;
        set.dwItemData = it->data;
        if (!(it->type & MFT_SEPARATOR)) {
            set.fMask |= MIIM_STRING;
            set.dwTypeData = const_cast<LPWSTR>(it->text.c_str());
        }
        ::SetMenuItemInfoW(it->menu, it->position, TRUE, &set);
    }
    m_saved.clear();
    m_records.clear();
    m_converted.clear();
}

LRESULT CCommandBarXPCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    EnsureFont();
    bHandled = FALSE;
    return 0;
}

LRESULT CCommandBarXPCtrl::OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
    if (m_bTracking) ConvertMenu(reinterpret_cast<HMENU>(wParam));
    bHandled = FALSE;
    return 0;
}

LRESULT CCommandBarXPCtrl::OnMeasureItem(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    const auto* record = reinterpret_cast<const ItemRecord*>(measure->itemData);
    if (measure->CtlType != ODT_MENU || record == nullptr || record->magic != kRecordMagic) {
        bHandled = FALSE;
        return 0;
    }
    if (record->separator) {
        measure->itemWidth = 0;
        measure->itemHeight = kSeparatorHeight;
        return TRUE;
    }
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, m_hMenuFontBold ? m_hMenuFontBold : m_hMenuFont);
    const size_t tab = record->text.find(L'\t');
    const std::wstring label = record->text.substr(0, tab);
    const std::wstring accel = tab == std::wstring::npos ? std::wstring() : record->text.substr(tab + 1);
    RECT r = {0, 0, 0, 0};
    ::DrawTextW(dc, label.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    int width = r.right - r.left;
    if (!accel.empty()) {
        RECT a = {0, 0, 0, 0};
        ::DrawTextW(dc, accel.c_str(), -1, &a, DT_CALCRECT | DT_SINGLELINE);
        width += 24 + (a.right - a.left);
    }
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    measure->itemWidth = static_cast<UINT>(kImageMargin + 10 + width + 20);
    measure->itemHeight = static_cast<UINT>(std::max<int>(kItemHeight, tm.tmHeight + 8));
    return TRUE;
}

LRESULT CCommandBarXPCtrl::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const auto* record = reinterpret_cast<const ItemRecord*>(draw->itemData);
    if (draw->CtlType != ODT_MENU || record == nullptr || record->magic != kRecordMagic) {
        bHandled = FALSE;
        return 0;
    }
    HDC dc = draw->hDC;
    RECT rc = draw->rcItem;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const bool disabled = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;

    FillSolid(dc, rc, m_colors[kCbrMenuBack]);
    RECT margin = {rc.left, rc.top, rc.left + kImageMargin, rc.bottom};
    FillSolid(dc, margin, m_colors[kCbrImageMargin]);
    if (record->separator) {
        RECT line = {rc.left + kImageMargin + 4, (rc.top + rc.bottom) / 2, rc.right - 2, (rc.top + rc.bottom) / 2 + 1};
        FillSolid(dc, line, m_colors[kCbrSeparator]);
        return TRUE;
    }
    if (selected) {
        RECT face = {rc.left + 1, rc.top, rc.right - 1, rc.bottom};
        FillSolid(dc, face, m_colors[kCbrSelectFill]);
        FrameSolid(dc, face, m_colors[kCbrSelectBorder]);
    }
    const int cy = (rc.top + rc.bottom) / 2;
    if (checked) {
        RECT box = {rc.left + 3, cy - 10, rc.left + kImageMargin - 3, cy + 10};
        FillSolid(dc, box, m_colors[selected ? kCbrCheckFillSelected : kCbrCheckFill]);
        FrameSolid(dc, box, m_colors[kCbrCheckBorder]);
        if (record->image < 0 || m_hImageList == nullptr) {
            HPEN pen = ::CreatePen(PS_SOLID, 2, m_colors[selected ? kCbrCheckMarkSelected : kCbrCheckMark]);
            HGDIOBJ old = ::SelectObject(dc, pen);
            const int x = rc.left + 8;
            ::MoveToEx(dc, x, cy, nullptr);
            ::LineTo(dc, x + 3, cy + 3);
            ::LineTo(dc, x + 9, cy - 4);
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
        }
    }
    if (record->image >= 0 && m_hImageList != nullptr) {
        int w = 16, h = 16;
        ImageList_GetIconSize(m_hImageList, &w, &h);
        const int x = rc.left + (kImageMargin - w) / 2, y = cy - h / 2;
        if (disabled) ImageList_DrawEx(m_hImageList, record->image, dc, x, y, w, h, CLR_NONE, CLR_DEFAULT, ILD_BLEND50);
        else ImageList_Draw(m_hImageList, record->image, dc, x, y, ILD_TRANSPARENT);
    }
    const size_t tab = record->text.find(L'\t');
    const std::wstring label = record->text.substr(0, tab);
    const std::wstring accel = tab == std::wstring::npos ? std::wstring() : record->text.substr(tab + 1);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_colors[disabled ? kCbrTextDisabled : kCbrText]);
    HGDIOBJ old_font = ::SelectObject(dc, (draw->itemState & ODS_DEFAULT) ? m_hMenuFontBold : m_hMenuFont);
    const UINT prefix = (draw->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    RECT text = {rc.left + kImageMargin + 8, rc.top, rc.right - 16, rc.bottom};
    ::DrawTextW(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
    if (!accel.empty()) ::DrawTextW(dc, accel.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    ::SelectObject(dc, old_font);
    return TRUE;
}

// Items drawn by the bar have no text for the system, so the bar finds their mnemonics.
LRESULT CCommandBarXPCtrl::OnMenuChar(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
    HMENU menu = reinterpret_cast<HMENU>(lParam);
    const wchar_t key = static_cast<wchar_t>(::towupper(LOWORD(wParam)));
    const int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_DATA | MIIM_STATE;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) continue;
        const auto* record = reinterpret_cast<const ItemRecord*>(mii.dwItemData);
        if (record == nullptr || record->magic != kRecordMagic || record->separator) continue;
        if ((mii.fState & MFS_DISABLED) == 0 && Mnemonic(record->text) == key) return MAKELRESULT(i, MNC_EXECUTE);
    }
    bHandled = FALSE;
    return 0;
}

LRESULT CCommandBarXPCtrl::OnCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    return ::SendMessageW(GetParent(), uMsg, wParam, lParam);
}

LRESULT CCommandBarXPCtrl::OnForwardToParent(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    return ::SendMessageW(GetParent(), uMsg, wParam, lParam);
}

}  // namespace WTL
