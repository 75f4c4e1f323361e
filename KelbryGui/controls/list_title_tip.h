// The list control's two pop-up helpers: the title tip, which shows the whole text of a cut-off
// cell over the cell, and the red insertion arrows shown while a column header is dragged.
#pragma once
#include <atlwtl/atlwtl.h>

#include <string>

typedef ATL::CWinTraits<WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW> CTitleTipTraits;

class CTitleTip : public ATL::CWindowImpl<CTitleTip, ATL::CWindow, CTitleTipTraits> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneListTitleTip", CS_SAVEBITS | CS_DBLCLKS, COLOR_INFOBK)

    // Sets the tip up anew for the list with the given colours and font (the tip keeps its own
    // copy of the font); an existing window goes. The window and its tooltip are made when the
    // tip is first shown: most lists never show one. FALSE when the font cannot be copied.
    BOOL Prepare(HWND list, COLORREF background, COLORREF text, HFONT font);
    void DestroyTip();

    // Shows the text over the rectangle (screen coordinates) when it does not fit in it;
    // FALSE (and hidden) when it fits or the window cannot be made. The row's tip text, when
    // given, is the tip's tooltip.
    BOOL Show(const RECT& rect, const std::wstring& text, const std::wstring& rowTip);
    void Hide();
    bool IsShown() const { return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd); }
    const std::wstring& Text() const { return text_; }
    HWND List() const { return list_; }

    BEGIN_MSG_MAP(CTitleTip)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouse)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
    END_MSG_MAP()

    ~CTitleTip() override;

    // Whether the rounded themed look is drawn (uxtheme present and the flag set).
    static bool ThemeLibraryPresent();
    bool themed_ = true;

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&);
    void Paint(HDC dc);
    void ForwardToList(UINT message, WPARAM wParam, POINT screen);
    bool MakeWindow();

    HWND list_ = nullptr;
    std::wstring text_;
    COLORREF background_ = 0;
    COLORREF textColour_ = 0;
    COLORREF outerBorder_ = RGB(118, 118, 118);
    COLORREF innerBorder_ = RGB(255, 255, 255);
    COLORREF top_ = RGB(255, 255, 255);
    COLORREF bottom_ = RGB(228, 229, 240);
    HFONT font_ = nullptr;
    HWND tooltip_ = nullptr;
};

typedef ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0> CDropArrowsTraits;

class CDropArrows : public ATL::CWindowImpl<CDropArrows, ATL::CWindow, CDropArrowsTraits> {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneListDropArrows", 0, -1)

    // Sets the arrows up anew for the owner: a disabled pop-up tool window 12 wide and length
    // high, cut to a downward arrow at the top and an upward one at the bottom, made when they
    // are first shown (a header drag); an existing window goes.
    void Prepare(HWND owner, int length);
    void DestroyArrows();
    // Moves the arrows so that they point at x (screen) from above and below the band whose
    // vertical centre is at centreY (screen); shown without activation. Nothing when the
    // window cannot be made.
    void ShowAt(int x, int centreY);
    void Hide();
    bool IsShown() const { return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd); }
    int Length() const { return length_; }

    BEGIN_MSG_MAP(CDropArrows)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    ~CDropArrows() override;

private:
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    void Fill(HDC dc);
    bool MakeWindow();

    HWND owner_ = nullptr;
    HBRUSH brush_ = nullptr;
    HRGN region_ = nullptr;
    bool vertical_ = true;
    int length_ = 0;
};
