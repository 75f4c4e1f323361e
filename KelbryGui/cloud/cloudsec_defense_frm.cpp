#include "cloud/cloudsec_defense_frm.h"

#include "app/core_queries.h"
#include "app/settings.h"
#include "app/window_slot.h"
#include "controls/drawing_helpers.h"

#include <kelbrycore/kelbrycore.h>
#include <skins/skins.h>

namespace {

// -------------------------------------------------------------------------- the window slot

WindowSlot g_popupSlot;  // read by the observer on the scheduling worker
// Modules are checked only for processes whose ids are in here; module events of other processes
// are ignored.
CAskedPidSet g_askedPids;

// ------------------------------------------------------------------------------ the texts

const wchar_t kNoticeTitle[] = L"<B>Torvane自动防御已经开启！</B>";
const wchar_t kAlertTitle[] = L"<FONT FACE=\"黑体\" SIZE=9 COLOR=\"#0x000000\">危险！</FONT";
const wchar_t kNoticeBody1[] =
    L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">您本次开机共运行了</FONT><FONT FACE=\"Tahoma\" "
    L"COLOR=\"#0xFF0000\">%4d</FONT><FONT FACE=\"Tahoma\" "
    L"COLOR=\"#0x000000\">个进程、调用模块及驱动。Torvane进程<FONT><BR>";
const wchar_t kNoticeBody2[] =
    L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">管家将会调用14家杀度引擎帮助您自动检测所运行的程序，当<FONT><BR>"
    L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">发现有木马或者病毒运行时，将马上提醒您。请保持Torvane进程<FONT><BR>"
    L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">管家开机启动，并处于启动状态，以更好地保护您的电脑。<FONT><BR>";
// Set as it is, without FormatWide, so the percent sign is not doubled.
const wchar_t kAlertHint[] =
    L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">当可疑度低于10%时，可能为个别杀毒软件误报！</FONT>";

constexpr COLORREF kAlertBand = RGB(255, 192, 177);
constexpr COLORREF kNoticeBand = RGB(204, 255, 178);
constexpr int kWidth = 360;

// Takes edges, not sizes: left 10 and right 340 give a width of 330. A child without a window is
// skipped.
void MoveChild(HWND child, int left, int top, int right, int bottom) {
    if (child) ::SetWindowPos(child, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// --------------------------------------------------------------------------------- observer

void DefenseObserverProc(ObserverEvent* event) {
    HWND popup = g_popupSlot.LiveWindow();
    if (!event || !popup || !CurrentCoreQueries().autoDefenseOn()) return;
    if (event->Category == SCHED_CATEGORY_CLOUDSEC && event->Param == SCHED_CLOUD_FILE_RESULTS) {
        ::SendMessageW(popup, UM_CLOUDSEC_RESULT, event->ItemOrCount, event->ListOrItem);
    } else if (event->Category == SCHED_CATEGORY_PROCESS && event->Action == SCHED_ACTION_ADDED) {
        auto process = reinterpret_cast<PEX_PROCESS_ITEM>(event->ItemOrCount);
        if (!process) return;
        // Every new process is watched until its modules have come, however many start at once.
        g_askedPids.Add(process->ProcessId);
        CurrentCoreQueries().queryModules(process->ProcessId);
    } else if (event->Category == SCHED_CATEGORY_MODULE) {
        // A pass ends with an event that names no process: the asked pids keep the pass's pid.
        if (event->Action == SCHED_ACTION_UPDATED) {
            g_askedPids.PassEnded();
        } else if (g_askedPids.ModuleEvent(static_cast<UINT32>(event->Param)) && event->Param != 0 &&
                   event->Action == SCHED_ACTION_ADDED) {
            ::SendMessageW(popup, UM_MODULE_ADDED, 0, reinterpret_cast<LPARAM>(event));
        }
    }
}

// -------------------------------------------------------------------------------- the popup

CCloudsecDefenseFrm::CCloudsecDefenseFrm() = default;

CCloudsecDefenseFrm::~CCloudsecDefenseFrm() {
    // Both handles are owned here. The children use font_ without owning it, so it has to outlive
    // their windows.
    if (picture_) ::DeleteObject(picture_);
    if (font_) ::DeleteObject(font_);
}

HWND CCloudsecDefenseFrm::CreatePopup() {
    // The style lacks WS_VISIBLE, so nothing appears until ShowTip places the window and shows it.
    return Create(nullptr, ATL::_U_RECT(nullptr), L"", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, 0U);
}

LRESULT CCloudsecDefenseFrm::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    ModifyStyle(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    font_ = ::CreateFontIndirectW(&lf);
    RECT none = {0, 0, 0, 0};
    body_.Create(m_hWnd, none, 0x56000000);
    hint_.Create(m_hWnd, none, 0x56000000);
    body_.SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    hint_.SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    HINSTANCE instance = ATL::AtlGetResourceInstance();
    button_ = ::CreateWindowExW(0, L"BUTTON", L"", 0x56010000, 0, 0, 0, 0, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDefenseButtonId)), instance, nullptr);
    ::SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    engines_.CreateListWindow(m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                              kDefenseEngineListId);
    engines_.SetUpEngineColumns();
    skins_EnableScrollbar(engines_.m_hWnd);

    SetPicture(SKIN_OBJ_PICTURE_NOTICE);
    const DWORD boxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | BS_AUTOCHECKBOX;
    noticeBox_ =
        ::CreateWindowExW(0, L"BUTTON", L"不再出现提示", boxStyle, 0, 0, 0, 0, m_hWnd,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDefenseNoticeBoxId)), instance, nullptr);
    muteBox_ = ::CreateWindowExW(0, L"BUTTON", L"本次开机中不再提示", boxStyle, 0, 0, 0, 0, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDefenseMuteBoxId)), instance, nullptr);
    ::SendMessageW(noticeBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ::SendMessageW(muteBox_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

    g_popupSlot.Set(m_hWnd);
    g_askedPids.Clear();
    schedObserverRegister(SCHED_CHANNEL_PROCESS, DefenseObserverProc);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, DefenseObserverProc);
    return 0;
}

void CCloudsecDefenseFrm::StopWatching() {
    g_popupSlot.Clear(m_hWnd);
    KillTimer(kDefenseHideTimer);
    schedObserverRemove(SCHED_CHANNEL_PROCESS, DefenseObserverProc);
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, DefenseObserverProc);
}

LRESULT CCloudsecDefenseFrm::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    // The defense stops until the next start; the window stays for its owner.
    StopWatching();
    alerts_.ClearPending();
    ShowWindow(SW_HIDE);
    // The message counts as handled here; the default handling of WM_CLOSE would destroy the
    // window.
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    StopWatching();
    alerts_.Clear();
    handled = FALSE;
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // Windows uses the low four bits of the command itself, so they are masked out: 0xF063 still
    // counts as SC_CLOSE, 0xF060.
    if ((wParam & 0xFFF0) != SC_CLOSE) {
        handled = FALSE;
        return 0;
    }
    ShowNextAlert();  // the caption's close button moves on; it never closes the popup
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    Layout();
    handled = FALSE;
    return 0;
}

void CCloudsecDefenseFrm::Layout() {
    RECT c;
    GetClientRect(&c);
    // The lower edge of the body text. An alert keeps it to 37 pixels, from 53 to 90, and gives
    // the space below to the engine rows; a notice lets it run down almost to the button.
    int b = mode_ == kAlert ? c.top + 90 : c.bottom - 40;
    MoveChild(body_.m_hWnd, c.left + 15, c.top + 53, c.right, b);
    MoveChild(engines_.m_hWnd, c.left + 10, b, c.right - 10, c.bottom - 50);
    MoveChild(hint_.m_hWnd, c.left + 10, c.bottom - 45, c.right - 80, c.bottom - 25);
    // Both boxes get the same rectangle, since ShowTip shows only one of them at a time.
    MoveChild(noticeBox_, c.left + 10, c.bottom - 25, c.right - 80, c.bottom - 8);
    MoveChild(muteBox_, c.left + 10, c.bottom - 25, c.right - 80, c.bottom - 8);
    MoveChild(button_, c.right - 80, c.bottom - 25, c.right - 10, c.bottom - 5);
}

LRESULT CCloudsecDefenseFrm::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (wParam == kDefenseHideTimer) {
        ShowWindow(SW_HIDE);
        // Windows timers repeat until they are killed; this one should fire once.
        KillTimer(kDefenseHideTimer);
    }
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    KillTimer(kDefenseHideTimer);  // a click keeps the notice
    handled = FALSE;
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnButton(WORD code, WORD, HWND, BOOL&) {
    if (code != BN_CLICKED) return 0;
    // The path is empty until a first alert has been shown, so on the start notice the button goes
    // straight to ShowNextAlert.
    if (!currentAlert_.empty()) {
        // Navigation belongs to the top-level window above the owner, the result command to the
        // owner itself. SendMessage makes sure the page is selected before the command arrives.
        HWND main = owner_ ? ::GetAncestor(owner_, GA_ROOT) : nullptr;
        if (main) {
            ::SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
            ::SendMessageW(main, UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_GLOBAL_SCAN, 0);
        }
        if (owner_) ::SendMessageW(owner_, WM_COMMAND, ID_CLOUDGLOBAL_SHOW_RESULT, 0);
    }
    ShowNextAlert();
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnNoticeBox(WORD, WORD, HWND, BOOL&) {
    bool checked = ::SendMessageW(noticeBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The box says "do not show again", so checked is stored as 0.
    cfgSetInteger(L"DefenseTip", checked ? 0 : 1);
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnModuleAdded(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto event = reinterpret_cast<ObserverEvent*>(lParam);
    auto module = event ? reinterpret_cast<PEX_MODULE_ITEM>(event->ItemOrCount) : nullptr;
    if (!module || !module->FileName || module->FileName->Length == 0) return 0;
    std::wstring path(module->FileName->Buffer, module->FileName->Length / sizeof(WCHAR));
    const CoreQueries& core = CurrentCoreQueries();
    if (!core.fileExists(path.c_str())) return 0;
    if (core.historyExists(path.c_str()) == 1) {
        const TracedFileItem traced(path.c_str());
        if (PMX_LIST results = traced.Item() ? schedReferenceTrackItemResults(traced.Item()) : nullptr) {
            if (results->Count) ::SendMessageW(m_hWnd, UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(traced.Item()));
            ObrtlDereferenceObject(results);
        }
        return 0;
    }
    core.submitFile(path.c_str());
    return 0;
}

LRESULT CCloudsecDefenseFrm::OnCloudResult(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    if (!item) return -1;
    // The owner gets each item, whether or not it leads to an alert.
    if (owner_) ::SendMessageW(owner_, UM_DEFENSE_RESULT, 0, lParam);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // Rows in the list mean that an alert is on screen. A further one then waits in the queue
    // until the user moves on.
    if (alerts_.Queue(ReadTrackedFile(item), now) && engines_.GetItemCount() == 0) ShowNextAlert();
    return 0;
}

void CCloudsecDefenseFrm::ShowNextAlert() {
    // The box refers to the alert being left, so it is read before currentAlert_ changes and the
    // box is cleared.
    if (::SendMessageW(muteBox_, BM_GETCHECK, 0, 0) == BST_CHECKED) alerts_.Mute(currentAlert_);
    // Must come before the early return: the empty list tells OnCloudResult that the next alert
    // may open at once.
    engines_.DeleteAllItems();
    std::wstring path;
    DefenseAlert alert;
    if (!alerts_.TakeNext(&path, &alert)) {
        ShowWindow(SW_HIDE);
        return;
    }
    for (const auto& finding : alert.findings) {
        int row = engines_.InsertItem(finding.first.c_str());
        // The icon index is stored as text; DrawCustomCell turns it back into a number.
        engines_.SetItemText(row, 1, FormatWide(L"%d", skins_QuerySoftIcon(finding.first.c_str())).c_str());
        engines_.SetItemText(row, 2, (L"病毒名称:" + finding.second).c_str());
        engines_.SetItemText(row, 3, L"1");
    }
    body_.SetLabelText(DefenseAlertText(path, alert).c_str());
    ::SendMessageW(muteBox_, BM_SETCHECK, BST_UNCHECKED, 0);
    currentAlert_ = path;
    ShowTip(kAlert, -1);
}

// When the skin has no such picture, picture_ becomes null and DoPaint leaves it out.
void CCloudsecDefenseFrm::SetPicture(int object) {
    HBITMAP picture = static_cast<HBITMAP>(skins_Queryobject(object));
    if (picture_) ::DeleteObject(picture_);  // the replaced copy goes
    picture_ = picture;
}

void CCloudsecDefenseFrm::ShowTip(int mode, int) {
    // Set first, because Layout and DoPaint choose by it.
    mode_ = mode;
    RECT s;
    ::GetWindowRect(::GetDesktopWindow(), &s);
    RECT r;
    if (mode == kNotice) {
        // Keeps 25 pixels free at the bottom. On a 1920 x 1080 screen the notice spans 1560 to
        // 1920 and 850 to 1055; an alert starts higher, at 780.
        r = {s.right - kWidth, s.bottom - 230, s.right, s.bottom - 25};
        SetPicture(SKIN_OBJ_PICTURE_NOTICE);
        title_ = kNoticeTitle;
        ::SetWindowTextW(button_, L"确定");
        body_.SetLabelText((FormatWide(kNoticeBody1, fileCount_) + kNoticeBody2).c_str());
        SetTimer(kDefenseHideTimer, kDefenseNoticeMs);
        engines_.ShowWindow(SW_HIDE);
        hint_.ShowWindow(SW_HIDE);
        ::ShowWindow(noticeBox_, SW_SHOW);
        ::ShowWindow(muteBox_, SW_HIDE);
    } else {
        // An alert stays until the user acts; a timer left from the notice would hide it.
        KillTimer(kDefenseHideTimer);
        r = {s.right - kWidth, s.bottom - 300, s.right, s.bottom - 25};
        SetPicture(SKIN_OBJ_PICTURE_ALERT);
        ::SetWindowTextW(button_, L"查看详情");
        title_ = kAlertTitle;
        hint_.SetLabelText(kAlertHint);
        engines_.ShowWindow(SW_SHOW);
        hint_.ShowWindow(SW_SHOW);
        ::ShowWindow(noticeBox_, SW_HIDE);
        ::ShowWindow(muteBox_, SW_SHOW);
    }
    SetWindowPos(HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    // Needed even when the size stays the same and no WM_SIZE comes, because the layout also
    // depends on the mode.
    Layout();
    ::SetForegroundWindow(m_hWnd);
    // The labels paint over a copy of this window's background, so they must be redrawn along with
    // the new band and picture.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CCloudsecDefenseFrm::DoPaint(WTL::CDCHandle dc) {
    RECT c;
    GetClientRect(&c);
    dc.FillRect(&c, ::GetSysColorBrush(COLOR_WINDOW));
    RECT band = {c.left, c.top, c.right, c.top + 30};
    // The band fades from the colour of the mode at the top to white.
    FillGradientRectV(dc, mode_ == kAlert ? kAlertBand : kNoticeBand, RGB(255, 255, 255), band);
    if (picture_) {
        BITMAP info = {};
        ::GetObjectW(picture_, sizeof(info), &info);
        HDC source = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(source, picture_);
        // Uses the picture's own alpha channel, which AlphaBlend expects to be premultiplied; the
        // picture is scaled to 48 x 48.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, 5, 3, 48, 48, source, 0, 0, info.bmWidth, info.bmHeight, blend);
        ::SelectObject(source, old);
        ::DeleteDC(source);
    }
    // The text starts at 60, to the right of the picture, which ends at 53.
    titleRender_.DrawTransparent(dc, c.left + 60, c.top + 18, c.right, c.top + 60, title_.c_str(),
                                 ::GetSysColor(COLOR_BTNTEXT), font_);
}
