// A legend entry of the system report: a small box in the slice's colour and its text.
#pragma once
#include "controls/window_bases.h"

#include <string>

class CCheckBoxLable : public CDoubleBufferWindowImplSafe<CCheckBoxLable> {
public:
    DECLARE_WND_CLASS_EX(L"WTL_CheckBoxLable", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    CCheckBoxLable() = default;
    ~CCheckBoxLable() override = default;

    void SetText(LPCWSTR text) { text_ = text ? text : L""; }  // no redraw
    const std::wstring& GetText() const { return text_; }
    void SetBoxColour(COLORREF colour) { boxColour_ = colour; }
    COLORREF GetBoxColour() const { return boxColour_; }
    void SetFont(HFONT font) { font_ = font; }  // not owned

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCheckBoxLable)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CCheckBoxLable>)
    END_MSG_MAP()

private:
    std::wstring text_;
    COLORREF boxColour_ = RGB(255, 255, 255);
    HFONT font_ = nullptr;
};
