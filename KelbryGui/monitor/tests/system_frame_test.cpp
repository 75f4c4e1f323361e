// The system frame in this process with recording pages: which page each command shows and
// makes, what the timer asks for while each page is shown, commands reaching the shown page,
// selecting a process, and the lifetimes of the tree and the service-item cache.
#include <gtest/gtest.h>

#include "app/core_queries.h"
#include "monitor/process_list_view.h"
#include "monitor/system_frame.h"

#include <mobrelix/mobrelix.h>

#include <map>
#include <vector>
#include <test_window_class.h>

namespace {

// Sends commands and timer ticks to one real frame window whose page makers and queries are
// replaced by counters, then compares the totals. The suite setup installs the counters before it
// creates the frame, because creation already makes a page and sets up the cache. The tests share
// the frame and the totals in g_record, which nothing resets, so they depend on their order. The
// last test destroys the owner window and clears frame_, so a test placed after it would stop in
// SetUp.
WTL::CAppModule g_module;
WTL::CMessageLoop g_loop;

// Totals run for the whole program and the first test compares absolute values, so a test added
// before it that makes pages or ticks would break its numbers.
struct Record {
    int serviceMade = 0, driverMade = 0, historyMade = 0;
    int cacheInit = 0, cacheFree = 0;
    int serviceQueries = 0, traceQueries = 0;
    std::map<HWND, std::vector<UINT>> commands;  // by page
} g_record;

LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) g_record.commands[window].push_back(LOWORD(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakePage(HWND parent) {
    RegisterTestWindowClass(L"GuiSystemFramePage", PageProc);
    return CreateWindowExW(0, L"GuiSystemFramePage", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                           0, 10, 10, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

const SystemFramePages kRecordingPages = {
    [](HWND parent) { return ++g_record.serviceMade, MakePage(parent); },
    [](HWND parent) { return ++g_record.driverMade, MakePage(parent); },
    [](HWND parent) { return ++g_record.historyMade, MakePage(parent); },
    [] { ++g_record.cacheInit; },
    [] { ++g_record.cacheFree; },
};

CoreQueries RecordingQueries() {
    CoreQueries queries = CurrentCoreQueries();
    queries.queryServices = [] { return ++g_record.serviceQueries, 1; };
    queries.queryProcessTrace = [] { return ++g_record.traceQueries, 1; };
    return queries;
}

// The caller ends up with two things to release, the name and the item. Zeroing leaves every field
// but the pid and the name at zero or null.
PEX_PROCESS_ITEM NewItem(ULONG pid, const wchar_t* name) {
    PEX_PROCESS_ITEM item = nullptr;
    EXPECT_GE(ObrtlCreateObject(reinterpret_cast<PVOID*>(&item), sizeof(EX_PROCESS_ITEM), nullptr), 0);
    ZeroMemory(item, sizeof(*item));
    item->ProcessId = pid;
    item->ProcessName = rtlCreateString(name);
    return item;
}

// One frame for the whole program, in the order of the tests below: the frame releases the
// process tree for good when it goes.
class GuiSystemFrame : public testing::Test {
protected:
    static void SetUpTestSuite() {
        rtlInitializeBaseLibrary();
        g_module.Init(nullptr, GetModuleHandleW(nullptr));
        g_module.AddMessageLoop(&g_loop);
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        SetSystemFramePages(&kRecordingPages);
        const CoreQueries queries = RecordingQueries();
        previousQueries_ = SetCoreQueries(&queries);
        owner_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr,
                                 nullptr, nullptr, nullptr);
        frame_ = new CSystemFrame;
        if (!frame_->Create(owner_, ATL::CWindow::rcDefault, nullptr, 0, WS_EX_ACCEPTFILES)) {
            delete frame_;
            frame_ = nullptr;
            return;
        }
        frame_->SetWindowPos(nullptr, 0, 0, 900, 500, SWP_NOZORDER);
    }
    static void TearDownTestSuite() {
        if (IsWindow(owner_)) DestroyWindow(owner_);
        SetSystemFramePages(nullptr);
        SetCoreQueries(&previousQueries_);
    }
    void SetUp() override { ASSERT_NE(frame_, nullptr); }

    void Command(UINT id) { frame_->SendMessageW(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Sent directly, so the handler has finished on return. The tests run no message loop, so a
    // real timer message is not dispatched in between and the totals stay exact.
    void Tick() { frame_->SendMessageW(WM_TIMER, CSystemFrame::kRequeryTimer, 0); }

    static HWND owner_;
    static CSystemFrame* frame_;
    static CoreQueries previousQueries_;
};
HWND GuiSystemFrame::owner_ = nullptr;
CSystemFrame* GuiSystemFrame::frame_ = nullptr;
CoreQueries GuiSystemFrame::previousQueries_ = {};

TEST_F(GuiSystemFrame, CommandsShowOnePageMakeTheLatePagesOnceAndAskWhileTheyShow) {
    EXPECT_EQ(g_record.cacheInit, 1);
    EXPECT_EQ(g_record.serviceMade, 1) << "the services page comes with the frame";
    EXPECT_EQ(g_record.driverMade + g_record.historyMade, 0);
    HWND list = frame_->PageWindow(CSystemFrame::kProcessPage);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame_->ShownPage(), list);
    EXPECT_FALSE(frame_->PageHost().GetExStyle() & WS_EX_CLIENTEDGE);
    RECT client, host;
    frame_->GetClientRect(&client);
    frame_->PageHost().GetClientRect(&host);
    // A client edge would make the host's client area smaller than the frame's even if its window
    // filled the frame.
    EXPECT_EQ(host.right, client.right);
    EXPECT_EQ(host.bottom, client.bottom);

    Tick();
    EXPECT_EQ(g_record.serviceQueries + g_record.traceQueries, 0) << "the process list needs no query";

    // Each step on a services, drivers or history page adds two queries for command and tick
    // together: services reach 2, drivers 4, drivers again 6 with driverMade still 1. History then
    // adds 2 trace queries and leaves the 6 alone, and the process list adds nothing.
    struct Step {
        UINT command;
        CSystemFrame::Page shown;
        int driverMade, historyMade, serviceQueries, traceQueries;  // totals after the command and a tick
    } steps[] = {
        {ID_VIEW_SERVICE_LIST, CSystemFrame::kServicePage, 0, 0, 2, 0},
        {ID_VIEW_DRIVER_LIST, CSystemFrame::kDriverPage, 1, 0, 4, 0},
        {ID_VIEW_DRIVER_LIST, CSystemFrame::kDriverPage, 1, 0, 6, 0},  // made once, asked again
        {ID_VIEW_PROCESS_HISTORY, CSystemFrame::kHistoryPage, 1, 1, 6, 2},
        {ID_VIEW_PROCESS_LIST, CSystemFrame::kProcessPage, 1, 1, 6, 2},
    };
    for (const Step& step : steps) {
        Command(step.command);
        Tick();
        SCOPED_TRACE(step.command);
        HWND shown = frame_->PageWindow(step.shown);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(frame_->ShownPage(), shown);
        for (int page = 0; page < CSystemFrame::kPageCount; ++page) {
            HWND window = frame_->PageWindow(static_cast<CSystemFrame::Page>(page));
            // A page made on demand may have no window yet in the early steps.
            if (window) {
                EXPECT_EQ(IsWindowVisible(window) != FALSE, window == shown) << "page " << page;
            }
        }
        EXPECT_EQ(g_record.driverMade, step.driverMade);
        EXPECT_EQ(g_record.historyMade, step.historyMade);
        EXPECT_EQ(g_record.serviceQueries, step.serviceQueries);
        EXPECT_EQ(g_record.traceQueries, step.traceQueries);
    }
}

TEST_F(GuiSystemFrame, OtherCommandsGoToTheShownPageOnly) {
    Command(ID_VIEW_DRIVER_LIST);
    HWND drivers = frame_->PageWindow(CSystemFrame::kDriverPage);
    HWND services = frame_->PageWindow(CSystemFrame::kServicePage);
    Command(ID_DRIVER_DETAILS);
    // Comparing the whole vector also shows that the view commands, here and in the earlier test,
    // were handled by the frame and not passed on to the page.
    EXPECT_EQ(g_record.commands[drivers], std::vector<UINT>{ID_DRIVER_DETAILS});
    EXPECT_TRUE(g_record.commands[services].empty());
    Command(ID_VIEW_PROCESS_LIST);
}

TEST_F(GuiSystemFrame, SelectingAProcessSelectsItsRowWhereverItIs) {
    CProcessListView* list = frame_->ProcessList();
    ASSERT_NE(list, nullptr);
    std::vector<PEX_PROCESS_ITEM> items;
    for (ULONG pid = 200; pid < 240; ++pid) {
        items.push_back(NewItem(pid, L"app.exe"));
        ProcessTreeAddNode(items.back());
    }
    list->Refresh();
    // The exact count needs a tree with no other nodes, so a test that runs earlier must remove
    // what it adds.
    ASSERT_EQ(list->GetItemCount(), 40);
    Command(ID_VIEW_SERVICE_LIST);  // the list need not be shown
    // The message carries the view command in wParam and the pid in lParam. All rows have the same
    // name, so the pid alone tells them apart.
    frame_->SendMessageW(UM_SELECT_PROCESS, ID_VIEW_PROCESS_LIST, 237);
    ASSERT_GE(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->NodeOf(list->GetSelectedIndex())->pid, 237u) << "a row far below the visible ones";
    frame_->SendMessageW(UM_SELECT_PROCESS, ID_VIEW_PROCESS_LIST, 999);
    EXPECT_EQ(list->NodeOf(list->GetSelectedIndex())->pid, 237u) << "a pid without a row selects nothing";
    for (PEX_PROCESS_ITEM item : items) ProcessTreeRemoveNode(item->ProcessId);
    list->Refresh();  // the rows let the nodes go before the names do
    for (PEX_PROCESS_ITEM item : items) {
        // The name goes first because its pointer is read from the item, which may be gone after
        // its own release.
        ObrtlDereferenceObject(item->ProcessName);
        ObrtlDereferenceObject(item);
    }
    Command(ID_VIEW_PROCESS_LIST);
}

// Last: the frame goes with its window and takes the tree and the cache with it.
TEST_F(GuiSystemFrame, ZzDestroyingTheFrameReleasesTheTreeAndTheCache) {
    PEX_PROCESS_ITEM item = NewItem(300, L"late.exe");
    // Shows that the tree accepts this item while the frame lives, so the null from the same call
    // below means a released tree and not a refused item.
    ASSERT_NE(ProcessTreeAddNode(item), nullptr);
    DestroyWindow(owner_);
    // Only the pointer is dropped, with no delete, since the frame object has already gone with
    // its window.
    frame_ = nullptr;
    EXPECT_EQ(g_record.cacheFree, 1);
    EXPECT_EQ(ProcessTreeAddNode(item), nullptr) << "the tree is released";
    ObrtlDereferenceObject(item->ProcessName);
    ObrtlDereferenceObject(item);
}

}  // namespace
