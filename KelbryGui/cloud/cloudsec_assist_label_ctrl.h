// The skinned label of the cloud pages: emblems, progress lines, file panels and the texts of
// the global-scan pages, the result tip and the defense popup. It paints over a copy of its
// parent's background, so it blends into gradients and pictures, and shows one of four
// contents, chosen when it is constructed.
#pragma once
#include "controls/rich_text.h"
#include "controls/text_automation.h"
#include "controls/window_bases.h"

#include <string>

class CCloudsecAssistLabelCtrl
    : public CDoubleBufferWindowImplSafe<CCloudsecAssistLabelCtrl, WTL::CStaticT<ATL::CWindow>> {
public:
    enum Mode { kPicture = 0, kPlainText = 1, kPictureWithTexts = 2, kFormattedText = 3 };

    DECLARE_WND_SUPERCLASS_EX(L"WTL_cloudsec_assist_label_ctrl", L"STATIC", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                              COLOR_WINDOW)

    explicit CCloudsecAssistLabelCtrl(int mode);
    ~CCloudsecAssistLabelCtrl() override;

    // Style 0 means WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
    HWND Create(HWND parent, const RECT& rect, DWORD style = 0, UINT id = 0);

    // Mode 2 shows both texts; the other modes only the first. Repaints only on a change.
    void SetLabelText(LPCWSTR text1, LPCWSTR text2 = nullptr);
    // A private copy of the picture; the caller keeps its own. SetBitmap sizes the client area
    // to the picture when the copy succeeds; SetBackgroundBitmap replaces the picture (with
    // nothing when the copy fails) and keeps the size.
    void SetBitmap(HBITMAP bitmap);
    void SetBackgroundBitmap(HBITMAP bitmap);
    // Mode 1 only.
    void SetTextColor(COLORREF color) { textColor_ = color; }
    void SetDrawTextFormat(UINT format) { format_ = format; }

    int GetMode() const { return mode_; }
    const std::wstring& GetText1() const { return text1_; }
    const std::wstring& GetText2() const { return text2_; }
    HBITMAP GetBitmap() const { return bitmap_; }
    // What the label shows: its texts without their tags (mode 2: both, one per line).
    std::wstring AutomationText() const;

    void DoPaint(WTL::CDCHandle dc);

    BEGIN_MSG_MAP_EX(CCloudsecAssistLabelCtrl)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
        MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
        MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
        TEXT_AUTOMATION_HANDLERS()
        CHAIN_MSG_MAP(CDoubleBufferWindowImplSafe)
    END_MSG_MAP()
    TEXT_AUTOMATION_METHODS()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL&);
    void ReplaceBitmap(HBITMAP copy);
    void PaintBackground(HDC dc, const RECT& rect);

    const int mode_;
    HBRUSH background_ = nullptr;  // owned
    HBITMAP bitmap_ = nullptr;     // owned copy
    HFONT font_ = nullptr;         // not owned
    std::wstring text1_;
    CRichTextRender renderer1_;
    COLORREF textColor_ = RGB(0, 0, 0);
    UINT format_ = DT_NOPREFIX | DT_SINGLELINE;
    std::wstring text2_;
    CRichTextRender renderer2_;
};
