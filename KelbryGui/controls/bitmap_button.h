// The bitmap push button of the detail dialogs and the scan page: an image with the normal
// state in its upper half and the hover state in its lower half, blended over the parent's
// background, with the button text and a tooltip.
//
// Use: SubclassWindow(button); SetImage, SetTextColor, SetTextIndent; SetToolTipText; InitButton.
#pragma once

#include <atlwtl/atlwtl.h>

#include <string>

class CBitmapBtnEx : public ATL::CWindowImpl<CBitmapBtnEx, WTL::CButton> {
public:
    static constexpr int kMaxToolTipText = 299;

    CBitmapBtnEx() = default;
    ~CBitmapBtnEx() override;

    // The image stays the owner's (32 bits per pixel with alpha).
    void SetImage(HBITMAP image) { image_ = image; }
    void SetTextColor(COLORREF color) { textColor_ = color; }
    // How far right of the client area's left side the text area begins.
    void SetTextIndent(int indent) { textIndent_ = indent; }

    // Owner-drawn from now on, with a tooltip: the text set before, or else the window text.
    // The tooltip window comes with the first mouse message.
    void InitButton();
    // The tooltip text; an empty text leaves the button without a tooltip.
    void SetToolTipText(LPCWSTR text);

    const std::wstring& GetToolTipText() const { return toolTipText_; }
    HWND GetToolTipWindow() const { return toolTip_; }
    bool IsMouseOver() const { return tracked_; }

    BEGIN_MSG_MAP(CBitmapBtnEx)
        MESSAGE_RANGE_HANDLER(WM_MOUSEFIRST, WM_MOUSELAST, OnMouseRelay)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnButton)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnButton)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    LRESULT OnMouseRelay(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnButton(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    void EnsureToolTip();
    void PaintInto(HDC dc, const RECT& client);
    void Repaint();

    HBITMAP image_ = nullptr;
    bool tracked_ = false;
    bool initialised_ = false;
    HWND toolTip_ = nullptr;
    std::wstring toolTipText_;
    COLORREF textColor_ = 0;
    int textIndent_ = 0;
    HBRUSH background_ = nullptr;
};
