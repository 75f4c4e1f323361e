#include <skins/dui_control.h>
#include <skins/dui_manager.h>

#include "dui_render.h"

#include <cwchar>
#include <cwctype>

DWORD DuiParseColor(LPCWSTR value) {
    if (value == nullptr) return 0;
    while (*value == L' ' || *value == L'#') ++value;
    const size_t digits = wcslen(value);
    DWORD color = static_cast<DWORD>(wcstoul(value, nullptr, 16));
    if (digits <= 6) color |= 0xFF000000u;
    return color;
}

RECT DuiParseRect(LPCWSTR value) {
    RECT rc = {0, 0, 0, 0};
    if (value) swscanf(value, L"%ld,%ld,%ld,%ld", &rc.left, &rc.top, &rc.right, &rc.bottom);
    return rc;
}

bool DuiParseBool(LPCWSTR value) {
    return value != nullptr && (_wcsicmp(value, L"true") == 0 || wcscmp(value, L"1") == 0);
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    if (m_manager) m_manager->ReapObjects(this);
}

LPCWSTR CControlUI::GetClass() const { return L"ControlUI"; }

LPVOID CControlUI::GetInterface(LPCWSTR name) { return wcscmp(name, L"Control") == 0 ? this : nullptr; }

void CControlUI::SetText(LPCWSTR text) {
    m_text = text ? text : L"";
    Invalidate();
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    m_manager = manager;
    m_parent = parent;
}

void CControlUI::SetPos(RECT rc) {
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    Invalidate();
    m_pos = rc;
    Invalidate();
}

void CControlUI::SetFixedWidth(int cx) {
    m_fixedWidth = cx < 0 ? 0 : cx;
    if (m_manager) m_manager->NeedUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    m_fixedHeight = cy < 0 ? 0 : cy;
    if (m_manager) m_manager->NeedUpdate();
}

void CControlUI::SetVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    if (m_manager) {
        if (!visible) m_manager->ReapObjects(this);
        m_manager->NeedUpdate();
    }
}

void CControlUI::SetEnabled(bool enabled) {
    m_enabled = enabled;
    Invalidate();
}

bool CControlUI::IsFocused() const { return m_manager && m_manager->GetFocus() == this; }

void CControlUI::SetBkColor(DWORD argb) {
    m_bkColor = argb;
    Invalidate();
}

void CControlUI::SetBkImage(LPCWSTR image) {
    m_bkImage = image ? image : L"";
    Invalidate();
}

void CControlUI::SetTextColor(DWORD argb) {
    m_textColor = argb;
    Invalidate();
}

void CControlUI::SetFont(int index) {
    m_font = index;
    Invalidate();
}

void CControlUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"name") == 0) SetName(value);
    else if (wcscmp(name, L"text") == 0) m_text = value;
    else if (wcscmp(name, L"pos") == 0) {
        m_fixedPos = DuiParseRect(value);
        m_fixedWidth = m_fixedPos.right - m_fixedPos.left;
        m_fixedHeight = m_fixedPos.bottom - m_fixedPos.top;
    } else if (wcscmp(name, L"float") == 0) m_float = DuiParseBool(value);
    else if (wcscmp(name, L"width") == 0) m_fixedWidth = _wtoi(value);
    else if (wcscmp(name, L"height") == 0) m_fixedHeight = _wtoi(value);
    else if (wcscmp(name, L"padding") == 0) m_padding = DuiParseRect(value);
    else if (wcscmp(name, L"bkcolor") == 0) m_bkColor = DuiParseColor(value);
    else if (wcscmp(name, L"bkimage") == 0) m_bkImage = value;
    else if (wcscmp(name, L"bordercolor") == 0) m_borderColor = DuiParseColor(value);
    else if (wcscmp(name, L"bordersize") == 0) m_borderSize = _wtoi(value);
    else if (wcscmp(name, L"textcolor") == 0) m_textColor = DuiParseColor(value);
    else if (wcscmp(name, L"font") == 0) m_font = _wtoi(value);
    else if (wcscmp(name, L"visible") == 0) m_visible = DuiParseBool(value);
    else if (wcscmp(name, L"enabled") == 0) m_enabled = DuiParseBool(value);
    else if (wcscmp(name, L"mouse") == 0) m_mouseEnabled = DuiParseBool(value);
    else if (wcscmp(name, L"focusable") == 0) m_focusable = DuiParseBool(value);
}

// name="value" pairs separated by blanks; values may hold blanks and single quotes.
void CControlUI::ApplyAttributeList(LPCWSTR list) {
    if (list == nullptr) return;
    const wchar_t* p = list;
    for (;;) {
        while (iswspace(*p)) ++p;
        if (*p == 0) return;
        const wchar_t* nameStart = p;
        while (*p && *p != L'=' && !iswspace(*p)) ++p;
        std::wstring name(nameStart, p);
        while (iswspace(*p)) ++p;
        if (*p != L'=') return;
        ++p;
        while (iswspace(*p)) ++p;
        if (*p != L'"') return;
        const wchar_t* valueStart = ++p;
        while (*p && *p != L'"') ++p;
        std::wstring value(valueStart, p);
        if (*p != L'"') return;
        ++p;
        SetAttribute(name.c_str(), value.c_str());
    }
}

CControlUI* CControlUI::FindControlByName(LPCWSTR name) { return name != nullptr && m_name == name ? this : nullptr; }

CControlUI* CControlUI::FindControlAt(POINT pt) {
    if (!m_visible || !m_mouseEnabled || !PtInRect(&m_pos, pt)) return nullptr;
    return this;
}

void CControlUI::Invalidate() {
    if (m_manager && m_visible) m_manager->Invalidate(m_pos);
}

void CControlUI::DoPaint(HDC dc, const RECT& paint) {
    RECT overlap;
    if (!IntersectRect(&overlap, &paint, &m_pos)) return;
    PaintBkColor(dc);
    PaintBkImage(dc);
    PaintStatusImage(dc);
    PaintText(dc);
    PaintBorder(dc);
}

void CControlUI::PaintBkColor(HDC dc) { dui::FillArgb(dc, m_pos, m_bkColor); }

void CControlUI::PaintBkImage(HDC dc) {
    if (!m_bkImage.empty()) DrawImage(dc, m_bkImage);
}

void CControlUI::PaintBorder(HDC dc) {
    if (m_borderSize > 0) dui::FrameArgb(dc, m_pos, m_borderColor, m_borderSize);
}

bool CControlUI::DrawImage(HDC dc, const std::wstring& image) {
    return dui::DrawImageDescription(dc, m_manager, m_pos, image);
}

void CControlUI::DoEvent(TEventUI& event) {
    if (event.Type == DUIEVENT_SETFOCUS || event.Type == DUIEVENT_KILLFOCUS) Invalidate();
}
