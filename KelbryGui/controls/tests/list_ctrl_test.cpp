// The list control driven as the views drive it: through its operations and through the mouse
// and keyboard messages a user's input produces. The parent records every notification.
// Here: the row store, selection by mouse and keyboard, scrolling, hit tests and sorting.
#include "list_ctrl_test_support.h"

namespace {

using namespace list_test;

// ---- data model ---------------------------------------------------------------------------

TEST_F(GuiList, ColumnsKeepTheirCreationIndexAndNormalisedFlags) {
    // This check has to come before the first AddColumn, since it covers the list while it has no
    // column at all.
    EXPECT_EQ(list_.InsertItem(L"no columns"), -1) << "a row needs a column";
    // When several alignments are given one wins: centre beats right, and right beats left.
    // Left|right is therefore stored as right, and all three together as centre alone.
    EXPECT_EQ(list_.AddColumn(L"a", 50, -1, FALSE, 0, kListAlignLeft | kListAlignRight), 0);
    EXPECT_EQ(list_.AddColumn(L"b", 60, -1, FALSE, 0, kListAlignLeft | kListAlignRight | kListAlignCentre), 1);
    // With an empty title the requested width of 99 is dropped and the width comes from the image
    // list instead. For an icon 16 pixels wide the column would measure 21.
    EXPECT_EQ(list_.AddColumn(L"", 99, 3), 2);
    EXPECT_EQ(list_.GetColumnFlags(0), (unsigned long)kListAlignRight);
    EXPECT_EQ(list_.GetColumnFlags(1), (unsigned long)kListAlignCentre);

    int cx = 0, cy = 0;
    ImageList_GetIconSize(static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_LIST_IMAGES)), &cx, &cy);
    EXPECT_EQ(list_.GetColumnWidth(2), cx + 5) << "an image-only column is as wide as its icon plus 5";
    EXPECT_EQ(list_.GetColumnFlags(2) & kListAlignCentre, (unsigned long)kListAlignCentre);
    // The total is the sum of the widths less one, so it names the last pixel and not the count.
    // With a 16-pixel icon it is 50 + 60 + 21 - 1 = 130.
    EXPECT_EQ(list_.GetTotalWidth(), 50 + 60 + cx + 5 - 1);

    // For an unknown column GetColumnIndex answers 0, which is also a valid index, while
    // GetColumnPosition answers -1. Only the latter lets a caller detect a bad argument.
    EXPECT_EQ(list_.GetColumnIndex(7), 0);
    EXPECT_EQ(list_.GetColumnPosition(7), -1);
    EXPECT_FALSE(list_.SetColumnWidth(7, 10));
    ListColumn column;
    EXPECT_FALSE(list_.GetColumn(-1, column));
    ASSERT_TRUE(list_.GetColumn(1, column));
    EXPECT_EQ(column.title, L"b");
}

TEST_F(GuiList, FixedColumnsKeepTheirWidth) {
    list_.AddColumn(L"fixed", 40, -1, TRUE);
    list_.AddColumn(L"free", 40);
    list_.InsertItem(L"a rather long text for the fixed column");
    // The result says that the column exists, not that its width changed: the call succeeds and
    // the width stays 40. AutoSizeColumn behaves the same way below, even with the column option
    // set and a long text in the cell.
    EXPECT_TRUE(list_.SetColumnWidth(0, 90)) << "a fixed column answers 1";
    EXPECT_EQ(list_.GetColumnWidth(0), 40);
    EXPECT_TRUE(list_.SetColumnOption(0, 1));
    EXPECT_TRUE(list_.AutoSizeColumn(0));
    EXPECT_EQ(list_.GetColumnWidth(0), 40);
    EXPECT_TRUE(list_.SetColumnWidth(1, 90));
    EXPECT_EQ(list_.GetColumnWidth(1), 90);
    // Index 5 is beyond the two columns, and this is what makes the setters answer FALSE.
    EXPECT_FALSE(list_.SetColumnFixed(5, 1));
    EXPECT_FALSE(list_.SetColumnOption(5, 1));
}

TEST_F(GuiList, CellsFallBackToTheirColumnAndAnswerOutOfRange) {
    // The link type and right alignment are given to the column. The row inserted below brings no
    // type or alignment of its own, so the getters have to answer with these.
    list_.AddColumn(L"a", 50, -1, FALSE, kListCellLink, kListAlignRight);
    list_.AddColumn(L"b", 50);
    int row = list_.InsertItem(L"first", 4, 0, 0);
    ASSERT_EQ(row, 0);
    EXPECT_EQ(list_.GetItemType(0, 0), (int)kListCellLink);
    EXPECT_EQ(list_.GetItemFlags(0, 0), (unsigned long)kListAlignRight);
    EXPECT_EQ(list_.GetItemType(0, 1), 0) << "type 0 in a type-0 column is text";
    EXPECT_EQ(list_.GetItemImage(0, 0), 4);
    EXPECT_EQ(list_.GetItemImage(0, 1), -1) << "the image goes into the first cell only";
    // A cell without its own font answers the list font. A null font is kept for rows that do not
    // exist, as checked further down.
    EXPECT_EQ(list_.GetItemFont(0, 1), list_.GetListFont());
    COLORREF background = 0, text = 0;
    ASSERT_TRUE(list_.GetItemColours(0, 1, background, text));
    EXPECT_EQ(background, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(text, GetSysColor(COLOR_WINDOWTEXT));

    EXPECT_TRUE(list_.SetItemText(0, 1, L"second"));
    EXPECT_EQ(list_.GetItemText(0, 1), L"second");
    // Column 2 and row 1 are the first indexes out of range in a list of two columns and one row,
    // so these two calls test the exact limits.
    EXPECT_FALSE(list_.SetItemText(0, 2, L"x"));
    EXPECT_FALSE(list_.SetItemText(1, 0, L"x"));
    // Getters that return a value answer a neutral one for a missing row: empty text, image -1,
    // null font. Those that fill an argument return FALSE instead, so test the result before using
    // the output.
    EXPECT_EQ(list_.GetItemText(3, 0), L"");
    EXPECT_EQ(list_.GetItemImage(3, 0), -1);
    EXPECT_EQ(list_.GetItemFont(3, 0), nullptr);
    EXPECT_FALSE(list_.GetItemColours(3, 0, background, text));
    ULONG_PTR data = 0;
    EXPECT_FALSE(list_.GetItemData(3, data));
    EXPECT_FALSE(list_.SetItemData(3, 1));
    ListCell cell;
    EXPECT_FALSE(list_.GetCell(0, 9, cell));
}

TEST_F(GuiList, DataWordsArePointerSizedAndFindTheFirstEqualRow) {
    // Fill(0) sets up the columns without rows. InsertItem needs them, as it answers -1 in a list
    // without columns.
    Fill(0);
    // Heap addresses under Wine stay below 4 GiB; on Windows they need not.
    const ULONG_PTR high = static_cast<ULONG_PTR>(0x123456789ull);
    // Rows 0 and 3 share the value 5, so the search below can show that the lowest index wins.
    for (ULONG_PTR value : {ULONG_PTR(5), ULONG_PTR(0xFFFFFFFF), high, ULONG_PTR(5)})
        list_.SetItemData(list_.InsertItem(L"x"), value);
    EXPECT_EQ(list_.FindItemByData(5), 0);
    EXPECT_EQ(list_.FindItemByData(0xFFFFFFFF), 1);
    EXPECT_EQ(list_.FindItemByData(high), 2);
    // This is the high value cut to its lower 32 bits: 0x123456789 loses its leading 1. A
    // comparison of 32 bits would wrongly answer row 2. The check relies on a 64-bit ULONG_PTR.
    EXPECT_EQ(list_.FindItemByData(0x23456789), -1);
    ULONG_PTR data = 0;
    ASSERT_TRUE(list_.GetItemData(2, data));
    EXPECT_EQ(data, high);
    EXPECT_EQ(list_.FindItemByData(6), -1);
}

TEST_F(GuiList, DeletedRowsHandTheirDataWordsBackOnce) {
    Fill(0);
    // Zero counts as no data, so row 1 is never handed back. The other three values differ, which
    // lets the order of release be read from the list.
    for (ULONG_PTR value : {ULONG_PTR(7), ULONG_PTR(0), ULONG_PTR(8), ULONG_PTR(9)})
        list_.SetItemData(list_.InsertItem(L"x"), value);
    ASSERT_TRUE(list_.DeleteItem(2));
    EXPECT_EQ(list_.released, (std::vector<ULONG_PTR>{8}));
    // Rows 0, 1 and 2 now hold 7, 0 and 9. They are released in row order, so 7 and 9 are appended
    // after the 8.
    list_.DeleteAllItems();  // the row without data reports nothing
    EXPECT_EQ(list_.released, (std::vector<ULONG_PTR>{8, 7, 9}));
    // A second call finds no rows and must release nothing. An owner that frees its object on
    // release would otherwise free it twice.
    list_.DeleteAllItems();
    EXPECT_EQ(list_.released.size(), 3u);
}

TEST_F(GuiList, GroupsNeedGroupModeAndAreAddedOnce) {
    list_.AddColumn(L"path", 200);
    // With group mode off AddGroup answers 0, which is also the index of a group added to an empty
    // list. The result alone does not tell the two apart; InsertGroupedItem does answer -1.
    EXPECT_EQ(list_.AddGroup(L"C:\\a.exe"), 0) << "group mode off";
    EXPECT_EQ(list_.InsertGroupedItem(L"C:\\a.exe", L"1"), -1);
    list_.SetGroupMode(TRUE, FALSE);
    EXPECT_EQ(list_.InsertGroupedItem(L"", L"1"), -1) << "an empty key";
    // The plain row takes index 0, so the group added next gets index 1 and cannot be confused
    // with the answer 0 of a refused call.
    list_.InsertItem(L"plain");
    EXPECT_EQ(list_.AddGroup(L"C:\\a.exe"), 1) << "the new group row's index";
    EXPECT_EQ(list_.AddGroup(L"C:\\a.exe"), 1) << "an existing group adds no row";
    EXPECT_EQ(list_.GetItemCount(), 2);
    // The group exists already, so only the grouped row is added, directly below its group row at
    // index 1.
    EXPECT_EQ(list_.InsertGroupedItem(L"C:\\a.exe", L"1234"), 2);

    EXPECT_TRUE(list_.IsGroupRow(1));
    EXPECT_FALSE(list_.IsGroupRow(2));
    ListGroupInfo group;
    ASSERT_TRUE(list_.GetGroupInfo(1, group));
    EXPECT_EQ(group.caption, L"C:\\a.exe");
    EXPECT_EQ(group.values[0], 7);
    EXPECT_EQ(group.values[4], 1);
    EXPECT_FALSE(list_.GetGroupInfo(2, group)) << "a grouped row is no group row";
    ListRow row;
    ASSERT_TRUE(list_.GetRow(2, row));
    // The key is kept twice, on the row and on its first cell, and both copies have to agree.
    EXPECT_EQ(row.groupKey, L"C:\\a.exe");
    EXPECT_EQ(row.cells[0].key, L"C:\\a.exe");
    EXPECT_EQ(list_.GetItemFlags(1, 0), (unsigned long)kListGroupRowFlags);

    // A map entry that outlived its row would pass for an existing group, and AddGroup would then
    // add no row to the empty list.
    list_.DeleteAllItems();
    EXPECT_EQ(list_.AddGroup(L"C:\\a.exe"), 0) << "the group map is emptied with the rows";
}

TEST_F(GuiList, DeletingARowKeepsTheSelectionOnTheSameRows) {
    Fill(6);
    // The selection is built up to rows 1, 4 and 5, so the deletion below meets a selected row
    // before, at and after the deleted index.
    list_.SelectItem(1, 0, 0);
    list_.SelectItem(4, 0, MK_CONTROL);
    list_.SelectItem(5, 0, MK_CONTROL);
    ASSERT_TRUE(list_.DeleteItem(4));
    // Selected indexes above the deleted row have to move down by one. Left as they were they
    // would read {1, 5}, and 5 is past the end of the five remaining rows.
    EXPECT_EQ(Selected(), (std::vector<int>{1, 4})) << "row 05 moved up to index 4 and stays selected";
    EXPECT_EQ(list_.GetItemText(4, 0), L"row 05");
    EXPECT_FALSE(list_.DeleteItem(9));
    EXPECT_EQ(list_.GetItemCount(), 5);
}

TEST_F(GuiList, RefillKeepsColumnsScrollAndSortUntilReset) {
    Fill(40);
    // The click is made by a direct call, which makes column 0 the sort column, so the test can
    // see whether a refill keeps it.
    list_.OnHeaderClick(0);
    list_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    list_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    int position = list_.GetScrollPosV();
    ASSERT_GT(position, 0);

    // The order matters: save while the rows still exist, empty, refill, then restore. An empty
    // list has nothing to scroll, so the position can only be put back once the rows have
    // returned.
    list_.SaveScrollPos();
    list_.DeleteAllItems();
    for (int i = 0; i < 40; ++i) list_.InsertItem(L"again");
    list_.RestoreScrollPos();
    EXPECT_EQ(list_.GetScrollPosV(), position) << "the user's scroll position survives a refill";
    EXPECT_EQ(list_.GetColumnCount(), 3);
    EXPECT_EQ(list_.GetSortColumn(), 0);

    // ResetItems goes further than DeleteAllItems: it also forgets the sort column and returns to
    // ascending order. The columns survive both calls.
    list_.ResetItems();
    EXPECT_EQ(list_.GetSortColumn(), -1);
    EXPECT_TRUE(list_.IsSortAscending());
    EXPECT_EQ(list_.GetItemCount(), 0);
    EXPECT_EQ(list_.GetColumnCount(), 3);
}

// ---- selection by mouse -------------------------------------------------------------------

TEST_F(GuiList, ClicksSelectAndNotify) {
    Fill(8);
    // Column 0 is 100 pixels wide, so x 150 falls into column 1. The selection notice comes before
    // the click notice, so a click handler already finds the new selection.
    Click(150, RowY(2));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    ASSERT_EQ(g_notices.size(), 2u);
    EXPECT_EQ(g_notices[0].code, kListNotifySelChanged);
    EXPECT_EQ(g_notices[0].item, 2);
    EXPECT_EQ(g_notices[0].column, 1);
    EXPECT_EQ(g_notices[1].code, kListNotifyClick);
    EXPECT_EQ(g_notices[1].item, 2);

    g_notices.clear();
    Click(150, RowY(2));
    EXPECT_EQ(Codes(), (std::vector<int>{kListNotifyClick})) << "clicking the selected row changes nothing";

    // Ctrl adds rows to the selection one by one, and a Ctrl click on a row that is already
    // selected takes it out again.
    Click(50, RowY(5), MK_CONTROL);
    Click(50, RowY(7), MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 7}));
    g_notices.clear();
    Click(50, RowY(5), MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 7}));
    EXPECT_EQ(Codes(), (std::vector<int>{kListNotifyClick})) << "deselecting sends no selection notice";

    // The Ctrl click that removed row 5 still made it the anchor. Shift then selects from 5 to 4
    // and drops rows 2 and 7.
    Click(50, RowY(4), MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int>{4, 5})) << "Shift extends from the anchor (row 5)";

    g_notices.clear();
    // The notice is still sent, with row -1 and column 0, so a handler has to test the row before
    // using it.
    Click(50, 275);
    EXPECT_EQ(Selected(), (std::vector<int>{4, 5})) << "a click below the rows selects nothing";
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, kListNotifyClick);
    EXPECT_EQ(g_notices[0].item, -1);
    EXPECT_EQ(g_notices[0].column, 0);
}

TEST_F(GuiList, PlainClickInAMultipleSelectionReducesItOnRelease) {
    Fill(10);
    // Shift extends from row 2 to row 6, which gives five selected rows. The press below lands on
    // row 4, inside that range.
    list_.SelectItem(2, 0, 0);
    list_.SelectItem(6, 0, MK_SHIFT);
    ASSERT_EQ(list_.GetSelectedCount(), 5);
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, RowY(4)));
    EXPECT_EQ(list_.GetSelectedCount(), 5) << "kept while the button is down";
    list_.SendMessage(WM_LBUTTONUP, 0, At(50, RowY(4)));
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(GuiList, SingleSelectionTreatsCtrlAndShiftAsPlain) {
    Fill(10);
    list_.SetSingleSelect(TRUE);
    // In a multiple selection these clicks would give {1, 3} for Ctrl and a range ending at row 6
    // for Shift. Here each click leaves one row.
    Click(50, RowY(1));
    Click(50, RowY(3), MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    Click(50, RowY(6), MK_SHIFT);
    EXPECT_EQ(Selected(), (std::vector<int>{6}));
    // The same kind of drag selects a range of rows in the rubber band test. Here the selection
    // stays on the pressed row 1.
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, RowY(1)));
    list_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(50, RowY(5)));
    list_.SendMessage(WM_LBUTTONUP, 0, At(50, RowY(5)));
    EXPECT_EQ(Selected(), (std::vector<int>{1})) << "no rubber band in a single-selection list";
}

TEST_F(GuiList, RubberBandSelectsSilently) {
    Fill(10);
    // The press itself selects row 1 and notifies. The record is cleared after it, so the checks
    // below see only what the band and the release send.
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(50, RowY(1)));
    g_notices.clear();
    // The band covers every row between the press and the pointer, both ends included. A parent
    // that follows the selection by notices alone does not hear of it and has to ask the list.
    list_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, RowY(4)));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    list_.SendMessage(WM_LBUTTONUP, 0, At(60, RowY(4)));
    EXPECT_TRUE(g_notices.empty()) << "neither the band nor its release notifies";
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(GuiList, RightClickSelectsOrClearsAndDoubleClickNotifies) {
    Fill(5);
    list_.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(50, RowY(3)));
    list_.SendMessage(WM_RBUTTONUP, 0, At(50, RowY(3)));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    // The last notice is the one examined, because the press may have sent a selection notice
    // before it.
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, kListNotifyRightClick);
    EXPECT_EQ(g_notices.back().item, 3);

    g_notices.clear();
    list_.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, At(50, 270));
    list_.SendMessage(WM_RBUTTONUP, 0, At(50, 270));
    EXPECT_TRUE(Selected().empty()) << "a right click on empty space clears the selection";
    // A single notice means that clearing the selection is not reported as a selection change.
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, kListNotifyRightClick);
    EXPECT_EQ(g_notices[0].item, -1);

    g_notices.clear();
    // Columns 0 and 1 together are 180 pixels wide, so x 190 lies in column 2.
    list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(190, RowY(1)));
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.back().code, kListNotifyDoubleClick);
    EXPECT_EQ(g_notices.back().item, 1);
    EXPECT_EQ(g_notices.back().column, 2);
}

TEST_F(GuiList, DoubleClickOnADividerSizesTheColumnToItsText) {
    Fill(3);
    list_.SetItemText(1, 0, L"a much longer name than the others, longer than the column");
    // x 100 is the edge between columns 0 and 1, and the divider there belongs to column 0.
    list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(100, 5));
    list_.SendMessage(WM_LBUTTONUP, 0, At(100, 5));
    // The expected width is measured with the list's own font, so the test does not depend on
    // which font is installed. The 20 added below is the margin around the text.
    HDC dc = GetDC(list_.m_hWnd);
    HGDIOBJ old = SelectObject(dc, list_.GetListFont());
    std::wstring text = list_.GetItemText(1, 0);
    // The old font goes back into the device context before it is released, as GDI requires.
    SIZE size;
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, old);
    ReleaseDC(list_.m_hWnd, dc);
    EXPECT_EQ(list_.GetColumnWidth(0), size.cx + 20);
    bool doubleClick = false;
    for (const Notice& n : g_notices)
        if (n.code == kListNotifyDoubleClick) doubleClick = n.item == -1;
    EXPECT_TRUE(doubleClick) << "the double click is still notified, with row -1";
    EXPECT_EQ(list_.GetSortColumn(), -1) << "a divider double click does not sort";
}

TEST_F(GuiList, GroupRowsAndLinkCellsUnderTheMouse) {
    list_.AddColumn(L"engine", 120, -1, FALSE, kListCellLink);
    list_.AddColumn(L"result", 120);
    list_.SetGroupMode(TRUE, FALSE);
    list_.AddGroup(L"group");
    list_.InsertGroupedItem(L"group", L"EngineA");
    g_notices.clear();
    // Row 0 is the group row and row 1 the grouped row with the link cell.
    Click(50, RowY(0));
    EXPECT_TRUE(Selected().empty()) << "a group row cannot be selected";
    EXPECT_EQ(Codes(), (std::vector<int>{kListNotifyClick})) << "only the release is notified";
    g_notices.clear();
    list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(50, RowY(0)));
    EXPECT_TRUE(g_notices.empty()) << "no double click on a group row";

    // The order is fixed: selection, link click, then click. A link handler therefore already
    // finds the row selected.
    Click(50, RowY(1));
    EXPECT_EQ(Codes(), (std::vector<int>{kListNotifySelChanged, kListNotifyLinkClick, kListNotifyClick}));
    EXPECT_EQ(g_notices[1].item, 1);
    EXPECT_EQ(g_notices[1].column, 0);
    g_notices.clear();
    // Column 1 starts at x 120, so 150 misses the link. Row 1 is already selected, so no selection
    // notice comes either.
    Click(150, RowY(1));
    EXPECT_EQ(Codes(), (std::vector<int>{kListNotifyClick})) << "only the link cell notifies a link click";
}

TEST_F(GuiList, NotificationsNameTheColumnByCreationIndex) {
    Fill(3);
    // Setting dragColumn_ by hand stands in for the start of a header drag; the drop target then
    // gets the calls that OLE would make. Dropping at x 10 puts the column before the first one.
    list_.dragColumn_ = 2;  // move "占用" to the front as a header drag does
    CDropTarget* target = list_.DragDrop().target_;
    POINT point = Screen(10, 5);
    DWORD effect = DROPEFFECT_MOVE;
    ASSERT_EQ(target->DragEnter(list_.DragDrop().data_, MK_LBUTTON, POINTL{point.x, point.y}, &effect), S_OK);
    target->Drop(list_.DragDrop().data_, MK_LBUTTON, POINTL{point.x, point.y}, &effect);
    ASSERT_EQ(list_.Order(), (std::vector<int>{2, 0, 1}));
    g_notices.clear();
    // x 40 is now in the first column shown, whose creation index is 2. Reporting the position
    // instead would give 0.
    Click(40, RowY(0));
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices[0].column, 2);
}

// ---- keyboard -----------------------------------------------------------------------------

TEST_F(GuiList, NavigationKeysMoveTheFocusAndSelect) {
    Fill(30);
    // Only fully visible rows count here. A page step moves by one row less than this: with 10
    // visible rows Page Down goes from 0 to 9 and then to 18, and Page Up returns to 9.
    int page = list_.GetVisibleRowCount(FALSE);
    struct Step {
        WPARAM key;
        bool shift;
        int row;
    } steps[] = {
        {VK_DOWN, false, 0},  // nothing selected: the first row
        {VK_DOWN, false, 1},         {VK_UP, false, 0},   {VK_UP, false, 0},          {VK_END, false, 29},
        {VK_DOWN, false, 29},        {VK_HOME, false, 0}, {VK_NEXT, false, page - 1}, {VK_NEXT, false, 2 * page - 2},
        {VK_PRIOR, false, page - 1},
    };
    // Unlike a click on the selected row, a key that cannot move any further, such as Up on row 0,
    // still sends a selection notice.
    for (const Step& step : steps) {
        g_notices.clear();
        Key(step.key, false, step.shift);
        EXPECT_EQ(Selected(), (std::vector<int>{step.row})) << "key " << step.key;
        ASSERT_FALSE(g_notices.empty());
        EXPECT_EQ(g_notices.back().code, kListNotifySelChanged);
        EXPECT_EQ(g_notices.back().item, step.row);
        EXPECT_TRUE(list_.IsItemVisible(step.row, -1, FALSE)) << "scrolled into view";
    }
    // The steps end on row page - 1, which is the anchor for the Shift keys, so a change to the
    // table's last entry moves this range too.
    Key(VK_DOWN, false, true);
    Key(VK_DOWN, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{page - 1, page, page + 1})) << "Shift extends";
    Key('A', true);
    EXPECT_EQ(list_.GetSelectedCount(), 30) << "Ctrl+A selects all";
}

TEST_F(GuiList, EmptyListKeysOnlyNotify) {
    Fill(0);
    // Nothing can be selected, yet a selection notice is sent with row -1. Handlers have to accept
    // that index.
    Key(VK_DOWN);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].code, kListNotifySelChanged);
    EXPECT_EQ(g_notices[0].item, -1);
}

TEST_F(GuiList, CellFocusMovesAcrossColumnsWithinTheRow) {
    Fill(3);
    // With cell focus on, Left, Right and Tab move between the cells. They stop at column 0 and
    // column 2 and do not wrap into the next row, as the repeated keys in the table show.
    list_.SetFocusSubItem(TRUE);
    Click(50, RowY(1));
    int row, column;
    struct Step {
        WPARAM key;
        bool shift;
        int column;
    } steps[] = {
        {VK_RIGHT, false, 1}, {VK_TAB, false, 2}, {VK_TAB, false, 2},
        {VK_LEFT, false, 1},  {VK_TAB, true, 0},  {VK_LEFT, false, 0},
    };
    for (const Step& step : steps) {
        Key(step.key, false, step.shift);
        ASSERT_TRUE(list_.GetFocusCell(row, column));
        EXPECT_EQ(row, 1);
        EXPECT_EQ(column, step.column) << "key " << step.key << (step.shift ? " with Shift" : "");
    }
}

TEST_F(GuiList, TypingSearchesByPrefixInTheSortColumn) {
    list_.AddColumn(L"name", 100);
    list_.AddColumn(L"other", 100);
    const wchar_t* names[] = {L"zeta", L"Alpha", L"Bravo", L"abacus", L"Able", L"beta", L"ABX"};
    for (const wchar_t* name : names) {
        int row = list_.InsertItem(L"-");
        list_.SetItemText(row, 1, name);
    }
    // This text also starts with ab, in column 0. A search in the wrong column would stop at this
    // row.
    list_.SetItemText(0, 0, L"abc-in-the-first-column");
    list_.OnHeaderClick(1);  // the search runs in the sort column, not in the first one
    // ... also once the sort column has been moved to the front.
    list_.dragColumn_ = 1;
    // After the drop the sort column is at position 0 but keeps creation index 1, which the text
    // calls below go on using.
    POINT front = Screen(10, 5);
    DWORD effect = DROPEFFECT_MOVE;
    list_.DragDrop().target_->DragEnter(list_.DragDrop().data_, MK_LBUTTON, POINTL{front.x, front.y}, &effect);
    list_.DragDrop().target_->Drop(list_.DragDrop().data_, 0, POINTL{front.x, front.y}, &effect);
    list_.dragColumn_ = -1;
    ASSERT_EQ(list_.Order(), (std::vector<int>{1, 0}));
    // The names are read back after the sort, so the expected rows are looked up by name and not
    // assumed.
    std::vector<std::wstring> sorted = list_.Column(1);
    auto rowOf = [&](const wchar_t* name) {
        for (size_t i = 0; i < sorted.size(); ++i)
            if (sorted[i] == name) return static_cast<int>(i);
        return -1;
    };
    // A and B typed in quick succession form the prefix ab, which three names share regardless of
    // case. The L then narrows it to abl, which only Able matches.
    Key('A');
    Key('B');
    int selected = list_.GetSelectedIndex();
    ASSERT_GE(selected, 0);
    std::wstring first = list_.GetItemText(selected, 1);
    EXPECT_TRUE(first == L"abacus" || first == L"Able" || first == L"ABX") << "a row starting with ab";
    Key('L');
    EXPECT_EQ(list_.GetSelectedIndex(), rowOf(L"Able")) << "A, B, L typed quickly find able";

    // The pause has to outlast the time for which the list keeps the typed prefix. Without it the
    // B would extend abl and match nothing.
    Sleep(850);
    Key('B');
    EXPECT_EQ(list_.GetSelectedIndex(), rowOf(L"beta")) << "a new letter after a pause searches from the top";
    Sleep(850);
    // beta is selected and already matches, so the search moves on to the following row that
    // starts with b.
    Key('B');
    EXPECT_EQ(list_.GetSelectedIndex(), rowOf(L"Bravo")) << "the same letter again moves to the next match";
}

// ---- scrolling and hit tests ----------------------------------------------------------------

TEST_F(GuiList, HiddenHeaderStartsRowsAtTheTopWithOneSpareRowOfScroll) {
    Fill(40);
    list_.ShowHeader(FALSE);
    // A hidden header has height -1, not 0, and row 0 then starts at y 0. The same -1 appears in
    // the scroll range below.
    EXPECT_EQ(list_.GetHeaderHeight(), -1);
    int rowHeight = list_.GetRowHeight();
    int row, column;
    ASSERT_TRUE(list_.HitTest(10, 0, row, column));
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(list_.HitTest(10, rowHeight - 1, row, column)) << "the last pixel line of a row hits it";
    EXPECT_EQ(row, 0);
    BOOL divider;
    EXPECT_FALSE(list_.HitTestHeader(100, 2, column, divider));

    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE};
    GetScrollInfo(list_.m_hWnd, SB_VERT, &info);
    // For rows 20 pixels high this is 819. nMax is inclusive, so the range covers 820 pixels: the
    // 40 rows and one spare.
    EXPECT_EQ(info.nMax, -1 + 41 * rowHeight) << "one row more than the rows";
    list_.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    int top = list_.GetTopIndex();
    EXPECT_TRUE(list_.IsItemVisible(39, -1, FALSE)) << "the last row can be scrolled fully into view";
    EXPECT_GT(top, 0);
}

TEST_F(GuiList, ScrollMessagesMoveByRowsAndStayInRange) {
    Fill(40);
    int rowHeight = list_.GetRowHeight();
    list_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list_.GetScrollPosV(), rowHeight);
    EXPECT_EQ(list_.GetTopIndex(), 1);
    int row, column;
    ASSERT_TRUE(list_.HitTest(10, RowY(0), row, column));
    EXPECT_EQ(row, 1) << "hit tests follow the scroll position";
    list_.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    // The first message returns to 0 and the second has to stay there.
    list_.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(list_.GetScrollPosV(), 0);
    // A negative delta turns the wheel towards the user and scrolls down. The two notches back
    // would be six rows up from row 3, so the position is held at 0.
    list_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(list_.GetScrollPosV(), 3 * rowHeight) << "three lines per wheel notch";
    list_.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA), 0);
    EXPECT_EQ(list_.GetScrollPosV(), 0);
    list_.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    int bottom = list_.GetScrollPosV();
    list_.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list_.GetScrollPosV(), bottom) << "never beyond the end";

    EXPECT_TRUE(list_.GetStyle() & WS_VSCROLL);
    list_.SetNoScrollBars(TRUE);
    EXPECT_FALSE(list_.GetStyle() & (WS_VSCROLL | WS_HSCROLL)) << "the small fixed lists never show bars";
    Key(VK_END);
    EXPECT_TRUE(list_.IsItemVisible(39, -1, FALSE)) << "but still scroll to the focus";
    EXPECT_FALSE(list_.GetStyle() & WS_VSCROLL);
    // The view returns to the top so that the checks after this one again start from row 0.
    Key(VK_HOME);
    list_.SetNoScrollBars(FALSE);
    EXPECT_TRUE(list_.GetStyle() & WS_VSCROLL);

    // Column 2 at 600 pixels makes the content wider than the window. One step right is 5 pixels,
    // so x 97 means 102 in the content, just beyond the 100 pixels of column 0.
    list_.SetColumnWidth(2, 600);
    list_.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(list_.GetScrollPosH(), 5);
    ASSERT_TRUE(list_.HitTest(97, RowY(0), row, column));
    EXPECT_EQ(column, 1) << "columns shift with the horizontal position";
    Key(VK_LEFT);
    EXPECT_EQ(list_.GetScrollPosH(), 0) << "Left scrolls when the list has no cell focus";
}

TEST_F(GuiList, HeaderDividersAndHiddenColumns) {
    list_.AddColumn(L"a", 100);
    // A column of width 0 shares its right edge, x 100, with column 0. The side on which the
    // pointer is decides which of the two is meant.
    list_.AddColumn(L"hidden", 0, -1, FALSE);
    list_.AddColumn(L"c", 100);
    int position;
    BOOL divider;
    ASSERT_TRUE(list_.HitTestHeader(50, 5, position, divider));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(divider);
    ASSERT_TRUE(list_.HitTestHeader(97, 5, position, divider));
    EXPECT_TRUE(divider);
    EXPECT_EQ(position, 0) << "left of the edge: the column's own divider";
    ASSERT_TRUE(list_.HitTestHeader(103, 5, position, divider));
    EXPECT_TRUE(divider);
    EXPECT_EQ(position, 1) << "right of the edge: the hidden column, so that it can be dragged open";
    EXPECT_FALSE(list_.HitTestHeader(50, list_.GetHeaderHeight() + 2, position, divider));
}

TEST_F(GuiList, DraggingADividerResizesTheColumn) {
    Fill(3);
    // The width follows the distance moved since the press: from 99 to 129 is 30, which gives 130.
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(99, 5));
    list_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(129, 5));
    list_.SendMessage(WM_LBUTTONUP, 0, At(129, 5));
    EXPECT_EQ(list_.GetColumnWidth(0), 130);
    EXPECT_EQ(list_.GetSortColumn(), -1) << "a resize is no header click";
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(129, 5));
    // The move is 429 pixels to the left of a column 130 wide. The result would be negative and is
    // held at 0.
    list_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-300, 5));
    list_.SendMessage(WM_LBUTTONUP, 0, At(-300, 5));
    EXPECT_EQ(list_.GetColumnWidth(0), 0) << "never below 0";
}

TEST_F(GuiList, NarrowingTheLastColumnWhileScrolledFullyRightKeepsShrinkingIt) {
    Fill(3);
    list_.SetColumnWidth(2, 600);
    list_.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    ASSERT_GT(list_.GetScrollPosH(), 0);
    // The columns are 100, 80 and 600 wide, 780 in all. Less the scroll position this is the last
    // divider in client coordinates.
    int edge = 780 - list_.GetScrollPosH();
    POINT left = Screen(edge - 30, 5);
    ASSERT_TRUE(MovePointer(left.x, left.y));  // where the ticks find the mouse
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(edge - 1, 5));
    list_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(edge - 21, 5));
    EXPECT_EQ(list_.GetColumnWidth(2), 600) << "the view is at its right end: the timer takes over";
    // Messages have to be pumped here, because the narrowing is done by timer ticks and not by the
    // mouse move itself.
    EXPECT_TRUE(PumpUntil([&] { return list_.GetColumnWidth(2) < 600; }))
        << "the column narrows while the mouse stays left";
    int width = list_.GetColumnWidth(2);
    list_.SendMessage(WM_LBUTTONUP, 0, At(edge - 30, 5));
    // Pumping a little longer gives a timer that survived the release the chance to show itself by
    // a changed width.
    Pump(60);
    EXPECT_EQ(list_.GetColumnWidth(2), width) << "the release ends it";
    RECT client;
    list_.GetClientRect(&client);
    // One is added because GetTotalWidth is already one less than the sum. If the content fits the
    // window the position is 0.
    EXPECT_EQ(list_.GetScrollPosH(), std::max(0, list_.GetTotalWidth() + 1 - (int)client.right))
        << "still at the right end";
}

TEST_F(GuiList, StretchColumnsShareTheFreeWidth) {
    list_.AddColumn(L"a", 100);
    list_.AddColumn(L"b", 50);
    list_.AddColumn(L"c", 50);
    // Option 1 marks a column as sharing the free width. Column 0 is left without it and keeps its
    // 100 pixels.
    list_.SetColumnOption(1, 1);
    list_.SetColumnOption(2, 1);
    list_.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    RECT client;
    list_.GetClientRect(&client);
    // The client width is read back because borders may take part of the 300. Both columns get the
    // same rounded-down half: 297 would give 98 each and leave one pixel over.
    EXPECT_EQ(list_.GetColumnWidth(1), (client.right - 100) / 2);
    EXPECT_EQ(list_.GetColumnWidth(2), (client.right - 100) / 2);
}

TEST_F(GuiList, PartlyVisibleRowIsScrolledIntoViewAfterAClick) {
    Fill(40);
    int visible = list_.GetVisibleRowCount(FALSE);
    ASSERT_GT(list_.GetVisibleRowCount(TRUE), visible) << "the fixture shows a partly visible row";
    // The count of fully visible rows is also the index of the first row that is cut off at the
    // bottom.
    Click(50, RowY(visible));
    EXPECT_EQ(Selected(), (std::vector<int>{visible}));
    EXPECT_EQ(list_.GetTopIndex(), 0) << "selected at once, scrolled later";
    // The scroll is delayed, so messages have to be pumped before the new top row can be seen.
    Pump(400);
    EXPECT_EQ(list_.GetTopIndex(), 1);
    EXPECT_TRUE(list_.IsItemVisible(visible, -1, FALSE));
}

// ---- sorting ------------------------------------------------------------------------------

TEST_F(GuiList, HeaderClicksSortThenReverse) {
    list_.AddColumn(L"名称", 100);
    list_.AddColumn(L"大小", 80);
    list_.AddColumn(L"CPU", 80);
    // These name the columns to compare by value. As text, 1,536 KB would come before 900, and
    // 12.5% before 5%.
    list_.sizeColumn = 1;
    list_.percentColumn = 2;
    const wchar_t* rows[][3] = {{L"b", L"2 MB", L"5%"}, {L"C", L"900", L""}, {L"a", L"1,536 KB", L"12.5%"}};
    for (auto& texts : rows) {
        int row = list_.InsertItem(texts[0]);
        list_.SetItemText(row, 1, texts[1]);
        list_.SetItemText(row, 2, texts[2]);
    }
    // A row is selected beforehand so that the first header click has a selection to clear.
    list_.SelectItem(1, 0, 0);

    // Each step depends on the one before it: a click on the sorted column reverses it, and a
    // click on another starts ascending. Arrow 2 stands for ascending and 1 for descending. An
    // empty percentage sorts below 5%, and names ignore case, so C follows b.
    struct Step {
        int x;
        std::vector<std::wstring> column;
        int shown;
        int arrow;
    } steps[] = {
        {50, {L"a", L"b", L"C"}, 0, 2},      {50, {L"C", L"b", L"a"}, 0, 1},
        {50, {L"a", L"b", L"C"}, 0, 2},      {140, {L"900", L"1,536 KB", L"2 MB"}, 1, 2},
        {220, {L"", L"5%", L"12.5%"}, 2, 2}, {220, {L"12.5%", L"5%", L""}, 2, 1},
        {50, {L"a", L"b", L"C"}, 0, 2},  // another column sorts ascending again
    };
    for (const Step& step : steps) {
        Click(step.x, 5);
        EXPECT_EQ(list_.Column(step.shown), step.column) << "click at x " << step.x;
        EXPECT_EQ(list_.GetArrowState(), step.arrow);
        EXPECT_EQ(list_.GetSelectedIndex(), -1) << "a header click clears the selection";
    }
    // The last step sorted by name, so row 0 is a, and its size has to have moved along with it.
    EXPECT_EQ(list_.GetItemText(0, 1), L"1,536 KB") << "whole rows move";
}

}  // namespace
