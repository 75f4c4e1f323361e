#include <skins/dui_controls.h>
#include <skins/dui_manager.h>

#include "dui_render.h"

#include <cwchar>

// ---- CLabelUI --------------------------------------------------------------------------------

CLabelUI::CLabelUI() { m_mouseEnabled = false; }

LPCWSTR CLabelUI::GetClass() const { return L"LabelUI"; }

LPVOID CLabelUI::GetInterface(LPCWSTR name) {
    return wcscmp(name, L"Label") == 0 ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"align") == 0) {
        m_textStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (wcscmp(value, L"center") == 0) m_textStyle |= DT_CENTER;
        else if (wcscmp(value, L"right") == 0) m_textStyle |= DT_RIGHT;
    } else if (wcscmp(name, L"valign") == 0) {
        m_textStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (wcscmp(value, L"top") == 0) m_textStyle |= DT_TOP;
        else if (wcscmp(value, L"bottom") == 0) m_textStyle |= DT_BOTTOM;
        else m_textStyle |= DT_VCENTER;
    } else if (wcscmp(name, L"multiline") == 0) {
        if (DuiParseBool(value)) {
            m_textStyle &= ~(DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            m_textStyle |= DT_WORDBREAK;
        } else {
            m_textStyle &= ~DT_WORDBREAK;
            m_textStyle |= DT_SINGLELINE | DT_END_ELLIPSIS;
        }
    } else if (wcscmp(name, L"textpadding") == 0) {
        m_textPadding = DuiParseRect(value);
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

void CLabelUI::DrawLabelText(HDC dc, DWORD color, int font, bool underline) {
    if (m_text.empty() || m_manager == nullptr) return;
    RECT rc = {m_pos.left + m_textPadding.left, m_pos.top + m_textPadding.top, m_pos.right - m_textPadding.right,
               m_pos.bottom - m_textPadding.bottom};
    HFONT hfont = underline ? m_manager->GetUnderlinedFont(font) : m_manager->GetFont(font);
    HGDIOBJ old = SelectObject(dc, hfont);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, dui::ToColorRef(m_enabled ? color : 0xFFA0A0A0));
    DrawTextW(dc, m_text.c_str(), -1, &rc, m_textStyle);
    SelectObject(dc, old);
}

void CLabelUI::PaintText(HDC dc) { DrawLabelText(dc, m_textColor, m_font, false); }

// ---- CTextUI ---------------------------------------------------------------------------------

LPCWSTR CTextUI::GetClass() const { return L"TextUI"; }

LPVOID CTextUI::GetInterface(LPCWSTR name) { return wcscmp(name, L"Text") == 0 ? this : CLabelUI::GetInterface(name); }

void CTextUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"link") == 0) {
        m_link = DuiParseBool(value);
        m_mouseEnabled = m_link;
    } else if (wcscmp(name, L"hottextcolor") == 0) {
        m_hotTextColor = DuiParseColor(value);
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}

void CTextUI::DoEvent(TEventUI& event) {
    if (!m_link || !m_enabled) return CLabelUI::DoEvent(event);
    switch (event.Type) {
        case DUIEVENT_MOUSEENTER:
            m_hot = true;
            Invalidate();
            break;
        case DUIEVENT_MOUSELEAVE:
            m_hot = false;
            Invalidate();
            break;
        case DUIEVENT_SETCURSOR:
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            break;
        case DUIEVENT_BUTTONDOWN:
        case DUIEVENT_DBLCLICK:
            m_pressed = true;
            break;
        case DUIEVENT_BUTTONUP:
            if (m_pressed && PtInRect(&m_pos, event.ptMouse) && m_manager) {
                m_pressed = false;
                m_manager->SendNotify(this, L"link");
                return;
            }
            m_pressed = false;
            break;
        default:
            CLabelUI::DoEvent(event);
    }
}

void CTextUI::PaintText(HDC dc) {
    const bool hot = m_link && m_hot;
    DrawLabelText(dc, hot && m_hotTextColor ? m_hotTextColor : m_textColor, m_font, hot);
}

// ---- CButtonUI -------------------------------------------------------------------------------

CButtonUI::CButtonUI() {
    m_mouseEnabled = true;
    m_focusable = true;
    m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
}

LPCWSTR CButtonUI::GetClass() const { return L"ButtonUI"; }

LPVOID CButtonUI::GetInterface(LPCWSTR name) {
    return wcscmp(name, L"Button") == 0 ? this : CLabelUI::GetInterface(name);
}

void CButtonUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"normalimage") == 0) m_normalImage = value;
    else if (wcscmp(name, L"hotimage") == 0) m_hotImage = value;
    else if (wcscmp(name, L"pushedimage") == 0) m_pushedImage = value;
    else if (wcscmp(name, L"disabledimage") == 0) m_disabledImage = value;
    else if (wcscmp(name, L"hotbkcolor") == 0) m_hotBkColor = DuiParseColor(value);
    else if (wcscmp(name, L"pushedbkcolor") == 0) m_pushedBkColor = DuiParseColor(value);
    else if (wcscmp(name, L"hottextcolor") == 0) m_hotTextColor = DuiParseColor(value);
    else CLabelUI::SetAttribute(name, value);
}

bool CButtonUI::Activate() {
    if (!m_enabled || !m_visible) return false;
    if (m_manager) m_manager->SendNotify(this, L"click");
    return true;
}

void CButtonUI::DoEvent(TEventUI& event) {
    if (!m_enabled) return CLabelUI::DoEvent(event);
    switch (event.Type) {
        case DUIEVENT_MOUSEENTER:
            m_hot = true;
            Invalidate();
            break;
        case DUIEVENT_MOUSELEAVE:
            m_hot = false;
            Invalidate();
            break;
        case DUIEVENT_BUTTONDOWN:
        case DUIEVENT_DBLCLICK:
            m_pushed = true;
            Invalidate();
            break;
        case DUIEVENT_BUTTONUP: {
            const bool wasPushed = m_pushed;
            m_pushed = false;
            Invalidate();
            if (wasPushed && PtInRect(&m_pos, event.ptMouse)) Activate();
            break;
        }
        case DUIEVENT_SETCURSOR:
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            break;
        default:
            CLabelUI::DoEvent(event);
    }
}

void CButtonUI::PaintBkColor(HDC dc) {
    DWORD color = m_bkColor;
    if (m_enabled && m_pushed && m_pushedBkColor) color = m_pushedBkColor;
    else if (m_enabled && m_hot && m_hotBkColor) color = m_hotBkColor;
    dui::FillArgb(dc, m_pos, color);
}

void CButtonUI::PaintStatusImage(HDC dc) {
    const std::wstring* image = &m_normalImage;
    if (!m_enabled && !m_disabledImage.empty()) image = &m_disabledImage;
    else if (m_pushed && !m_pushedImage.empty()) image = &m_pushedImage;
    else if (m_hot && !m_hotImage.empty()) image = &m_hotImage;
    if (!image->empty()) DrawImage(dc, *image);
}

void CButtonUI::PaintText(HDC dc) {
    DrawLabelText(dc, m_hot && m_hotTextColor ? m_hotTextColor : m_textColor, m_font, false);
}

// ---- COptionUI -------------------------------------------------------------------------------

COptionUI::~COptionUI() {
    if (m_manager && !m_group.empty()) m_manager->RemoveOptionGroup(m_group.c_str(), this);
}

LPCWSTR COptionUI::GetClass() const { return L"OptionUI"; }

LPVOID COptionUI::GetInterface(LPCWSTR name) {
    return wcscmp(name, L"Option") == 0 ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    if (wcscmp(name, L"group") == 0) {
        if (m_manager && !m_group.empty()) m_manager->RemoveOptionGroup(m_group.c_str(), this);
        m_group = value;
        if (m_manager && !m_group.empty()) m_manager->AddOptionGroup(m_group.c_str(), this);
    } else if (wcscmp(name, L"selected") == 0) {
        m_selected = DuiParseBool(value);
    } else if (wcscmp(name, L"selectedimage") == 0) {
        m_selectedImage = value;
    } else if (wcscmp(name, L"selectedbkcolor") == 0) {
        m_selectedBkColor = DuiParseColor(value);
    } else if (wcscmp(name, L"selectedtextcolor") == 0) {
        m_selectedTextColor = DuiParseColor(value);
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    if (m_manager && m_manager != manager && !m_group.empty()) m_manager->RemoveOptionGroup(m_group.c_str(), this);
    const bool joins = manager && manager != m_manager && !m_group.empty();
    CButtonUI::SetManager(manager, parent);
    if (joins) manager->AddOptionGroup(m_group.c_str(), this);
}

void COptionUI::Selected(bool selected, bool notify) {
    if (m_selected == selected) return;
    m_selected = selected;
    if (selected && m_manager && !m_group.empty()) {
        CControlUI* others[64];
        const int count = m_manager->GetOptionGroup(m_group.c_str(), others, 64);
        for (int i = 0; i < count; ++i)
            if (others[i] != this) static_cast<COptionUI*>(others[i])->Selected(false, false);
    }
    Invalidate();
    if (notify && m_manager) m_manager->SendNotify(this, L"selectchanged");
}

bool COptionUI::Activate() {
    if (!m_enabled || !m_visible) return false;
    if (m_group.empty()) Selected(!m_selected);
    else Selected(true);
    return true;
}

void COptionUI::PaintBkColor(HDC dc) {
    if (m_selected && m_selectedBkColor) dui::FillArgb(dc, m_pos, m_selectedBkColor);
    else CButtonUI::PaintBkColor(dc);
}

void COptionUI::PaintStatusImage(HDC dc) {
    if (m_selected && !m_selectedImage.empty()) DrawImage(dc, m_selectedImage);
    else CButtonUI::PaintStatusImage(dc);
}

void COptionUI::PaintText(HDC dc) {
    if (m_selected && m_selectedTextColor) DrawLabelText(dc, m_selectedTextColor, m_font, false);
    else CButtonUI::PaintText(dc);
}
