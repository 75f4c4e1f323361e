#include "shell/main_frame.h"

#include "app/cloud_handover.h"
#include "app/settings.h"
#include "app/window_slot.h"
#include "cloud/cloudscan_frame.h"
#include "controls/drawing_helpers.h"
#include "monitor/system_frame.h"
#include "shell/help_frame.h"
#include "shell/options_frame.h"
#include "shell/path_handover.h"
#include "shell/registry_options.h"
#include "shell/startup_options.h"
#include "shell/system_commands.h"
#include "shell/usage_stats.h"

#include <skins/skins.h>

#include <cstring>
#include <iterator>

namespace {

constexpr wchar_t kMainWindowTitle[] = L"Torvane进程管家";
constexpr DWORD kRibbonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;                        // 0x54000000
constexpr DWORD kChildPanelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x56000000
constexpr DWORD kCommandBarStyle = kChildPanelStyle | 0x184C;  // flat list tool bar, no divider, no resize
// TPM_RETURNCMD makes tracking return the chosen command instead of sending it, so OnTrayMenu has
// to post it itself.
constexpr UINT kTrayMenuFlags = TPM_RETURNCMD | TPM_VERTICAL | TPM_RIGHTBUTTON;  // 0x142
constexpr UINT kInteractGroup = 3;  // " 互动": its marker shows until the help frame was shown

// The command bar's fourteen menu colours, in the bar's order.
constexpr COLORREF kMenuColors[WTL::kCbrColorCount] = {
    0xBEA069, 0xF8E7D4, 0xF4CE9E, 0xAD6807, 0xAD6807, 0x00FFFF, 0x0000FF,
    0x969696, 0x7F4716, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0xFBF7F2, 0xC8C8C8,
};

// The content frames. Frames register their factory here as they come; until then their
// command displays nothing.
const ContentFrameEntry kContentFrames[] = {
    {kCloudscanFrameSlot, ID_NAV_CLOUD, L"cloudscan frmwnd", true, CreateCloudscanFrame},
    {kSystemFrameSlot, ID_NAV_SYSTEM, L"system frmwnd", true, CreateSystemFrame},
    {kOptionsFrameSlot, ID_NAV_SETTINGS, L"options frmwnd", false, CreateOptionsFrame},
    {kHelpFrameSlot, ID_NAV_INTERACT, L"help frmwnd", false, CreateHelpFrame},
};

// Gives nullptr for a command that is not in the table.
const ContentFrameEntry* FindContentFrame(UINT command) {
    for (const ContentFrameEntry& entry : kContentFrames)
        if (entry.command == command) return &entry;
    return nullptr;
}

// The main frame as the channel-16 observer sees it (scheduling worker), from the start timer
// on: the statistics wait until the frame has started.
WindowSlot g_statisticsSlot;

}  // namespace

// The limit itself counts as small: a width of 1024 gives 790 x 480, 1025 gives 980 x 570.
SIZE MainWindowClientSize(int workAreaWidth) {
    if (workAreaWidth > 1024) return {980, 570};
    return {790, 480};
}

void SysInfoObserverProc(ObserverEvent* event) {
    if (!event) return;
    g_statisticsSlot.Send(UM_SYSINFO_UPDATE, 0, reinterpret_cast<LPARAM>(event));
}

// statusPanel_ is declared before systemInfo_, so the block is not yet initialised when the
// panel's constructor gets its address; that constructor may keep the address but must not read
// through it.
CMainFrame::CMainFrame() : statusPanel_(&systemInfo_) {}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreTranslateMessage(MSG* message) {
    if (FrameBase::PreTranslateMessage(message)) return TRUE;
    return tabHost_.IsWindow() && tabHost_.SendMessage(WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(message)) != 0;
}

// ---- Creation --------------------------------------------------------------------------------

LRESULT CMainFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }

    HINSTANCE instance = ATL::AtlGetResourceInstance();
    tray_.Install(m_hWnd, kTrayIconId, IDI_TORVANE, kMainWindowTitle);
    tray_.SetMenu(LoadMenuW(instance, MAKEINTRESOURCEW(IDR_MENU_TRAY)));

    CreateRibbon();
    CreateStatusPanel();
    CreateCommandBar();
    CreateTabHost();
    for (const ContentFrameEntry& entry : kContentFrames)
        if (entry.createAtStart) MakeContentFrame(entry);

    ApplyStartSize();
    SetTimer(kStartTimer, kStartTimerMs);
    SetTimer(kAliveTimer, kAliveReportIntervalMs);
    SetWindowText(kMainWindowTitle);

    if (HWND cloud = frames_[kCloudscanFrameSlot]) tabHost_.DisplayTab(cloud, false);
    CenterWindow();
    tabHost_.ShowWindow(SW_SHOWNORMAL);
    return 0;
}

void CMainFrame::CreateRibbon() {
    ribbon_.Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, kRibbonStyle);
    // The frame base lays out its children by m_hWndToolBar, m_hWndStatusBar and m_hWndClient, so
    // each creation step stores its handle in one of them. A failed creation leaves null there.
    m_hWndToolBar = ribbon_.m_hWnd;
    if (!ribbon_.IsWindow()) return;
    const std::vector<RibbonRecord>& model = MainRibbonModel();
    ribbon_.SetItems(model.data(), static_cast<UINT>(model.size()));
    ribbon_.SetMarkerImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_RIBBON_MARKER)));
    // Turns the marker on; OnNavigate sets it back to 0 at the first ID_NAV_INTERACT.
    ribbon_.SetItemParam(0, kInteractGroup, 1);
}

void CMainFrame::CreateStatusPanel() {
    statusPanel_.Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, kChildPanelStyle);
    m_hWndStatusBar = statusPanel_.m_hWnd;
}

void CMainFrame::CreateCommandBar() {
    WTL::CCommandBarXPCtrl& bar = GlobalCommandBar();
    // If this fails the window still comes up, but OnTrayMenu finds no command bar and shows no
    // popup.
    if (!bar.Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, kCommandBarStyle)) return;
    bar.Prepare();
    bar.SetMenuColors(kMenuColors, WTL::kCbrColorCount);
    // The skin's images are used only when the bar has no image list yet.
    if (!bar.GetImageList()) bar.SetImageList(static_cast<HIMAGELIST>(skins_Queryobject(SKIN_OBJ_MENU_IMAGES)));
    for (const CommandImage& entry : kCommandBarImages) bar.SetCommandImage(entry.command, entry.image);
}

void CMainFrame::CreateTabHost() {
    tabHost_.SetReflectNotifications(true);
    tabHost_.Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, kChildPanelStyle, 0);
    tabHost_.KeepTabsHidden(true);
    m_hWndClient = tabHost_.m_hWnd;
}

void CMainFrame::ApplyStartSize() {
    // Stays all zero if the query fails; the width is then 0 and the smaller client size is
    // chosen.
    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    SIZE client = MainWindowClientSize(workArea.right - workArea.left);
    ResizeClient(client.cx, client.cy);
    // The whole window at that client size is the smallest it may become.
    RECT window;
    // Measured with borders and caption, because the minimum in WM_GETMINMAXINFO applies to the
    // whole window and not to its client area.
    GetWindowRect(&window);
    minWidth_ = window.right - window.left;
    minHeight_ = window.bottom - window.top;
}

// ---- Content frames ------------------------------------------------------------------------

HWND CMainFrame::MakeContentFrame(const ContentFrameEntry& entry) {
    // A slot is filled once and its window reused, so repeated commands neither make a second
    // frame nor add a second tab.
    if (frames_[entry.slot]) return frames_[entry.slot];
    if (!entry.factory || !tabHost_.IsWindow()) return nullptr;
    HWND frame = entry.factory(tabHost_.m_hWnd);
    // Nothing is recorded on failure, so the next command for this frame tries again.
    if (!frame || !::IsWindow(frame)) return nullptr;
    frames_[entry.slot] = frame;
    tabHost_.AddTab(frame, entry.tabText);
    tabHost_.KeepTabsHidden(true);
    return frame;
}

void CMainFrame::ShowContentFrame(UINT command) {
    const ContentFrameEntry* entry = FindContentFrame(command);
    if (!entry || !tabHost_.IsWindow()) return;
    HWND frame = MakeContentFrame(*entry);
    // A group without a frame shows none: the previous group's frame must not stay drawn.
    if (!frame) {
        tabHost_.ShowWindow(SW_HIDE);
        return;
    }
    tabHost_.DisplayTab(frame, false);
    if (!tabHost_.IsWindowVisible()) tabHost_.ShowWindow(SW_SHOWNORMAL);
}

// ---- Messages ------------------------------------------------------------------------------

LRESULT CMainFrame::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The close button does not lead here, since OnSysCommand turns SC_CLOSE into hiding. A
    // WM_CLOSE sent directly really ends the window.
    KillTimer(kStartTimer);
    KillTimer(kAliveTimer);
    ShowWindow(SW_HIDE);
    tray_.Remove();
    handled = FALSE;  // the default procedure destroys the window
    return 0;
}

LRESULT CMainFrame::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT client;
    GetClientRect(&client);
    // Integer division can leave a remainder, which the last band takes up. With a height of 572
    // each band is 190 high, and the third runs from 380 to 572 instead of 570.
    const int band = (client.bottom - client.top) / 3;
    for (int i = 0; i < 3; ++i) {
        RECT part = {client.left, client.top + i * band, client.right, client.top + (i + 1) * band};
        if (i == 2) part.bottom = client.bottom;
        // Band i runs from colour i to colour i + 1 of consecutive skin ids, so neighbouring bands
        // meet in the same colour and no edge shows.
        FillGradientRectV(dc, skins_Querycolor(SKIN_CLR_FRAME_BAND1_TOP + i),
                          skins_Querycolor(SKIN_CLR_FRAME_BAND1_TOP + i + 1), part);
    }
    // Nonzero tells the system that the background is done.
    return 1;
}

LRESULT CMainFrame::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    // Windows sends this message even before WM_CREATE, when both minimums are still 0; the
    // system's own limits stand until ApplyStartSize has run.
    if (minWidth_ > 0 && minHeight_ > 0) info->ptMinTrackSize = {minWidth_, minHeight_};
    handled = FALSE;
    return 0;
}

LRESULT CMainFrame::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == kStartTimer) {
        KillTimer(kStartTimer);
        ::SetForegroundWindow(m_hWnd);
        g_statisticsSlot.Set(m_hWnd);
        schedObserverRegister(SCHED_CHANNEL_GLOBALSTAT, SysInfoObserverProc);
        if (g_startupOptions.handOverPending) {
            g_startupOptions.handOverPending = 0;
            HandOverPathsInTurn(g_startupOptions.handOverPath);
        }
    } else if (wParam == kAliveTimer) {
        ReportAlive(g_startupOptions.launchMode);
    }
    handled = FALSE;
    return 0;
}

LRESULT CMainFrame::OnHandOverPath(UINT, WPARAM, LPARAM, BOOL&) {
    // The sender's mapping lives while it waits: read it, then let the sender go before the
    // scan page can ask the user anything.
    std::wstring path = ReceiveHandedOverPath();
    ReplyMessage(0);
    HandOverPathsInTurn(path.c_str());
    return 0;
}

LRESULT CMainFrame::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // wParam is nonzero when the window is being shown. Later shows, such as those from the tray,
    // leave the topmost state alone, so a change made on the options page is kept.
    if (wParam && !shownOnce_) {
        shownOnce_ = true;
        ApplyTopMostSetting();
    }
    handled = FALSE;
    return 0;
}

void CMainFrame::ApplyTopMostSetting() {
    // Only ever raises the window; a setting other than 1 needs no call, because the window is
    // created without the topmost style.
    if (cfgQueryInteger(L"TopMostWindow") == 1)
        SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

LRESULT CMainFrame::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // The low four bits belong to the system.
    const UINT command = static_cast<UINT>(wParam & 0xFFF0);
    if (command == SC_MINIMIZE || command == SC_CLOSE) {
        ShowWindow(SW_HIDE);  // to the tray
        // Handled stays true, so the default procedure neither minimizes the window nor sends
        // WM_CLOSE.
        return 0;
    }
    handled = FALSE;
    return 0;
}

LRESULT CMainFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    g_statisticsSlot.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_GLOBALSTAT, SysInfoObserverProc);
    if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    ClearMainWindow(m_hWnd);
    handled = FALSE;  // the frame base ends the message loop
    return 0;
}

LRESULT CMainFrame::OnSelectNavItem(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (ribbon_.IsWindow()) ribbon_.SelectByCommand(static_cast<UINT>(wParam));
    return 0;
}

LRESULT CMainFrame::OnSysInfoUpdate(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (!event || !event->Param) return 0;
    // statusPanel_ was given the address of systemInfo_, so the copy must be complete before
    // Refresh. Pointers inside the block are copied as they are, not what they point to.
    std::memcpy(&systemInfo_, reinterpret_cast<const void*>(event->Param), sizeof(systemInfo_));
    statusPanel_.Refresh();
    // The rings the copy points to are valid only while the worker waits for this handler.
    if (tray_.HasIcon()) tray_.UpdateGraph(systemInfo_);
    return 0;
}

LRESULT CMainFrame::OnSelectProcess(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The ribbon is switched first, so that the system frame and its process list are showing
    // before the selection arrives. With an empty slot the selection is dropped.
    if (ribbon_.IsWindow()) ribbon_.SelectByCommand(static_cast<UINT>(wParam));
    if (HWND system = frames_[kSystemFrameSlot]) ::SendMessageW(system, UM_SELECT_PROCESS, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnTrayNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (wParam != kTrayIconId) {
        handled = FALSE;
        return 0;
    }
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDOWN:
            if (IsWindowVisible() && !IsIconic()) ShowWindow(SW_HIDE);
            else ShowAndRestore();
            break;
        case WM_LBUTTONDBLCLK:
            ShowAndRestore();
            break;
        case WM_RBUTTONDOWN:
            OnTrayMenu();
            break;
        default:  // WM_MOUSEHOVER and the rest
            break;
    }
    return 0;
}

void CMainFrame::ShowAndRestore() {
    // SW_RESTORE would bring a maximized window back to normal size, so a window hidden while
    // maximized is shown maximized again.
    ShowWindow(IsZoomed() ? SW_SHOWMAXIMIZED : SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
}

void CMainFrame::OnTrayMenu() {
    if (!IsWindow()) return;
    POINT cursor;
    GetCursorPos(&cursor);
    HMENU menu = LoadMenuW(ATL::AtlGetResourceInstance(), MAKEINTRESOURCEW(IDR_MENU_TRAY));
    if (!menu) return;
    // A menu bar cannot be tracked as a popup, so its first submenu is used. The window is then
    // brought to the foreground, as otherwise the popup would stay open when the user clicks
    // elsewhere.
    HMENU popup = GetSubMenu(menu, 0);
    ::SetForegroundWindow(m_hWnd);
    int command = 0;
    if (popup && GlobalCommandBar().IsWindow())
        command = GlobalCommandBar().TrackPopupMenu(popup, kTrayMenuFlags, cursor.x, cursor.y);
    // 0 means the menu was dismissed. Posting lets the command run after this function has
    // released the menu.
    if (command) PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
    // Destroys the submenu along with its parent, so popup needs no call of its own.
    DestroyMenu(menu);
}

LRESULT CMainFrame::OnSystemCommand(WORD, WORD id, HWND, BOOL&) {
    ExecuteSystemCommand(m_hWnd, id);
    return 0;
}

LRESULT CMainFrame::OnNavigate(WORD, WORD id, HWND, BOOL&) {
    ShowContentFrame(id);
    // Cleared on the command itself, whether or not the help frame could be made.
    if (id == ID_NAV_INTERACT && ribbon_.IsWindow()) ribbon_.SetItemParam(0, kInteractGroup, 0);
    return 0;
}

LRESULT CMainFrame::OnStartSystemTaskManager(WORD, WORD, HWND, BOOL&) {
    StartSystemTaskManager();
    return 0;
}

// Every other command goes to the displayed frame, and no further.
LRESULT CMainFrame::OnFrameCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // With the help frame displayed, for example, ID_VIEW_ABOUT gets to its OnCommand, which shows
    // the about view.
    if (tabHost_.IsWindow()) tabHost_.SendMessage(message, wParam, lParam);
    return 0;
}
