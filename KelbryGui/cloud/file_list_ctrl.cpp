/*
 * Sets up, sorts and draws the file lists of the global scan from one column table. Status and
 * level cells keep their codes as text, and LookUpFileCode turns a code into a word and colour for
 * both painting and automation. A resize gives the path and level columns the width that the other
 * columns leave over. Double clicks go to one window shared by the lists, or to the parent while
 * that window is unset or gone. The header is painted column by column from the sort, hot and
 * pressed state kept by the base class.
 */
#include "cloud/file_list_ctrl.h"

#include "res/global_scan_ids.h"

#include "controls/drawing_helpers.h"
#include "controls/list_columns.h"
#include "controls/list_compare.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kScanning = RGB(255, 216, 0);
constexpr COLORREF kClean = RGB(0, 153, 51);
constexpr COLORREF kRed = RGB(255, 0, 0);

const FileCodeLook kStatusLooks[] = {
    {L"2", L"扫描失败", kBlack},   {L"1", L"文件过大", kBlack}, {L"3", L"正在扫描", kScanning},
    {L"4", L"未发现病毒", kClean}, {L"5", L"发现病毒", kRed},
};

// Code 0 has an empty word but is still a known code: its cell shows nothing, yet the lookup
// succeeds and sets black.
const FileCodeLook kLevelLooks[] = {
    {L"0", L"", kBlack},        {L"2", L"安全", kClean},           {L"3", L"一般", RGB(162, 255, 0)},
    {L"4", L"提示", kScanning}, {L"5", L"警告", RGB(255, 132, 0)}, {L"6", L"危险", kRed},
    {L"1", L"未知", kBlack},
};

constexpr int kNarrowestDrawnCell = 10;
constexpr int kCellTextIndent = 10;
constexpr int kLeastStretchedWidth = 100;
constexpr int kSortMarkWidth = 15;
constexpr COLORREF kHeaderTop = RGB(229, 243, 252);
constexpr COLORREF kHeaderBottom = RGB(189, 216, 225);
constexpr COLORREF kHeaderLine = RGB(188, 199, 203);

// Columns whose widths the stretched column leaves over.
constexpr int kFixedShareColumns[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 11};

HWND g_notifyWindow = nullptr;

// Compares the code as exact text. The result points into a static table, so it stays valid after
// the call; null means the table has no such code.
template <size_t N>
const FileCodeLook* FindLook(const FileCodeLook (&table)[N], const std::wstring& code) {
    for (const FileCodeLook& look : table)
        if (code == look.code) return &look;
    return nullptr;
}

void FillRectColour(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

void VerticalLine(HDC dc, int x, int top, int bottom, COLORREF colour) {
    // FillRect leaves out the right and bottom edges, so x to x + 1 gives a line one pixel wide.
    RECT line = {x, top, x + 1, bottom};
    FillRectColour(dc, line, colour);
}

}  // namespace

// The entries must stand in the order of FileListColumnIndex, since columns are addressed by those
// numbers. The titles of columns 9 and 10 differ by a trailing space alone.
const ListColumnEntry kFileListColumns[kFileColumnCount] = {
    {L"文件名", 100, false, kListCellText, 0, ListSortOrder::Text},
    {L"文件大小", 80, false, kListCellText, kListAlignRight, ListSortOrder::Size},
    {L"文件位置", 100, false, kListCellText, 0, ListSortOrder::Text},
    {L"文件类型", 80, false, kListCellText, 0, ListSortOrder::Text},
    {L"同文件人数", 0, false, kListCellText, kListAlignRight, ListSortOrder::Text},
    {L"文件总人数", 0, false, kListCellText, kListAlignRight, ListSortOrder::Text},
    {L"Vellox指数", 120, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"可疑度", 80, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"拥有度", 120, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"扫描状态", 80, false, kListCellCustom, 0, ListSortOrder::Size},
    {L"扫描状态 ", 80, false, kListCellCustom, 0, ListSortOrder::Size},
    {L"扫描时间", 120, false, kListCellText, 0, ListSortOrder::Text},
    {L"索引", 0, true, kListCellText, 0, ListSortOrder::Size},
};

bool LookUpFileCode(int column, const std::wstring& code, LPCWSTR* word, COLORREF* colour) {
    // A column other than the status column is looked up as a level, so callers filter the column
    // first or pass 9 or 10.
    const FileCodeLook* look = column == kFileColumnStatus ? FindLook(kStatusLooks, code) : FindLook(kLevelLooks, code);
    *word = look ? look->word : L"";
    if (look) {
        *colour = look->colour;
        return true;
    }
    // An unknown status code 9 gives an empty word, black and true; the same code in the level
    // column gives an empty word, an untouched colour and false.
    if (column == kFileColumnStatus) {
        *colour = kBlack;
        return true;
    }
    return false;
}

void CFileListViewCtrl::SetNotifyWindow(HWND window) { g_notifyWindow = window; }
HWND CFileListViewCtrl::GetNotifyWindow() { return g_notifyWindow; }

void CFileListViewCtrl::AddFileColumns(FileListKind kind) {
    if (kind == FileListKind::Scan) {
        AddColumns(*this, kFileListColumns);
        return;
    }
    // The shared table is const and serves the scan list as well, so columns are hidden in a copy.
    // All thirteen are still added, which keeps the column numbers equal for both kinds.
    ListColumnEntry columns[kFileColumnCount];
    std::copy(kFileListColumns, kFileListColumns + kFileColumnCount, columns);
    for (int hidden :
         {kFileColumnSameUsers, kFileColumnTotalUsers, kFileColumnVellox, kFileColumnOwnership, kFileColumnLevel}) {
        // The zero width also keeps OnSize from widening the level column of the result list.
        columns[hidden].width = 0;
        columns[hidden].fixed = true;
    }
    AddColumns(*this, columns);
}

// ---- sorting ------------------------------------------------------------------------------

// Ascending, reversed, then the order of insertion again.
void CFileListViewCtrl::OnHeaderClick(int position) { CycleSortOnHeaderClick(position); }

void CFileListViewCtrl::Refresh() {
    // Column 12 holds each row's insertion index. A stable sort, so that a list without
    // indexes (the result list) keeps its order.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const ListRow& a, const ListRow& b) { return CompareSizeText(a, b, kFileColumnIndex); });
    // The rows can be sorted before the window exists; then there is nothing to repaint.
    if (m_hWnd) Invalidate();
}

void CFileListViewCtrl::Sort(int column, BOOL) { SortItemsByTable(*this, kFileListColumns, column); }

// ---- messages -----------------------------------------------------------------------------

int CFileListViewCtrl::StretchedWidth(int clientWidth) const {
    // With the table's widths the scan list's other columns take 780, so a client width of 1000
    // leaves 220, while 800 would leave 20 and is raised to 100. Columns 2 and 10 are not in the
    // sum, and neither is the index column, whose width is 0.
    int taken = 0;
    for (int column : kFixedShareColumns) {
        int position = GetColumnPosition(column);
        if (position >= 0) taken += GetColumnWidth(position);
    }
    return std::max(clientWidth - taken, kLeastStretchedWidth);
}

LRESULT CFileListViewCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    int width = StretchedWidth(static_cast<short>(LOWORD(lParam)));
    for (int column : {kFileColumnPath, kFileColumnLevel}) {
        int position = GetColumnPosition(column);
        // A width of 0 marks a hidden column, which must stay hidden through a resize.
        if (position >= 0 && GetColumnWidth(position) > 0) SetColumnWidth(position, width);
    }
    // Lets the message go on to the base list, which has its own work to do on a resize.
    handled = FALSE;
    return 0;
}

LRESULT CFileListViewCtrl::OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The notification carries the same control id for both list kinds, so a receiver tells them
    // apart by the window handle in the header.
    NMHDR header = {m_hWnd, IDC_GLOBAL_FILE_LIST, static_cast<UINT>(NM_DBLCLK)};
    // The shared window may have been destroyed since it was set, hence the IsWindow test before
    // it is preferred to the parent.
    HWND target = g_notifyWindow && ::IsWindow(g_notifyWindow) ? g_notifyWindow : GetParent().m_hWnd;
    handled = FALSE;  // the list selects the row first and reports its own double click too
    ::SendMessageW(target, WM_NOTIFY, IDC_GLOBAL_FILE_LIST, reinterpret_cast<LPARAM>(&header));
    return 0;
}

std::wstring CFileListViewCtrl::AutomationText(int row, int column) const {
    if (column != kFileColumnStatus && column != kFileColumnLevel) return GetItemText(row, column);
    // The colour is needed just to make the call; an unknown code answers an empty text, as the
    // cell shows.
    LPCWSTR word = L"";
    COLORREF colour = 0;
    LookUpFileCode(column, GetItemText(row, column), &word, &colour);
    return word;
}

// ---- drawing ------------------------------------------------------------------------------

void CFileListViewCtrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    if (cell.right - cell.left < kNarrowestDrawnCell) return;
    // Positions follow the displayed order, while the code tables and cell texts go by column
    // number.
    int column = GetColumnIndex(position);
    ::SetBkMode(dc, TRANSPARENT);
    LPCWSTR word = L"";
    COLORREF colour = ::GetTextColor(dc);
    // For an unknown level code the text colour of the device context is left alone; the word is
    // empty then.
    if (LookUpFileCode(column, GetItemText(row, column), &word, &colour)) ::SetTextColor(dc, colour);
    RECT text = cell;
    text.left += kCellTextIndent;
    HGDIOBJ old = ::SelectObject(dc, GetItemFont(row, column));
    ::DrawTextW(dc, word, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

BOOL CFileListViewCtrl::DrawHeader(HDC dc, const RECT& header) {
    FillGradientRectV(dc, kHeaderTop, kHeaderBottom, header, 0);
    RECT line = {header.left, header.bottom - 1, header.right, header.bottom};
    FillRectColour(dc, line, kHeaderLine);
    RECT clip;
    ::GetClipBox(dc, &clip);
    // Scrolling moves the header with the rows: at a scroll position of 50 a first column 100 wide
    // runs from -50 to 50 relative to the header's left edge.
    int left = header.left - GetScrollPosH();
    for (int position = 0; position < GetColumnCount(); ++position) {
        RECT cell = {left, header.top, left + GetColumnWidth(position), header.bottom};
        // Advanced before the skips below, so that a column that is not drawn still takes its
        // place.
        left = cell.right;
        if (cell.right < clip.left) continue;
        // Cells run from left to right, so once one starts beyond the clip box the later ones do
        // too.
        if (cell.left > clip.right) break;
        if (cell.right <= cell.left) continue;
        DrawHeaderColumn(dc, position, cell, header);
    }
    return TRUE;
}

void CFileListViewCtrl::DrawHeaderColumn(HDC dc, int position, const RECT& cell, const RECT& header) {
    const ListColumn& column = columns_[position];
    bool pressed = buttonDown_ && position == pressedColumn_;
    if (HasVisualStyles()) {
        // A column is hot while the mouse is over the header; with hotRow_ at 0 or more the mouse
        // is over a row.
        int state = pressed ? HIS_PRESSED : (position == hotColumn_ && hotRow_ < 0 ? HIS_HOT : HIS_NORMAL);
        ::DrawThemeBackground(theme_, dc, HP_HEADERITEM, state, &cell, nullptr);
    } else {
        if (pressed) FillRectColour(dc, cell, clrPressed_);
        VerticalLine(dc, cell.right - 1, cell.top + 4, header.bottom - 4, RGB(255, 255, 255));
        VerticalLine(dc, cell.right, cell.top + 4, header.bottom - 4, RGB(255, 255, 255));
    }
    RECT text = cell;
    ::OffsetRect(&text, 0, 1);
    text.left += (position == 0 ? 4 : 3) + 4;
    text.right -= 5;
    // The sort column is kept as a creation index, so it is compared with that and not with the
    // position. Columns of 15 or less have no room for the arrow.
    bool marked = !column.fixed && column.width > kSortMarkWidth && column.creationIndex == sortColumn_;
    if (marked) text.right -= kSortMarkWidth;
    if (headerImages_ != nullptr && column.image >= 0) {
        int iconWidth = 0, iconHeight = 0;
        ::ImageList_GetIconSize(headerImages_, &iconWidth, &iconHeight);
        // An icon without a title is centred: 16 wide in a cell from 0 to 80 it starts at 32, or
        // at 31 with visual styles. With a title it stands at the text's left edge, and the text
        // moves behind it.
        int x = column.title.empty()
                    ? cell.left + (cell.right - cell.left - iconWidth) / 2 - (HasVisualStyles() ? 1 : 0)
                    : text.left;
        ::ImageList_Draw(headerImages_, column.image, dc, x, cell.top + (cell.bottom - cell.top - iconHeight) / 2,
                         ILD_TRANSPARENT);
        text.left = x + iconWidth + 4;
    }
    UINT align = (column.flags & kListAlignCentre) ? DT_CENTER : (column.flags & kListAlignRight) ? DT_RIGHT : DT_LEFT;
    HGDIOBJ old = ::SelectObject(dc, GetListFont());
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, column.title.c_str(), -1, &text,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    ::SelectObject(dc, old);
    // The first two header images are the sort arrows. In a cell ending at 100 the title stops at
    // 80 (5 margin, 15 for the mark) and the arrow starts at 84, clear of the title.
    if (marked && arrowState_ != 0 && headerImages_ != nullptr) {
        int iconWidth = 0, iconHeight = 0;
        ::ImageList_GetIconSize(headerImages_, &iconWidth, &iconHeight);
        ::ImageList_Draw(headerImages_, arrowState_ == 1 ? 0 : 1, dc, text.right + 4,
                         cell.top + (cell.bottom - cell.top - iconHeight) / 2 - 3, ILD_TRANSPARENT);
    }
}
