// The list control driven as the views drive it, continued: moving columns by dragging their
// header, the title tip, and what the list paints.
#include "list_ctrl_test_support.h"

#include <window_capture.h>

namespace {

using namespace list_test;

// ---- column moving ------------------------------------------------------------------------

class GuiListColumnDrag : public GuiList {
protected:
    // Drags the column at a display position and drops it at a client x over the header.
    DWORD DragTo(int dragged, int x, bool* arrowsShown = nullptr) {
        list_.dragColumn_ = dragged;
        CDropTarget* target = list_.DragDrop().target_;
        IDataObject* data = list_.DragDrop().data_;
        POINT point = Screen(x, 5);
        DWORD effect = DROPEFFECT_MOVE;
        target->DragEnter(data, MK_LBUTTON, POINTL{point.x, point.y}, &effect);
        target->DragOver(MK_LBUTTON, POINTL{point.x, point.y}, &effect);
        if (arrowsShown) *arrowsShown = list_.DropArrows().IsShown();
        DWORD dropped = DROPEFFECT_MOVE;
        target->Drop(data, 0, POINTL{point.x, point.y}, &dropped);
        list_.dragColumn_ = -1;
        return dropped;
    }
};

TEST_F(GuiListColumnDrag, DropsReorderColumnsAndKeepTheirCells) {
    Fill(3);
    struct Case {
        int dragged;
        int x;
        std::vector<int> order;
        DWORD effect;
    } cases[] = {
        {0, 50, {0, 1, 2}, DROPEFFECT_NONE},   // over its own place
        {0, 110, {0, 1, 2}, DROPEFFECT_NONE},  // the boundary just right of it
        {0, 230, {1, 2, 0}, DROPEFFECT_MOVE},  // into the right half of the third column
        {2, 10, {0, 1, 2}, DROPEFFECT_MOVE},   // the third (column 0 now) into the left half of the first
    };
    for (const Case& c : cases) {
        bool arrows = false;
        DWORD effect = DragTo(c.dragged, c.x, &arrows);
        EXPECT_EQ(list_.Order(), c.order) << "drag " << c.dragged << " to x " << c.x;
        EXPECT_EQ(effect, c.effect);
        EXPECT_FALSE(list_.DropArrows().IsShown()) << "the arrows go with the drop";
    }
    bool arrows = false;
    DragTo(0, 230, &arrows);
    EXPECT_TRUE(arrows) << "the arrows mark a real move";
    ASSERT_EQ(list_.Order(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(list_.GetItemText(1, 0), L"row 01") << "cells stay with their column";
    EXPECT_EQ(list_.GetColumnWidth(2), 100);

    list_.SetItemText(0, 0, L"zz");
    Click(list_.GetColumnWidth(0) + list_.GetColumnWidth(1) + 30, 5);
    EXPECT_EQ(list_.GetSortColumn(), 0) << "the moved column still sorts by its own cells";
    EXPECT_EQ(list_.Column(0), (std::vector<std::wstring>{L"row 01", L"row 02", L"zz"}));
}

TEST_F(GuiListColumnDrag, PressingAndMovingAHeaderRunsTheSystemDrag) {
    Fill(3);
    // The system drag drops where the cursor is as soon as it finds no button held.
    POINT target = Screen(230, 5);
    ASSERT_TRUE(MovePointer(target.x, target.y));
    EXPECT_FALSE(list_.DragDrop().registered_) << "the drop target waits for the first header drag";
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(30, 5));
    list_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(40, 6));
    list_.SendMessage(WM_LBUTTONUP, 0, At(40, 6));
    EXPECT_EQ(list_.Order(), (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(list_.DragDrop().registered_);
    EXPECT_EQ(list_.GetSortColumn(), -1) << "a drag is no header click";
    EXPECT_EQ(list_.dragColumn_, -1);
    EXPECT_FALSE(list_.DropArrows().IsShown());
    EXPECT_NE(GetCapture(), list_.m_hWnd);
}

TEST_F(GuiListColumnDrag, HeaderDataOfAnotherListIsRefused) {
    Fill(3);
    TestList other;
    ASSERT_NE(other.CreateListWindow(parent_, RECT{0, 0, 100, 100}, nullptr, 0x56000000, 0, 78), nullptr);
    other.AddColumn(L"x", 50);
    other.dragColumn_ = 0;
    list_.dragColumn_ = 0;
    POINT point = Screen(230, 5);
    DWORD effect = DROPEFFECT_MOVE;
    list_.DragDrop().target_->DragEnter(other.DragDrop().data_, MK_LBUTTON, POINTL{point.x, point.y}, &effect);
    EXPECT_EQ(effect, (DWORD)DROPEFFECT_NONE);
    EXPECT_FALSE(list_.DropArrows().IsShown());
    list_.DragDrop().target_->Drop(other.DragDrop().data_, 0, POINTL{point.x, point.y}, &effect);
    EXPECT_EQ(list_.Order(), (std::vector<int>{0, 1, 2}));
    other.DestroyWindow();
}

TEST(GuiListDragObjects, DataObjectAndEnumeratorAnswerAsCom) {
    CDropSource* source = new CDropSource();
    CDataObject* data = new CDataObject(source);
    FORMATETC format = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
    EXPECT_EQ(data->QueryGetData(&format), S_OK);
    FORMATETC other = format;
    other.cfFormat = CF_BITMAP;
    EXPECT_EQ(data->QueryGetData(&other), DV_E_CLIPFORMAT);
    other = format;
    other.tymed = TYMED_ISTREAM;
    EXPECT_EQ(data->QueryGetData(&other), DV_E_TYMED);
    other = format;
    other.dwAspect = DVASPECT_ICON;
    EXPECT_EQ(data->QueryGetData(&other), DV_E_DVASPECT);
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
    STGMEDIUM copy = {};
    ASSERT_EQ(data->GetData(&format, &copy), S_OK);
    EXPECT_NE(copy.hGlobal, medium.hGlobal) << "a copy, released on its own";
    ReleaseStgMedium(&copy);
    EXPECT_EQ(data->GetData(&other, &copy), DV_E_FORMATETC);

    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC got[2];
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(2, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_TEXT);
    EXPECT_EQ(formats->Next(1, got, nullptr), S_FALSE) << "at the end";
    formats->Reset();
    EXPECT_EQ(formats->Skip(1), S_FALSE) << "skipping to the end is refused";
    EXPECT_EQ(formats->Next(1, got, nullptr), S_OK);
    formats->Release();

    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    data->Release();
    source->Release();

    struct Effect {
        DWORD keys, allowed, effect;
    } effects[] = {
        {0, DROPEFFECT_MOVE | DROPEFFECT_COPY, DROPEFFECT_COPY},
        {0, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {MK_SHIFT, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK, DROPEFFECT_LINK},
        {0, DROPEFFECT_NONE, DROPEFFECT_NONE},
    };
    for (const Effect& e : effects) EXPECT_EQ(CDropTarget::SettleEffect(true, e.keys, e.allowed), e.effect);
    EXPECT_EQ(CDropTarget::SettleEffect(false, 0, DROPEFFECT_MOVE), (DWORD)DROPEFFECT_NONE);
}

// ---- title tip ----------------------------------------------------------------------------

// Pop-ups are dear to make and every page of the program has a list: a list makes its tooltip,
// title tip and drop arrows only when the mouse or a header drag needs them.
TEST_F(GuiList, PopUpHelpersComeWhenFirstNeeded) {
    Fill(3);
    list_.SetItemHeight(16);  // a reload, as the views make one
    EXPECT_EQ(list_.GetTooltip(), nullptr);
    EXPECT_EQ(list_.TitleTip().m_hWnd, nullptr);
    EXPECT_EQ(list_.DropArrows().m_hWnd, nullptr);
    list_.SendMessage(WM_MOUSEMOVE, 0, At(30, RowY(1)));
    EXPECT_NE(list_.GetTooltip(), nullptr) << "the first mouse message brings the tooltip";
    EXPECT_EQ(list_.TitleTip().m_hWnd, nullptr) << "a text that fits needs no tip";
    list_.SetItemText(1, 1, L"C:\\Windows\\System32\\a-very-long-file-name.dll");
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(1)));
    EXPECT_TRUE(list_.TitleTip().IsShown());
}

TEST_F(GuiList, TitleTipShowsACutOffCellAndPassesClicksOn) {
    Fill(5);
    // Column 1 reaches from x 100 to 180, so x 150 below points into it. Row 2 gets a text far
    // wider than the column and row 3 one that fits, so the two moves differ in nothing but the
    // length of the text.
    list_.SetItemText(2, 1, L"C:\\Windows\\System32\\a-very-long-file-name.dll");
    list_.SetItemText(3, 1, L"1 KB");
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(3)));
    EXPECT_FALSE(list_.TitleTip().IsShown()) << "a text that fits needs no tip";
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(2)));
    ASSERT_TRUE(list_.TitleTip().IsShown());
    EXPECT_EQ(list_.TitleTip().Text(), list_.GetItemText(2, 1));
    RECT tip, cell;
    GetWindowRect(list_.TitleTip().m_hWnd, &tip);
    ASSERT_TRUE(list_.GetItemRect(2, 1, cell));
    // The window rectangle is in screen coordinates and the cell in client coordinates. A RECT is
    // laid out as two points, so mapping two points converts all four sides at once.
    MapWindowPoints(list_.m_hWnd, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    EXPECT_GT(tip.right - tip.left, cell.right - cell.left) << "wider than the cell";
    EXPECT_EQ(tip.top, cell.top);
    // With the capture the tip also gets mouse moves that happen outside its window. The hiding at
    // the end of this test depends on such a move.
    EXPECT_EQ(GetCapture(), list_.TitleTip().m_hWnd);

    // A click on the tip reaches the list at the same point.
    POINT screen = Screen(150, RowY(2));
    // The tip's client origin differs from the list's. The same spot on the screen has to be
    // expressed in the tip's coordinates, since the messages are sent to the tip.
    ScreenToClient(list_.TitleTip().m_hWnd, &screen);
    list_.TitleTip().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(screen.x, screen.y));
    list_.TitleTip().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(screen.x, screen.y));
    // The queue is run before the check, so that a click passed on by posted messages is handled
    // as well.
    Pump(50);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_FALSE(list_.TitleTip().IsShown()) << "a press on the list hides the tip";

    // The click above hid the tip. It has to be shown again before the second way of hiding it, a
    // move outside its window, can be tried.
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(2)));
    ASSERT_TRUE(list_.TitleTip().IsShown());
    // Coordinates left of and above the tip are negative and travel as signed 16-bit halves of the
    // parameter. Read as unsigned, -50 would become 65486.
    list_.TitleTip().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-50, -50));
    EXPECT_FALSE(list_.TitleTip().IsShown()) << "moving off the tip hides it";
    // The capture has to go together with the tip, or the hidden window would go on swallowing the
    // mouse.
    EXPECT_NE(GetCapture(), list_.TitleTip().m_hWnd);
}

TEST_F(GuiList, TitleTipPassesPressesOutsideTheClientAreaAsNonClient) {
    Fill(40);
    ASSERT_TRUE(list_.GetStyle() & WS_VSCROLL);
    list_.SetItemText(1, 1, L"a text much wider than its eighty pixels");
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(1)));
    ASSERT_TRUE(list_.TitleTip().IsShown());
    RECT window;
    list_.GetWindowRect(&window);
    POINT bar = {window.right - 3, (window.top + window.bottom) / 2};  // on the vertical scroll bar
    HWND tip = list_.TitleTip().m_hWnd;
    ScreenToClient(tip, &bar);
    SendMessageW(tip, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(bar.x, bar.y));
    Pump(50);
    EXPECT_EQ(list_.nonClientHit, HTVSCROLL);
}

TEST_F(GuiList, RowTipTextGoesIntoTheTooltip) {
    Fill(3);
    list_.SetRowTipText(1, L"进程路径");
    list_.SendMessage(WM_MOUSEMOVE, 0, At(30, RowY(1)));
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    // A tooltip control finds a tool by its window and id together, so both must match what the
    // list registered.
    tool.hwnd = list_.m_hWnd;
    tool.uId = 1000;
    wchar_t text[64] = {};
    // TTM_GETTOOLINFOW can write the tool's text through this pointer, so it has to point to a
    // real buffer before the call.
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(list_.GetTooltip(), TTM_GETTOOLINFOW, 0, (LPARAM)&tool));
    SendMessageW(list_.GetTooltip(), TTM_GETTEXTW, 64, (LPARAM)&tool);
    EXPECT_STREQ(text, L"进程路径");
    list_.SendMessage(WM_MOUSEMOVE, 0, At(30, RowY(0)));
    // The message answers FALSE when the tool does not exist. Moving to a row without tip text
    // therefore takes the tool away and does not merely leave it with an empty text.
    EXPECT_FALSE(SendMessageW(list_.GetTooltip(), TTM_GETTOOLINFOW, 0, (LPARAM)&tool)) << "a row without tip text";
}

// ---- painting -----------------------------------------------------------------------------

TEST_F(GuiList, PaintsHeaderRowsSelectionAndGroups) {
    list_.SetWindowPos(nullptr, 0, 0, 400, 280, SWP_NOZORDER | SWP_NOMOVE);
    list_.SetGroupMode(TRUE, FALSE);
    list_.AddColumn(L"进程名称", 140);
    list_.AddColumn(L"CPU", 60, -1, FALSE, 0, kListAlignRight);
    list_.AddColumn(L"内存", 90, -1, FALSE, 0, kListAlignRight);
    list_.AddColumn(L"描述", 200);
    list_.OnHeaderClick(2);  // the sort mark, before any row
    const wchar_t* groups[] = {L"C:\\Windows\\explorer.exe", L"C:\\Windows\\System32\\svchost.exe"};
    for (int g = 0; g < 2; ++g) {
        list_.AddGroup(groups[g]);
        for (int i = 0; i < 16; ++i) {
            wchar_t name[32], cpu[16], memory[32];
            swprintf(name, 32, L"进程 %d-%02d", g, i);
            swprintf(cpu, 16, L"%d%%", (i * 7) % 100);
            swprintf(memory, 32, L"%d,%03d KB", 1 + i * 3, (i * 137) % 1000);
            int row = list_.InsertGroupedItem(groups[g], name);
            list_.SetItemText(row, 1, cpu);
            list_.SetItemText(row, 2, memory);
            list_.SetItemText(row, 3, L"Windows 资源管理器 — a description wider than its column");
        }
    }
    list_.SelectItem(3, 0, 0);
    list_.SetFocus();
    ASSERT_EQ(list_.GetItemCount(), 34);

    Capture capture = CaptureClient(list_.m_hWnd);
    EXPECT_TRUE(SaveCapture(capture, L"gui_list"));

    EXPECT_EQ(capture.At(200, 0), skins_Querycolor(SKIN_CLR_HEADER_SEP_LIGHT)) << "the header frame";
    EXPECT_NE(capture.At(395, list_.GetHeaderHeight() - 3), GetSysColor(COLOR_WINDOW)) << "the header spans the width";
    int selectedY = list_.GetHeaderHeight() + 3 * list_.GetRowHeight() + list_.GetRowHeight() / 2;
    int plainY = selectedY + list_.GetRowHeight();
    if (!list_.HasVisualStyles()) {
        EXPECT_EQ(capture.At(380, selectedY), GetSysColor(COLOR_HIGHLIGHT)) << "a flat highlight bar";
    } else {
        EXPECT_NE(capture.At(380, selectedY), GetSysColor(COLOR_WINDOW));
    }
    EXPECT_EQ(capture.At(380, plainY), GetSysColor(COLOR_WINDOW));

    list_.ShowHeader(FALSE);
    Capture hidden = CaptureClient(list_.m_hWnd);
    EXPECT_EQ(hidden.At(395, 1), GetSysColor(COLOR_WINDOW)) << "no header frame once it is hidden";
}

// The right and bottom edges are left out, as usual for a RECT, so the rectangles of neighbouring
// cells share no pixel. The area has to lie inside the capture, because At does not check it.
int CountColour(const Capture& capture, const RECT& area, COLORREF colour) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += capture.At(x, y) == colour;
    return count;
}

TEST_F(GuiList, LinkCellsLightUpOnlyUnderTheMouse) {
    list_.AddColumn(L"engine", 150, -1, FALSE, kListCellLink);
    list_.AddColumn(L"result", 150);
    list_.InsertItem(L"EngineLink");
    // Both rows carry the same text in the same column, so a difference between their cells can
    // come from nothing but the mouse.
    list_.InsertItem(L"EngineLink");
    RECT cell;
    ASSERT_TRUE(list_.GetItemRect(0, 0, cell));
    const COLORREF link = RGB(0, 0, 200);
    // The count has to start at 0. If the exact link colour were there without the mouse, finding
    // it later would prove nothing.
    EXPECT_EQ(CountColour(CaptureClient(list_.m_hWnd), cell, link), 0);
    list_.SendMessage(WM_MOUSEMOVE, 0, At(40, RowY(0)));
    EXPECT_GT(CountColour(CaptureClient(list_.m_hWnd), cell, link), 0) << "hot: the link colour";
    RECT other;
    ASSERT_TRUE(list_.GetItemRect(1, 0, other));
    EXPECT_EQ(CountColour(CaptureClient(list_.m_hWnd), other, link), 0) << "only the cell under the mouse";
    // The pointer itself is not moved by the test, so the leave message is sent by hand.
    list_.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(CountColour(CaptureClient(list_.m_hWnd), cell, link), 0) << "plain again once the mouse left";
}

TEST_F(GuiList, SystemChangesKeepTheOwnersChoices) {
    Fill(3);
    list_.SetBorder(TRUE);
    list_.ShowHeader(FALSE);
    list_.SetItemHeight(20);
    EXPECT_EQ(list_.GetRowHeight(), 32) << "the row height is the base plus 12";
    EXPECT_EQ(list_.GetHeaderHeight(), -1) << "a reload keeps the header hidden";
    for (UINT message : {WM_SYSCOLORCHANGE, WM_SETTINGCHANGE, WM_THEMECHANGED}) list_.SendMessage(message, 0, 0);
    EXPECT_EQ(list_.GetHeaderHeight(), -1);
    Capture capture = CaptureClient(list_.m_hWnd);
    EXPECT_EQ(capture.At(0, 0), skins_Querycolor(SKIN_CLR_HEADER_SEP_LIGHT)) << "the border survives";
    EXPECT_EQ(capture.At(capture.width - 1, capture.height - 1), skins_Querycolor(SKIN_CLR_HEADER_SEP_LIGHT));
    list_.SetItemText(1, 1, L"a text much wider than its eighty pixels");
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(1)));
    EXPECT_TRUE(list_.TitleTip().IsShown()) << "the title tip is set up anew";
    list_.ShowHeader(TRUE);
    EXPECT_GT(list_.GetHeaderHeight(), 10);
}

TEST_F(GuiList, TitleTipWithoutThemeIsAPlainFramedBox) {
    Fill(2);
    list_.SetItemText(1, 1, L"a text much wider than its eighty pixels");
    list_.TitleTip().themed_ = false;
    list_.SendMessage(WM_MOUSEMOVE, 0, At(150, RowY(1)));
    ASSERT_TRUE(list_.TitleTip().IsShown());
    Capture tip = CaptureClient(list_.TitleTip().m_hWnd);
    EXPECT_EQ(tip.At(0, 0), GetSysColor(COLOR_INFOTEXT)) << "framed in the text colour";
    EXPECT_EQ(tip.At(2, 1), GetSysColor(COLOR_INFOBK)) << "filled with the background colour";
}

TEST_F(GuiList, DropArrowsAreTwoArrowsAroundTheHeader) {
    list_.DropArrows().ShowAt(100, 100);
    HWND arrows = list_.DropArrows().m_hWnd;
    ASSERT_NE(arrows, nullptr);
    EXPECT_TRUE(list_.DropArrows().IsShown());
    int length = list_.DropArrows().Length();
    EXPECT_EQ(length, list_.GetHeaderHeight() + 20);
    RECT window;
    GetWindowRect(arrows, &window);
    EXPECT_EQ(window.right - window.left, 12);
    EXPECT_EQ(window.bottom - window.top, length);
    EXPECT_FALSE(IsWindowEnabled(arrows));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(arrows, region), ERROR);
    struct Probe {
        int x, y;
        bool inside;
    } probes[] = {
        {6, 1, true},           {6, 7, true},          {1, 1, false},
        {6, length / 2, false}, {6, length - 2, true}, {1, length - 1, false},
    };
    for (const Probe& p : probes) EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    DeleteObject(region);
}

TEST_F(GuiList, OwnerDrawnCellsAndHooksAreCalled) {
    // A view's list: its own message map first, then the list's.
    struct HookList : TestList {
        // The counters record the calls the base class makes. Custom cells are counted for display
        // position 1 alone, so a call for the ordinary first column would not raise the number.
        int customCells = 0, selections = 0, ownMessages = 0;
        void DrawCustomCell(HDC, int, int position, const RECT&) override { customCells += position == 1; }
        void DrawSelection(HDC, int, const RECT&) override { ++selections; }
        // The map is searched from top to bottom. The derived list's own message is answered
        // first, and what it does not handle goes on to the list control. Without the chain the
        // control would get none of its messages.
        BEGIN_MSG_MAP(HookList)
            MESSAGE_HANDLER(WM_USER + 5, OnOwn)
            CHAIN_MSG_MAP(CVistaListCtrl)
        END_MSG_MAP()
        LRESULT OnOwn(UINT, WPARAM, LPARAM, BOOL&) { return ++ownMessages; }
    } hooks;
    ASSERT_NE(hooks.CreateListWindow(parent_, RECT{0, 0, 300, 200}, nullptr, 0x56000000, 0, 79), nullptr);
    hooks.AddColumn(L"a", 100);
    hooks.AddColumn(L"b", 100, -1, FALSE, kListCellCustom);
    // Three rows fit into the 200 pixels of height. A row outside the view might not be drawn, and
    // the counts below would fall short.
    for (int i = 0; i < 3; ++i) hooks.InsertItem(L"x");
    // The counts rely on a single paint. No messages are pumped between the creation and this
    // capture, so no other paint adds to them.
    CaptureClient(hooks.m_hWnd);
    EXPECT_EQ(hooks.customCells, 3);
    // No row is selected here, so the hook runs for rows in general and an override has to find
    // out for itself whether there is anything to mark.
    EXPECT_EQ(hooks.selections, 3) << "after each row's cells";
    EXPECT_EQ(hooks.SendMessage(WM_USER + 5, 0, 0), 1);
    EXPECT_EQ(hooks.SendMessage(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS)
        << "the list's own map answers behind the view's";
    // The window is destroyed while the object and its message map still exist.
    hooks.DestroyWindow();
}

}  // namespace
