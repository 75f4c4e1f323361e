// The process list in this process, on synthetic processes: rows in tree order and their texts,
// the three-step sort, the name column's width, the menu's greying, the hover buttons and the
// status tooltip, the rows' references on tree nodes, and GDI objects over many repaints.
#include <gtest/gtest.h>

#include <gdi_objects.h>
#include <message_pump.h>
#include <platform_screenshot.h>
#include <skinned_scrollbar_probe.h>

#include "app/commands.h"
#include "app/shell_effects.h"
#include "monitor/process_list_actions.h"
#include "monitor/process_list_observer.h"
#include "monitor/process_list_view.h"
#include "monitor/process_menu.h"
#include "res/resource.h"

#include <mobrelix/mobrelix.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <test_window_class.h>

namespace {

// The list view is a WTL window and relies on this module, which SetUpTestSuite initialises once
// before a view is made.
WTL::CAppModule g_module;

using message_pump::Pump;

// Items are deleted through this type, so that a test sees when the last reference went.
std::set<ULONG> g_deletedItems;
// Runs when an item's last reference goes. The strings are tested for null because NewItem leaves
// the path and the description empty when a shape has none. The pid goes into g_deletedItems,
// which SetUp does not clear, so a test that reads the set empties it first.
VOID NTAPI DeleteTestItem(PVOID object, ULONG) {
    auto* item = static_cast<PEX_PROCESS_ITEM>(object);
    g_deletedItems.insert(item->ProcessId);
    if (item->ProcessName) ObrtlDereferenceObject(item->ProcessName);
    if (item->FileName) ObrtlDereferenceObject(item->FileName);
    if (item->Description) ObrtlDereferenceObject(item->Description);
}
// The type is made on the first call and kept from then on. That first call comes from a test
// body, after SetUpTestSuite has initialised the base library; a global initialiser would run
// before it.
PMX_OBJECT_TYPE ItemType() {
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"TestProcessItem", DeleteTestItem);
    return type;
}

// The steady clock does not jump when the system time is set, so the difference of two calls is a
// true duration, with fractions of a millisecond.
double MillisecondsNow() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A synthetic process. Parent 0 stands for no parent, so pid 0 cannot be given children this way;
// a null path or description leaves that field of the item null, which is how a test gets a
// process without an image path.
struct ProcessShape {
    ULONG pid;
    ULONG parent;
    const wchar_t* name;
    const wchar_t* path = nullptr;
    const wchar_t* description = nullptr;
};

// Returns an item with one reference that belongs to the caller. Start hands it to items_ for
// TearDown to release; a test that calls this directly must store or release the item itself.
PEX_PROCESS_ITEM NewItem(const ProcessShape& shape) {
    PEX_PROCESS_ITEM item = nullptr;
    EXPECT_GE(ObrtlCreateObject(reinterpret_cast<PVOID*>(&item), sizeof(EX_PROCESS_ITEM), ItemType()), 0);
    // The delete procedure and the list read fields that are not set below, so they have to start
    // as null pointers and zero figures.
    ZeroMemory(item, sizeof(*item));
    item->ProcessId = shape.pid;
    item->ParentProcessId = shape.parent;
    // The flag is what makes the parent pid count: {11, 10} gets it and hangs under 10, {10, 0}
    // does not and is a root.
    item->Flags = shape.parent ? EX_PROCESS_PARENT_VALID : 0;
    item->ProcessName = rtlCreateString(shape.name);
    if (shape.path) item->FileName = rtlCreateString(shape.path);
    if (shape.description) item->Description = rtlCreateString(shape.description);
    return item;
}

// What a test's actions were asked to do.
struct Calls {
    // What was called and for which pid, in call order. Calls that take several items append their
    // number, so ending one process reads "end1"; "scan" and "locate" receive only a path and
    // record pid 0.
    std::vector<std::pair<std::string, ULONG>> actions;
    std::map<UINT, bool> menuGreyed;  // by command, from the last tracked menu
    // What the tracked menu reports as chosen; 0 means that nothing was picked.
    int menuChoice = 0;
} g_calls;

std::set<ULONG> g_protected;

// Starts from the effects in force and replaces those that would end processes, open windows or
// start a scan, so a test can run the commands without touching the machine. Effects not named
// here keep their current behaviour.
ShellEffects RecordingEffects() {
    ShellEffects effects = CurrentShellEffects();
    effects.searchProcessOnWeb = [](PEX_PROCESS_ITEM item) {
        g_calls.actions.push_back({"search", item->ProcessId});
        return true;
    };
    // Only the first item's pid is recorded; the number in the name shows whether more than one
    // was passed.
    effects.trimProcessMemory = [](HWND, PEX_PROCESS_ITEM* items, ULONG count) {
        g_calls.actions.push_back({"trim" + std::to_string(count), items[0]->ProcessId});
        return true;
    };
    effects.handOverToCloudScan = [](LPCWSTR) { g_calls.actions.push_back({"scan", 0}); };
    effects.terminateProcesses = [](HWND, PEX_PROCESS_ITEM* items, ULONG count) {
        g_calls.actions.push_back({"end" + std::to_string(count), items[0]->ProcessId});
        return true;
    };
    effects.terminateProcessTree = [](HWND, PEX_PROCESS_ITEM item) {
        g_calls.actions.push_back({"endtree", item->ProcessId});
        return true;
    };
    effects.exploreFile = [](HWND, PCWSTR) -> BOOLEAN {
        g_calls.actions.push_back({"locate", 0});
        return TRUE;
    };
    effects.isProtected = [](ULONG pid) -> BOOLEAN { return g_protected.count(pid) != 0; };
    return effects;
}

// Stands in for the details dialog and the popup menu. No dialog is made, so openDetails returns
// null as its window.
ProcessListActions RecordingActions() {
    ProcessListActions actions = {};
    actions.openDetails = [](HWND, PEX_PROCESS_ITEM item) -> HWND {
        g_calls.actions.push_back({"details", item->ProcessId});
        return nullptr;
    };
    // Reads the greying while the popup exists and returns at once. A real menu would run its own
    // message loop and block the test until somebody chose an item.
    actions.trackMenu = [](HMENU popup, POINT) {
        g_calls.menuGreyed.clear();
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            UINT id = GetMenuItemID(popup, i);
            // GetMenuItemID gives -1 for an entry that opens a submenu and 0 for a separator;
            // neither is a command, and counting them would spoil the tests' count of commands.
            if (id != static_cast<UINT>(-1) && id != 0)
                g_calls.menuGreyed[id] = (GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
        }
        return g_calls.menuChoice;
    };
    return actions;
}

// The page host's part: commands from the menu come back to the list.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The list is the host's child window, so GW_CHILD finds it without the host keeping a handle.
    // Once the list is destroyed there is no child and the command is dropped with 0.
    if (message == WM_COMMAND) {
        HWND list = GetWindow(window, GW_CHILD);
        return list ? SendMessageW(list, message, wParam, lParam) : 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window is topmost so that ordinary windows do not cover it while tests read pixels or put
// the real pointer over it. As a popup without a border its client area is the full width and
// height.
HWND MakeHost(int width, int height) {
    RegisterTestWindowClass(L"GuiProcessListHost", HostProc);
    return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"GuiProcessListHost", L"host", WS_POPUP | WS_VISIBLE, 0,
                           0, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The pixels of a column's header cell as the screen shows them.
std::vector<COLORREF> HeaderPixels(HWND list, const RECT& cell) {
    // Pixels are stored row by row from the top left, so the one at x, y of the cell has index y *
    // width + x. MarkWidths depends on this layout.
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(list);
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(list, dc);
    return pixels;
}

// The sort mark as the pixels that a sort changed in the header cell: for each row of the cell
// that changed, how many pixels did. An arrow narrows towards its point.
std::vector<int> MarkWidths(const std::vector<COLORREF>& unsorted, const std::vector<COLORREF>& sorted, int width) {
    // Both pictures must be of the same cell, and width must be that cell's width. Rows without a
    // change are left out, so the result begins at the mark's first row: an arrow drawn with 1, 3
    // and 5 pixels gives {1, 3, 5}, wherever it sits in the cell.
    std::vector<int> widths;
    for (size_t row = 0; row * width < unsorted.size(); ++row) {
        int changed = 0;
        for (int x = 0; x < width; ++x) changed += unsorted[row * width + x] != sorted[row * width + x];
        if (changed) widths.push_back(changed);
    }
    return widths;
}

// The widths may repeat but must not shrink, and the last must exceed the first: {1, 3, 3, 5}
// passes, while the block {3, 3, 3} fails. Fewer than three changed rows are too little to call an
// arrow.
bool PointsUp(const std::vector<int>& widths) {
    return widths.size() >= 3 && std::is_sorted(widths.begin(), widths.end()) && widths.front() < widths.back();
}
// The same test read from the bottom: {5, 3, 1} passes because its reversed widths do not shrink.
bool PointsDown(const std::vector<int>& widths) {
    return widths.size() >= 3 && std::is_sorted(widths.rbegin(), widths.rend()) && widths.front() > widths.back();
}

// Whether a tooltip window of this thread shows.
bool SomeTooltipShows() {
    // The callback cannot capture, so the result travels through the context parameter. Tooltips
    // are top-level windows, which is why listing the thread's windows finds them without knowing
    // the list's own tooltip handle.
    bool shows = false;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL {
            wchar_t name[64] = L"";
            GetClassNameW(window, name, 64);
            if (!wcscmp(name, TOOLTIPS_CLASSW) && IsWindowVisible(window)) *reinterpret_cast<bool*>(context) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&shows));
    return shows;
}

// Each test gets a fresh host and list, but the process tree, the actions and the shell effects
// are shared by the whole program. What SetUp or a test puts into them therefore has to be taken
// out again in TearDown, or it would show up in the next test.
class GuiProcessList : public testing::Test {
protected:
    // Runs once for the suite. The base library comes first because the process tree and the items
    // build on it, and the common controls must be registered before a list is created.
    static void SetUpTestSuite() {
        rtlInitializeBaseLibrary();
        g_module.Init(nullptr, GetModuleHandleW(nullptr));
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        InitProcessTree();
    }

    // The recording actions and effects are in place before the view exists, so nothing the view
    // does can reach the real ones. If the view cannot be created, the assertion keeps the test
    // body from running.
    void SetUp() override {
        g_calls = Calls();
        g_protected.clear();
        ProcessListActions actions = RecordingActions();
        SetProcessListActions(&actions);
        const ShellEffects effects = RecordingEffects();
        // The former effects are kept so that TearDown can put them back for tests outside this
        // suite.
        previousEffects_ = SetShellEffects(&effects);
        host_ = MakeHost(1000, 600);
        ASSERT_TRUE(list_.CreateView(host_, false));
        RECT client;
        GetClientRect(host_, &client);
        list_.SetWindowPos(nullptr, &client, SWP_NOZORDER);
    }

    // The list goes first, because its rows hold references on tree nodes; a test may have
    // destroyed it already, hence the check. Then each process leaves the tree and loses the
    // test's reference. A process that went through End is still in items_, so its pid is removed
    // from the tree a second time here.
    void TearDown() override {
        if (list_.IsWindow()) list_.DestroyWindow();
        DestroyWindow(host_);
        for (auto& entry : items_) {
            ProcessTreeRemoveNode(entry.first);
            ObrtlDereferenceObject(entry.second);
        }
        items_.clear();
        SetProcessListActions(nullptr);
        SetShellEffects(&previousEffects_);
        // Handles messages still queued by the test, so that they do not run in the middle of the
        // next one.
        Pump();
    }

    // As the scheduling core reports a process in a pass of its own: the tree's observer first,
    // then the list's, then the end of the pass.
    void Start(const ProcessShape& shape) {
        // The node has to be in the tree before the event is reported, since an added event
        // without its node brings no row. Use each pid once per test: a second Start would
        // overwrite the entry in items_ and lose the reference it held.
        PEX_PROCESS_ITEM item = NewItem(shape);
        items_[shape.pid] = item;
        ProcessTreeAddNode(item);
        Report(UM_PROCESS_ADDED, item);
        EndPass();
    }
    // The item stays in items_, so the pointer in the event is valid and the memory lives until
    // TearDown. The pid must have been started before, because the lookup would otherwise add a
    // null entry.
    void End(ULONG pid) {
        ProcessTreeRemoveNode(pid);
        Report(UM_PROCESS_REMOVED, items_[pid]);
        EndPass();
    }
    // Takes just the added and the removed message; anything else would be labelled as removed.
    // The event can live on the stack because SendMessage returns only after the list has handled
    // it.
    void Report(UINT message, PEX_PROCESS_ITEM item) {
        const UINT_PTR action = message == UM_PROCESS_ADDED ? SCHED_ACTION_ADDED : SCHED_ACTION_REMOVED;
        ObserverEvent event = {SCHED_CATEGORY_PROCESS, action, item->ProcessId, (UINT_PTR)item, 0};
        list_.SendMessageW(message, 0, reinterpret_cast<LPARAM>(&event));
    }
    // Closes a pass with an event that names no process. Tests that report several processes call
    // this once after all of them, as the list puts off work to the end of the pass.
    void EndPass() {
        ObserverEvent event = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_UPDATED, 0, 0, 0};
        list_.SendMessageW(UM_PROCESS_REFRESH, 0, reinterpret_cast<LPARAM>(&event));
    }
    // Builds 10 with the children 11 and 13, 12 under 11, and the lone root 20. Parents are
    // started before their children, and in pre-order the rows read 10, 11, 12, 13, 20 with depths
    // 0, 1, 2, 1, 0.
    void StartTree() {
        for (const ProcessShape& shape :
             {ProcessShape{10, 0, L"explorer.exe"}, ProcessShape{11, 10, L"notepad.exe"},
              ProcessShape{12, 11, L"calc.exe"}, ProcessShape{13, 10, L"bash.exe"}, ProcessShape{20, 0, L"audio.exe"}})
            Start(shape);
    }

    // Rows as "pid:indent", read the way automation reads a list view.
    std::string Rows() {
        // The list answers LVM_GETITEMW with the pid in lParam and the depth in iIndent. An empty
        // list gives an empty string.
        std::string out;
        for (int row = 0; row < list_.GetItemCount(); ++row) {
            LVITEMW item = {};
            item.mask = LVIF_PARAM | LVIF_INDENT;
            item.iItem = row;
            EXPECT_TRUE(list_.SendMessageW(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            if (!out.empty()) out += " ";
            out += std::to_string(item.lParam) + ":" + std::to_string(item.iIndent);
        }
        return out;
    }
    // The index holds only until the rows are sorted or rebuilt, so look it up again after either;
    // -1 means that the pid has no row.
    int RowOf(ULONG pid) {
        for (int row = 0; row < list_.GetItemCount(); ++row)
            if (list_.NodeOf(row)->pid == pid) return row;
        return -1;
    }
    // Calls the handler directly with a column position, so neither the mouse nor the header's
    // layout matters. Tests about the header's look send real button messages instead.
    void ClickHeader(int position) { list_.OnHeaderClick(position); }
    // Aims 5 pixels inside the cell at position 1 and sends both halves of the click. The tracked
    // menu returns at once, so its command has been carried out when this returns.
    void RightClickRow(int row) {
        RECT rect;
        ASSERT_TRUE(list_.GetItemRect(row, 1, rect));
        LPARAM at = MAKELPARAM(rect.left + 5, rect.top + 5);
        list_.SendMessageW(WM_RBUTTONDOWN, MK_RBUTTON, at);
        list_.SendMessageW(WM_RBUTTONUP, 0, at);
    }

    HWND host_ = nullptr;
    CProcessListView list_;
    // Each entry owns one reference. A test that releases an item itself must erase the entry too,
    // or TearDown would release it again.
    std::map<ULONG, PEX_PROCESS_ITEM> items_;
    ShellEffects previousEffects_ = {};
};

TEST_F(GuiProcessList, RowsFollowTheTreeInPreOrderWithTheirDepth) {
    StartTree();
    EXPECT_EQ(Rows(), "10:0 11:1 12:2 13:1 20:0");
    Start({30, 12, L"child.exe"});  // a grandchild's child goes below it
    EXPECT_EQ(Rows(), "10:0 11:1 12:2 30:3 13:1 20:0");
    End(11);  // its children become roots at the end
    // 12 moves from depth 2 to 0 and takes 30 along from 3 to 1, while 13 stays under 10. The new
    // root comes after 20 although it was started earlier.
    EXPECT_EQ(Rows(), "10:0 13:1 20:0 12:0 30:1");
    EXPECT_EQ(list_.GetItemText(RowOf(30), kColumnName), L"child.exe");
}

// An added event can reach the list after the tree has let the process go (it ended, or a newer
// process has its pid): it brings no row back.
TEST_F(GuiProcessList, AnAddedEventForANodeTheTreeNoLongerHoldsAddsNoRow) {
    Start({40, 0, L"parent.exe"});
    Start({42, 40, L"newer.exe"});
    // Neither item is given to the tree: 41 has no node at all, and the node of 42 holds a
    // different item. A list that trusted the event's pointer or looked at the pid alone would get
    // one of them wrong.
    PEX_PROCESS_ITEM ended = NewItem({41, 40, L"ended.exe"});
    PEX_PROCESS_ITEM older = NewItem({42, 40, L"older.exe"});
    Report(UM_PROCESS_ADDED, ended);
    Report(UM_PROCESS_ADDED, older);
    EndPass();
    EXPECT_EQ(Rows(), "40:0 42:1");
    EXPECT_EQ(list_.GetItemText(RowOf(42), kColumnName), L"newer.exe");
    // A node found in the tree may be used only while the lock is held. Comparing the item
    // pointers shows that the newer process kept the node, which its pid alone could not.
    ProcessTreeLockShared();
    EXPECT_EQ(ProcessTreeFindNode(41), nullptr);
    ProcessTreeNode* node = ProcessTreeFindNode(42);
    EXPECT_TRUE(node && node->item == items_[42]);
    ProcessTreeUnlockShared();
    // These two never entered items_, so TearDown does not know them and the test releases them.
    ObrtlDereferenceObject(ended);
    ObrtlDereferenceObject(older);
}

TEST_F(GuiProcessList, PseudoRowsShowNameDescriptionAndCpuOnly) {
    // As unsigned 32-bit values the last two are 4294967294 and 4294967293; the casts keep them
    // comparable with the pid fields.
    const ULONG pseudo[] = {0, static_cast<ULONG>(-2), static_cast<ULONG>(-3)};
    for (ULONG pid : pseudo) Start({pid, 0, L"pseudo"});
    Start({40, 0, L"real.exe", L"C:\\windows\\notepad.exe"});
    for (ULONG pid : pseudo) {
        int row = RowOf(pid);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list_.GetItemText(row, kColumnCpu), L"0.00") << pid;
        for (int column : {kColumnVellox, kColumnOwnership, kColumnMemory, kColumnDisk, kColumnLevel, kColumnAdvice})
            EXPECT_EQ(list_.GetItemText(row, column), L"") << pid << " column " << column;
        EXPECT_NE(PseudoProcessDescription(pid), nullptr);
    }
    int real = RowOf(40);
    for (int column : {kColumnVellox, kColumnOwnership, kColumnLevel, kColumnAdvice})
        EXPECT_EQ(list_.GetItemText(real, column), kPendingText) << "not rated yet: column " << column;
    EXPECT_FALSE(list_.GetItemText(real, kColumnMemory).empty());

    // The double click opens nothing for a pseudo row, the details for a real one.
    for (ULONG pid : {0ul, 40ul}) {
        // The message carries the point (0, 0) both times, so it is the selected row that decides
        // what opens.
        list_.SelectItem(RowOf(pid), -1, 0);
        list_.SendMessageW(WM_LBUTTONDBLCLK, 0, 0);
    }
    // One call for two double clicks shows that the pseudo row added none.
    ASSERT_EQ(g_calls.actions.size(), 1u);
    EXPECT_EQ(g_calls.actions[0].first, "details");
    EXPECT_EQ(g_calls.actions[0].second, 40u);
}

TEST_F(GuiProcessList, HeaderClicksSortAscendingThenReverseThenBackToTreeOrder) {
    StartTree();
    const std::string tree = "10:0 11:1 12:2 13:1 20:0";
    // name column: calc, explorer, bash... by text, without indentation while sorted
    struct Step {
        // The header position clicked, the sort state expected after it, and the rows expected
        // then. The steps build on each other: the state counts clicks across columns, so a click
        // on another column goes from 1 to 2 and still sorts ascending by the new column.
        int position;
        int state;
        std::string rows;
    } steps[] = {
        {0, 1, "20:0 13:0 12:0 10:0 11:0"},  // ascending: audio, bash, calc, explorer, notepad
        {0, 2, "11:0 10:0 12:0 13:0 20:0"},  // the same column again: reversed
        {0, 0, tree},                        // third click: the tree order with its indent
        {3, 1, ""},                          // a new cycle on another column
        {0, 2, "20:0 13:0 12:0 10:0 11:0"},  // another column in the middle sorts by it
        {0, 0, tree},
    };
    for (const Step& step : steps) {
        ClickHeader(step.position);
        EXPECT_EQ(list_.SortState(), step.state) << "click on " << step.position;
        // A step without rows checks only the state.
        if (!step.rows.empty()) {
            EXPECT_EQ(Rows(), step.rows) << "click on " << step.position;
        }
    }
    // A process that starts while sorted brings the tree order back, without indentation, and
    // the header keeps its mark.
    ClickHeader(0);
    Start({14, 10, L"zsh.exe"});
    // State 1 stays while the rows are back in tree order, so after a start the state describes
    // the header's mark and no longer the order of the rows.
    EXPECT_EQ(list_.SortState(), 1);
    EXPECT_EQ(Rows(), "10:0 11:0 12:0 13:0 14:0 20:0");
}

TEST_F(GuiProcessList, NarrowingShrinksTheNameColumnOnly) {
    for (int width : {1000, 800, 620, 500}) {
        list_.SetWindowPos(nullptr, 0, 0, width, 400, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        list_.GetClientRect(&client);
        // Six columns of 90 and one pixel are taken off the client width: 1000 leaves 459 for the
        // name, and 500 would leave -41 and is held at 0. The fixed columns keep their width even
        // then.
        EXPECT_EQ(list_.GetColumnWidth(0), std::max<int>(0, client.right - 6 * 90 - 1)) << width;
        for (int position = 1; position <= 6; ++position) EXPECT_EQ(list_.GetColumnWidth(position), 90) << width;
        EXPECT_EQ(list_.GetColumnWidth(7), 0);
    }
}

TEST_F(GuiProcessList, MenuGreyingFollowsPseudoPidsProtectionAndImagePath) {
    Start({0, 0, L"System Idle Process"});
    Start({4, 0, L"System", L"C:\\windows\\system32\\ntoskrnl.exe"});
    Start({50, 0, L"nopath.exe"});
    Start({60, 0, L"app.exe", L"C:\\windows\\notepad.exe"});
    // Both are protected, but 4 has an image path and is no pseudo process. Its details, scan and
    // locate therefore stay enabled, and only trimming and the two ways of ending it are greyed.
    g_protected = {0, 4};
    // greyed: details, trim, scan, end, end tree, locate, search
    struct Case {
        ULONG pid;
        // In the order of the commands array below; the two must be changed together.
        bool greyed[7];
    } cases[] = {
        {0, {true, true, true, true, true, true, false}},
        {4, {false, true, false, true, true, false, false}},
        {50, {false, false, true, false, false, false, false}},
        {60, {false, false, false, false, false, false, false}},
    };
    const UINT commands[7] = {ID_PROCESS_DETAILS,   ID_PROCESS_TRIM_MEMORY,    ID_PROCESS_CLOUD_SCAN,
                              ID_PROCESS_TERMINATE, ID_PROCESS_TERMINATE_TREE, ID_PROCESS_LOCATE_FILE,
                              ID_PROCESS_WEB_SEARCH};
    // No menu choice is set during this loop, so these right clicks run no command and the count
    // of two actions further down stays exact.
    for (const Case& c : cases) {
        RightClickRow(RowOf(c.pid));
        ASSERT_EQ(g_calls.menuGreyed.size(), 7u) << "menu 204 was tracked for " << c.pid;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(g_calls.menuGreyed[commands[i]], c.greyed[i]) << "pid " << c.pid << " command " << commands[i];
    }
    // The chosen command goes to the parent, which hands it to the list: one item each.
    g_calls.menuChoice = ID_PROCESS_TERMINATE;
    RightClickRow(RowOf(60));
    g_calls.menuChoice = ID_PROCESS_TERMINATE_TREE;
    RightClickRow(RowOf(60));
    ASSERT_EQ(g_calls.actions.size(), 2u);
    EXPECT_EQ(g_calls.actions[0], (std::pair<std::string, ULONG>("end1", 60)));
    EXPECT_EQ(g_calls.actions[1], (std::pair<std::string, ULONG>("endtree", 60)));
}

TEST_F(GuiProcessList, CommandsActOnTheSelectedRowAndNothingWithoutOne) {
    Start({70, 0, L"app.exe", L"C:\\windows\\notepad.exe"});
    Start({71, 0, L"nopath.exe"});
    list_.SendMessageW(WM_COMMAND, ID_PROCESS_TERMINATE, 0);
    EXPECT_TRUE(g_calls.actions.empty()) << "no selected row";
    list_.SelectItem(RowOf(70), -1, 0);
    for (UINT command : {1001u, 1002u, 1003u, 1004u, 1036u}) list_.SendMessageW(WM_COMMAND, command, 0);
    list_.SelectItem(RowOf(71), -1, 0);
    for (UINT command : {1004u, 1036u}) list_.SendMessageW(WM_COMMAND, command, 0);  // no image path: nothing
    // The five commands for 70 leave one name each, in the order they were sent. The two for 71,
    // which has no path, and the one sent without a selection add nothing.
    std::vector<std::string> names;
    for (auto& call : g_calls.actions) names.push_back(call.first);
    EXPECT_EQ(names, (std::vector<std::string>{"details", "search", "trim1", "scan", "locate"}));
}

TEST_F(GuiProcessList, HoverButtonsSitOnTheSelectedRealRowWithTheirTips) {
    Start({0, 0, L"System Idle Process"});
    Start({80, 0, L"app.exe", L"C:\\windows\\notepad.exe"});
    list_.SelectItem(RowOf(0), -1, 0);
    list_.UpdateWindow();
    // The buttons take their place from the painted row, so a paint is forced before their state
    // is read.
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_FALSE(list_.HoverButtons().Shown()) << "none on a pseudo row";

    int row = RowOf(80);
    list_.SelectItem(row, -1, 0);
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(list_.HoverButtons().Shown());
    RECT cell;
    ASSERT_TRUE(list_.GetItemRect(row, 0, cell));
    const wchar_t* tips[4] = {L"百度一下此进程", L"进程详细信息", L"进程内存优化", L"提交云扫描"};
    for (int i = 0; i < 4; ++i) {
        RECT rect = list_.HoverButtons().Rect(i);
        // The four buttons stand 20 pixels apart. With a cell that ends at 459 they begin at 338,
        // 358, 378 and 398.
        EXPECT_EQ(rect.left, cell.right - 1 - 120 + i * 20) << i;  // the drawn cell ends a pixel short
        EXPECT_EQ(rect.top, cell.top + 4) << i;
        list_.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(rect.left + 8, rect.top + 8));
        EXPECT_EQ(list_.TooltipText(), tips[i]);
        EXPECT_TRUE(list_.TooltipActive());
        EXPECT_TRUE(list_.HoverButtons().State(i) & CHoverButtons::kStateHot);
    }
    // A click on the details button sends its command to the list.
    RECT details = list_.HoverButtons().Rect(1);
    LPARAM at = MAKELPARAM(details.left + 8, details.top + 8);
    list_.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, at);
    list_.SendMessageW(WM_LBUTTONUP, 0, at);
    // Gives a command that is queued rather than sent the time to arrive.
    Pump(50);
    ASSERT_EQ(g_calls.actions.size(), 1u);
    EXPECT_EQ(g_calls.actions[0].first, "details");

    // The status cell's inner part shows the advice; a not yet rated file reads "查询中".
    RECT level;
    ASSERT_TRUE(list_.GetItemRect(row, 6, level));
    // 30 pixels in from the cell's left edge is over the advice; the 5 pixels used next are still
    // in its margin.
    list_.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(level.left + 30, level.top + 16));
    EXPECT_EQ(list_.TooltipText(), kPendingText);
    EXPECT_TRUE(list_.TooltipActive());
    list_.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(level.left + 5, level.top + 16));
    EXPECT_FALSE(list_.TooltipActive()) << "the margin of the cell shows nothing";
    list_.SendMessageW(WM_MOUSELEAVE, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(list_.HoverButtons().State(i) & CHoverButtons::kStateHot);
}

TEST_F(GuiProcessList, HoverButtonsCountOnlyWhereTheirRowIsNow) {
    Start({0, 0, L"System Idle Process"});
    // The idle process is row 0 and 300 is row 1, with enough rows below them to scroll. The moves
    // need both: one key press up from row 1 reaches a row without buttons.
    for (ULONG pid = 300; pid < 340; ++pid) Start({pid, 0, L"app.exe", L"C:\\windows\\notepad.exe"});
    auto paint = [&] { list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
    // Clicks where the caller says, not where the buttons are now, so the same helper serves the
    // old place and the new one.
    auto clickDetailsAt = [&](const RECT& place) {
        LPARAM at = MAKELPARAM(place.left + 8, place.top + 8);
        list_.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list_.SendMessageW(WM_LBUTTONUP, 0, at);
        Pump(50);
    };
    // The rows move under a mouse that stays put, and the selected row's buttons are no longer
    // drawn where they were: a click there selects the row that is there now, and no more.
    struct Move {
        const char* what;
        UINT message;
        WPARAM wParam;
    } moves[] = {
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA))},
        {"scroll bar", WM_VSCROLL, SB_PAGEDOWN},
        {"key onto the idle process, which has no buttons", WM_KEYDOWN, VK_UP},
    };
    for (const Move& move : moves) {
        // Puts the list back to the same start, since the move before has scrolled it or changed
        // the selection.
        list_.SendMessageW(WM_VSCROLL, SB_TOP, 0);
        list_.SelectItem(1, -1, 0);
        paint();
        ASSERT_TRUE(list_.HoverButtons().Shown()) << move.what;
        // A copy taken before the move; asking again afterwards would give the buttons' new place.
        const RECT old = list_.HoverButtons().Rect(1);
        list_.SendMessageW(move.message, move.wParam, 0);
        paint();
        // Cleared after the move, so that only what the click does is counted.
        g_calls.actions.clear();
        clickDetailsAt(old);
        EXPECT_TRUE(g_calls.actions.empty()) << move.what << ": " << g_calls.actions.size() << " command(s) ran";
    }
    // Where the row has gone, its buttons work.
    list_.SendMessageW(WM_VSCROLL, SB_TOP, 0);
    list_.SelectItem(5, -1, 0);
    paint();
    list_.SendMessageW(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    paint();
    g_calls.actions.clear();
    clickDetailsAt(list_.HoverButtons().Rect(1));
    ASSERT_EQ(g_calls.actions.size(), 1u);
    // Scrolling changes where row 5 is drawn, not its index, so the command must still name the
    // process of row 5.
    EXPECT_EQ(g_calls.actions[0], (std::pair<std::string, ULONG>("details", list_.NodeOf(5)->pid)));
}

TEST_F(GuiProcessList, StatusTipGoesWithThePointerAndStaysAwayWhileSorting) {
    StartTree();
    RECT level, header;
    ASSERT_TRUE(list_.GetItemRect(0, kColumnLevel, level));
    ASSERT_TRUE(list_.GetHeaderItemRect(kColumnLevel, header));
    // The tooltip shows where the real pointer is, after its delay: the pointer goes there too.
    auto pointAt = [&](int x, int y) {
        // Moves the real pointer and also sends the message, so the list reacts at once instead of
        // waiting for the system's own mouse message.
        POINT screen = {x, y};
        list_.ClientToScreen(&screen);
        SetCursorPos(screen.x, screen.y);
        list_.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    };
    const int insideX = level.left + 30, insideY = level.top + 16;
    pointAt(insideX, insideY);
    pointAt(insideX + 1, insideY);
    // Long enough for the tooltip's delay to pass; the same wait is used below to show that no tip
    // comes.
    Pump(1200);
    ASSERT_TRUE(SomeTooltipShows()) << "the advice shows over the cell";
    pointAt(level.left + 5, insideY);  // the cell's margin
    Pump(50);
    EXPECT_FALSE(SomeTooltipShows()) << "the tip goes when the pointer leaves the advice";

    // Across the cell and up to the header before the tip's delay is over, then a click there:
    // the tip that was on its way never shows.
    pointAt(insideX, insideY);
    pointAt(insideX + 1, insideY);
    const int headerX = (header.left + header.right) / 2, headerY = (header.top + header.bottom) / 2;
    pointAt(headerX, headerY);
    list_.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(headerX, headerY));
    list_.SendMessageW(WM_LBUTTONUP, 0, MAKELPARAM(headerX, headerY));
    // Shows that the click did reach the header, without which the missing tip would prove
    // nothing.
    EXPECT_EQ(list_.SortState(), 1);
    Pump(1200);
    EXPECT_FALSE(SomeTooltipShows()) << "a tip over the header while the list is sorted";
    EXPECT_FALSE(list_.TooltipActive());
}

TEST_F(GuiProcessList, RowsKeepTheirNodesUntilTheyAreRebuilt) {
    Start({90, 0, L"parent.exe"});
    Start({91, 90, L"leaving.exe"});
    g_deletedItems.clear();
    // The worker removes the node; the list has not heard of it yet and paints its rows.
    ProcessTreeRemoveNode(91);
    // Drops the test's own reference after the tree has let the node go, so from here the row is
    // what keeps the item alive. The entry is erased to keep TearDown from releasing it again.
    ObrtlDereferenceObject(items_[91]);
    items_.erase(91);
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(g_deletedItems.count(91), 0u) << "the row still holds the node and so the item";
    EXPECT_EQ(list_.NodeOf(RowOf(91))->item->ProcessId, 91u);
    // The next rebuild lets it go.
    list_.SendMessageW(UM_PROCESS_REFRESH, 0, 0);
    list_.Refresh();
    EXPECT_EQ(RowOf(91), -1);
    EXPECT_EQ(g_deletedItems.count(91), 1u);
}

// At idle a pass changes the figures of a few processes. The worker sends their events one by
// one and the thread paints whenever its queue runs dry, so a list that invalidated each changed
// cell at once painted once per changed process; the pass's end paints them all together.
TEST_F(GuiProcessList, APassPaintsTheFiguresItChangedOnceAtItsEnd) {
    StartTree();
    // Settles the paint left over from building the rows; otherwise the update area checked below
    // would not come from the events.
    list_.UpdateWindow();
    const ULONG changed[] = {11, 13};
    for (ULONG pid : changed) {
        // The figure is changed in the item that the row already refers to; the event only tells
        // the list to look again.
        items_[pid]->CpuUsage = 0.25f;
        ObserverEvent event = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_MODIFIED, pid, (UINT_PTR)items_[pid], 0};
        list_.SendMessageW(UM_PROCESS_CHANGED, 0, reinterpret_cast<LPARAM>(&event));
        EXPECT_EQ(list_.GetItemText(RowOf(pid), kColumnCpu), FormatCpuText(0.25f)) << "the row follows its event";
        EXPECT_FALSE(GetUpdateRect(list_, nullptr, FALSE)) << "a paint due in the middle of the pass, after " << pid;
    }
    EndPass();
    // GetUpdateRgn fills an existing region. The region is needed rather than its bounding
    // rectangle because the changed rows, 11 and 13, are not neighbours.
    HRGN due = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetUpdateRgn(list_, due, FALSE), NULLREGION) << "the pass's end paints nothing";
    auto cellIsDue = [&](ULONG pid) {
        RECT cell;
        // The cell is addressed by position, so the column's identifier is translated first.
        EXPECT_TRUE(list_.GetItemRect(RowOf(pid), list_.GetColumnPosition(kColumnCpu), cell));
        return PtInRegion(due, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) != FALSE;
    };
    for (ULONG pid : changed) EXPECT_TRUE(cellIsDue(pid)) << pid;
    EXPECT_FALSE(cellIsDue(20)) << "an unchanged row is painted again";
    DeleteObject(due);
    Pump(200);
    EXPECT_TRUE(platform_test::SaveWindowShot(host_, L"process_list_after_a_pass"));
}

// A pass in which many processes start and end (a build, a script) costs the rows about one
// rebuild. A list that rebuilt its rows for each process fell seconds behind such a machine, and
// replayed processes that had long ended.
TEST_F(GuiProcessList, APassOfManyProcessesCostsTheRowsAboutOneRebuild) {
    constexpr ULONG kDesktop = 1000, kShortLived = 2000;
    constexpr int kDesktopRows = 300, kComing = 200, kGoing = 200;
    // These processes enter the tree without events, and one Rebuild then shows them all.
    for (ULONG pid = kDesktop; pid < kDesktop + kDesktopRows; ++pid) {
        PEX_PROCESS_ITEM item = NewItem({pid, 0, L"desktop.exe"});
        items_[pid] = item;
        ProcessTreeAddNode(item);
    }
    list_.Rebuild();
    std::vector<double> rebuilds;
    for (int round = 0; round < 5; ++round) {
        const double start = MillisecondsNow();
        list_.Rebuild();
        rebuilds.push_back(MillisecondsNow() - start);
    }
    std::sort(rebuilds.begin(), rebuilds.end());
    // The median of five rounds, so one slow round does not shift the yardstick.
    const double oneRebuild = rebuilds[rebuilds.size() / 2];

    const double start = MillisecondsNow();
    // All 400 starts and ends are reported before the single end of the pass, which is the case
    // that must not cost a rebuild each.
    for (ULONG pid = kShortLived; pid < kShortLived + kComing; ++pid) {
        PEX_PROCESS_ITEM item = NewItem({pid, 0, L"short.exe"});
        items_[pid] = item;
        ProcessTreeAddNode(item);
        Report(UM_PROCESS_ADDED, item);
    }
    for (ULONG pid = kDesktop; pid < kDesktop + kGoing; ++pid) {
        ProcessTreeRemoveNode(pid);
        Report(UM_PROCESS_REMOVED, items_[pid]);
    }
    EndPass();
    const double pass = MillisecondsNow() - start;

    // 300 - 200 + 200 is the same number of rows as before, so the next two checks are needed to
    // see that the right ones went and came: 1000 is gone and 2199 is there.
    EXPECT_EQ(list_.GetItemCount(), kDesktopRows - kGoing + kComing);
    EXPECT_EQ(RowOf(kDesktop), -1);
    EXPECT_GE(RowOf(kShortLived + kComing - 1), 0);
    // The limit scales with the machine: if one rebuild takes 2 ms, the pass may take 90 ms, while
    // 400 rebuilds would take 800. The fixed 50 ms covers the handling of the events themselves.
    EXPECT_LT(pass, 20 * oneRebuild + 50) << "a pass of " << kComing + kGoing << " processes took " << pass
                                          << " ms, one rebuild of the rows " << oneRebuild << " ms";
}

TEST_F(GuiProcessList, SortMarkIsAnArrowUpWhenAscendingAndDownWhenReversed) {
    StartTree();
    RECT cell;  // the name column's: its title stays at the left when the mark comes
    ASSERT_TRUE(list_.GetHeaderItemRect(0, cell));
    const int width = cell.right - cell.left;
    list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Taken before the first click and used for both steps, so each comparison shows the whole
    // mark and not the difference between two arrows.
    const std::vector<COLORREF> unsorted = HeaderPixels(list_, cell);
    LPARAM at = MAKELPARAM(cell.left + 10, (cell.top + cell.bottom) / 2);
    struct Step {
        const wchar_t* shot;
        bool (*shape)(const std::vector<int>&);
        const char* what;
    } steps[] = {{L"process_list_header_ascending", PointsUp, "ascending: up"},
                 {L"process_list_header_descending", PointsDown, "reversed: down"}};
    for (const Step& step : steps) {
        list_.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list_.SendMessageW(WM_LBUTTONUP, 0, at);
        // Takes the pointer out of the header before the picture; a highlighted cell would differ
        // in nearly all its pixels and hide the shape of the mark.
        list_.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 10, 200));  // the pressed look goes
        list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        std::vector<int> widths = MarkWidths(unsorted, HeaderPixels(list_, cell), width);
        std::string rows;
        for (int w : widths) rows += std::to_string(w) + " ";
        EXPECT_TRUE(step.shape(widths)) << step.what << "; changed pixels by row: " << rows;
        EXPECT_TRUE(platform_test::SaveWindowShot(host_, step.shot));
    }
}

TEST_F(GuiProcessList, ScrollBarKeepsTheSkinThroughTheThreeHeaderClicks) {
    for (ULONG pid = 200; pid < 260; ++pid) Start({pid, 0, L"app.exe"});
    for (int i = 0; i < 2; ++i) list_.SendMessageW(WM_VSCROLL, SB_PAGEDOWN, 0);  // the middle of the list
    Pump(200);
    auto expectSkinned = [&](const char* when) {
        platform_test::ScrollbarLook look = platform_test::ReadSkinnedScrollbar(list_, OBJID_VSCROLL);
        // An assertion in a lambda leaves only the lambda: the remaining checks of this look are
        // skipped, but the test goes on to the next click.
        ASSERT_TRUE(look.shown) << when;
        EXPECT_TRUE(look.skinnedTrack) << when;
        EXPECT_TRUE(look.arrowAtStart) << when;
        EXPECT_TRUE(look.arrowAtEnd) << when;
        EXPECT_TRUE(look.thumbShown) << when;
        EXPECT_FALSE(look.thumbInArrows) << when;
    };
    expectSkinned("scrolled to the middle");
    EXPECT_TRUE(platform_test::SaveWindowShot(host_, L"process_list_scrolled_to_the_middle"));
    RECT header;
    ASSERT_TRUE(list_.GetHeaderItemRect(1, header));
    LPARAM at = MAKELPARAM((header.left + header.right) / 2, (header.top + header.bottom) / 2);
    for (int click = 1; click <= 3; ++click) {
        list_.SendMessageW(WM_LBUTTONDOWN, MK_LBUTTON, at);
        list_.SendMessageW(WM_LBUTTONUP, 0, at);
        // Lets the sort and the repaint it causes finish, so that the finished scroll bar is read.
        Pump(200);
        expectSkinned(click == 1 ? "first click" : click == 2 ? "second click" : "third click, in tree order again");
    }
    EXPECT_EQ(list_.SortState(), 0);
    EXPECT_TRUE(platform_test::SaveWindowShot(host_, L"process_list_after_three_header_clicks"));
}

TEST_F(GuiProcessList, RepaintsLeaveNoGdiObjectsBehind) {
    for (ULONG pid = 100; pid < 130; ++pid)
        Start({pid, pid > 100 ? 100ul : 0ul, L"app.exe", L"C:\\windows\\notepad.exe", L"描述"});
    list_.SelectItem(RowOf(101), -1, 0);
    // Each round covers three paths that handle GDI objects or rows: a full paint, a mouse move
    // along x 400 to 599, and a refresh without an event.
    auto repaint = [&](int times) {
        for (int i = 0; i < times; ++i) {
            list_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            list_.SendMessageW(WM_MOUSEMOVE, 0, MAKELPARAM(400 + i % 200, 40));
            list_.SendMessageW(UM_PROCESS_REFRESH, 0, 0);
        }
    };
    // The first rounds make what is created once and then kept, so that it does not count as
    // growth.
    repaint(5);
    DWORD before = CountGdiObjects();
    repaint(500);
    DWORD after = CountGdiObjects();
    std::printf("GDI objects after 5 repaints %lu, after 500 more %lu\n", before, after);
    EXPECT_LE(after, before + 3);
    // The list's own objects go with it.
    list_.DestroyWindow();
    CProcessListView* other = new CProcessListView;
    // Counted after the view is constructed but before its window exists. The window is then
    // painted once, so that objects made while painting are included in what must be gone after
    // the delete.
    DWORD empty = CountGdiObjects();
    ASSERT_TRUE(other->CreateView(host_, false));
    other->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    other->DestroyWindow();
    delete other;
    EXPECT_LE(CountGdiObjects(), empty + 1);
}

// The first part checks the routing table alone, the second that events reach a window only while
// it is set as the list's.
TEST(GuiProcessListObserver, EventsGoToTheirReceiverOnlyWhileTheListIsThere) {
    struct Case {
        UINT_PTR category, action;
        UINT message;
        bool toList, alsoToDetail;
    } cases[] = {
        {SCHED_CATEGORY_PROCESS, SCHED_ACTION_ADDED, UM_PROCESS_ADDED, true, false},
        {SCHED_CATEGORY_PROCESS, SCHED_ACTION_REMOVED, UM_PROCESS_REMOVED, true, false},
        {SCHED_CATEGORY_PROCESS, SCHED_ACTION_MODIFIED, UM_PROCESS_CHANGED, true, false},
        {SCHED_CATEGORY_PROCESS, SCHED_ACTION_UPDATED, UM_PROCESS_REFRESH, true, true},
        {SCHED_CATEGORY_MODULE, SCHED_ACTION_ADDED, UM_MODULE_ADDED, false, false},
        {SCHED_CATEGORY_MODULE, SCHED_ACTION_UPDATED, UM_MODULE_REFRESH, false, false},
        {SCHED_CATEGORY_PROCESS_NETWORK, SCHED_ACTION_REMOVED, UM_NETCONN_REMOVED, false, false},
        {SCHED_CATEGORY_PROCESS_NETWORK, SCHED_ACTION_MODIFIED, UM_NETCONN_CHANGED, false, false},
        {SCHED_CATEGORY_HANDLE, SCHED_ACTION_ADDED, 0, false, false},
        {SCHED_CATEGORY_FILEMON, SCHED_ACTION_UPDATED, 0, false, false},
    };
    for (const Case& c : cases) {
        ProcessEventRoute route = RouteProcessEvent(c.category, c.action);
        EXPECT_EQ(route.message, c.message) << c.category << "/" << c.action;
        // Message 0 means that the event is not passed on, so the receiver flags have no meaning
        // for it.
        if (!c.message) continue;
        EXPECT_EQ(route.toList, c.toList) << c.category << "/" << c.action;
        EXPECT_EQ(route.alsoToDetail, c.alsoToDetail) << c.category << "/" << c.action;
    }

    // A window that counts what reaches it stands in for the list.
    static int received = 0;
    RegisterTestWindowClass(L"GuiProcessListSlot", [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == UM_PROCESS_REFRESH) ++received;
        return DefWindowProcW(w, m, wp, lp);
    });
    HWND window = CreateWindowW(L"GuiProcessListSlot", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ObserverEvent pass = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_UPDATED, 0, 0, 0};
    SetProcessListWindow(window);
    // The same event is delivered with a window set and again after it is cleared, and then a null
    // event follows; only the first may count. No messages are pumped before the count is read, so
    // the event has to be sent, not posted.
    ProcessListObserverProc(&pass);
    SetProcessListWindow(nullptr);
    ProcessListObserverProc(&pass);
    ProcessListObserverProc(nullptr);
    EXPECT_EQ(received, 1);
    DestroyWindow(window);
}

TEST(GuiProcessListTexts, FiguresKeepTheirWholeWidth) {
    // Widened before the shift, since 5 << 30 does not fit in an int. Cut to 32 bits the size
    // would be 1 GiB and read 1,048,576 KB.
    const SIZE_T fiveGiB = static_cast<SIZE_T>(5) << 30;
    EXPECT_EQ(FormatMemoryText(fiveGiB), L"5,242,880 KB") << "a working set above 4 GiB is not cut to 32 bits";
    EXPECT_EQ(FormatMemoryText(4096), L"4 KB");
    // The usage is a fraction of one, so 0.1234 is shown as 12.34 with two decimals and no percent
    // sign.
    EXPECT_EQ(FormatCpuText(0.1234f), L"12.34");
    EXPECT_EQ(FormatCpuText(0.0f), L"0.00");
    EXPECT_EQ(FormatPercentText(0.5), L"50%");
    // A single digit is padded with a space to the width of two.
    EXPECT_EQ(FormatPercentText(0.05), L" 5%");
    EXPECT_EQ(FormatPercentText(1.0), L"100%");
    EX_PROCESS_ITEM item = {};
    // 3 GiB read and 2 GiB written, with the third count left at 0, make 5 GiB; a 32-bit sum would
    // wrap to 1 GiB.
    item.ReadTransferCount = 3ull << 30;
    item.WriteTransferCount = 2ull << 30;
    PMX_STRING expected = rtlFormatSize(5ull << 30, static_cast<ULONG>(-1));
    EXPECT_EQ(FormatDiskText(item), StringOf(expected)) << "the three counts are summed in 64 bits";
    // The formatted string comes with a reference that the test has to give back.
    ObrtlDereferenceObject(expected);
}

}  // namespace
