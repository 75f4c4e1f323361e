// The program's only top-level window: the ribbon at the top, the status panel at the bottom
// and between them a tab host (its strip hidden) that shows one content frame at a time. It
// owns the tray icon, the channel-16 observer that feeds the status panel and the tray graph,
// and the receiving side of a second start's path hand-over.
#pragma once
#include "app/messages.h"
#include "controls/global_command_bar.h"
#include "res/resource.h"
#include "shell/ribbon.h"
#include "shell/status_panel.h"
#include "shell/tray_icon.h"

#include <atlwtl/atlwtl.h>
#include <wtlext/commandbar.h>
#include <wtlext/tabbedframe.h>

#include <brannock/brannock.h>

// Client size of the main window for a work area of the given width: 980 x 570 on a work area
// wider than 1024 pixels, otherwise 790 x 480. It is also the smallest the client can become.
SIZE MainWindowClientSize(int workAreaWidth);

// The content frames of the tab host, one per navigation group of the ribbon.
enum ContentFrameSlot { kSystemFrameSlot, kCloudscanFrameSlot, kOptionsFrameSlot, kHelpFrameSlot, kContentFrameCount };

// Makes a content frame as a child of the tab host (child style, WS_EX_ACCEPTFILES) and returns
// its window, or nullptr when it could not be made. The frame owns itself and goes with its
// window, which lives until the main window is destroyed.
typedef HWND (*ContentFrameFactory)(HWND tabHost);

// A frame shown by a navigation command: its slot, the command, the tab's text, whether the
// main window makes it at once (otherwise on the first command) and its factory (none yet:
// the command then shows nothing).
struct ContentFrameEntry {
    ContentFrameSlot slot;
    UINT command;
    const wchar_t* tabText;
    bool createAtStart;
    ContentFrameFactory factory;
};

// The system frame also receives UM_SELECT_PROCESS (wParam ID_VIEW_PROCESS_LIST, lParam the
// process id) once the ribbon has shown it and its process list.

// Channel-16 observer (scheduling worker): hands the global statistics to the main window.
void SysInfoObserverProc(ObserverEvent* event);

typedef ATL::CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CMainFrameWinTraits;

class CMainFrame : public WTL::CFrameWindowImpl<CMainFrame, ATL::CWindow, CMainFrameWinTraits>,
                   public WTL::CMessageFilter,
                   public WTL::CIdleHandler {
public:
    typedef WTL::CFrameWindowImpl<CMainFrame, ATL::CWindow, CMainFrameWinTraits> FrameBase;
    DECLARE_FRAME_WND_CLASS_EX(L"TorvaneMainWnd", IDI_TORVANE, CS_HREDRAW | CS_VREDRAW, -1)

    static constexpr UINT_PTR kStartTimer = 1;  // once, 10 ms after creation
    static constexpr UINT kStartTimerMs = 10;
    static constexpr UINT_PTR kAliveTimer = 4;  // usage report
    static constexpr UINT kTrayIconId = 1;

    CMainFrame();
    ~CMainFrame() override;

    BOOL PreTranslateMessage(MSG* message) override;
    BOOL OnIdle() override { return FALSE; }

    // The window of a content frame, nullptr while it does not exist.
    HWND ContentFrame(ContentFrameSlot slot) const { return frames_[slot]; }
    // Makes the frame of a navigation command when needed and displays its tab; nothing is
    // displayed while the frame does not exist.
    void ShowContentFrame(UINT command);

    const SystemInfoBlock& SystemInfo() const { return systemInfo_; }
    const CTrayIcon& TrayIcon() const { return tray_; }
    CRibbonTabbedCtrlView& Ribbon() { return ribbon_; }
    HWND TabHost() const { return tabHost_.m_hWnd; }
    SIZE MinimumTrackSize() const { return {minWidth_, minHeight_}; }

    BEGIN_MSG_MAP(CMainFrame)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
        MESSAGE_HANDLER(WM_GETMINMAXINFO, OnGetMinMaxInfo)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(UM_HANDOVER_PATH, OnHandOverPath)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_SYSCOMMAND, OnSysCommand)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(UM_SELECT_NAV_ITEM, OnSelectNavItem)
        MESSAGE_HANDLER(UM_SYSINFO_UPDATE, OnSysInfoUpdate)
        MESSAGE_HANDLER(UM_SELECT_PROCESS, OnSelectProcess)
        MESSAGE_HANDLER(tray_.CallbackMessage(), OnTrayNotify)
        COMMAND_RANGE_HANDLER(ID_TRAY_SHOW, ID_TRAY_SHUTDOWN, OnSystemCommand)
        COMMAND_RANGE_HANDLER(ID_NAV_SYSTEM, ID_NAV_CLOUD, OnNavigate)
        COMMAND_ID_HANDLER(ID_RIBBON_RESERVED, OnReservedCommand)
        COMMAND_ID_HANDLER(ID_START_SYSTEM_TASKMGR, OnStartSystemTaskManager)
        CHAIN_MSG_MAP_MEMBER(tray_)
        MESSAGE_HANDLER(WM_COMMAND, OnFrameCommand)
        CHAIN_MSG_MAP(FrameBase)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnHandOverPath(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnSelectNavItem(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnSysInfoUpdate(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnSelectProcess(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnTrayNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSystemCommand(WORD, WORD id, HWND, BOOL&);
    LRESULT OnNavigate(WORD, WORD id, HWND, BOOL&);
    LRESULT OnReservedCommand(WORD, WORD, HWND, BOOL&) { return 0; }
    LRESULT OnStartSystemTaskManager(WORD, WORD, HWND, BOOL&);
    LRESULT OnFrameCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);

    void CreateRibbon();
    void CreateStatusPanel();
    void CreateCommandBar();
    void CreateTabHost();
    void ApplyStartSize();
    void ShowAndRestore();
    void OnTrayMenu();
    HWND MakeContentFrame(const ContentFrameEntry& entry);
    void ApplyTopMostSetting();

    int minWidth_ = 0;
    int minHeight_ = 0;
    CRibbonTabbedCtrlView ribbon_;
    CStatusNavPanelView statusPanel_;
    CTrayIcon tray_;
    WTL::CTabbedChildWindow<> tabHost_;
    HWND frames_[kContentFrameCount] = {};
    SystemInfoBlock systemInfo_ = {};
    bool shownOnce_ = false;
};
