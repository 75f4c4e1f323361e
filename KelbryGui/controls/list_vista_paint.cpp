// Painting of the owner-drawn list: background, rows, cells, groups, the rubber band and the header.
#include "controls/list_vista_parts.h"

using namespace list_vista;

namespace {

// Colours of the selection and focus-cell look; the system and skin colours are read per load.
const COLORREF kFrameFocused = RGB(170, 200, 245);
// Drawn one pixel inside the outer frame. The "Focused" set is used while the list window has the
// keyboard focus, the "Unfocused" set otherwise.
const COLORREF kInnerFocused = RGB(230, 250, 250);
const COLORREF kTopFocused = RGB(210, 240, 250);
const COLORREF kBottomFocused = RGB(185, 215, 250);
const COLORREF kTopUnfocused = RGB(250, 250, 250);
const COLORREF kBottomUnfocused = RGB(235, 235, 235);
const COLORREF kFrameUnfocused = RGB(220, 220, 220);
const COLORREF kInnerUnfocused = RGB(245, 245, 245);
// These two replace only the gradient of a focused cell; its frames keep the row's colours.
const COLORREF kFocusCellTop = RGB(235, 245, 245);
const COLORREF kFocusCellBottom = RGB(225, 235, 245);
// Serves two purposes when no theme is loaded: the fill of the focused cell and the tint of the
// rubber band.
const COLORREF kBandFlat = RGB(180, 190, 210);
const COLORREF kLinkColour = RGB(0, 0, 200);

// RoundRect outlines with the selected pen and fills with the selected brush, so one call gives
// both frame and interior. The old objects go back into the DC before the deletes, because a GDI
// object must not be deleted while it is selected.
void RoundFrame(HDC dc, const RECT& rect, int corner, COLORREF pen, COLORREF fill) {
    HPEN p = ::CreatePen(PS_SOLID, 1, pen);
    HBRUSH b = ::CreateSolidBrush(fill);
    HGDIOBJ oldPen = ::SelectObject(dc, p);
    HGDIOBJ oldBrush = ::SelectObject(dc, b);
    ::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, corner, corner);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(b);
    ::DeleteObject(p);
}

// Centre wins if both alignment flags are set; with neither, the text is left-aligned.
UINT AlignmentFormat(unsigned long flags) {
    if (flags & kListAlignCentre) return DT_CENTER;
    if (flags & kListAlignRight) return DT_RIGHT;
    return DT_LEFT;
}

}  // namespace

template <class T>
BOOL CVistaStyleListImpl<T>::DrawGradient(HDC dc, const RECT& rect, COLORREF top, COLORREF bottom) {
    return FillGradientRectV(dc, top, bottom, rect, 0);
}

// ---- painting -----------------------------------------------------------------------------

template <class T>
void CVistaStyleListImpl<T>::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT clip;
    ::GetClipBox(dc, &clip);
    int saved = ::SaveDC(dc);
    PaintBackground(dc, clip);
    DrawRows(dc, clip);
    if (rubberBand_) DrawRubberBand(dc);
    PaintHeader(dc, clip);
    ::RestoreDC(dc, saved);
}

template <class T>
void CVistaStyleListImpl<T>::PaintBackground(HDC dc, const RECT& clip) {
    if (pT()->DrawBackground(dc, clip)) return;
    FillSolid(dc, clip, clrWindow_);
    RECT client = ClientRect();
    if (border_) {
        HBRUSH frame = ::CreateSolidBrush(clrSepLight_);
        ::FrameRect(dc, &client, frame);
        ::DeleteObject(frame);
    }
    if (background_ == nullptr || clip.bottom <= RowsTop()) return;
    BITMAP info = {};
    if (::GetObjectW(background_, sizeof(info), &info) == 0) return;
    RECT source = {0, 0, info.bmWidth, info.bmHeight};
    if (backgroundPartSet_) {
        source = backgroundPart_;
        if (source.right > info.bmWidth) source.right = info.bmWidth;
        if (source.bottom > info.bmHeight) source.bottom = info.bmHeight;
    }
    if (source.right <= source.left || source.bottom <= source.top) return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, background_);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    int top = RowsTop();
    ::AlphaBlend(dc, 0, top, client.right, client.bottom + std::max(headerHeight_, 0), memory, source.left, source.top,
                 source.right - source.left, source.bottom - source.top, blend);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

template <class T>
void CVistaStyleListImpl<T>::DrawRows(HDC dc, const RECT& clip) {
    if (rowHeight_ <= 0) return;
    int first = GetTopIndex();
    int rows = pT()->GetItemCount();
    for (int row = first; row < rows; ++row) {
        RECT rect = {-scrollX_, RowsTop() + (row - first) * rowHeight_, totalWidth_ - 1 - scrollX_, 0};
        rect.bottom = rect.top + rowHeight_;
        if (rect.top >= clip.bottom) break;
        if (rect.bottom <= clip.top) continue;
        if (groupMode_ && pT()->IsGroupRow(row)) DrawGroupRow(dc, row, rect);
        else DrawItem(dc, row, rect, clip);
    }
}

template <class T>
void CVistaStyleListImpl<T>::DrawSelectionFrames(HDC dc, const RECT& rect, bool active, bool focusCell) {
    COLORREF frame = active ? kFrameFocused : kFrameUnfocused;
    COLORREF inner = active ? kInnerFocused : kInnerUnfocused;
    COLORREF top = focusCell ? kFocusCellTop : (active ? kTopFocused : kTopUnfocused);
    COLORREF bottom = focusCell ? kFocusCellBottom : (active ? kBottomFocused : kBottomUnfocused);
    RoundFrame(dc, rect, 3, frame, clrWindow_);
    RECT second = rect;
    ::InflateRect(&second, -1, -1);
    RoundFrame(dc, second, 2, inner, clrWindow_);
    RECT fill = rect;
    ::InflateRect(&fill, -2, -2);
    if (fill.right > fill.left && fill.bottom > fill.top) DrawGradient(dc, fill, top, bottom);
}

template <class T>
void CVistaStyleListImpl<T>::DrawItem(HDC dc, int row, const RECT& rowRect, const RECT& clip) {
    bool active = ::GetFocus() == this->m_hWnd;
    bool selected = IsItemSelected(row) != FALSE;
    bool themed = theme_ != nullptr;
    if (selected) {
        if (themed) DrawSelectionFrames(dc, rowRect, active, false);
        else FillSolid(dc, rowRect, clrHighlight_);
    }
    int left = rowRect.left;
    for (int position = 0; position < GetColumnCount(); ++position) {
        const ListColumn& column = columns_[position];
        RECT cell = {left, rowRect.top, left + column.width - 1, rowRect.bottom};
        left += column.width;
        if (cell.right < clip.left) continue;
        if (cell.left > clip.right) break;
        if (column.width <= 0) continue;
        int creation = column.creationIndex;
        int type = pT()->GetItemType(row, creation);
        if (type == kListCellCustom) {
            pT()->DrawCustomCell(dc, row, position, cell);
            continue;
        }
        const ListCell* data = pT()->CellAt(row, creation);
        bool focusCell = focusSubItem_ && row == focusRow_ && position == focusColumn_;
        if (focusCell) {
            if (themed) {
                if (active) DrawSelectionFrames(dc, cell, true, true);
            } else {
                FillSolid(dc, cell, kBandFlat);
            }
        } else if (data != nullptr && data->background != clrWindow_) {
            RoundFrame(dc, cell, 3, data->background, data->background);
        }
        int imageLeft = 0;
        RECT text = CellTextRect(row, position, cell, &imageLeft);
        std::wstring value = data != nullptr ? data->text : std::wstring();
        int image = data != nullptr ? data->image : -1;
        if (cellImages_ != nullptr && image >= 0) {
            SIZE icon = IconSize(cellImages_);
            int x = value.empty() ? cell.left + (cell.right - cell.left - icon.cx) / 2 : imageLeft;
            if (themed) --x;
            int y = cell.top + (cell.bottom - cell.top - icon.cy) / 2;
            int width = std::min<int>(icon.cx, cell.right - x);
            if (width > 0)
                ::ImageList_DrawEx(cellImages_, image, dc, x, y, width, icon.cy, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
        }
        COLORREF colour = data != nullptr ? data->textColour : clrWindowText_;
        if (!themed && selected && !focusCell) colour = clrHighlightText_;
        HFONT font = data != nullptr && data->font != nullptr ? data->font : font_;
        if (type == kListCellLink && row == hotRow_ && position == hotColumn_) {
            font = fontUnderline_;
            colour = kLinkColour;
        }
        if (type == kListCellText || type == kListCellLink || type == kListCellGroup) {
            HGDIOBJ oldFont = ::SelectObject(dc, font);
            ::SetTextColor(dc, colour);
            ::SetBkMode(dc, TRANSPARENT);
            unsigned long flags = pT()->GetItemFlags(row, creation);
            ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &text,
                        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentFormat(flags));
            ::SelectObject(dc, oldFont);
        }
    }
    pT()->DrawSelection(dc, row, rowRect);
}

template <class T>
void CVistaStyleListImpl<T>::DrawGroupRow(HDC dc, int row, const RECT& rowRect) {
    ListGroupInfo group;
    if (!pT()->GetGroupInfo(row, group)) return;
    if (customGroup_) {
        pT()->DrawCustomGroupRow(dc, row, rowRect, group);
        return;
    }
    RECT text = rowRect;
    text.left += 4;
    HGDIOBJ oldFont = ::SelectObject(dc, fontBold_);
    ::SetTextColor(dc, clrWindowText_);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, group.caption.c_str(), static_cast<int>(group.caption.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, oldFont);
    RECT bottomLine = {rowRect.left, rowRect.bottom - 1, rowRect.right, rowRect.bottom};
    DrawGradient(dc, bottomLine, clrWindow_, clrWindow_);
}

template <class T>
void CVistaStyleListImpl<T>::DrawRubberBand(HDC dc) {
    RECT client = ClientRect();
    RECT band = bandRect_;
    ::OffsetRect(&band, -scrollX_, -scrollY_);
    RECT area = {0, RowsTop(), client.right, client.bottom};
    if (!::IntersectRect(&band, &band, &area)) return;
    int width = band.right - band.left, height = band.bottom - band.top;
    COLORREF fill = theme_ != nullptr ? clrHighlight_ : kBandFlat;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT local = {0, 0, width, height};
    FillSolid(memory, local, fill);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 180, 0};
    ::AlphaBlend(memory, 0, 0, width, height, dc, band.left, band.top, width, height, blend);
    ::BitBlt(dc, band.left, band.top, width, height, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    HBRUSH frame = ::CreateSolidBrush(theme_ != nullptr ? clrHighlight_ : clrWindowText_);
    ::FrameRect(dc, &band, frame);
    ::DeleteObject(frame);
}

template <class T>
void CVistaStyleListImpl<T>::DrawHeaderCaption(HDC dc, int position, const RECT& cell) {
    const ListColumn& column = columns_[position];
    RECT caption = cell;
    caption.top += 1;
    caption.bottom += 1;
    caption.left += (position == 0 ? 4 : 3) + 4;
    caption.right -= 5;
    if (!column.fixed && column.width > 15 && column.creationIndex == sortColumn_) caption.right -= 15;
    if (headerImages_ != nullptr && column.image >= 0) {
        SIZE icon = IconSize(headerImages_);
        int x = column.title.empty() ? cell.left + (cell.right - cell.left - icon.cx) / 2 : caption.left;
        int y = cell.top + (cell.bottom - cell.top - icon.cy) / 2;
        int width = std::min<int>(icon.cx, cell.right - 2 - x);
        if (width > 0)
            ::ImageList_DrawEx(headerImages_, column.image, dc, x, y, width, icon.cy, CLR_NONE, CLR_NONE,
                               ILD_TRANSPARENT);
        caption.left = x + icon.cx + 4;
    }
    HGDIOBJ oldFont = ::SelectObject(dc, font_);
    ::SetTextColor(dc, clrHeaderText_);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, column.title.c_str(), static_cast<int>(column.title.size()), &caption,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | AlignmentFormat(column.flags));
    ::SelectObject(dc, oldFont);
    if (column.creationIndex == sortColumn_ && arrowState_ != 0 && headerImages_ != nullptr && !column.fixed &&
        column.width > 15)
        ::ImageList_Draw(headerImages_, arrowState_ == 1 ? 0 : 1, dc, caption.right + 4, headerHeight_ / 2 - 3,
                         ILD_TRANSPARENT);
}

template <class T>
void CVistaStyleListImpl<T>::PaintHeader(HDC dc, const RECT& clip) {
    if (headerHeight_ <= 0 || clip.top >= headerHeight_) return;
    RECT client = ClientRect();
    RECT header = {0, 0, client.right, headerHeight_};
    if (pT()->DrawHeader(dc, header)) return;
    RECT inside = header;
    if (!border_) {
        HBRUSH frame = ::CreateSolidBrush(clrSepLight_);
        ::FrameRect(dc, &header, frame);
        ::DeleteObject(frame);
        ::InflateRect(&inside, -1, -1);
    }
    int split = (headerHeight_ - 2) / 2;
    RECT upper = {inside.left, inside.top, inside.right, split};
    RECT lower = {inside.left, split, inside.right, inside.bottom};
    if (upper.bottom > upper.top) DrawGradient(dc, upper, clrHeaderTop_, SkinColour(SKIN_CLR_HEADER_SPLIT));
    FillSolid(dc, lower, SkinColour(SKIN_CLR_HEADER_LOWER));

    for (int position = 0; position < GetColumnCount(); ++position) {
        RECT cell;
        GetHeaderItemRect(position, cell);
        if (cell.right < clip.left) continue;
        if (cell.left > clip.right) break;
        if (columns_[position].width <= 0) continue;
        if (position == pressedColumn_ && buttonDown_) FillSolid(dc, cell, clrPressed_);
        int right = cell.right - 1;
        Line(dc, right - 1, 4, right - 1, headerHeight_ - 4, clrSepDark_);
        Line(dc, right, 4, right, headerHeight_ - 4, clrSepLight_);
        DrawHeaderCaption(dc, position, cell);
    }
    if (totalWidth_ > 0) {
        int right = header.right + 2;
        Line(dc, 0, 0, right, 0, clrSepLight_);
        Line(dc, 0, 0, 0, headerHeight_ - 1, clrSepLight_);
        Line(dc, 0, headerHeight_ - 1, right, headerHeight_ - 1, clrSepDark_);
        Line(dc, header.right - 1, 0, header.right - 1, headerHeight_, clrSepDark_);
    }
}

// The members defined here, for the list type the program uses.
template BOOL VistaList::DrawGradient(HDC, const RECT&, COLORREF, COLORREF);
// The bodies live in this source file, so other files can link to a member only if it is
// instantiated here. A new member that is called from elsewhere needs its own line.
template void VistaList::DoPaint(WTL::CDCHandle);
template void VistaList::PaintBackground(HDC, const RECT&);
template void VistaList::DrawRows(HDC, const RECT&);
template void VistaList::DrawSelectionFrames(HDC, const RECT&, bool, bool);
template void VistaList::DrawItem(HDC, int, const RECT&, const RECT&);
template void VistaList::DrawGroupRow(HDC, int, const RECT&);
template void VistaList::DrawRubberBand(HDC);
template void VistaList::DrawHeaderCaption(HDC, int, const RECT&);
template void VistaList::PaintHeader(HDC, const RECT&);
