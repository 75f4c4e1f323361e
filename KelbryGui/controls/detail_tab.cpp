/*
 * Lays out and paints a tab strip with a caption beside the tabs, and sizes and erases the host
 * window around it. UpdateLayout writes one rectangle into each tab item and one into
 * captionRect_; the paint hooks read these later and measure nothing again, so new text has to
 * pass through a layout first. Painting goes from the back forwards: DoPrePaint fills the strip,
 * DoItemPaint draws one tab, DoPostPaint adds the caption. InitializeDrawStruct loads the skin
 * colours into the record these hooks share, and look_ selects between two sets of shapes and
 * insets that must agree with the widths the layout gives out.
 */
#include "controls/detail_tab.h"

#include "controls/drawing_helpers.h"

#include <skins/skins.h>

#include <algorithm>
#include <cmath>

namespace {

// The skin colours of the custom-draw record, in the record's order.
const int kRecordColors[WTL::CTC_CUSTOMDRAW_COLORS] = {33, 34, 36, 37, 35, 38, 39, 40, 41,
                                                       42, 43, 44, 45, 46, 47, 48, 49, 50};

// Fixed colours of look 0's upper background and of look 1.
constexpr COLORREF kDialogGradientTop = 0xFFFFFF;
// COLORREF keeps red in the lowest byte, so 0xEEDFCC is red 0xCC, green 0xDF, blue 0xEE: a light
// blue, not a beige.
constexpr COLORREF kDialogGradientBottom = 0xEEDFCC;
constexpr COLORREF kScanOutline = 0xCBC7BC;
constexpr COLORREF kScanBottomBand = 0xFCF3E5;
constexpr COLORREF kScanSelectedFill = 0xFCF4E3;
constexpr COLORREF kScanBackground = 0xFFFFFF;

// Finds the record slot whose skin index matches and returns the colour stored there, so a change
// made to the record shows in the drawing. Index 35, for example, sits in slot 4 and yields
// clr[4]. An index outside the table is asked of the skin directly.
COLORREF RecordColor(const WTL::NMCTCCUSTOMDRAW* draw, int skinIndex) {
    for (int i = 0; i < WTL::CTC_CUSTOMDRAW_COLORS; ++i)
        if (kRecordColors[i] == skinIndex) return draw->clr[i];
    return skins_Querycolor(skinIndex);
}

// ETO_OPAQUE with no text fills the rectangle with the background colour, which saves creating a
// brush. The old background colour goes back because the same DC draws text afterwards.
void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    const COLORREF old = ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
}

void FillGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
    // The capsule's insets can leave nothing to fill: at a height of 4, its upper half runs from
    // top + 2 to top + 2 and is skipped here.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    FillGradientRectV(dc, top, bottom, rect);
}

void DrawPolyline(HDC dc, COLORREF color, const POINT* points, int count) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, color);
    // The old pen must be selected back before DeleteObject, since a pen still selected into a DC
    // must not be deleted.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::Polyline(dc, points, count);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void Line(HDC dc, COLORREF color, int x1, int y1, int x2, int y2) {
    const POINT points[2] = {{x1, y1}, {x2, y2}};
    DrawPolyline(dc, color, points, 2);
}

// Look 0's caption capsule: a two-way gradient between half-circle ends.
void DrawCaptionCapsule(HDC dc, const RECT& r, COLORREF edge, COLORREF middle, COLORREF outline) {
    const int height = r.bottom - r.top;
    // Each end is an arc in a box of height by height, which makes it a half circle. A capsule 20
    // pixels high has a radius of 10, and its straight edges start and stop 10 pixels from the
    // sides.
    const int radius = height / 2;
    const int mid = r.top + height / 2;
    FillGradient(dc, RECT{r.left + 2, r.top + 2, r.right - 2, mid}, edge, middle);
    FillGradient(dc, RECT{r.left + 2, mid, r.right - 2, r.bottom - 2}, middle, edge);
    // Arc runs counterclockwise by default, so the left end goes from the top down to the bottom
    // and the right end from the bottom up to the top. Swapping the start and end points would
    // draw the inner halves instead.
    HPEN pen = ::CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::Arc(dc, r.left, r.top, r.left + height, r.bottom, r.left + radius, r.top, r.left + radius, r.bottom - 1);
    ::Arc(dc, r.right - height, r.top, r.right, r.bottom, r.right - radius, r.bottom - 1, r.right - radius, r.top);
    ::MoveToEx(dc, r.left + radius, r.top, nullptr);
    ::LineTo(dc, r.right - radius, r.top);
    ::MoveToEx(dc, r.left + radius, r.bottom - 1, nullptr);
    ::LineTo(dc, r.right - radius, r.bottom - 1);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

}  // namespace

// ---- The strip ----------------------------------------------------------------------------

CExtDetailTabControl::~CExtDetailTabControl() {
    if (background_ != nullptr) ::DeleteObject(background_);
}

int CExtDetailTabControl::CountCaptionCharacters(const std::wstring& caption) {
    int count = 0;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A tag is jumped over to its closing bracket and counted once: "<b>ab" gives 3. Without a
        // closing bracket the rest of the text counts as one, so "a<bc" gives 2.
        if (caption[i] == L'<') {
            const size_t close = caption.find(L'>', i);
            i = close == std::wstring::npos ? caption.size() : close;
        }
        ++count;
    }
    return count;
}

void CExtDetailTabControl::SetCaptionText(LPCWSTR text) {
    const std::wstring caption = text ? text : L"";
    // Callers may set the text as often as they like: an unchanged caption costs no layout. Null
    // counts as an empty caption.
    if (caption == caption_) return;
    caption_ = caption;
    Relayout();
}

void CExtDetailTabControl::OnSettingsChanged() {
    Base::OnSettingsChanged();
    // The brush holds the colour it was made with, so a new skin needs a new brush; the old one is
    // deleted first or it would leak.
    if (background_ != nullptr) ::DeleteObject(background_);
    background_ = ::CreateSolidBrush(skins_Querycolor(SKIN_CLR_TAB_BACKGROUND));
    LOGFONTW lf = {};
    if (m_hFont != nullptr) ::GetObjectW(m_hFont, sizeof(lf), &lf);
    textOffset_ = (-lf.lfHeight - 11) / 2;
}

// Natural width of one tab, measured with whatever font is selected into dc, so the caller must
// select the strip's font first. The index must be valid because the item is used unchecked.
int CExtDetailTabControl::TabWidth(HDC dc, int index) const {
    const WTL::CTabViewTabItem* item = GetItem(index);
    int width = index == m_iCurSel ? kSelectedItemSpacing : kItemSpacing;
    if (item->GetImageIndex() >= 0 && m_hImageList != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_hImageList, &cx, &cy);
        width += cx;
    }
    if (!item->GetText().empty()) {
        RECT r = {0, 0, 0, 0};
        ::DrawTextW(dc, item->GetText().c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // The extra 20 pixels make up for DoItemPaint moving the edges. A label of 40 pixels
        // without an image gives 3 + 40 + 8 + 20 + 3 = 74; the scan look takes away 20 there, then
        // 6 and 8 for spacing, which leaves exactly 40 for the text.
        width += (r.right - r.left) + 2 * kTextSpacing + 20;
    }
    return width + kItemSpacing;
}

// Tabs side by side at their natural widths; when they do not fit, the unselected ones
// shrink (in proportion, or to equal shares once they would get too narrow) and the selected
// one keeps its width. The caption goes right of the tabs when it fits.
void CExtDetailTabControl::UpdateLayout() {
    RECT c;
    GetClientRect(&c);
    const int count = GetItemCount();
    const int clientWidth = c.right - c.left;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ oldFont = ::SelectObject(dc, m_hFont ? m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
    std::vector<int> widths(static_cast<size_t>(count));
    // smallest stays at INT_MAX when there is no unselected tab; the count > 1 test below keeps
    // that value out of the ratio comparison.
    int needed = 0, smallest = INT_MAX;
    for (int i = 0; i < count; ++i) {
        widths[static_cast<size_t>(i)] = TabWidth(dc, i);
        needed += widths[static_cast<size_t>(i)];
        if (i != m_iCurSel) smallest = std::min(smallest, widths[static_cast<size_t>(i)]);
    }
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
    needed += kStripMargin;

    int x = 0;
    // Without a valid selection nothing shrinks, and tabs that are too wide run past the right
    // edge.
    const bool shrink = needed > clientWidth && m_iCurSel >= 0 && m_iCurSel < count;
    if (shrink) {
        const int selected = widths[static_cast<size_t>(m_iCurSel)];
        const int available = clientWidth - 2 * kStripMargin - selected;
        const int divisor = needed - 2 * kStripMargin - selected;
        // With a client width of 300, a selected tab of 120 and two others of 100, needed is 325,
        // available 170 and divisor 195. The ratio of 0.87 makes the others 87 wide, so the tabs
        // run from 5 to 299.
        const double ratio = divisor != 0 ? static_cast<double>(available) / divisor : 0.0;
        const int minimum = kMinTextWidth + 2 * kItemSpacing + kTextSpacing;
        if (count > 1 && minimum * (count - 1) < available) {
            for (int i = 0; i < count; ++i) {
                if (i == m_iCurSel) continue;
                int& w = widths[static_cast<size_t>(i)];
                // The narrowest tab decides for all: if scaling would take it below the minimum of
                // 22, each unselected tab gets the same share. Widths of 200 and 20 with 170
                // available become 85 each.
                w = minimum > smallest * ratio ? available / (count - 1) : static_cast<int>(std::lround(w * ratio));
            }
        } else {
            // Here even the selected tab gives up its width. At a client width of 150 with tabs of
            // 120, 100 and 100, only 20 pixels are left beside the selected one, so each of the
            // three gets 140 / 3 = 46.
            for (int& w : widths) w = (clientWidth - 2 * kStripMargin) / std::max(count, 1);
        }
        // A client narrower than both margins gives negative shares, which would turn the
        // rectangles inside out.
        for (int& w : widths) w = std::max(w, 0);
        x = kStripMargin;
    }
    for (int i = 0; i < count; ++i) {
        const RECT r = {x, c.top, x + widths[static_cast<size_t>(i)], c.bottom};
        m_items[static_cast<size_t>(i)]->SetRect(r);
        x = r.right;
    }
    // Unshrunk tabs start at 0 and needed already includes the margin, so with tabs ending at 200
    // the caption starts from 205, plus its gap.
    const int captionStart = shrink ? x : needed;

    // The caption's width is an estimate of 8 pixels a character, not a measurement: 10 counted
    // characters give 80 pixels.
    const int characters = CountCaptionCharacters(caption_);
    if (clientWidth >= kCaptionCharWidth * characters) {
        captionRect_ = RECT{captionStart + kCaptionGap, c.top + 4,
                            captionStart + kCaptionGap + kCaptionCharWidth * characters, c.bottom - 4};
    } else {
        captionRect_ = RECT{0, 0, 0, 0};
    }
}

void CExtDetailTabControl::InitializeDrawStruct(WTL::NMCTCCUSTOMDRAW* draw) {
    draw->hFontInactive = m_hFont;
    draw->hFontSelected = GetSelectedFont();
    // The record borrows the brush; the control keeps it and deletes it itself.
    draw->hBrushBackground = background_;
    for (int i = 0; i < WTL::CTC_CUSTOMDRAW_COLORS; ++i) draw->clr[i] = skins_Querycolor(kRecordColors[i]);
}

void CExtDetailTabControl::DoPrePaint(RECT rc, WTL::NMCTCCUSTOMDRAW* draw) {
    HDC dc = draw->nmcd.hdc;
    if (look_ == kDetailTabLookScan) {
        FillSolid(dc, rc, kScanBackground);
        // The base line has a fixed gap from 28 to 114 pixels, whatever width the layout gave the
        // tab there.
        Line(dc, kScanOutline, rc.left, rc.bottom - 4, rc.left + 28, rc.bottom - 4);
        Line(dc, kScanOutline, rc.left + 114, rc.bottom - 4, rc.right, rc.bottom - 4);
        FillSolid(dc, RECT{rc.left, rc.bottom - 3, rc.right, rc.bottom}, kScanBottomBand);
        return;
    }
    const int half = rc.top + (rc.bottom - rc.top) / 2;
    FillGradient(dc, RECT{rc.left, rc.top, rc.right, half}, kDialogGradientTop, kDialogGradientBottom);
    RECT lower = {rc.left, half, rc.right, rc.bottom};
    // The record's brush may be null until OnSettingsChanged has run; the lower half is then left
    // unfilled.
    if (draw->hBrushBackground) ::FillRect(dc, &lower, draw->hBrushBackground);
    const COLORREF bar = RecordColor(draw, SKIN_CLR_TAB_SELECTED_OUTLINE);
    // Polyline does not close a figure, so the fifth point repeats the first.
    const POINT outline[5] = {{rc.left + 8, rc.bottom - 4},
                              {rc.right - 9, rc.bottom - 4},
                              {rc.right - 9, rc.bottom - 1},
                              {rc.left + 8, rc.bottom - 1},
                              {rc.left + 8, rc.bottom - 4}};
    DrawPolyline(dc, bar, outline, 5);
    const COLORREF grip = RecordColor(draw, SKIN_CLR_TAB_GRIP);
    // The grip is two columns of 3-pixel squares; the second column starts 2 pixels lower, so the
    // squares are staggered.
    for (int y : {8, 13, 18, 23}) FillSolid(dc, RECT{rc.right - 15, rc.top + y, rc.right - 12, rc.top + y + 3}, grip);
    for (int y : {10, 15, 20}) FillSolid(dc, RECT{rc.right - 10, rc.top + y, rc.right - 7, rc.top + y + 3}, grip);
    if (GetStyle() & CTCS_FLATEDGE) {
        const COLORREF edge = RecordColor(draw, SKIN_CLR_TAB_OUTLINE);
        // This frame is open at the bottom. The host's erase handler draws the left, bottom and
        // right edges of its own frame and leaves the top open.
        const POINT edges[4] = {
            {rc.left, rc.bottom}, {rc.left, rc.top}, {rc.right - 1, rc.top}, {rc.right - 1, rc.bottom}};
        DrawPolyline(dc, edge, edges, 4);
    }
}

void CExtDetailTabControl::DoItemPaint(WTL::NMCTCCUSTOMDRAW* draw) {
    const int index = static_cast<int>(draw->nmcd.dwItemSpec);
    const WTL::CTabViewTabItem* item = GetItem(index);
    if (item == nullptr) return;
    HDC dc = draw->nmcd.hdc;
    const bool selected = (draw->nmcd.uItemState & CDIS_SELECTED) != 0;
    const bool highlighted = item->IsHighlighted();
    RECT r = draw->nmcd.rc;
    if (look_ == kDetailTabLookScan) {
        // These shifts apply to the drawing alone; the item keeps the rectangle from the layout.
        r.left += 25;
        r.right += 5;
    } else {
        r.left += 15;
        r.top += 2;
    }

    // The text keeps the whole width of the tab: the selected tab's one-pixel insets would
    // otherwise cut a label that fits exactly (the scan look's tab is laid out to its text).
    const LONG contentLeft = r.left, contentRight = r.right;
    if (!selected) {
        if (highlighted) {
            // The tab right of the selected one keeps its hot fill one pixel further off the
            // selected outline. With no selection m_iCurSel is -1 and tab 0 would match, hence the
            // second test.
            const int inset = index == m_iCurSel + 1 && m_iCurSel >= 0 ? 2 : 1;
            FillSolid(dc, RECT{r.left + inset, r.top + 2, r.right - 2, r.bottom - 2},
                      RecordColor(draw, SKIN_CLR_TAB_HOT_FILL));
        }
        Line(dc, RecordColor(draw, SKIN_CLR_TAB_SEPARATOR), r.right - 1, r.top, r.right - 1, r.bottom - 2);
    } else {
        r.left += 1;
        r.right -= 1;
        r.top += 2;
        COLORREF outline = kScanOutline;
        if (look_ == kDetailTabLookScan) {
            FillSolid(dc, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom}, kScanSelectedFill);
        } else {
            const COLORREF body = RecordColor(draw, SKIN_CLR_TAB_SELECTED_BODY);
            // The gradient covers rows 10 to 20 and the body colour the rows below; above row 10
            // the strip's own background shows through.
            FillGradient(dc, RECT{r.left + 1, r.top + 10, r.right, r.top + 20},
                         RecordColor(draw, SKIN_CLR_TAB_SELECTED_TOP), body);
            FillSolid(dc, RECT{r.left + 1, r.top + 20, r.right, r.bottom - 2}, body);
            outline = RecordColor(draw, SKIN_CLR_TAB_SELECTED_OUTLINE);
        }
        // The outline starts and ends at the bottom and is not closed there, so the tab opens
        // towards the page. The points in between step around the upper corners.
        const POINT points[10] = {{r.left, r.bottom - 2},   {r.left, r.top + 4},      {r.left + 2, r.top + 2},
                                  {r.left + 4, r.top + 1},  {r.left + 6, r.top},      {r.right - 4, r.top},
                                  {r.right - 3, r.top + 1}, {r.right - 2, r.top + 2}, {r.right, r.top + 4},
                                  {r.right, r.bottom - 2}};
        DrawPolyline(dc, outline, points, 10);
    }

    COLORREF text = RecordColor(draw, SKIN_CLR_TAB_TEXT);
    // The highlight wins over the selection, so a selected tab under highlight gets the hot text
    // colour.
    if (highlighted) text = RecordColor(draw, SKIN_CLR_TAB_HOT_TEXT);
    else if (selected) text = RecordColor(draw, SKIN_CLR_TAB_TEXT_SELECTED);
    r.left = contentLeft + kItemSpacing;
    r.right = contentRight - kItemSpacing;
    if (item->GetImageIndex() >= 0 && m_hImageList != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(m_hImageList, &cx, &cy);
        // An icon that would fill the whole tab is left out, and the text then gets the full
        // width.
        if (cx < r.right - r.left) {
            ImageList_Draw(m_hImageList, item->GetImageIndex(), dc, r.left, (r.top + r.bottom - cy) / 2,
                           ILD_TRANSPARENT);
            r.left += cx;
        }
    }
    // A tab of 12 pixels or less inside its spacing shows no text. At 13, the text still has 5
    // pixels after both side gaps.
    if (r.right - r.left > kMinTextWidth) {
        r.left += kTextSpacing;
        r.right -= kTextSpacing;
        // The selected tab uses this font too. InitializeDrawStruct sets it to m_hFont, the font
        // TabWidth measured with, so drawn and measured widths agree.
        HGDIOBJ old =
            ::SelectObject(dc, draw->hFontInactive ? draw->hFontInactive : ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, text);
        ::DrawTextW(dc, item->GetText().c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
        ::SelectObject(dc, old);
    }
}

void CExtDetailTabControl::DoPostPaint(RECT, WTL::NMCTCCUSTOMDRAW* draw) {
    if (caption_.empty() || ::IsRectEmpty(&captionRect_)) return;
    HDC dc = draw->nmcd.hdc;
    RECT r = captionRect_;
    // In a strip 35 pixels high, captionRect_ spans 4 to 31 and the capsule 7 to 28, which gives
    // it a height of 21.
    r.top += 3;
    r.bottom -= 3;
    int textLeft = r.left;
    if (look_ == kDetailTabLookDialog) {
        DrawCaptionCapsule(dc, r, RecordColor(draw, SKIN_CLR_CAPTION_EDGE), RecordColor(draw, SKIN_CLR_CAPTION_MIDDLE),
                           RecordColor(draw, SKIN_CLR_CAPTION_OUTLINE));
        // The text starts after the capsule's rounded end, half the height in: 10 pixels for a
        // height of 21.
        textLeft += (r.bottom - r.top) / 2;
    }
    captionRender_.DrawTransparent(dc, textLeft, r.top + 3, r.right, r.bottom, caption_.c_str(),
                                   ::GetSysColor(COLOR_BTNTEXT), m_hFont);
}

// ---- The host -----------------------------------------------------------------------------

int CExtDetailTabbed::AddTab(HWND view, LPCWSTR text, int image) {
    const int index = Base::AddTab(view, text, image);
    // The look must be set before tabs are added, because the height is chosen here at each
    // successful add.
    if (index >= 0)
        SetTabAreaHeight(m_TabCtrl.GetLook() == kDetailTabLookScan ? kTabAreaHeightScan : kTabAreaHeightDialog);
    return index;
}

void CExtDetailTabbed::SetCaptionText(LPCWSTR text) { m_TabCtrl.SetCaptionText(text); }

int CExtDetailTabbed::CalcTabAreaHeight() {
    int n = 0;
    HFONT font = m_TabCtrl.IsWindow() ? reinterpret_cast<HFONT>(m_TabCtrl.SendMessage(WM_GETFONT, 0, 0)) : nullptr;
    if (font != nullptr) {
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, font);
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc, &tm);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        n = tm.tmAscent;
    } else {
        LOGFONTW lf = {};
        ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
        n = -lf.lfHeight;
    }
    // The strip grows by half of what the font grows beyond an ascent of 11: an ascent of 11 gives
    // 24, and 22 gives (48 - 24) / 2 + 24 = 36. Without a strip font, the height of the icon title
    // font stands in for the ascent.
    return (::MulDiv(24, n, 11) - 24) / 2 + 24;
}

LRESULT CExtDetailTabbed::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // Reports the background as erased without painting, so the strip and the view have to cover
    // the host themselves.
    if (m_TabCtrl.GetLook() == kDetailTabLookScan) return 1;
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT rc;
    GetClientRect(&rc);
    FillSolid(dc, rc, skins_Querycolor(SKIN_CLR_TAB_BACKGROUND));
    if (GetTabStyles() & CTCS_FLATEDGE) {
        const POINT edges[4] = {
            {rc.left, rc.top}, {rc.left, rc.bottom - 1}, {rc.right - 1, rc.bottom - 1}, {rc.right - 1, rc.top - 1}};
        DrawPolyline(dc, skins_Querycolor(SKIN_CLR_TAB_OUTLINE), edges, 4);
    }
    return 1;
}
