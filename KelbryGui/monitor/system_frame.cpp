#include "monitor/system_frame.h"

#include "app/core_queries.h"
#include "app/swappable_table.h"
#include "monitor/process_list_view.h"
#include "monitor/system_pages.h"

#include <brannock/brannock.h>

#include <new>

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x56000000
constexpr DWORD kTabStyles = 0x4400;                                                     // tool tips, drag to rearrange

enum class Requery { None, Services, ProcessTrace };

const SystemFramePages kRealPages = {
    CreateServiceListPage, CreateDriverListPage, CreateProcHistoryPage, InitServiceItemCache, FreeServiceItemCache,
};
SwappableTable<SystemFramePages> g_pages(kRealPages);

HWND MakeServicePage(HWND parent) { return g_pages.Current().createServicePage(parent); }
HWND MakeDriverPage(HWND parent) { return g_pages.Current().createDriverPage(parent); }
HWND MakeHistoryPage(HWND parent) { return g_pages.Current().createHistoryPage(parent); }

// The pages by command: the tab text, the factory of the pages made on first use (the process
// list is made with the frame) and what the frame asks the scheduling core for.
struct PageEntry {
    UINT command;
    CSystemFrame::Page page;
    const wchar_t* tabText;
    HWND (*factory)(HWND parent);
    // True: OnCreate makes the page and a view command only looks it up, so a failed or destroyed
    // one is not made again. False: the first view command makes it.
    bool createAtStart;
    Requery requery;
};

const PageEntry kPages[] = {
    {ID_VIEW_PROCESS_LIST, CSystemFrame::kProcessPage, L"process_list_view", nullptr, true, Requery::None},
    {ID_VIEW_SERVICE_LIST, CSystemFrame::kServicePage, L"service_list_view", MakeServicePage, true, Requery::Services},
    {ID_VIEW_DRIVER_LIST, CSystemFrame::kDriverPage, L"driver_list_view", MakeDriverPage, false, Requery::Services},
    {ID_VIEW_PROCESS_HISTORY, CSystemFrame::kHistoryPage, L"proc_history_list_view", MakeHistoryPage, false,
     Requery::ProcessTrace},
};

const PageEntry* EntryOfCommand(UINT command) {
    for (const PageEntry& entry : kPages)
        if (entry.command == command) return &entry;
    return nullptr;
}

void AskFor(Requery requery) {
    if (requery == Requery::Services) CurrentCoreQueries().queryServices();
    else if (requery == Requery::ProcessTrace) CurrentCoreQueries().queryProcessTrace();
}

}  // namespace

SystemFramePages SetSystemFramePages(const SystemFramePages* pages) { return g_pages.Replace(pages); }

CSystemFrame::CSystemFrame() {
    InitProcessTree();
    g_pages.Current().initServiceCache();
}

CSystemFrame::~CSystemFrame() {
    FreeProcessTree();
    g_pages.Current().freeServiceCache();
}

void CSystemFrame::UpdateLayout() {
    if (!host_.IsWindow()) return;
    RECT client;
    GetClientRect(&client);
    host_.SetWindowPos(nullptr, &client, SWP_NOACTIVATE | SWP_NOZORDER);
}

LRESULT CSystemFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Left unhandled so that the base class, chained last in the message map, also gets WM_CREATE.
    handled = FALSE;
    WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop();
    if (!loop) return 0;  // no loop on this thread: the frame stays empty
    loop->AddMessageFilter(this);

    CreateHost();
    if (!host_.IsWindow()) return 0;
    for (const PageEntry& entry : kPages)
        if (entry.createAtStart) MakePage(entry.page);
    ShowPage(kProcessPage);
    host_.ShowWindow(SW_SHOWNORMAL);
    SetTimer(kListCheckTimer, kListCheckTimerMs);
    SetTimer(kRequeryTimer, kRequeryTimerMs);
    return 0;
}

void CSystemFrame::CreateHost() {
    host_.SetForwardNotifications(true);
    host_.SetTabStyles(kTabStyles);
    host_.Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, kPageStyle);
    if (!host_.IsWindow()) return;
    host_.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    if (host_.GetTabCtrl().IsWindow()) host_.GetTabCtrl().ModifyStyle(CTCS_BOTTOM, CTCS_SCROLL | CTCS_CLOSEBUTTON);
    host_.KeepTabsHidden(true);
}

void CSystemFrame::CreateProcessList() {
    auto* list = new (std::nothrow) CProcessListView;
    if (!list) return;
    if (!list->CreateView(host_.m_hWnd, true)) {
        delete list;  // it never became a window
        return;
    }
    processList_ = list;
    pages_[kProcessPage] = list->m_hWnd;
}

HWND CSystemFrame::MakePage(Page page) {
    // A live page is reused, so its tab is added once; a handle whose window is gone falls through
    // and is made anew.
    if (pages_[page] && ::IsWindow(pages_[page])) return pages_[page];
    for (const PageEntry& entry : kPages) {
        if (entry.page != page) continue;
        if (page == kProcessPage) CreateProcessList();
        else if (entry.factory) pages_[page] = entry.factory(host_.m_hWnd);
        if (pages_[page] && ::IsWindow(pages_[page])) {
            host_.AddTab(pages_[page], entry.tabText);
            host_.KeepTabsHidden(true);
        } else {
            // Cleared so that the next command for a page made late tries its factory again.
            pages_[page] = nullptr;
        }
    }
    return pages_[page];
}

void CSystemFrame::ShowPage(Page page) {
    HWND window = pages_[page];
    if (!window || !::IsWindow(window)) return;
    host_.DisplayTab(window, false);
    host_.KeepTabsHidden(true);
}

bool CSystemFrame::Shown(Page page) const {
    HWND window = pages_[page];
    return window && ::IsWindow(window) && host_.GetActiveView() == window;
}

LRESULT CSystemFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    KillTimer(kListCheckTimer);
    KillTimer(kRequeryTimer);
    // The loop keeps a plain pointer to this filter, so it must be removed before the frame object
    // goes.
    if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) loop->RemoveMessageFilter(this);
    handled = FALSE;
    return 0;
}

LRESULT CSystemFrame::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == kRequeryTimer) {
        for (const PageEntry& entry : kPages)
            if (entry.requery != Requery::None && Shown(entry.page)) {
                AskFor(entry.requery);
                break;
            }
    } else if (wParam != kListCheckTimer) {
        handled = FALSE;
    }
    return 0;
}

LRESULT CSystemFrame::OnViewCommand(WORD, WORD id, HWND, BOOL&) {
    const PageEntry* entry = EntryOfCommand(id);
    if (!entry) return 0;
    HWND window = entry->createAtStart ? pages_[entry->page] : MakePage(entry->page);
    if (!window || !::IsWindow(window)) return 0;
    ShowPage(entry->page);
    // Asks at once, so the data need not wait up to 3000 ms for the next timer tick.
    AskFor(entry->requery);
    return 0;
}

LRESULT CSystemFrame::OnOtherCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Commands outside the view range land here, since the map tests the range first; the host's
    // answer goes back to the sender.
    return host_.IsWindow() ? host_.SendMessage(message, wParam, lParam) : 0;
}

LRESULT CSystemFrame::OnSelectProcess(UINT, WPARAM, LPARAM lParam, BOOL&) {
    SelectProcess(static_cast<ULONG>(lParam));
    return 0;
}

void CSystemFrame::SelectProcess(ULONG pid) {
    // The list object goes with its window, so processList_ can outlast what it points to; the
    // window test must come before the call.
    if (processList_ && pages_[kProcessPage] && ::IsWindow(pages_[kProcessPage])) processList_->SelectProcess(pid);
}

HWND CreateSystemFrame(HWND tabHost) {
    auto* frame = new (std::nothrow) CSystemFrame;
    if (!frame) return nullptr;
    HWND window = frame->Create(tabHost, ATL::CWindow::rcDefault, nullptr, 0, WS_EX_ACCEPTFILES);
    if (!window) delete frame;  // a frame that never became a window is still ours
    return window;
}
