// The process list's painting (the name and level columns, the row separator), its hover
// buttons and its tooltip.
#include "monitor/process_list_view.h"

#include "app/verdict.h"
#include "controls/drawing_helpers.h"

#include <skins/skins.h>

#include <windowsx.h>

namespace {

constexpr int kCellInset = 2;
// Indentation grows with depth: in tree order a row at depth 2 starts at 2 + 2 * 20 = 42 pixels
// from the cell's left edge.
constexpr int kIndentPerLevel = 20;
constexpr int kIconSize = 32;
constexpr int kTextLeftOfIcon = 40;
// Measured back from the row's indented start, so at depth 1 the marker begins 2 + 20 - 13 = 9
// pixels into the cell.
constexpr int kMarkerLeftOfCell = 13;
constexpr int kMarkerTop = 15;
constexpr int kNameTop = 3;
constexpr int kDescriptionBottom = 3;
constexpr COLORREF kNameColour = RGB(0, 0, 0);
constexpr COLORREF kDescriptionColour = 0x4F4F4F;
constexpr int kLevelTextLeft = 32;
// The part of a level cell that shows the advice: the cell without these margins.
constexpr int kTipMarginLeft = 20, kTipMarginRight = 15, kTipMarginVertical = 10;

}  // namespace

// What a row's painting reads of its node, copied under the tree's shared lock.
struct CProcessListView::RowFacts {
    ULONG pid = 0;
    ULONG depth = 0;
    bool hasChildren = false;
    std::wstring name, description, path;
};

// Copies the strings as well as the numbers, so that icon lookup and drawing run without the lock
// and never hold up the worker. False means no node or no item; in the second case pid, depth and
// hasChildren are filled all the same.
bool CProcessListView::ReadRowFacts(int row, RowFacts& facts) const {
    ProcessTreeNode* node = NodeOf(row);
    if (!node) return false;
    ProcessTreeLockShared();
    const EX_PROCESS_ITEM* item = node->item;
    facts.pid = node->pid;
    facts.depth = node->depth;
    facts.hasChildren = node->children && node->children->Count > 0;
    if (item) {
        facts.name = StringOf(item->ProcessName);
        facts.description = StringOf(item->Description);
        facts.path = StringOf(item->FileName);
    }
    ProcessTreeUnlockShared();
    return item != nullptr;
}

// The normal font is created once and kept, while the skin's font is asked for again on each call.
// The metrics can only be read with the font selected into a DC, and the old font goes back before
// the DC is released.
void CProcessListView::CreateFonts() {
    if (!normalFont_) {
        LOGFONTW font = {};
        // A positive height asks GDI for the cell height, internal leading included; a negative
        // one would mean the character height.
        font.lfHeight = 14;
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
        normalFont_ = CreateFontIndirectW(&font);
        if (HDC dc = GetDC()) {
            HGDIOBJ old = SelectObject(dc, normalFont_);
            GetTextMetricsW(dc, &normalMetrics_);
            SelectObject(dc, old);
            ReleaseDC(dc);
        }
    }
    nameFont_ = skins_QueryFont(SKIN_FONT_NAME);
}

// ---- painting -------------------------------------------------------------------------------

void CProcessListView::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    // The position is where the column is shown, the index says which column it is; comparing the
    // position itself would paint the wrong cell once columns are moved.
    int column = GetColumnIndex(position);
    if (column == kColumnName) DrawNameCell(dc, row, cell);
    else if (column == kColumnLevel) DrawLevelCell(dc, row, cell);
}

void CProcessListView::DrawNameCell(HDC dc, int row, const RECT& cell) {
    RowFacts facts;
    if (!ReadRowFacts(row, facts)) return;
    const bool treeOrder = arrowState_ == 0;
    RECT area = cell;
    area.left += kCellInset;
    if (treeOrder && facts.depth > 0) area.left += kIndentPerLevel * static_cast<int>(facts.depth);
    HGDIOBJ oldFont = SelectObject(dc, normalFont_ ? normalFont_ : GetListFont());
    SetBkMode(dc, TRANSPARENT);

    const int rowHeight = cell.bottom - cell.top;
    const int iconTop = cell.top + (rowHeight - kIconSize) / 2;
    HICON icon = icons_.IconOf(facts.path);
    if (!icon) {
        if (!defaultIcon_) defaultIcon_ = static_cast<HICON>(skins_Queryobject(SKIN_OBJ_DEFAULT_PROCESS));
        icon = defaultIcon_;
    }
    if (icon) DrawIconEx(dc, area.left, iconTop, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);

    if (treeOrder && facts.hasChildren && childrenMarker_) {
        BITMAP marker = {};
        GetObjectW(childrenMarker_, sizeof(marker), &marker);
        if (HDC memory = CreateCompatibleDC(dc)) {
            HGDIOBJ old = SelectObject(memory, childrenMarker_);
            BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(dc, area.left - kMarkerLeftOfCell, cell.top + kMarkerTop, marker.bmWidth, marker.bmHeight,
                       memory, 0, 0, marker.bmWidth, marker.bmHeight, blend);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }

    RECT first = {area.left + kTextLeftOfIcon, cell.top + kNameTop, cell.right, cell.bottom - rowHeight / 2};
    SelectObject(dc, nameFont_ ? nameFont_ : GetListFont());
    SetTextColor(dc, kNameColour);
    DrawTextW(dc, facts.name.c_str(), static_cast<int>(facts.name.size()), &first,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    std::wstring description = facts.description;
    if (description.empty())
        if (const wchar_t* pseudo = PseudoProcessDescription(facts.pid)) description = pseudo;
    RECT second = {first.left, first.bottom, cell.right, cell.bottom - kDescriptionBottom};
    SelectObject(dc, normalFont_ ? normalFont_ : GetListFont());
    SetTextColor(dc, kDescriptionColour);
    DrawTextW(dc, description.c_str(), static_cast<int>(description.size()), &second,
              DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    if (IsItemSelected(row) && !IsPseudoPid(facts.pid)) {
        buttons_.Layout(area.right, cell.top);
        buttons_.Draw(dc, GetTickCount());
    }
    SelectObject(dc, oldFont);
}

// Takes the text from the row's stored cell and lets that text choose the colour; black stays if
// the lookup sets none. Pseudo processes get no level.
void CProcessListView::DrawLevelCell(HDC dc, int row, const RECT& cell) {
    ProcessTreeNode* node = NodeOf(row);
    if (!node || IsPseudoPid(node->pid)) return;
    std::wstring level = GetItemText(row, kColumnLevel);
    COLORREF colour = 0;
    GetRiskLevelColor(level.c_str(), &colour);
    HGDIOBJ oldFont = SelectObject(dc, normalFont_ ? normalFont_ : GetListFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT text = cell;
    text.left += kLevelTextLeft;
    DrawTextW(dc, level.c_str(), static_cast<int>(level.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
}

// Draws the one-pixel separator under every row but the selected one. A row from 0 to 100 with its
// bottom at 48 gets a line from 2 to 98 at height 47; rows of 4 pixels or less get none.
void CProcessListView::DrawSelection(HDC dc, int row, const RECT& rowRect) {
    if (row == GetSelectedIndex()) return;
    RECT line = {rowRect.left + 2, rowRect.bottom - 1, rowRect.right - 2, rowRect.bottom};
    if (line.right > line.left)
        DrawGradient(dc, line, skins_Querycolor(SKIN_CLR_HEADER_TOP), skins_Querycolor(SKIN_CLR_ROW_SEPARATOR_END));
}

// ---- hover buttons --------------------------------------------------------------------------

void CProcessListView::InvalidateButtons() {
    RECT bounds = buttons_.Bounds();
    if (!IsRectEmpty(&bounds)) InvalidateRect(&bounds, FALSE);
}

// The buttons count only where the selected row draws them. Rows move under a mouse that
// stays put (wheel, scroll bar, keys, rebuilds), so every use of the buttons places them
// anew from the row as it is now: on the selected, visible, real row, or nowhere.
void CProcessListView::PlaceButtons() {
    const int selected = GetSelectedIndex();
    const ProcessTreeNode* node = NodeOf(selected);
    const int name = GetColumnPosition(kColumnName);
    RECT cell;
    if (!node || IsPseudoPid(node->pid) || name < 0 || !GetItemRect(selected, name, cell)) {
        buttons_.Hide();
        return;
    }
    buttons_.Layout(cell.right - 1, cell.top);  // the drawn cell ends a pixel short of its header
}

LRESULT CProcessListView::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    PlaceButtons();
    int hot = buttons_.HitTest(point);
    DWORD now = GetTickCount();
    if (buttons_.SetHot(hot, now)) {
        InvalidateButtons();
        if (buttons_.Fading(now)) SetTimer(kFadeTimer, kFadeTimerMs);
    }
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    UpdateTooltip(point);
    handled = FALSE;
    return 0;
}

// Clearing the flag lets the next move ask for leave tracking again; the hot button fades out
// through the same timer that OnMouseMove uses.
LRESULT CProcessListView::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled) {
    trackingLeave_ = false;
    DWORD now = GetTickCount();
    if (buttons_.SetHot(-1, now)) {
        InvalidateButtons();
        if (buttons_.Fading(now)) SetTimer(kFadeTimer, kFadeTimerMs);
    }
    HideTooltip();
    handled = FALSE;
    return 0;
}

LRESULT CProcessListView::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    PlaceButtons();
    pressedButton_ = buttons_.HitTest(point);
    handled = FALSE;  // the list control selects the row and captures the mouse
    return 0;
}

LRESULT CProcessListView::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int pressed = pressedButton_;
    pressedButton_ = -1;
    if (pressed >= 0 && ::GetCapture() == m_hWnd) ::ReleaseCapture();
    PlaceButtons();
    if (pressed >= 0 && buttons_.HitTest(point) == pressed)
        PostMessageW(WM_COMMAND, MAKEWPARAM(buttons_.Command(pressed), 0), 0);
    handled = FALSE;
    return 0;
}

LRESULT CProcessListView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kFadeTimer) {
        handled = FALSE;  // the list control's own timers
        return 0;
    }
    // Repaints before checking for the end, so the last tick still draws the finished state.
    InvalidateButtons();
    if (!buttons_.Fading(GetTickCount())) KillTimer(kFadeTimer);
    return 0;
}

// ---- tooltip --------------------------------------------------------------------------------

void CProcessListView::CreateTooltip() {
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                             0, m_hWnd, nullptr, nullptr, nullptr);
    if (!tip_) return;
    // The whole window is registered as one tool. SetTooltip must name the same hwnd and uId pair,
    // or the control will not find the tool to update.
    TTTOOLINFOW tool = {sizeof(tool)};
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    tool.lpszText = const_cast<LPWSTR>(L"");
    ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 32767);
    ::SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
}

// The tooltip, a pop-up and dear to make, comes with the first mouse message.
LRESULT CProcessListView::OnRelayToTip(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (!tip_) CreateTooltip();
    if (tip_) {
        MSG msg = {m_hWnd, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
        ::GetCursorPos(&msg.pt);
        ::SendMessageW(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    handled = FALSE;
    return 0;
}

void CProcessListView::SetTooltipText(const std::wstring& text) {
    if (text == tipText_) return;
    tipText_ = text;
    TTTOOLINFOW tool = {sizeof(tool)};
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
    tool.lpszText = const_cast<LPWSTR>(tipText_.c_str());
    ::SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CProcessListView::SetTooltip(const std::wstring& text) {
    if (!tip_) return;
    SetTooltipText(text);
    if (!tipActive_) ::SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
    tipActive_ = true;
}

// The tooltip's own delay may still be running when the pointer leaves: a tip without text
// never shows, so the text goes as well.
void CProcessListView::HideTooltip() {
    if (!tip_) return;
    if (tipActive_) ::SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
    tipActive_ = false;
    SetTooltipText(L"");
}

// Hover buttons take precedence over cells. In a level cell of 100 by 48 pixels the advice shows
// for x from 20 to 84 and y from 10 to 37, as PtInRect leaves out the right and bottom edges.
void CProcessListView::UpdateTooltip(POINT point) {
    int button = buttons_.HitTest(point);
    if (button >= 0) {
        SetTooltip(buttons_.TipText(button));
        return;
    }
    int row = -1, position = -1;
    HitTest(point.x, point.y, row, position);
    RECT cell;
    if (row >= 0 && position >= 0 && GetColumnIndex(position) == kColumnLevel && GetItemRect(row, position, cell)) {
        RECT inner = {cell.left + kTipMarginLeft, cell.top + kTipMarginVertical, cell.right - kTipMarginRight,
                      cell.bottom - kTipMarginVertical};
        if (PtInRect(&inner, point)) {
            SetTooltip(GetItemText(row, kColumnAdvice));
            return;
        }
    }
    HideTooltip();
}
