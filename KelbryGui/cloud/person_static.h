// A person bar of the co-scan: "相同人数(45%)" over up to ten person icons per row, one for
// every ten percent (rounded).
#pragma once
#include "cloud/skin_handles.h"
#include "controls/window_bases.h"

#include <string>

class CPersonStatic : public CDoubleBufferWindowImplSafe<CPersonStatic> {
public:
    DECLARE_WND_CLASS_EX(L"TorvanePersonStatic", CS_DBLCLKS, COLOR_WINDOW)

    CPersonStatic() = default;
    ~CPersonStatic() override = default;

    // Stores the value and repaints at once.
    void SetValue(int value);
    int GetValue() const { return value_; }
    void SetName(LPCWSTR name) { name_ = name ? name : L""; }
    const std::wstring& GetName() const { return name_; }
    void SetTextColour(COLORREF colour) { textColour_ = colour; }
    void SetFont(HFONT font) { font_ = font; }  // not owned: the page's bold font
    // Takes the icon (a 32-bit picture with alpha); the bar deletes it.
    void SetIcon(HBITMAP icon) { icon_.Reset(icon); }

    // Icons shown for a value: one per ten, plus one when the rest is 5 or more.
    static int IconCount(int value);

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CPersonStatic)
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CPersonStatic>)
    END_MSG_MAP()

private:
    int value_ = 100;
    COLORREF textColour_ = RGB(102, 102, 102);
    OwnedBitmap icon_;
    std::wstring name_;
    HFONT font_ = nullptr;
};
