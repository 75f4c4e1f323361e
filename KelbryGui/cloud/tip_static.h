// The tip line of the system report: a framed white box with a text whose bracketed part
// shows in red ("目前有[30%]的人比您的WINDOWS系统先进！").
#pragma once
#include "controls/text_automation.h"
#include "controls/window_bases.h"

#include <string>

class CTipStatic : public CDoubleBufferWindowImplSafe<CTipStatic> {
public:
    // Shares the pie's window class.
    DECLARE_WND_CLASS_EX(L"WTL_PieStatic", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    CTipStatic() = default;
    ~CTipStatic() override;

    void SetText(LPCWSTR text) { text_ = text ? text : L""; }  // no redraw
    const std::wstring& GetText() const { return text_; }
    // Takes the frame picture (32-bit with alpha); the control deletes it.
    void SetFramePicture(HBITMAP picture);
    void SetFont(HFONT font) { font_ = font; }  // not owned

    void DoPaint(WTL::CDCHandle dc);
    // The text as it shows, without the brackets that mark its red part.
    std::wstring AutomationText() const;

    BEGIN_MSG_MAP_EX(CTipStatic)
        TEXT_AUTOMATION_HANDLERS()
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe<CTipStatic>)
    END_MSG_MAP()
    TEXT_AUTOMATION_METHODS()

private:
    void DrawFrame(HDC dc, const RECT& C);

    std::wstring text_;
    HBITMAP frame_ = nullptr;  // owned
    HFONT font_ = nullptr;
};
