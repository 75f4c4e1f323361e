#include "cloud/cloudsec_assist_label_ctrl.h"

#include "controls/drawing_helpers.h"

namespace {

constexpr DWORD kDefaultStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x56000000
constexpr LONG_PTR kUserData = 11;  // the skin's mark on the program's own static controls
constexpr int kNineGridBorder = 30;
constexpr int kTextInsetX = 30, kTextInsetY = 10;

HBITMAP CopyBitmap(HBITMAP bitmap) {
    if (bitmap == nullptr) return nullptr;
    // Zero for width and height keeps the original size. The copy is the label's own, so the
    // caller may delete its bitmap afterwards.
    return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

// Both DrawNineGridImage and AlphaBlend read the picture from a memory DC.
class SelectedBitmap {
public:
    // GDI lets a bitmap be selected into only one DC at a time, so these objects live just for the
    // block that draws.
    SelectedBitmap(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
        if (dc_ != nullptr) old_ = SelectObject(dc_, bitmap);
    }
    ~SelectedBitmap() {
        if (dc_ == nullptr) return;
        // The bitmap must leave the DC before ReplaceBitmap or the destructor deletes it, because
        // GDI does not delete a selected bitmap. Copying is disabled above since two owners would
        // delete the same DC.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

CCloudsecAssistLabelCtrl::CCloudsecAssistLabelCtrl(int mode) : mode_(mode) {}

// The font is not deleted: it came from the parent or from WM_SETFONT and belongs to the sender.
CCloudsecAssistLabelCtrl::~CCloudsecAssistLabelCtrl() {
    renderer1_.Clear();
    renderer2_.Clear();
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (background_ != nullptr) DeleteObject(background_);
}

HWND CCloudsecAssistLabelCtrl::Create(HWND parent, const RECT& rect, DWORD style, UINT id) {
    RECT area = rect;
    return CDoubleBufferWindowImplSafe::Create(parent, &area, nullptr, style != 0 ? style : kDefaultStyle, 0, id);
}

void CCloudsecAssistLabelCtrl::SetLabelText(LPCWSTR text1, LPCWSTR text2) {
    const std::wstring first = text1 != nullptr ? text1 : L"";
    bool changed = first != text1_;
    // Only this mode has a second text; the others ignore text2. Null counts as empty, and a call
    // that changes nothing ends without a repaint.
    if (mode_ == kPictureWithTexts) {
        const std::wstring second = text2 != nullptr ? text2 : L"";
        changed = changed || second != text2_;
        if (changed) text2_ = second;
    }
    if (!changed) return;
    text1_ = first;
    if (m_hWnd != nullptr && IsWindow()) InvalidateRect(nullptr, TRUE);
}

// Takes over the bitmap it is given, which must therefore be a copy made by CopyBitmap and not the
// caller's own handle. Null leaves the label without a picture.
void CCloudsecAssistLabelCtrl::ReplaceBitmap(HBITMAP copy) {
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    bitmap_ = copy;
}

void CCloudsecAssistLabelCtrl::SetBitmap(HBITMAP bitmap) {
    // When the copy fails or the argument is null, the old picture stays, and the window is still
    // fitted to it. SetBackgroundBitmap differs: there null removes the picture, and the window
    // keeps its size.
    if (HBITMAP copy = CopyBitmap(bitmap)) ReplaceBitmap(copy);
    if (m_hWnd == nullptr || !IsWindow()) return;
    const SIZE size = BitmapSize(bitmap_);
    RECT window = {0, 0, size.cx, size.cy};
    // Turns the client size that the picture needs into a window size. Without borders a picture
    // of 100 by 40 gives a window of 100 by 40; border styles add their widths.
    AdjustWindowRectEx(&window, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Invalidate();
}

void CCloudsecAssistLabelCtrl::SetBackgroundBitmap(HBITMAP bitmap) {
    ReplaceBitmap(CopyBitmap(bitmap));
    if (m_hWnd != nullptr && IsWindow()) Invalidate();
}

LRESULT CCloudsecAssistLabelCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    format_ = DT_NOPREFIX | DT_SINGLELINE;
    // May be null when the parent has set no font; DoPaint then draws plain text in the font
    // already selected in the DC.
    font_ = reinterpret_cast<HFONT>(::SendMessageW(GetParent(), WM_GETFONT, 0, 0));
    textColor_ = RGB(0, 0, 0);
    SetWindowLongPtrW(GWLP_USERDATA, kUserData);
    handled = FALSE;
    return 0;
}

// The background copy depends on where the label sits over its parent.
LRESULT CCloudsecAssistLabelCtrl::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&) {
    // PaintBackground falls back on the stored brush when it cannot make a new one. Dropping it
    // here prevents a picture of the old position from being used after a move.
    if (background_ != nullptr) DeleteObject(background_);
    background_ = nullptr;
    return 1;
}

LRESULT CCloudsecAssistLabelCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    font_ = reinterpret_cast<HFONT>(wParam);
    handled = FALSE;
    return 0;
}

// The label shows its own texts, never the window text.
std::wstring CCloudsecAssistLabelCtrl::AutomationText() const {
    switch (mode_) {
        case kPlainText:
            return text1_;
        case kPictureWithTexts:
            return text1_.empty() ? std::wstring()
                                  : CRichTextRender::PlainText(text1_) + L"\n" + CRichTextRender::PlainText(text2_);
        case kFormattedText:
            return CRichTextRender::PlainText(text1_);
        default:
            return std::wstring();
    }
}

// The label shows its own texts, never the window text.
LRESULT CCloudsecAssistLabelCtrl::OnSetText(UINT, WPARAM, LPARAM, BOOL&) {
    Invalidate();
    return 0;
}

void CCloudsecAssistLabelCtrl::PaintBackground(HDC dc, const RECT& rect) {
    if (HBRUSH fresh = CreateParentBackgroundBrush(m_hWnd, GetParent())) {
        if (background_ != nullptr) DeleteObject(background_);
        background_ = fresh;
    }
    if (background_ == nullptr) return;
    // The pattern starts at the client origin, wherever the memory DC's window lies.
    POINT origin = {0, 0};
    GetViewportOrgEx(dc, &origin);
    POINT oldOrigin;
    // Must come before SelectObject, since a brush takes its origin when it is selected. The
    // origin is in device units, which the viewport does not shift: with a viewport origin of
    // (-20, -5) the pattern has to start at (-20, -5) too.
    SetBrushOrgEx(dc, origin.x, origin.y, &oldOrigin);
    HGDIOBJ oldBrush = SelectObject(dc, background_);
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    // Takes the brush out of the DC again, so that a later paint or move can delete it.
    SelectObject(dc, oldBrush);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void CCloudsecAssistLabelCtrl::DoPaint(WTL::CDCHandle dc) {
    RECT r;
    GetClientRect(&r);
    PaintBackground(dc, r);
    const COLORREF buttonText = GetSysColor(COLOR_BTNTEXT);
    switch (mode_) {
        case kPlainText: {
            HGDIOBJ oldFont = font_ != nullptr ? dc.SelectFont(font_) : nullptr;
            const int oldMode = dc.SetBkMode(TRANSPARENT);
            const COLORREF oldColor = dc.SetTextColor(textColor_);
            DrawTextW(dc, text1_.c_str(), static_cast<int>(text1_.size()), &r, format_);
            dc.SetTextColor(oldColor);
            dc.SetBkMode(oldMode);
            if (oldFont != nullptr) dc.SelectFont(static_cast<HFONT>(oldFont));
            break;
        }
        case kPicture:
            if (bitmap_ != nullptr) {
                const SIZE size = BitmapSize(bitmap_);
                SelectedBitmap source(dc, bitmap_);
                const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
                AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source.dc(), 0, 0, size.cx, size.cy,
                           blend);
            }
            break;
        case kPictureWithTexts: {
            if (bitmap_ != nullptr) {
                const SIZE size = BitmapSize(bitmap_);
                SelectedBitmap source(dc, bitmap_);
                DrawNineGridImage(dc, r.left, r.top, r.right, r.bottom, source.dc(), 0, 0, size.cx, size.cy, 255,
                                  kNineGridBorder, kNineGridBorder, kNineGridBorder, kNineGridBorder);
            }
            if (text1_.empty()) break;
            InflateRect(&r, -kTextInsetX, -kTextInsetY);
            const int mid = r.left + (r.right - r.left) / 2;
            renderer1_.DrawTransparent(dc, r.left, r.top, mid, r.bottom, text1_.c_str(), buttonText, font_);
            renderer2_.DrawTransparent(dc, mid, r.top, r.right, r.bottom, text2_.c_str(), buttonText, font_);
            break;
        }
        case kFormattedText:
            if (!text1_.empty())
                renderer1_.DrawTransparent(dc, r.left, r.top, r.right, r.bottom, text1_.c_str(), buttonText, font_);
            break;
        default:
            break;
    }
}
