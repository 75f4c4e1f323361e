// The process detail dialog: where it opens, what its header says for every kind of item, how
// its connections and loaded-files pages follow the scheduling core's events (synthetic ones,
// and a real module pass of a child process) and what it gives back. Its buttons and the
// process actions are in process_detail_actions_test.cpp.
#include "process_detail_fixture.h"

namespace {

using namespace process_detail_test;

// ---- placement and layout ------------------------------------------------------------------

TEST_F(GuiProcessDetail, OpensAtTheMainWindowAndNeverGetsSmallerThanItsMinimum) {
    // A bare item: apart from the pid everything is zero or null, which is enough where only the
    // window matters.
    PEX_PROCESS_ITEM item = Keep(NewProcess(1234));
    CProcDetailcontext& dialog = Open(item);
    RECT frame = {}, rect = {};
    GetWindowRect(main_, &frame);
    GetWindowRect(dialog_, &rect);
    EXPECT_EQ(rect.left, frame.left);
    EXPECT_EQ(rect.top, frame.top);
    // The width is taken over from the main window. The height of 650 is the dialog's own, since
    // the frame is only 520 high.
    EXPECT_EQ(rect.right - rect.left, 900);
    EXPECT_EQ(rect.bottom - rect.top, 650);
    EXPECT_TRUE(IsWindowVisible(dialog_));
    EXPECT_EQ(ProcessDetailWindow(), dialog_);

    // Every page host lies where its placeholder was, and the placeholders are hidden.
    RECT client = {};
    GetClientRect(dialog_, &client);
    for (int page = 0; page < CProcDetailcontext::kPageCount; ++page) {
        RECT host = {};
        GetWindowRect(dialog.PageHost(page), &host);
        // A null source window means screen coordinates. The rectangle is converted as two points,
        // hence the 2, and can then be compared with the dialog's client area.
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&host), 2);
        EXPECT_TRUE(IsWindowVisible(dialog.PageHost(page))) << page;
        EXPECT_GT(host.right - host.left, 100) << page;
        EXPECT_GT(host.bottom - host.top, 40) << page;
        EXPECT_LE(host.right, client.right) << page;
        EXPECT_LE(host.bottom, client.bottom) << page;
    }
    for (UINT placeholder : {IDC_PROCDETAIL_CPU_PAGE, IDC_PROCDETAIL_FILES_PAGE})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog_, placeholder)));

    // Dragging the frame smaller stops at 750 x 450.
    MINMAXINFO info = {};
    // Asks for the limits the way the system does while a frame is dragged. The structure starts
    // zeroed, so the values can only come from the handling of the message.
    SendMessageW(dialog_, WM_GETMINMAXINFO, 0, (LPARAM)&info);
    EXPECT_EQ(info.ptMinTrackSize.x, 750);
    EXPECT_EQ(info.ptMinTrackSize.y, 450);

    // Closing only hides it; the next opening reuses the window. A narrow main window still
    // gives a dialog of the minimum width.
    SendMessageW(dialog_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    HWND before = dialog_;
    Open(item);
    EXPECT_EQ(dialog_, before);
    EXPECT_TRUE(IsWindowVisible(dialog_));
    // Unlike WM_CLOSE this does away with the window, so the next opening makes a new one and
    // computes its placement afresh.
    CloseProcessDetail();
    EXPECT_EQ(ProcessDetailWindow(), nullptr);
    // At 500 the main window is narrower than the minimum, so the dialog must not simply take over
    // its width.
    SetWindowPos(main_, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    Open(item);
    GetWindowRect(dialog_, &rect);
    EXPECT_EQ(rect.right - rect.left, 750);
}

TEST_F(GuiProcessDetail, SurfaceMovesTheDialogOnlyWhileTheLeftButtonIsDown) {
    Open(Keep(NewProcess(1234)));
    // The system's move loop is stood in for: the test only counts the requests.
    static int moves;
    static WNDPROC original;
    moves = 0;
    original = (WNDPROC)SetWindowLongPtrW(
        dialog_, GWLP_WNDPROC, (LONG_PTR) + [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_SYSCOMMAND && wp == 0xF012) {
                ++moves;
                return 0;
            }
            return CallWindowProcW(original, w, m, wp, lp);
        });
    SendMessageW(dialog_, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));
    EXPECT_EQ(moves, 0) << "passing over the dialog moves nothing";
    SendMessageW(dialog_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 200));
    EXPECT_EQ(moves, 1);
    SetWindowLongPtrW(dialog_, GWLP_WNDPROC, (LONG_PTR)original);
}

// ---- the header ----------------------------------------------------------------------------

TEST_F(GuiProcessDetail, UnknownFactsReadNotAvailable) {
    struct Case {
        const char* name;
        ULONG pid;
        ULONG64 createTime;
        const wchar_t* description;
        const wchar_t* startTime;  // nullptr: a real time
    };
    const Case cases[] = {
        {"nothing known", 1234, 0, L"n/a", L"n/a"},
        {"deferred procedure calls", EX_PID_DPCS, 0, L"延迟过程调用", L"n/a"},
        {"interrupts", EX_PID_INTERRUPTS, 0, L"系统中断", L"n/a"},
        {"idle", 0, 0, L"n/a", L"n/a"},
        {"system", 4, 116444736000000000ull, L"n/a", L"n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PEX_PROCESS_ITEM item = Keep(NewProcess(c.pid));
        item->CreateTime = c.createTime;
        item->FileName = Str(L"C:\\nowhere\\missing.exe");
        g_log.queries.clear();
        Open(item);
        if (c.pid == 0) {
            EXPECT_TRUE(g_log.queries.empty()) << "nothing is asked for pid 0";
        }
        EXPECT_EQ(Field(IDC_PROCDETAIL_DESCRIPTION), c.description);
        EXPECT_EQ(Field(IDC_PROCDETAIL_START_TIME), c.startTime);
        EXPECT_EQ(Field(IDC_PROCDETAIL_RUN_TIME), L"n/a");
        for (UINT id :
             {IDC_PROCDETAIL_DISPLAY_NAME, IDC_PROCDETAIL_FILE_NAME, IDC_PROCDETAIL_FILE_SIZE, IDC_PROCDETAIL_PUBLISHER,
              IDC_PROCDETAIL_VERSION, IDC_PROCDETAIL_PARENT, IDC_PROCDETAIL_EXIT_TIME, IDC_PROCDETAIL_CREATED,
              IDC_PROCDETAIL_MODIFIED, IDC_PROCDETAIL_ACCESSED, IDC_PROCDETAIL_FOLDER, IDC_PROCDETAIL_COMMAND_LINE})
            EXPECT_EQ(Field(id), L"n/a") << id;
        EXPECT_EQ(Field(IDC_PROCDETAIL_IMAGE_PATH), L"C:\\nowhere\\missing.exe");
        EXPECT_EQ(Field(IDC_PROCDETAIL_RUNS_TODAY), L"");
        EXPECT_EQ(Field(IDC_PROCDETAIL_FIRST_USE), L"");
        EXPECT_NE(OpenedProcessDetail()->GetShownIcon(), nullptr) << "the skin's program icon";
    }
    // "打开" does nothing while the folder reads "n/a".
    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_OPEN_FOLDER, 0);
    EXPECT_TRUE(shell_.explored.empty());
}

TEST_F(GuiProcessDetail, HeaderShowsWhatIsKnownAndAMissingParentAsNotAvailable) {
    const ULONG self = GetCurrentProcessId();
    PEX_PROCESS_ITEM own = Keep(exReferenceProcessItem(self));
    ASSERT_NE(own, nullptr);

    // A process whose parent is found, then one whose parent is gone: the second must not keep
    // the first one's text.
    PEX_PROCESS_ITEM child = Keep(NewProcess(5000));
    child->Flags = EX_PROCESS_PARENT_VALID;
    child->ParentProcessId = self;
    child->ProcessName = Str(L"probe.exe");
    child->DisplayName = Str(L"");
    child->FileName = Str(Self().c_str());
    child->FolderPath = Str(L"C:\\probe\\");
    child->CreateTime = CurrentUtcFileTime() - 3661ull * 10000000ull;
    Open(child);
    EXPECT_EQ(Field(IDC_PROCDETAIL_PARENT),
              MxTextOrNotAvailable(own->ProcessName) + L"(" + std::to_wstring(self) + L")");
    EXPECT_EQ(Field(IDC_PROCDETAIL_DISPLAY_NAME), L"probe.exe") << "an empty product name falls back to the name";
    EXPECT_EQ(Field(IDC_PROCDETAIL_RUN_TIME).substr(0, 5), L"01:01");
    EXPECT_NE(Field(IDC_PROCDETAIL_START_TIME), L"n/a");
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(Self().c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(Field(IDC_PROCDETAIL_FILE_SIZE), TakeMxText(rtlFormatSize(data.nFileSizeLow, (ULONG)-1)));
    for (UINT id : {IDC_PROCDETAIL_CREATED, IDC_PROCDETAIL_MODIFIED, IDC_PROCDETAIL_ACCESSED})
        EXPECT_EQ(Field(id).size(), 19u) << id;

    SendMessageW(dialog_, WM_COMMAND, IDC_PROCDETAIL_OPEN_FOLDER, 0);
    EXPECT_EQ(shell_.explored, std::vector<std::wstring>{L"C:\\probe\\"});

    PEX_PROCESS_ITEM orphan = Keep(NewProcess(5001));
    orphan->Flags = EX_PROCESS_PARENT_VALID;
    orphan->ParentProcessId = 0x7FFFFFF0;  // no such process
    Open(orphan);
    EXPECT_EQ(Field(IDC_PROCDETAIL_PARENT), L"n/a");
}

TEST_F(GuiProcessDetail, ValuePagesShowTheFiguresAndFollowEachPass) {
    PEX_PROCESS_ITEM item = Keep(NewProcess(1234));
    // Usage is a fraction of 1, shown as a percentage with two decimals: 0.1234 reads "12.34".
    item->CpuUsage = 0.1234f;
    item->ReadTransferCount = 2048;
    // Memory counters above 4 GiB must reach the text whole.
    item->WorkingSetSize = (SIZE_T)5 << 30;
    item->PeakVirtualSize = ((SIZE_T)6 << 30) + 1024;
    CProcDetailcontext& dialog = Open(item);
    CVistaListCtrl& cpu = dialog.ValueList(CProcDetailcontext::kPageCpu);
    CVistaListCtrl& disk = dialog.ValueList(CProcDetailcontext::kPageDisk);
    CVistaListCtrl& memory = dialog.ValueList(CProcDetailcontext::kPageMemory);
    ASSERT_EQ(cpu.GetItemCount(), 3);
    ASSERT_EQ(disk.GetItemCount(), 5);
    ASSERT_EQ(memory.GetItemCount(), 6);
    EXPECT_EQ(cpu.GetItemText(0, 0), L"CPU占用:");
    EXPECT_EQ(cpu.GetItemText(0, 1), L"12.34");
    // The item sets no value for this row, so it shows a formatted zero and not an empty cell.
    EXPECT_EQ(cpu.GetItemText(2, 1), L"0.00");
    EXPECT_EQ(disk.GetItemText(0, 1), L"2 KB");
    EXPECT_EQ(memory.GetItemText(0, 0), L"工作内存当前占用:");
    // 5 GiB are 5 x 1,048,576 = 5,242,880 KB. A counter cut to 32 bits would leave 1 GiB and read
    // 1,048,576 KB.
    EXPECT_EQ(memory.GetItemText(0, 1), L"5,242,880 KB");
    // 6 GiB are 6,291,456 KB, and the extra 1024 bytes add one more. The odd last digit shows that
    // the low part survives as well as the high one.
    EXPECT_EQ(memory.GetItemText(5, 1), L"6,291,457 KB");
    EXPECT_FALSE(memory.IsWindowEnabled());

    // The item is changed in place and the message carries no data, so the new figure can only
    // come from the dialog reading the item it still refers to.
    item->CpuUsage = 0.5f;
    SendMessageW(dialog_, UM_PROCESS_REFRESH, 0, 0);
    EXPECT_EQ(cpu.GetItemText(0, 1), L"50.00");
    EXPECT_EQ(cpu.GetItemCount(), 3) << "a pass rewrites the rows, it adds none";
}

// ---- connections ---------------------------------------------------------------------------

TEST_F(GuiProcessDetail, ConnectionRowsAreKeyedByProtocolAddressAndPortEachOnItsOwn) {
    const ULONG pid = 4321;
    Open(Keep(NewProcess(pid)));
    CVistaListCtrl& rows = OpenedProcessDetail()->Connections();

    // Joined, both keys read "TCP10.0.0.123": they are still two connections.
    NetItem first(EX_PROTOCOL_TCP4, L"10.0.0.1", L"23", pid, L"1.2.3.4", L"80", kTcpEstablished);
    NetItem second(EX_PROTOCOL_TCP4, L"10.0.0.12", L"3", pid, L"5.6.7.8", L"443", kTcpEstablished, L"example.org");
    NetItem udp(EX_PROTOCOL_UDP4, L"0.0.0.0", L"137", pid);
    // Its pid is one off, so it has to be dropped although everything else about it is valid.
    NetItem stranger(EX_PROTOCOL_TCP4, L"10.0.0.9", L"99", pid + 1);
    SendConnection(UM_NETCONN_ADDED, first);
    SendConnection(UM_NETCONN_ADDED, second);
    SendConnection(UM_NETCONN_ADDED, udp);
    SendConnection(UM_NETCONN_ADDED, stranger);
    ASSERT_EQ(rows.GetItemCount(), 3) << "another process's connection is not shown";
    EXPECT_EQ(rows.GetItemText(0, kConnectionLocalAddress), L"10.0.0.1");
    EXPECT_EQ(rows.GetItemText(1, kConnectionLocalAddress), L"10.0.0.12");
    EXPECT_EQ(rows.GetItemText(0, kConnectionRemoteAddress), L"1.2.3.4");
    EXPECT_EQ(rows.GetItemText(1, kConnectionRemoteAddress), L"example.org") << "the host name before the address";
    // The expected word comes from the same function as the one shown for the state, so the test
    // does not depend on its wording.
    EXPECT_EQ(rows.GetItemText(0, kConnectionState), exGetTcpStateName(kTcpEstablished));
    EXPECT_EQ(rows.GetItemText(2, kConnectionProtocol), L"UDP");
    EXPECT_EQ(ConnectionCaption(), (std::vector<int>{3, 2, 1}));

    // The same key again updates its row's remote end and state.
    NetItem again(EX_PROTOCOL_TCP4, L"10.0.0.1", L"23", pid, L"9.9.9.9", L"8080", kTcpCloseWait);
    SendConnection(UM_NETCONN_CHANGED, again);
    // The count proves that the existing row was rewritten. The remote end is not part of the key,
    // so a new one does not make a new connection.
    ASSERT_EQ(rows.GetItemCount(), 3);
    EXPECT_EQ(rows.GetItemText(0, kConnectionRemoteAddress), L"9.9.9.9");
    EXPECT_EQ(rows.GetItemText(0, kConnectionRemotePort), L"8080");
    EXPECT_EQ(rows.GetItemText(0, kConnectionState), exGetTcpStateName(kTcpCloseWait));

    // A removal takes its key's row whoever owns it, and the counts follow.
    NetItem removed(EX_PROTOCOL_TCP4, L"10.0.0.12", L"3", 0);
    // The item has pid 0 and no remote end. Protocol, local address and local port alone find the
    // row, and the UDP row then moves up from 2 to 1.
    SendConnection(UM_NETCONN_REMOVED, removed);
    ASSERT_EQ(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetItemText(1, kConnectionProtocol), L"UDP");
    EXPECT_EQ(ConnectionCaption(), (std::vector<int>{2, 1, 1}));
    SendConnection(UM_NETCONN_REMOVED, removed);
    EXPECT_EQ(rows.GetItemCount(), 2) << "no row of that key: nothing changes";
}

TEST_F(GuiProcessDetail, ConnectionPassesUpdateRowsAndAlwaysRecountTheCaption) {
    const ULONG pid = 4321;
    Open(Keep(NewProcess(pid)));
    CVistaListCtrl& rows = OpenedProcessDetail()->Connections();

    NetItem a(EX_PROTOCOL_UDP4, L"0.0.0.0", L"137", pid), b(EX_PROTOCOL_UDP6, L"::", L"5353", pid),
        c(EX_PROTOCOL_UDP4, L"127.0.0.1", L"10081", pid), other(EX_PROTOCOL_TCP4, L"10.0.0.2", L"1", pid + 1);
    // Four items go in and three rows come out: ownership is checked for each item, not just for
    // the pid of the event.
    SendConnectionList({&a.item, &b.item, &c.item, &other.item}, pid);
    EXPECT_EQ(rows.GetItemCount(), 3);
    // IPv4 and IPv6 endpoints are counted together as UDP. The zero must be written out, since a
    // caption that left it away would yield only two numbers.
    EXPECT_EQ(ConnectionCaption(), (std::vector<int>{3, 0, 3})) << "only UDP endpoints";

    NetItem gone(EX_PROTOCOL_UDP4, L"0.0.0.0", L"137", 0);
    SendConnection(UM_NETCONN_REMOVED, gone);
    EXPECT_EQ(ConnectionCaption(), (std::vector<int>{2, 0, 2}));

    SendConnectionList({}, pid);
    EXPECT_EQ(ConnectionCaption(), (std::vector<int>{2, 0, 2})) << "an empty pass removes nothing, recounts";
    // Here the event has no list at all, a null pointer and not an empty list. The rows must come
    // through untouched.
    ObserverEvent noList = {SCHED_CATEGORY_PROCESS_NETWORK, SCHED_ACTION_UPDATED, pid, 0, 0};
    SendMessageW(dialog_, UM_NETCONN_REFRESH, 0, (LPARAM)&noList);
    EXPECT_EQ(rows.GetItemCount(), 2);
}

// ---- loaded files --------------------------------------------------------------------------

TEST_F(GuiProcessDetail, LoadedFilesComeFromARealModulePassOfTheChild) {
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    const ULONG pid = child->ProcessId;
    CProcDetailcontext& dialog = Open(child);
    // The request for pid 0 comes before the one for the shown pid. Opening the same process
    // again, further down, leaves it out.
    EXPECT_EQ(g_log.queries, (std::vector<std::pair<char, UINT32>>{{'n', pid}, {'m', 0}, {'m', pid}}))
        << "the module pass starts over for a new process";
    CLoadFileListViewCtrl& files = dialog.LoadedFiles();

    // The faked module request starts nothing, so the pass is run by hand, and only after the
    // dialog shows this pid, because events for another pid are ignored.
    const int reported = RunModulePass(pid);
    ASSERT_GE(reported, 2);
    // Rows are keyed by name, so this equality also relies on the probe loading no two modules of
    // the same name.
    EXPECT_EQ(files.GetItemCount(), reported);
    EXPECT_EQ(FilesCaption(), std::vector<int>{reported});

    int probe = -1;
    for (int row = 0; row < files.GetItemCount(); ++row)
        if (_wcsicmp(files.GetItemText(row, kLoadFileName).c_str(), L"ProcessTreeProbe.exe") == 0) probe = row;
    ASSERT_GE(probe, 0);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(files.GetItemText(probe, kLoadFilePath).c_str(), GetFileExInfoStandard, &data));
    // The expected size is read from the very path the row shows, so the path and size columns
    // must belong to the same file.
    EXPECT_EQ(files.GetItemText(probe, kLoadFileSize), ByteSize(data.nFileSizeLow));
    for (int row = 0; row < files.GetItemCount(); ++row) {
        EXPECT_FALSE(files.GetItemText(row, kLoadFileSize).empty()) << row;
        EXPECT_EQ(files.GetItemText(row, kLoadFileIndex), L"查询失败") << "nothing traced in this test";
        EXPECT_EQ(files.GetItemText(row, kLoadFileLevel), L"查询中");
    }

    // Opening the same process again keeps the header and the files, empties the connections
    // and asks again for both (without starting the module pass over).
    NetItem connection(EX_PROTOCOL_TCP4, L"127.0.0.1", L"10081", pid, L"127.0.0.1", L"10083", kTcpEstablished);
    SendConnection(UM_NETCONN_ADDED, connection);
    ASSERT_EQ(dialog.Connections().GetItemCount(), 1);
    const std::wstring parent = Field(IDC_PROCDETAIL_PARENT);
    HICON icon = dialog.GetShownIcon();
    // Cleared so that the comparison below holds only the requests of the second opening.
    g_log.queries.clear();
    Open(child);
    EXPECT_EQ(g_log.queries, (std::vector<std::pair<char, UINT32>>{{'n', pid}, {'m', pid}}));
    // The rows are gone and stay gone, because the faked connection request delivers no new ones.
    EXPECT_EQ(dialog.Connections().GetItemCount(), 0);
    EXPECT_EQ(ConnectionCaption(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(files.GetItemCount(), reported);
    EXPECT_EQ(FilesCaption(), std::vector<int>{reported});
    EXPECT_EQ(Field(IDC_PROCDETAIL_PARENT), parent);
    EXPECT_EQ(dialog.GetShownIcon(), icon);

    // Another process empties both pages and clears both captions.
    Open(Keep(NewProcess(1234)));
    EXPECT_EQ(files.GetItemCount(), 0);
    EXPECT_TRUE(dialog.PageHost(CProcDetailcontext::kPageFiles).GetTabCtrl().GetCaptionText().empty());
}

TEST_F(GuiProcessDetail, ModuleRowsAreKeyedByNameAndShowTheCloudFigures) {
    const ULONG pid = 4321;
    CProcDetailcontext& dialog = Open(Keep(NewProcess(pid)));
    CLoadFileListViewCtrl& files = dialog.LoadedFiles();

    TestModule first(L"same.dll", L"C:\\one\\same.dll", 1536);
    TestModule second(L"same.dll", L"C:\\two\\same.dll", 4096);
    TestModule other(L"other.dll", L"C:\\other.dll", 10);
    TestModule nameless(L"", L"C:\\x.dll", 10);
    SendModule(UM_MODULE_ADDED, first, pid);
    SendModule(UM_MODULE_CHANGED, second, pid);
    // Another pid, so it adds nothing; the nameless module after it is dropped as well, since a
    // row needs its name as key. Of the four events one row is left.
    SendModule(UM_MODULE_ADDED, other, pid + 1);
    SendModule(UM_MODULE_ADDED, nameless, pid);
    ASSERT_EQ(files.GetItemCount(), 1);
    EXPECT_EQ(files.GetItemText(0, kLoadFilePath), L"C:\\one\\same.dll") << "the row keeps the first path";
    // The size follows the later event, 4096 instead of 1536, while the path stays that of the
    // first one.
    EXPECT_EQ(files.GetItemText(0, kLoadFileSize), ByteSize(4096));

    // A file the server has rated shows its figures and level word.
    PVOID object = nullptr;
    ASSERT_GE(ObrtlCreateObject(&object, sizeof(CloudsecTrackItem), nullptr), 0);
    // The log takes over the reference from the creation. From here FakeTrace answers with this
    // object for whichever file is asked about.
    g_log.track = static_cast<CloudsecTrackItem*>(object);
    *g_log.track = CloudsecTrackItem{};
    g_log.track->State = CLOUDSEC_STATE_ANSWERED;
    g_log.track->VelloxIndex = 0.8;
    g_log.track->Ownership = 0.05;
    SendModule(UM_MODULE_ADDED, other, pid);
    ASSERT_EQ(files.GetItemCount(), 2);
    EXPECT_EQ(files.GetItemText(1, kLoadFileIndex), L"80%");
    // 0.05 is 5 percent, padded with a blank to two digits, so the leading space is part of the
    // expected text.
    EXPECT_EQ(files.GetItemText(1, kLoadFileOwnership), L" 5%");
    EXPECT_EQ(files.GetItemText(1, kLoadFileLevel), GetVerdictDisplay(g_log.track).level);
    // The object is changed in place. The row shows the new state only after the next event for
    // that file, which makes the dialog look the trace up again.
    g_log.track->State = CLOUDSEC_STATE_SENT;
    SendModule(UM_MODULE_CHANGED, other, pid);
    EXPECT_EQ(files.GetItemText(1, kLoadFileIndex), L"查询中");

    // A removal deletes the first row of that name, for whichever process it came.
    SendModule(UM_MODULE_REMOVED, first, pid + 7);
    ASSERT_EQ(files.GetItemCount(), 1);
    EXPECT_EQ(files.GetItemText(0, kLoadFileName), L"other.dll");
    EXPECT_EQ(FilesCaption(), std::vector<int>{1});

    // Sizes sort by their value, not their text.
    TestModule big(L"big.dll", L"C:\\big.dll", 3u << 20), small(L"small.dll", L"C:\\small.dll", 900);
    SendModule(UM_MODULE_ADDED, big, pid);
    SendModule(UM_MODULE_ADDED, small, pid);
    // Ascending by bytes the order is 10, 900, 3,145,728. Compared as text, the big file's leading
    // 3 would put it between the other two.
    files.Sort(kLoadFileSize, TRUE);
    EXPECT_EQ(files.GetItemText(0, kLoadFileName), L"other.dll");
    EXPECT_EQ(files.GetItemText(1, kLoadFileName), L"small.dll");
    EXPECT_EQ(files.GetItemText(2, kLoadFileName), L"big.dll");
}

TEST_F(GuiProcessDetail, LoadedFilesMenuActsOnTheSelectedRow) {
    const ULONG pid = 4321;
    CProcDetailcontext& dialog = Open(Keep(NewProcess(pid)));
    TestModule module(L"记事本 x.dll", L"C:\\dir\\记事本 x.dll", 10);
    SendModule(UM_MODULE_ADDED, module, pid);

    for (UINT command : {ID_PROCDETAIL_WEB_SEARCH, ID_PROCDETAIL_CLOUD_SCAN, ID_PROCDETAIL_LOCATE_FILE})
        SendMessageW(dialog_, WM_COMMAND, command, 0);
    EXPECT_TRUE(shell_.addresses.empty() && shell_.scanned.empty() && shell_.explored.empty()) << "no selected row";

    dialog.LoadedFiles().SelectItem(0, 0, 0);
    SendMessageW(dialog_, WM_COMMAND, ID_PROCDETAIL_WEB_SEARCH, 0);
    SendMessageW(dialog_, WM_COMMAND, ID_PROCDETAIL_LOCATE_FILE, 0);
    EXPECT_EQ(shell_.addresses, std::vector<std::wstring>{BuildWebSearchAddress(L"记事本 x.dll")});
    EXPECT_EQ(shell_.explored, std::vector<std::wstring>{L"C:\\dir\\记事本 x.dll"});
    SendMessageW(dialog_, WM_COMMAND, ID_PROCDETAIL_CLOUD_SCAN, 0);
    EXPECT_EQ(shell_.scanned, std::vector<std::wstring>{L"C:\\dir\\记事本 x.dll"});
    EXPECT_FALSE(IsWindowVisible(dialog_)) << "the dialog gives way to the scan page";
}

// ---- resources and the screenshot ----------------------------------------------------------

TEST_F(GuiProcessDetail, ScreenshotOfTheChildsDetails) {
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    CProcDetailcontext& dialog = Open(child);
    RunModulePass(child->ProcessId);
    NetItem tcp(EX_PROTOCOL_TCP4, L"127.0.0.1", L"49152", child->ProcessId, L"127.0.0.1", L"10083", kTcpEstablished,
                L"localhost");
    NetItem udp(EX_PROTOCOL_UDP4, L"0.0.0.0", L"10081", child->ProcessId);
    SendConnection(UM_NETCONN_ADDED, tcp);
    SendConnection(UM_NETCONN_ADDED, udp);
    dialog.LoadedFiles().SelectItem(0, 0, 0);
    SetForegroundWindow(dialog_);
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(500);
    SaveShot(L"process_detail");

    // At the smallest size the frame allows.
    SetWindowPos(dialog_, nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT rect = {};
    GetWindowRect(dialog_, &rect);
    EXPECT_EQ(rect.right - rect.left, 750);
    EXPECT_EQ(rect.bottom - rect.top, 450);
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(300);
    SaveShot(L"process_detail_smallest");
}

TEST_F(GuiProcessDetail, FiftyOpeningsTakeNoFurtherResources) {
    PEX_PROCESS_ITEM child = StartChild();
    ASSERT_NE(child, nullptr);
    PEX_PROCESS_ITEM synthetic = Keep(NewProcess(1234));
    synthetic->FileName = Str(L"C:\\nowhere\\missing.exe");
    synthetic->CreateTime = CurrentUtcFileTime();
    auto openAndPaint = [&](int i) {
        Open(i % 2 ? child : synthetic);
        if (i % 2) RunModulePass(child->ProcessId);
        RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump();
    };
    for (int i = 0; i < 4; ++i) openAndPaint(i);
    const DWORD gdi = CountGdiObjects();
    for (int i = 4; i < 54; ++i) openAndPaint(i);
    const DWORD gdiAfter = CountGdiObjects();
    EXPECT_LE(gdiAfter, gdi + 4);

    // Whole windows come and go without leaving anything behind either.
    CloseProcessDetail();
    openAndPaint(1);
    CloseProcessDetail();
    const DWORD gdiClosed = CountGdiObjects();
    for (int i = 0; i < 10; ++i) {
        openAndPaint(i);
        CloseProcessDetail();
    }
    EXPECT_LE(CountGdiObjects(), gdiClosed + 4);
    printf("GDI objects: %lu after the first openings, %lu after 50 more; %lu closed, %lu after 10 more windows\n", gdi,
           gdiAfter, gdiClosed, CountGdiObjects());
}

}  // namespace
