// The base of every DirectUI control: a named rectangle inside a page window that paints a
// background colour, a background image, a border and a text, and takes part in layout.
#pragma once

#include "dui_base.h"

class DUI_API CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();

    // The class name ("ControlUI", "ButtonUI", ...) and the interface lookup by short name
    // ("Control", "Container", "Button", ...); nullptr for an interface the control lacks.
    virtual LPCWSTR GetClass() const;
    virtual LPVOID GetInterface(LPCWSTR name);

    const std::wstring& GetName() const { return m_name; }
    void SetName(LPCWSTR name) { m_name = name ? name : L""; }
    virtual std::wstring GetText() const { return m_text; }
    virtual void SetText(LPCWSTR text);

    CPaintManagerUI* GetManager() const { return m_manager; }
    CControlUI* GetParent() const { return m_parent; }
    // Attaches the control (and, for containers, its children) to a page's paint manager.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);

    // ---- Layout -----------------------------------------------------------------------------
    const RECT& GetPos() const { return m_pos; }
    virtual void SetPos(RECT rc);
    int GetFixedWidth() const { return m_fixedWidth; }
    int GetFixedHeight() const { return m_fixedHeight; }
    void SetFixedWidth(int cx);
    void SetFixedHeight(int cy);
    // A floating control is placed at its fixed rectangle, relative to its parent's top-left.
    bool IsFloat() const { return m_float; }
    const RECT& GetFixedXY() const { return m_fixedPos; }
    const RECT& GetPadding() const { return m_padding; }
    bool IsVisible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    // Whether a click gives the control the focus (buttons and options do).
    virtual bool IsFocusable() const { return m_focusable; }
    bool IsFocused() const;
    // Whether the control is found under the mouse (and so receives mouse events).
    bool IsMouseEnabled() const { return m_mouseEnabled; }

    // ---- Look -------------------------------------------------------------------------------
    DWORD GetBkColor() const { return m_bkColor; }
    void SetBkColor(DWORD argb);
    const std::wstring& GetBkImage() const { return m_bkImage; }
    // An image description: a file name relative to the program's folder, or
    // "file='...' source='l,t,r,b' dest='l,t,r,b'" (source: the part of the file to draw;
    // dest: where inside the control, by default all of it).
    void SetBkImage(LPCWSTR image);
    DWORD GetBorderColor() const { return m_borderColor; }
    DWORD GetTextColor() const { return m_textColor; }
    void SetTextColor(DWORD argb);
    int GetFont() const { return m_font; }
    void SetFont(int index);

    // Sets one attribute of the page file by its name; unknown names are ignored.
    virtual void SetAttribute(LPCWSTR name, LPCWSTR value);
    void ApplyAttributeList(LPCWSTR list);  // name="value" pairs, as in the file's "default" rules

    // ---- Finding ----------------------------------------------------------------------------
    virtual CControlUI* FindControlByName(LPCWSTR name);
    // The innermost visible control under the point that takes the mouse.
    virtual CControlUI* FindControlAt(POINT pt);

    // ---- Painting and input -----------------------------------------------------------------
    void Invalidate();
    virtual void DoPaint(HDC dc, const RECT& paint);
    virtual void PaintBkColor(HDC dc);
    virtual void PaintBkImage(HDC dc);
    virtual void PaintStatusImage(HDC dc) {}
    virtual void PaintText(HDC dc) {}
    virtual void PaintBorder(HDC dc);
    virtual void DoEvent(TEventUI& event);
    // Draws an image description into the control's rectangle.
    bool DrawImage(HDC dc, const std::wstring& image);

    // Free for the page's own use.
    UINT_PTR GetTag() const { return m_tag; }
    void SetTag(UINT_PTR tag) { m_tag = tag; }

protected:
    CPaintManagerUI* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    std::wstring m_name;
    std::wstring m_text;
    RECT m_pos = {0, 0, 0, 0};
    RECT m_fixedPos = {0, 0, 0, 0};
    RECT m_padding = {0, 0, 0, 0};
    int m_fixedWidth = 0;
    int m_fixedHeight = 0;
    bool m_float = false;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_focusable = false;
    bool m_mouseEnabled = true;
    DWORD m_bkColor = 0;  // ARGB; alpha 0 means none
    DWORD m_borderColor = 0;
    int m_borderSize = 0;
    DWORD m_textColor = 0xFF000000;
    int m_font = -1;  // -1: the page's default font
    std::wstring m_bkImage;
    UINT_PTR m_tag = 0;
};

// Helpers for the attribute texts of page files.
DUI_API DWORD DuiParseColor(LPCWSTR value);  // "#AARRGGBB" or "#RRGGBB" (opaque)
DUI_API RECT DuiParseRect(LPCWSTR value);    // "l,t,r,b"
DUI_API bool DuiParseBool(LPCWSTR value);    // "true" / "1"
