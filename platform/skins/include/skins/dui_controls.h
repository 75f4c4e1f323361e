// The page controls: the label (a text), the text (a label that can act as a link), the
// button (a label with state images and the "click" notification) and the option (a button
// that is selected or not, alone or in a group, with the "selectchanged" notification).
#pragma once

#include "dui_control.h"

class DUI_API CLabelUI : public CControlUI {
public:
    CLabelUI();
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    void PaintText(HDC dc) override;
    UINT GetTextStyle() const { return m_textStyle; }

protected:
    // The text in a colour and font, inside the control less its text padding.
    void DrawLabelText(HDC dc, DWORD color, int font, bool underline);
    UINT m_textStyle = DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX;
    RECT m_textPadding = {0, 0, 0, 0};
};

// With link="true" the text shows a hand cursor, is underlined under the mouse and sends
// "link" when clicked.
class DUI_API CTextUI : public CLabelUI {
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    void DoEvent(TEventUI& event) override;
    void PaintText(HDC dc) override;
    bool IsLink() const { return m_link; }

private:
    bool m_link = false;
    bool m_hot = false;
    bool m_pressed = false;
    DWORD m_hotTextColor = 0;
};

class DUI_API CButtonUI : public CLabelUI {
public:
    CButtonUI();
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC dc) override;
    void PaintStatusImage(HDC dc) override;
    void PaintText(HDC dc) override;
    // What a click does: "click" for a button.
    virtual bool Activate();
    bool IsHot() const { return m_hot; }
    bool IsPushed() const { return m_pushed; }

protected:
    bool m_hot = false;
    bool m_pushed = false;
    DWORD m_hotBkColor = 0;
    DWORD m_pushedBkColor = 0;
    DWORD m_hotTextColor = 0;
    std::wstring m_normalImage, m_hotImage, m_pushedImage, m_disabledImage;
};

class DUI_API COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    bool IsSelected() const { return m_selected; }
    // Selecting one option of a group deselects the others quietly; "selectchanged" goes out
    // for this option when its state changed and `notify` is set.
    void Selected(bool selected, bool notify = true);
    const std::wstring& GetGroup() const { return m_group; }
    // An option of a group only becomes selected; a lone option toggles.
    bool Activate() override;
    void PaintBkColor(HDC dc) override;
    void PaintStatusImage(HDC dc) override;
    void PaintText(HDC dc) override;

private:
    bool m_selected = false;
    std::wstring m_group;
    std::wstring m_selectedImage;
    DWORD m_selectedBkColor = 0;
    DWORD m_selectedTextColor = 0;
};
