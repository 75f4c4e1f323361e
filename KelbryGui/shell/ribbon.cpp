#include "shell/ribbon.h"

#include "app/commands.h"

#include <skins/skins.h>

namespace {

constexpr int kGroupLeft = 16, kGroupTop = 4, kGroupGap = 4;
constexpr int kItemLeft = 8, kItemGap = 2;
constexpr int kTabPadding = 30;
// A strip bitmap is divided into this many equally wide pictures. StripColumn picks among the
// first four, but the fifth still counts when the width is divided.
constexpr int kStripColumns = 5;
constexpr UINT kAllStates = kRibbonSelected | kRibbonPressed | kRibbonHot;

// Starts from a zeroed record, so rectangle, states, fade times and param are 0 until the layout
// or a setter fills them. Text longer than 99 characters is cut, leaving room for the terminator.
RibbonRecord Record(RibbonRecordKind kind, INT32 parent, UINT32 command, const wchar_t* text, INT32 image) {
    RibbonRecord r = {};
    r.kind = kind;
    r.parentCommand = parent;
    r.command = command;
    lstrcpynW(r.text, text, 100);
    r.image = image;
    return r;
}

RibbonRecord Group(UINT32 command, const wchar_t* text, INT32 icon) {
    return Record(kRibbonGroup, -1, command, text, icon);
}
RibbonRecord Item(UINT32 group, UINT32 command, const wchar_t* text) {
    return Record(kRibbonItem, (INT32)group, command, text, -1);
}

// The state a record shows: the first of selected, pressed and hot that it holds.
UINT32 TopState(UINT32 flags) {
    // The order of this list is the priority. A selected tab under the mouse holds 8 + 0x40 = 0x48
    // and still shows as selected, so hovering over it changes no picture.
    for (UINT32 state : {kRibbonSelected, kRibbonPressed, kRibbonHot})
        if (flags & state) return state;
    return 0;
}

int StripColumn(UINT32 flags) {
    switch (TopState(flags)) {
        case kRibbonSelected:
            return 1;
        case kRibbonPressed:
            return 2;
        case kRibbonHot:
            return 3;
        default:
            return 0;
    }
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    // A null or unreadable bitmap counts as empty. PaintRecord then gets a column width of 0 and
    // skips the picture, but still draws the text.
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// An index outside the records raises EXCEPTION_ARRAY_BOUNDS_EXCEEDED; a handler that lets the
// program go on gets a scratch record, never memory outside the list.
RibbonRecord* At(std::vector<RibbonRecord>& records, UINT index) {
    if (index < records.size()) return &records[index];
    RaiseException(EXCEPTION_ARRAY_BOUNDS_EXCEEDED, 0, 0, nullptr);
    // Reached when a handler continues after the exception, so the caller has to test for null
    // before using the result.
    return nullptr;
}

}  // namespace

const std::vector<RibbonRecord>& MainRibbonModel() {
    // Items are tied to their group by the group's command, not by position. The order of groups
    // here becomes the tab order, and the order of items within a group becomes their index, which
    // SelectByCommand counts. The last number of a group is its place in the icon list and is
    // independent of the tab position.
    static const std::vector<RibbonRecord> model = {
        Group(ID_NAV_CLOUD, L" 云安全", 1),
        Item(ID_NAV_CLOUD, ID_VIEW_CLOUD_GLOBAL_SCAN, L"全局扫描"),
        Item(ID_NAV_CLOUD, ID_VIEW_CLOUD_SCAN, L"云扫描"),
        Item(ID_NAV_CLOUD, ID_VIEW_CLOUD_HISTORY, L"历史记录"),
        Group(ID_NAV_SYSTEM, L" 系统", 0),
        Item(ID_NAV_SYSTEM, ID_VIEW_PROCESS_LIST, L"进程"),
        Item(ID_NAV_SYSTEM, ID_VIEW_SERVICE_LIST, L"服务"),
        Item(ID_NAV_SYSTEM, ID_VIEW_DRIVER_LIST, L"驱动"),
        Item(ID_NAV_SYSTEM, ID_VIEW_PROCESS_HISTORY, L"退出进程历史记录"),
        Group(ID_NAV_SETTINGS, L" 设置", 2),
        Item(ID_NAV_SETTINGS, ID_VIEW_OPTION_GENERAL, L"常规设置"),
        Group(ID_NAV_INTERACT, L" 互动", 3),
        Item(ID_NAV_INTERACT, ID_VIEW_NEWS, L"互动"),
        Item(ID_NAV_INTERACT, ID_VIEW_ABOUT, L"关于我们"),
    };
    return model;
}

CRibbonTabbedCtrlView::~CRibbonTabbedCtrlView() {
    // The three skin bitmaps are deleted here as the ribbon's own, together with the font, the
    // brush and the marker.
    for (HGDIOBJ object : {(HGDIOBJ)font_, (HGDIOBJ)backgroundBrush_, (HGDIOBJ)rowImage_, (HGDIOBJ)groupStrip_,
                           (HGDIOBJ)itemStrip_, (HGDIOBJ)marker_})
        if (object) DeleteObject(object);
    // The group icon list belongs to the skin.
}

// The parent is looked up at each call, so commands follow a change of parent as long as no notify
// window is set.
HWND CRibbonTabbedCtrlView::NotifyWindow() const { return notify_ ? notify_ : ::GetParent(m_hWnd); }

void CRibbonTabbedCtrlView::SetMarkerImage(HBITMAP marker) {
    // Setting the same handle again must not delete it, hence the comparison. Passing null frees
    // the old marker and shows none.
    if (marker_ && marker_ != marker) DeleteObject(marker_);
    marker_ = marker;
    if (IsWindow()) Invalidate(FALSE);
}

void CRibbonTabbedCtrlView::CreateButton(CFadeStateButtonCtrl& button, UINT id, int skinObject, const wchar_t* tooltip,
                                         bool enabled) {
    button.SetButtonStyle(kFadeParentBackground);
    // Made disabled, so that it starts on its disabled picture instead of fading into it.
    button.Create(m_hWnd, nullptr, L"", 0x5000000B | (enabled ? 0 : WS_DISABLED), 0, id);
    button.SetImage(static_cast<HBITMAP>(skins_Queryobject(skinObject)));
    button.SizeToImage();
    if (tooltip) button.SetTooltipText(tooltip);
}

LRESULT CRibbonTabbedCtrlView::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // With this style the system paints the bar and its child buttons bottom to top into one
    // buffer, so the buttons do not flicker when the bar under them is redrawn.
    ModifyStyleEx(0, WS_EX_COMPOSITED);
    rowImage_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_RIBBON_ROW));
    groupStrip_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_RIBBON_GROUP_STRIP));
    itemStrip_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_RIBBON_ITEM_STRIP));
    groupIcons_ = static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_RIBBON_GROUP_ICONS));
    CreateButton(menuButton_, kMenuButtonId, SKIN_OBJ_RIBBON_BUTTON_MENU, nullptr, false);
    CreateButton(taskManagerButton_, kTaskManagerButtonId, SKIN_OBJ_RIBBON_BUTTON_TASKMGR, L"调用系统缺省的任务管理器",
                 true);

    font_ = CreateSystemFont(SystemFont::Menu, m_hWnd, &metrics_);
    // The heights follow from the text height. With h = 16 the item row starts at 42 and the bar
    // is 87 high; group tabs run from 4 to 43, one pixel into the row, and item tabs from 46 to
    // 82, which leaves 5 pixels below. Changing one of these offsets means checking those in
    // LayoutGroups and LayoutItems too.
    const int h = metrics_.tmHeight;
    itemRowTop_ = h + 26;
    SetClientHeight(m_hWnd, 2 * h + 55);
    // Lets the message go on to the base class after the ribbon's own setup.
    handled = FALSE;
    return 0;
}

int CRibbonTabbedCtrlView::TextWidth(const WCHAR* text) {
    HDC dc = ::GetDC(m_hWnd);
    // A fresh device context holds the stock font, so the ribbon's font is selected for the
    // measurement and taken out again before the release.
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size.cx;
}

void CRibbonTabbedCtrlView::LayoutGroups() {
    int x = kGroupLeft;
    const int h = metrics_.tmHeight;
    for (RibbonRecord& group : groups_) {
        // A text 50 pixels wide gives a tab of 30 + 50 + 30 = 110, from 16 to 126; the next tab
        // then starts at 130.
        int width = kTabPadding + TextWidth(group.text) + kTabPadding;
        group.rect = RECT{x, kGroupTop, x + width, kGroupTop + 12 + h + 11};
        x = group.rect.right + kGroupGap;
    }
}

void CRibbonTabbedCtrlView::LayoutItems(int group) {
    // Clearing comes before the range check, so an invalid group leaves an empty row rather than
    // the tabs of the previous group.
    visibleItems_.clear();
    if (group < 0 || group >= (int)groups_.size()) return;
    const INT32 command = (INT32)groups_[group].command;
    const int h = metrics_.tmHeight, top = itemRowTop_ + 4;
    int x = kItemLeft;
    for (const RibbonRecord& item : allItems_) {
        if (item.parentCommand != command) continue;
        RibbonRecord visible = item;
        // The copy starts without highlight or running fade, whatever the stored record holds. Its
        // param is kept, so a marker survives switching groups.
        visible.state = visible.previousState = 0;
        visible.fadeStart = visible.fadeEnd = 0;
        int width = kTabPadding + TextWidth(visible.text) + kTabPadding;
        visible.rect = RECT{x, top, x + width, top + 10 + h + 10};
        x = visible.rect.right + kItemGap;
        visibleItems_.push_back(visible);
    }
}

void CRibbonTabbedCtrlView::SetItems(const RibbonRecord* records, UINT count) {
    // An empty call leaves the present tabs as they are.
    if (!records || count == 0) return;
    groups_.clear();
    visibleItems_.clear();
    allItems_.clear();
    for (UINT i = 0; i < count; ++i) (records[i].kind == kRibbonGroup ? groups_ : allItems_).push_back(records[i]);
    LayoutGroups();
    // Forgetting the selection makes SelectItem see a new group and lay out the items, even if
    // group 0 was selected before.
    selectedGroup_ = selectedItem_ = -1;
    // Selects the first tab through SelectItem and not ActivateTab, so filling the bar sends no
    // command.
    SelectItem(0, 0, true);
}

// Setting a timer with an id that is already running replaces it, so overlapping fades share one
// timer.
void CRibbonTabbedCtrlView::StartFadeTimer() { SetTimer(kFadeTimer, kFadeTimerMs, nullptr); }

// Adds the set bits to the record at index and removes the clear bits from the others. An index of
// -1 matches no record, so the clear bits then go from the whole list. A duration of 0 switches
// the picture without starting a fade.
void CRibbonTabbedCtrlView::SetStates(std::vector<RibbonRecord>& records, int index, UINT32 set, UINT32 clear,
                                      DWORD duration) {
    const DWORD now = GetTickCount();
    bool fading = false;
    auto change = [&](RibbonRecord& record, UINT32 newState) {
        // A fade is started when the picture shown differs, not merely the flags.
        if (duration && TopState(newState) != TopState(record.state)) {
            record.fadeStart = now;
            record.fadeEnd = now + duration;
            fading = true;
        }
        record.previousState = record.state;
        record.state = newState;
        if (IsWindow()) InvalidateRect(&record.rect, FALSE);
    };
    for (int i = 0; i < (int)records.size(); ++i) {
        RibbonRecord& record = records[i];
        if (i == index) {
            // A record that already has the bits is left alone, so mouse moves within one tab
            // cause no repainting.
            if ((record.state & set) != set) change(record, record.state | set);
        } else if (record.state & clear) {
            change(record, record.state & ~clear);
        }
    }
    if (fading) StartFadeTimer();
}

bool CRibbonTabbedCtrlView::SelectItem(int group, int item, bool fade) {
    if (group < 0 || group >= (int)groups_.size()) return false;
    // The row is rebuilt when the group changes. In ActivateTab the second call finds the group
    // already selected and fades the records that the first call laid out.
    if (group != selectedGroup_) LayoutItems(group);
    // An item past the end of the row becomes "none", which takes the selection off the visible
    // items.
    if (item >= (int)visibleItems_.size()) item = -1;
    // Without a fade only the selection moves; the pictures follow with the fading select.
    if (fade) {
        SetStates(groups_, group, kRibbonSelected, kRibbonSelected, kFadeMs);
        SetStates(visibleItems_, item, kRibbonSelected, kRibbonSelected, kFadeMs);
    }
    selectedGroup_ = group;
    selectedItem_ = item;
    if (IsWindow()) Invalidate(FALSE);
    return true;
}

// SendMessage returns after the target has handled the command. The item index is therefore
// checked after the group's handler has run, in case that handler changed the row. A command of 0
// is not sent.
void CRibbonTabbedCtrlView::SendCommands(int group, int item) {
    HWND target = NotifyWindow();
    auto send = [&](UINT command) {
        if (command) ::SendMessageW(target, WM_COMMAND, MAKEWPARAM(command, 0), (LPARAM)m_hWnd);
    };
    if (group >= 0 && group < (int)groups_.size()) send(groups_[group].command);
    if (item >= 0 && item < (int)visibleItems_.size()) send(visibleItems_[item].command);
}

// The first select sets the indexes and the row, so SendCommands and handlers that ask for the
// selection see the new tab. The fade is started after the handlers return; otherwise the time
// they spend would use up part of its 300 milliseconds.
void CRibbonTabbedCtrlView::ActivateTab(int group, int item) {
    SelectItem(group, item, false);
    SendCommands(selectedGroup_, selectedItem_);
    SelectItem(group, item, true);
}

// Searches the item records, so a group is reached through one of its items. The index is the
// number of siblings stored before the match: for ID_VIEW_DRIVER_LIST in the main model that gives
// group 1, item 2. An item whose group is absent is passed over.
bool CRibbonTabbedCtrlView::SelectByCommand(UINT command) {
    for (const RibbonRecord& candidate : allItems_) {
        if (candidate.command != command) continue;
        for (int g = 0; g < (int)groups_.size(); ++g) {
            if ((INT32)groups_[g].command != candidate.parentCommand) continue;
            int index = 0;
            for (const RibbonRecord& item : allItems_) {
                // Compares addresses, not commands, so counting stops at exactly the record that
                // was found.
                if (&item == &candidate) break;
                if (item.parentCommand == candidate.parentCommand) ++index;
            }
            ActivateTab(g, index);
            return true;
        }
    }
    return false;
}

void CRibbonTabbedCtrlView::SetItemParam(UINT row, UINT index, UINT_PTR value) {
    // For the item row the index counts within the selected group, so the same index means another
    // item once the group has changed.
    RibbonRecord* record = At(row == 0 ? groups_ : visibleItems_, index);
    if (!record) return;
    record->param = value;
    // The visible items are copies: keep the stored record in step for the next layout.
    if (row != 0)
        for (RibbonRecord& item : allItems_)
            if (item.command == record->command) item.param = value;
    // The marker stands out above the tab, so the whole bar is redrawn.
    if (IsWindow()) Invalidate(FALSE);
}

// A group hit leaves item at -1, an item hit carries the selected group along, and a miss leaves
// both at -1; the mouse handlers tell the cases apart by this.
CRibbonTabbedCtrlView::Hit CRibbonTabbedCtrlView::HitTest(POINT point) const {
    Hit hit;
    for (int g = 0; g < (int)groups_.size(); ++g)
        if (PtInRect(&groups_[g].rect, point)) {
            hit.group = g;
            return hit;
        }
    for (int i = 0; i < (int)visibleItems_.size(); ++i)
        if (PtInRect(&visibleItems_[i].rect, point)) {
            hit.group = selectedGroup_;
            hit.item = i;
            return hit;
        }
    return hit;
}

void CRibbonTabbedCtrlView::PlaceButtons() {
    RECT client;
    GetClientRect(&client);
    // The buttons are placed from the right edge inwards. With a client width of 800 and both
    // buttons 40 wide, the task manager button starts at 740 and the menu button at 740 - 4 - 40 =
    // 696. The window rectangles are in screen coordinates, so just their widths are used.
    const int middle = client.top + (client.bottom - client.top) / 2;
    RECT r;
    int x = client.right;
    if (taskManagerButton_.IsWindow()) {
        taskManagerButton_.GetWindowRect(&r);
        x = client.right - 20 - (r.right - r.left);
        taskManagerButton_.SetWindowPos(nullptr, x, middle + 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (menuButton_.IsWindow()) {
        menuButton_.GetWindowRect(&r);
        menuButton_.SetWindowPos(nullptr, x - 4 - (r.right - r.left), middle + 10, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CRibbonTabbedCtrlView::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    PlaceButtons();
    // The brush pictures the parent's background behind the bar and no longer fits after a move or
    // resize; DoPaint makes a new one when it finds none.
    if (backgroundBrush_) DeleteObject(backgroundBrush_);
    backgroundBrush_ = nullptr;
    Invalidate(FALSE);
    handled = FALSE;
    return 0;
}

LRESULT CRibbonTabbedCtrlView::OnButtonCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // Only the click goes on: the button's press notification would run the command twice.
    if (HIWORD(wParam) == BN_CLICKED) ::SendMessageW(NotifyWindow(), WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
    return 0;
}

LRESULT CRibbonTabbedCtrlView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kFadeTimer) {
        handled = FALSE;
        return 0;
    }
    const DWORD now = GetTickCount();
    bool running = false;
    for (std::vector<RibbonRecord>* records : {&groups_, &visibleItems_})
        for (RibbonRecord& record : *records) {
            if (!record.fadeEnd) continue;
            InvalidateRect(&record.rect, FALSE);
            if ((LONG)(now - record.fadeEnd) >= 0) record.fadeStart = record.fadeEnd = 0;
            else running = true;
        }
    if (!running) KillTimer(kFadeTimer);
    return 0;
}

LRESULT CRibbonTabbedCtrlView::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
    Hit hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // Over an item tab the hit also names the selected group, which turns hot as well but goes on
    // showing its selected picture. A miss passes -1 and clears the hot state.
    SetStates(groups_, hit.group, kRibbonHot, kRibbonHot, 0);
    SetStates(visibleItems_, hit.item, kRibbonHot, kRibbonHot, 0);
    // A leave request serves for one WM_MOUSELEAVE. The flag saves asking again on each move, and
    // after a failed request the next move tries again.
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
    }
    return 0;
}

LRESULT CRibbonTabbedCtrlView::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&) {
    trackingLeave_ = false;
    SetStates(groups_, -1, 0, kRibbonHot, 0);
    SetStates(visibleItems_, -1, 0, kRibbonHot, 0);
    return 0;
}

LRESULT CRibbonTabbedCtrlView::OnLeftButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
    Hit hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    // With the mouse captured, the release arrives here even if it happens outside the window.
    if (hit.group >= 0) SetCapture();
    return 0;
}

LRESULT CRibbonTabbedCtrlView::OnLeftButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // Capture is given up before the commands are sent, since their handlers may show other
    // windows. The tab under the mouse at release decides, not the one where the button went down.
    if (GetCapture() == m_hWnd) ReleaseCapture();
    Hit hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (hit.group < 0) return 0;
    // A group alone counts as its first item.
    ActivateTab(hit.group, hit.item < 0 ? 0 : hit.item);
    return 0;
}

void CRibbonTabbedCtrlView::PaintRecord(HDC dc, HDC source, const RibbonRecord& record, HBITMAP strip, bool group,
                                        DWORD now) {
    const SIZE size = BitmapSize(strip);
    const int column = size.cx / kStripColumns;
    const int margin = group ? 6 : 4;
    const RECT& r = record.rect;
    if (strip && column > 0) {
        HGDIOBJ old = SelectObject(source, strip);
        auto draw = [&](UINT32 state, BYTE alpha) {
            int x = StripColumn(state) * column;
            DrawNineGridImage(dc, r.left, r.top, r.right, r.bottom, source, x, 0, x + column, size.cy, alpha, 14,
                              margin, 14, margin);
        };
        if (record.fadeEnd && record.fadeEnd != record.fadeStart) {
            DWORD until = (LONG)(now - record.fadeEnd) < 0 ? now : record.fadeEnd;
            BYTE p = (BYTE)((until - record.fadeStart) * 255 / (record.fadeEnd - record.fadeStart));
            draw(record.previousState, (BYTE)(255 - p));
            draw(record.state, p);
        } else {
            draw(record.state, 255);
        }
        SelectObject(source, old);
    }
    RECT text = r;
    if (group && record.image >= 0 && groupIcons_) {
        ImageList_Draw(groupIcons_, record.image, dc, r.left + 8, r.top + 4, ILD_TRANSPARENT);
        text.left += 16;
    }
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, record.text, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (record.param == 1 && marker_) {
        SIZE markerSize = BitmapSize(marker_);
        HGDIOBJ old = SelectObject(source, marker_);
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, r.right - markerSize.cx, r.top - 3, markerSize.cx, markerSize.cy, source, 0, 0, markerSize.cx,
                      markerSize.cy, blend);
        SelectObject(source, old);
    }
}

void CRibbonTabbedCtrlView::DoPaint(WTL::CDCHandle dc) {
    RECT client;
    GetClientRect(&client);
    // Made at the first paint after creation, a move or a resize, and reused until the next one.
    // If it cannot be made, the window colour fills in.
    if (!backgroundBrush_) backgroundBrush_ = CreateParentBackgroundBrush(m_hWnd, ::GetParent(m_hWnd));
    FillRect(dc, &client, backgroundBrush_ ? backgroundBrush_ : GetSysColorBrush(COLOR_WINDOW));

    HDC source = CreateCompatibleDC(dc);
    // The row's background goes down before the tabs, which are drawn over it.
    if (rowImage_) {
        SIZE size = BitmapSize(rowImage_);
        HGDIOBJ old = SelectObject(source, rowImage_);
        DrawNineGridImage(dc, client.left + 4, itemRowTop_, client.right - 4, client.bottom, source, 0, 0, size.cx,
                          size.cy, 255, 10, 10, 10, 10);
        SelectObject(source, old);
    }
    HGDIOBJ oldFont = SelectObject(dc, font_);
    // One time for the whole pass keeps tabs that fade together in step.
    const DWORD now = GetTickCount();
    for (const RibbonRecord& group : groups_) PaintRecord(dc, source, group, groupStrip_, true, now);
    for (const RibbonRecord& item : visibleItems_) PaintRecord(dc, source, item, itemStrip_, false, now);
    SelectObject(dc, oldFont);
    DeleteDC(source);
}
