// The main window's "system" frame: one page at a time of the process list, the services, the
// drivers and the process history, in a page host whose strip stays hidden. The ribbon's
// commands 1004 to 1007 select the page; a timer asks the scheduling core again for the data
// of the services, drivers or history page while it is shown. The frame holds the process tree
// and the service-item cache for its whole life.
#pragma once
#include "app/commands.h"
#include "app/messages.h"
#include "controls/window_bases.h"

#include <wtlext/tabbedframe.h>

class CProcessListView;

// The factories of the later pages and the service-item cache that they share; tests put their
// own in with SetSystemFramePages. The frame's queries go through the core queries
// (app/core_queries.h: queryServices, queryProcessTrace).
struct SystemFramePages {
    HWND (*createServicePage)(HWND parent);
    HWND (*createDriverPage)(HWND parent);
    HWND (*createHistoryPage)(HWND parent);
    void (*initServiceCache)();
    void (*freeServiceCache)();
};
// Replaces the factories (NULL restores the real ones). Returns the previous ones.
SystemFramePages SetSystemFramePages(const SystemFramePages* pages);

class CSystemFrame : public CExtendChildFrame<CSystemFrame>, public WTL::CMessageFilter {
public:
    DECLARE_WND_CLASS_EX(L"TorvaneSystemFrame", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT_PTR kListCheckTimer = 1;
    static constexpr UINT kListCheckTimerMs = 1000;
    static constexpr UINT_PTR kRequeryTimer = 2;
    static constexpr UINT kRequeryTimerMs = 3000;

    enum Page { kProcessPage, kServicePage, kDriverPage, kHistoryPage, kPageCount };

    CSystemFrame();
    ~CSystemFrame() override;

    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    void UpdateLayout() override;

    // Selects the process's row in the process list (nothing for a pid without a row).
    void SelectProcess(ULONG pid);

    CProcessListView* ProcessList() const { return processList_; }
    HWND PageWindow(Page page) const { return pages_[page]; }
    HWND ShownPage() const { return host_.GetActiveView(); }
    WTL::CTabbedChildWindow<>& PageHost() { return host_; }

    BEGIN_MSG_MAP_EX(CSystemFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(UM_SELECT_PROCESS, OnSelectProcess)
        COMMAND_RANGE_HANDLER(ID_VIEW_PROCESS_LIST, ID_VIEW_PROCESS_HISTORY, OnViewCommand)
        MESSAGE_HANDLER(WM_COMMAND, OnOtherCommand)
        CHAIN_MSG_MAP(CExtendChildFrame<CSystemFrame>)
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnSelectProcess(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnViewCommand(WORD, WORD id, HWND, BOOL&);
    LRESULT OnOtherCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);

    void CreateHost();
    void CreateProcessList();
    // The page's window, made on first use for the pages that are made late.
    HWND MakePage(Page page);
    void ShowPage(Page page);
    bool Shown(Page page) const;

    WTL::CTabbedChildWindow<> host_;
    CProcessListView* processList_ = nullptr;  // owns itself, goes with its window
    HWND pages_[kPageCount] = {};
};

// The main window's factory for the system frame: a new frame as a child of the tab host
// (WS_EX_ACCEPTFILES), or nullptr. The frame owns itself.
HWND CreateSystemFrame(HWND tabHost);
