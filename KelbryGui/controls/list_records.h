// Records of the owner-drawn list control: columns, cells, rows, group rows and the
// notification that the list sends to its parent.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Cell types (a cell's own, or its column's when the cell's is 0).
enum ListCellType : int {
    kListCellText = 0,
    kListCellLink = 6,    // underlined in the link colour under the mouse; a click notifies
    kListCellCustom = 8,  // drawn by the owner (DrawCustomCell)
    kListCellGroup = 9,   // first cell of a group row
};

// Alignment bits of the cell and column flags.
enum : unsigned long {
    kListAlignLeft = 0x1,
    kListAlignRight = 0x2,
    kListAlignCentre = 0x4,
    kListGroupRowFlags = 0x4000,  // flags of the group rows that AddGroup appends
};

// Codes of the list's WM_NOTIFY.
enum : int {
    kListNotifySelChanged = -1501,
    kListNotifyClick = -1502,
    kListNotifyRightClick = -1503,
    kListNotifyDoubleClick = -1504,
    kListNotifyLinkClick = -1507,
};

struct ListColumn {
    std::wstring title;
    int width = 0;
    int fixed = 0;    // the user cannot resize it; with width 0 a hidden data column
    int stretch = 0;  // takes a share of the free width when the window is resized
    int type = kListCellText;
    unsigned long flags = 0;
    int image = -1;         // header image list index, -1 none
    int creationIndex = 0;  // cells are addressed by it; moving a column keeps it
    std::vector<std::wstring> choices;
};

// How a header click sorts a column's rows.
enum class ListSortOrder { Text, Size, Percent };

// A row of a view's column table: the column that AddColumns makes of it.
struct ListColumnEntry {
    const wchar_t* title;
    int width = 0;
    bool fixed = false;        // as ListColumn::fixed
    int type = kListCellText;  // kListCellText, kListCellLink or kListCellCustom
    unsigned long flags = 0;   // alignment
    ListSortOrder order = ListSortOrder::Text;
};

struct ListCell {
    std::wstring key;  // group key, only in the first cell of a group row
    std::wstring text;
    int image = -1;
    int type = 0;             // 0: the column's type
    unsigned long flags = 0;  // 0: the column's flags
    std::vector<std::wstring> choices;
    HFONT font = nullptr;  // nullptr: the list font
    COLORREF background = 0;
    COLORREF textColour = 0;
};

struct ListRow {
    std::vector<ListCell> cells;  // by creation index of the column
    std::wstring tipText;
    std::wstring groupKey;
    ULONG_PTR data = 0;  // pointer-sized: views keep referenced items here
};

struct ListGroupInfo {
    int values[5] = {0, 0, 0, 0, 0};
    std::wstring caption;
    std::wstring texts[4];
    int extra[4] = {0, 0, 0, 0};
};

// WM_NOTIFY record: hdr.code is one of the codes above; column is the creation index of the
// column concerned (0 when there is none).
struct ListNotify {
    NMHDR hdr;
    int item;
    int column;
    WORD key;
    LPWSTR text;
    SYSTEMTIME* date;
};
