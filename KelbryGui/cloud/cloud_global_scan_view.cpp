/*
 * Hosts the global scan page: a start page, a status page, two file lists, a report and two
 * popups. The decisions lie in the phases object; the view passes it commands, timers and core
 * events, and it acts back on the windows through the ports class defined here. Core events arrive
 * on the scheduling worker, where the observer finds the view through the window slot and sends it
 * a message, so the phases run on the window's thread. The handlers copy what they need out of the
 * core's items before passing it on.
 */
#include "cloud/cloud_global_scan_view.h"

#include "app/action_prompts.h"
#include "app/core_queries.h"
#include "app/settings.h"
#include "app/shell_effects.h"
#include "app/window_slot.h"
#include "cloud/global_scan_page.h"
#include "app/shell_actions.h"
#include "controls/drawing_helpers.h"
#include "res/global_scan_ids.h"

#include <kelbrycore/kelbrycore.h>
#include <skins/skins.h>

namespace {

// -------------------------------------------------------------------------- the window slot

WindowSlot g_viewSlot;  // read by the observer on the scheduling worker

// Whether the running process pass added a process; only the observer (worker) touches it.
bool g_newProcessesInPass = false;

// The defense popup is made once per run, at the first summary.
bool g_defensePending = true;

// The report keeps this width at the right edge and the lists start below the status page, which
// is taller while the state is the co-scan.
constexpr int kReportWidth = 300;
constexpr int kStatusHeight = 140;
constexpr int kStatusHeightCoScan = 161;

const wchar_t kCaptionFormat[] = L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">(共有文件%d个)</FONT>";

// A hidden child keeps its place until it is shown, which lays the view out again: laying out
// the pages nobody sees is most of what a resize costs.
void Place(HWND window, int left, int top, int right, int bottom) {
    // Tests the window's own style bit. IsWindowVisible would also look at the parents and so skip
    // every child while the page itself is hidden.
    if (window && ::IsWindow(window) && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE))
        ::SetWindowPos(window, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Show(HWND window, bool show) {
    if (window && ::IsWindow(window)) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

// ------------------------------------------------------------------------------------ ports

class CGlobalScanViewPorts : public GlobalScanPorts {
public:
    // Only stores the reference. It is constructed while the view's own constructor is still
    // running, so it must not touch the view's members here.
    explicit CGlobalScanViewPorts(CCloudGlobalScanView& view) : v_(view) {}

    // The effects and queries are looked up again on each call and not kept, so a set that is
    // exchanged later takes effect at once.
    UINT64 Now() override { return CurrentShellEffects().now(); }
    void SetTimer(UINT id, UINT ms) override { v_.SetTimer(id, ms); }
    void KillTimer(UINT id) override { v_.KillTimer(id); }
    bool FileExists(const std::wstring& path) override {
        return CurrentCoreQueries().fileExists(path.c_str()) != FALSE;
    }
    void SubmitFile(const std::wstring& path) override { CurrentCoreQueries().submitFile(path.c_str()); }
    // Returns false for a path that has no tracked item and then leaves out as it was.
    bool QueryFile(const std::wstring& path, TrackedFileFacts* out) override {
        const TracedFileItem traced(path.c_str());
        if (!traced.Item()) return false;
        *out = ReadTrackedFile(traced.Item());  // copied: nothing stays referenced, whatever the caller does next
        return true;
    }
    void GatherFiles(bool withDrivers) override { CurrentCoreQueries().gatherFiles(withDrivers); }
    void AskEngineList() override { CurrentCoreQueries().askEngineList(); }
    bool AskSysverStats() override { return CurrentCoreQueries().askSysverStats() != 0; }

    // The index counts rows in the phases' own list, not positions in the control. WriteRow and
    // SelectRow translate it through the item data.
    void ScanRowChanged(int index, bool added) override {
        v_.WriteRow(v_.scanList_, index, v_.phases_->ScanRow(index), added);
    }
    void ResultRowChanged(int index, bool added) override {
        v_.WriteRow(v_.resultList_, index, v_.phases_->ResultRow(index), added);
    }
    void SelectScanRow(int index) override { SelectRow(v_.scanList_, index); }
    void SelectResultRow(int index) override { SelectRow(v_.resultList_, index); }
    void SetScanCaption(int files) override { v_.scanHost_.SetCaptionText(FormatWide(kCaptionFormat, files).c_str()); }
    void SetResultCaption(int files) override {
        v_.resultHost_.SetCaptionText(FormatWide(kCaptionFormat, files).c_str());
    }
    void ShowLayout(GlobalScanLayout layout, int state) override { v_.ShowLayout(layout, state); }
    void ShowPhaseColumns(int phase) override { v_.ShowPhaseColumns(phase); }
    void ShowEstimate(double bytes, int files, int done) override { v_.startPage_.ShowEstimate(bytes, files, done); }
    void SummaryShown(int files) override { v_.CreateDefensePopup(files); }

    void SetProgressRange(int count) override { v_.statusPage_.SetProgressRange(count); }
    void SetProgressPos(int pos) override { v_.statusPage_.SetProgressPos(pos); }
    void SetStatus(int status, int count, const PhaseCoverage& coverage) override {
        v_.statusPage_.SetStatus(status, count, coverage);
    }
    void SetFileText(const std::wstring& path) override { v_.statusPage_.SetFileText(path.c_str()); }
    void SetTipText(const std::wstring& text) override { v_.statusPage_.SetTipText(text.c_str()); }
    void ShowCurrentFile(const std::wstring& path, int share, int rest) override {
        v_.statusPage_.ShowCurrentFile(path.c_str(), share, rest);
    }

    void ShowReport(int type) override { v_.report_.ShowReport(type); }
    // Asks the control itself, so the answer follows what the engine list holds at this moment.
    bool HasEngineRows() override { return v_.report_.GetEngineList().GetItemCount() > 0; }
    void AddEngineResult(const std::wstring& engine, const std::wstring& path, const std::wstring& virus,
                         double suspicion) override {
        v_.report_.AddEngineResult(engine.c_str(), path.c_str(), virus.c_str(), suspicion);
    }
    void AddRiskyFile(const std::wstring& path, UINT32 state, double index, double ownership) override {
        v_.report_.AddRiskyFile(path.c_str(), static_cast<int>(state), index, ownership);
    }
    int GetRiskyCount() override { return v_.report_.GetRiskyCount(); }
    // The item is used only during the call, while traced is still in scope. Without an item the
    // report keeps what it shows.
    void ShowFileReport(const std::wstring& path) override {
        const TracedFileItem traced(path.c_str());
        if (traced.Item()) v_.report_.ShowFileReport(traced.Item());
    }
    void SetAdvanceRatio(int newer, int older) override { v_.report_.SetAdvanceRatio(newer, older); }
    // Does nothing when the tip window could not be created or is already destroyed. The zero
    // position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
    void RaiseTip(GlobalTipResult result, int count, const PhaseCoverage& coverage) override {
        if (!v_.tip_.IsWindow()) return;
        v_.tip_.fileCount = count;
        v_.tip_.coverage = coverage;
        v_.tip_.SetResult(result);
        v_.tip_.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    // Only informs: the answer to the prompt is not used.
    void TellNotScanned(const std::wstring& name) override {
        std::wstring text = FormatWide(L"文件: %ls 未经扫描\r\n请选择其它文件。", name.c_str());
        CurrentShellEffects().prompts.ask(v_.m_hWnd, L"", L"提示！", text.c_str(), kConfirmButtons, 2, kButtonCancel,
                                          64);
    }

private:
    // A negative index means no row and is caught before the cast, which would turn it into a huge
    // unsigned value. An index that is not in the list leaves the selection alone.
    static void SelectRow(CFileListViewCtrl& list, int index) {
        int row = index < 0 ? -1 : list.FindItemByData(static_cast<ULONG_PTR>(index));
        if (row < 0) return;
        list.SetFocusItem(row, 0);
        list.SelectItem(row, 0, 0);
    }

    CCloudGlobalScanView& v_;
};

// --------------------------------------------------------------------------------- observer

void CloudGlobalScanObserverProc(ObserverEvent* event) {
    // Runs on the scheduling worker. Without a live view all events are dropped, process events
    // included, so no gathering is started for a page that is gone.
    HWND view = g_viewSlot.LiveWindow();
    if (!event || !view) return;
    // Three added events followed by one updated event lead to a single gathering; an updated
    // event with nothing added before it leads to none.
    if (event->Category == SCHED_CATEGORY_PROCESS) {
        // New processes bring their files. One gathering at the end of the pass covers all the
        // processes it added; the first pass adds every process of the machine at once.
        if (event->Action == SCHED_ACTION_ADDED) g_newProcessesInPass = true;
        else if (event->Action == SCHED_ACTION_UPDATED && g_newProcessesInPass) {
            // Reset before the request, so that processes added from now on count for the next
            // pass.
            g_newProcessesInPass = false;
            CurrentCoreQueries().gatherFiles(false);
        }
        return;
    }
    if (event->Category != SCHED_CATEGORY_CLOUDSEC) return;
    // The messages are sent, not posted: the worker waits in SendMessageW until the view has
    // handled them, so the item and list pointers in the parameters are read while this call still
    // holds the event. With a posted message the view could read them after the observer had
    // returned.
    switch (event->Param) {
        case SCHED_CLOUD_ENGINE_LIST:
            ::SendMessageW(view, UM_CLOUDSEC_ENGINE_LIST, event->ItemOrCount, event->ListOrItem);
            break;
        case SCHED_CLOUD_FILE_RESULTS:
            ::SendMessageW(view, UM_CLOUDSEC_RESULT, 0, event->ListOrItem);
            break;
        case SCHED_CLOUD_UPLOAD_PROGRESS:
            ::SendMessageW(view, UM_CLOUDSEC_UPLOAD_PROGRESS, 1, event->ListOrItem);
            break;
        case SCHED_CLOUD_ALL_FILES:
            ::SendMessageW(view, UM_CLOUDSEC_FILE_LIST, event->ItemOrCount, event->ListOrItem);
            break;
        case SCHED_CLOUD_SYSVER_STATS:
            ::SendMessageW(view, UM_CLOUDSEC_RATIO, 0, event->ListOrItem);
            break;
        default:
            break;
    }
}

// The caller gets the window handle, not the object. When creation fails it gets null, and the
// object is deleted here because nobody else knows of it.
HWND CreateCloudGlobalScanPage(HWND parent) {
    auto* view = new CCloudGlobalScanView;
    HWND window = view->Create(parent, ATL::_U_RECT(nullptr), nullptr, 0x56000000, 0, 0U);
    if (!window) delete view;
    return window;
}

// ------------------------------------------------------------------------------------- view

CCloudGlobalScanView::CCloudGlobalScanView()
    : ports_(std::make_unique<CGlobalScanViewPorts>(*this)), phases_(std::make_unique<CGlobalScanPhases>(*ports_)) {}

// The lists received this font through WM_SETFONT, which does not pass ownership, so it must
// outlive them. WM_DESTROY reaches a parent before its children, which makes OnDestroy too early
// to free it.
CCloudGlobalScanView::~CCloudGlobalScanView() {
    if (font_) ::DeleteObject(font_);
}

// Builds one tabbed host with a file list inside. The host has to exist first because it is the
// list's parent, and the list has to exist before AddTab can take its handle. The font must
// already be made; kind selects the columns.
void CCloudGlobalScanView::CreateListHost(CExtDetailTabbed& host, CFileListViewCtrl& list, FileListKind kind,
                                          LPCWSTR tab, LPCWSTR name) {
    host.SetReflectNotifications(true);
    host.SetTabStyles(0x4400);
    host.GetTabCtrl().SetLook(kDetailTabLookScan);
    host.Create(m_hWnd, rcDefault, nullptr, 0x56000000);
    host.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    list.CreateListWindow(host.m_hWnd, rcDefault, name, 0x56000000, 0, IDC_GLOBAL_FILE_LIST_ID);
    list.SetFocusSubItem(FALSE);
    list.SetSingleSelect(TRUE);
    list.SetItemHeight(12);
    list.SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    list.AddFileColumns(kind);
    list.SetContextMenu(m_hWnd, 210);
    host.AddTab(list.m_hWnd, tab);
    skins_EnableScrollbar(list.m_hWnd);
}

LRESULT CCloudGlobalScanView::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // The font comes before the children because CreateListHost hands it to each list.
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    font_ = ::CreateFontIndirectW(&lf);
    // Hidden until a phase ends; it takes no activation from whatever the user works in.
    tip_.CreateHidden();
    startPage_.Create(m_hWnd, rcDefault, nullptr, 0x56000000);
    statusPage_.Create(m_hWnd, rcDefault, nullptr, 0x56000000);
    report_.Create(m_hWnd, rcDefault, nullptr, 0x56000000);
    CreateListHost(scanHost_, scanList_, FileListKind::Scan, L"    扫描状态    ", kScanListName);
    CreateListHost(resultHost_, resultList_, FileListKind::Result, L"    云扫描结果   ", kResultListName);
    // This setting belongs to the class and is shared by its lists, not kept per list. That is why
    // OnDestroy checks that it still names this view before emptying it.
    CFileListViewCtrl::SetNotifyWindow(m_hWnd);
    // Shows and places the children, so it has to follow their creation.
    ShowLayout(GlobalScanLayout::kStartPage, 0);
    // The slot is filled before the observers are registered; an event arriving in between would
    // find no view and be lost.
    g_viewSlot.Set(m_hWnd);
    schedObserverRegister(SCHED_CHANNEL_PROCESS, CloudGlobalScanObserverProc);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, CloudGlobalScanObserverProc);
    schedObserverRegister(SCHED_CHANNEL_GLOBALSTAT, CloudGlobalScanObserverProc);
    // Comes last, because the phases can reach the child windows and the core through the ports
    // from here on.
    phases_->Start();
    return 0;
}

LRESULT CCloudGlobalScanView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Cleared before anything is torn down, so that later events find no view. A newer view that
    // has taken the slot keeps it.
    g_viewSlot.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_PROCESS, CloudGlobalScanObserverProc);
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, CloudGlobalScanObserverProc);
    schedObserverRemove(SCHED_CHANNEL_GLOBALSTAT, CloudGlobalScanObserverProc);
    phases_->Stop();  // every timer of the view
    // Both popups are created without naming this view as their parent, so they are destroyed here
    // explicitly. defense_ can be set and still have no window when its creation failed.
    if (tip_.IsWindow()) tip_.DestroyWindow();
    if (defense_ && defense_->IsWindow()) defense_->DestroyWindow();
    if (CFileListViewCtrl::GetNotifyWindow() == m_hWnd) CFileListViewCtrl::SetNotifyWindow(nullptr);
    // Left unhandled so that the default processing of the message still takes place.
    handled = FALSE;
    return 0;
}

LRESULT CCloudGlobalScanView::OnShowWindow(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // wParam is nonzero when the window is being shown and zero when it is being hidden.
    if (wParam) phases_->OnShown();
    handled = FALSE;
    return 0;
}

LRESULT CCloudGlobalScanView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // The phases report whether the timer id is theirs; any other timer goes on to the default
    // processing.
    if (!phases_->OnTimer(static_cast<UINT>(wParam))) handled = FALSE;
    return 0;
}

// With a client area of 1000 by 700, the report takes x 700 to 1000 at full height, the status
// page x 0 to 700 and y 0 to 140, and the lists x 0 to 700 and y 140 to 700. In the co-scan the
// dividing line moves to 161. The start page fills everything and both lists share one rectangle,
// which works because the layouts never show them together.
void CCloudGlobalScanView::UpdateLayout() {
    RECT c;
    GetClientRect(&c);
    int h = phases_->State() == ID_CLOUDGLOBAL_CO_SCAN ? kStatusHeightCoScan : kStatusHeight;
    Place(startPage_.m_hWnd, c.left, c.top, c.right, c.bottom);
    Place(statusPage_.m_hWnd, c.left, c.top, c.right - kReportWidth, h);
    Place(report_.m_hWnd, c.right - kReportWidth, c.top, c.right, c.bottom);
    Place(scanHost_.m_hWnd, c.left, h, c.right - kReportWidth, c.bottom);
    Place(resultHost_.m_hWnd, c.left, h, c.right - kReportWidth, c.bottom);
}

void CCloudGlobalScanView::ShowLayout(GlobalScanLayout layout, int state) {
    (void)state;
    bool start = layout == GlobalScanLayout::kStartPage;
    Show(startPage_.m_hWnd, start);
    Show(statusPage_.m_hWnd, !start);
    Show(report_.m_hWnd, !start);
    Show(scanHost_.m_hWnd, layout == GlobalScanLayout::kScanList);
    Show(resultHost_.m_hWnd, layout == GlobalScanLayout::kResultList);
    // Must follow the Show calls: Place skips hidden windows, so a page that has just appeared
    // gets its position only now.
    UpdateLayout();
    // Sent by hand because SetWindowPos causes no WM_SIZE when the size stays the same, and a
    // phase can change the columns without changing the size.
    if (scanList_.IsWindow()) {
        RECT r;
        scanList_.GetClientRect(&r);
        // The stretched column follows the columns this phase shows.
        scanList_.SendMessageW(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    }
}

// Gives the scan list the columns of a phase. A column that the phase does not use stays in the
// list with width 0 and is fixed, so its text can still be read. Any phase other than the co-scan
// gets the cloud scan table.
void CCloudGlobalScanView::ShowPhaseColumns(int phase) {
    struct Width {
        int column, width;
        bool fixed;
    };
    // Both tables name the same ten columns, so a switch in either direction leaves no width
    // behind from the other phase. The name column is in neither and keeps its width.
    static const Width kCloudScan[] = {{kFileColumnSameUsers, 0, true}, {kFileColumnTotalUsers, 0, true},
                                       {kFileColumnOwnership, 0, true}, {kFileColumnLevel, 0, true},
                                       {kFileColumnVellox, 0, true},    {kFileColumnPath, 100, false},
                                       {kFileColumnKind, 80, false},    {kFileColumnSuspicion, 80, false},
                                       {kFileColumnStatus, 80, false},  {kFileColumnTime, 120, false}};
    static const Width kCoScan[] = {{kFileColumnSameUsers, 0, true},    {kFileColumnTotalUsers, 0, true},
                                    {kFileColumnPath, 0, true},         {kFileColumnKind, 0, true},
                                    {kFileColumnSuspicion, 0, true},    {kFileColumnStatus, 0, true},
                                    {kFileColumnTime, 0, true},         {kFileColumnVellox, 120, false},
                                    {kFileColumnOwnership, 120, false}, {kFileColumnLevel, 120, false}};
    const Width* table = phase == ID_CLOUDGLOBAL_CO_SCAN ? kCoScan : kCloudScan;
    // The bound has to match the number of entries in both tables; a column added to one needs a
    // counterpart in the other.
    for (int i = 0; i < 10; ++i) {
        // The column may still be fixed from the phase before, so this is lifted before the width
        // is set and the table's own choice is applied last.
        scanList_.SetColumnFixed(table[i].column, FALSE);
        scanList_.SetColumnWidth(table[i].column, table[i].width);
        scanList_.SetColumnFixed(table[i].column, table[i].fixed);
    }
}

// Inserts a new row or rewrites an existing one. The phases' index is kept as item data, so row 5
// of the phases is found again even when it stands at position 2 of the control. An update for an
// index that the list does not hold is ignored.
void CCloudGlobalScanView::WriteRow(CFileListViewCtrl& list, int index, const CloudFileRow& row, bool added) {
    int at = added ? list.InsertItem(row[kFileColumnName].c_str()) : list.FindItemByData(static_cast<ULONG_PTR>(index));
    if (at < 0) return;
    // Without this tag, later updates and selections could not find the row.
    if (added) list.SetItemData(at, static_cast<ULONG_PTR>(index));
    for (int column = 0; column < kFileColumnCount; ++column) list.SetItemText(at, column, row[column].c_str());
    list.Invalidate(FALSE);
}

// Gives the phases' index of the selected row, not its position. Returns -1 when nothing is
// selected, the selection lies beyond the current rows or the item data cannot be read.
int CCloudGlobalScanView::SelectedIndex(CFileListViewCtrl& list) const {
    int row = list.GetSelectedIndex();
    if (row < 0 || row >= list.GetItemCount()) return -1;
    ULONG_PTR index = 0;
    return list.GetItemData(row, index) ? static_cast<int>(index) : -1;
}

void CCloudGlobalScanView::CreateDefensePopup(int files) {
    if (!g_defensePending) return;
    // Cleared before the attempt, so a popup that fails to be created is not tried again in this
    // run.
    g_defensePending = false;
    defense_ = std::make_unique<CCloudsecDefenseFrm>();
    if (!defense_->CreatePopup()) return;
    defense_->SetFileCount(files);
    defense_->SetOwnerWindow(m_hWnd);
    // The notice needs both settings to be 1. The popup exists either way, and OnSwitchState can
    // ask it for its current alert.
    if (cfgQueryInteger(L"AutoDefense") == 1 && cfgQueryInteger(L"DefenseTip") == 1)
        defense_->ShowTip(CCloudsecDefenseFrm::kNotice, 10000);
}

// --------------------------------------------------------------------------------- commands

LRESULT CCloudGlobalScanView::OnWebSearch(WORD, WORD, HWND, BOOL&) {
    // The state decides which list the command means, since a selection may remain in the list
    // that is hidden. OnLocateFile chooses the same way.
    bool results = phases_->State() == ID_CLOUDGLOBAL_SHOW_RESULT;
    CFileListViewCtrl& list = results ? resultList_ : scanList_;
    int row = list.GetSelectedIndex();
    if (row >= 0) OpenWebSearch(list.GetItemText(row, kFileColumnName).c_str());
    return 0;
}

LRESULT CCloudGlobalScanView::OnLocateFile(WORD, WORD, HWND, BOOL&) {
    bool results = phases_->State() == ID_CLOUDGLOBAL_SHOW_RESULT;
    CFileListViewCtrl& list = results ? resultList_ : scanList_;
    int row = list.GetSelectedIndex();
    // The path column has width 0 in the co-scan, but WriteRow fills it all the same, so the path
    // can be read in every phase.
    if (row >= 0) ExploreFile(m_hWnd, list.GetItemText(row, kFileColumnPath).c_str());
    return 0;
}

LRESULT CCloudGlobalScanView::OnSwitchState(WORD code, WORD id, HWND, BOOL&) {
    // Button controls also send other notification codes, such as those for focus changes; these
    // must not switch the state.
    if (code != 0 && code != BN_CLICKED) return 0;
    // There is no popup before the first summary, and the alert path is then empty.
    std::wstring alert = defense_ ? defense_->CurrentAlertPath() : std::wstring();
    phases_->OnSwitchState(id, alert);
    return 0;
}

LRESULT CCloudGlobalScanView::OnBack(WORD code, WORD, HWND, BOOL&) {
    if (code == 0 || code == BN_CLICKED) phases_->OnBack();
    return 0;
}

LRESULT CCloudGlobalScanView::OnFileDoubleClick(int, LPNMHDR, BOOL&) {
    // Either index may be -1. Both are passed, and the phases choose the one that fits their
    // state.
    phases_->OnFileDoubleClick(SelectedIndex(scanList_), SelectedIndex(resultList_));
    return 0;
}

// ------------------------------------------------------------------------ the core's events

LRESULT CCloudGlobalScanView::OnFileList(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The sender waits until this returns, so the list is read here and its items are copied into
    // plain facts. Null entries are skipped.
    auto list = reinterpret_cast<PMX_LIST>(lParam);
    std::vector<TrackedFileFacts> files;
    if (wParam && list) {
        files.reserve(list->Count);
        for (ULONG i = 0; i < list->Count; ++i)
            if (list->Items[i]) files.push_back(ReadTrackedFile(static_cast<CloudsecTrackItem*>(list->Items[i])));
    }
    // Called even when no list came, so that the phases learn of an empty answer too.
    phases_->OnFileList(files);
    return 0;
}

LRESULT CCloudGlobalScanView::OnFileResult(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    // Here a missing item is answered with -1, while the other item handlers ignore it and return
    // 0.
    if (!item) return -1;
    phases_->OnFileResult(ReadTrackedFile(item));
    return 0;
}

LRESULT CCloudGlobalScanView::OnUploadProgress(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    if (item) phases_->OnUploadProgress(ReadTrackedFile(item));
    return 0;
}

LRESULT CCloudGlobalScanView::OnDefenseResult(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    if (item) phases_->OnDefenseResult(ReadTrackedFile(item));
    return 0;
}

LRESULT CCloudGlobalScanView::OnEngineList(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // Passed on unchanged and again sent, not posted, so the pointers in the parameters are used
    // before this handler returns.
    if (report_.IsWindow()) report_.SendMessageW(message, wParam, lParam);
    return 0;
}

LRESULT CCloudGlobalScanView::OnRatio(UINT, WPARAM, LPARAM lParam, BOOL&) {
    if (auto stats = reinterpret_cast<const CloudSysverStats*>(lParam)) phases_->OnRatio(*stats);
    return 0;
}

void CCloudGlobalScanView::DoPaint(WTL::CDCHandle dc) {
    RECT c;
    GetClientRect(&c);
    // The brush belongs to the system and must not be deleted.
    dc.FillRect(&c, ::GetSysColorBrush(COLOR_WINDOW));
}
