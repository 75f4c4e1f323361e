#include "monitor/process_detail_dialog.h"

#include "app/shell_actions.h"
#include "app/commands.h"
#include "app/core_queries.h"
#include "app/process_actions.h"
#include "app/shell_effects.h"
#include "controls/detail_dialog_handlers.h"
#include "monitor/process_detail_connection_rows.h"
#include "monitor/process_detail_slot.h"
#include "monitor/process_detail_texts.h"
#include "res/process_detail_ids.h"

#include <brannock/brannock.h>
#include <skins/skins.h>

#include <initializer_list>

namespace {

constexpr LONG_PTR kDialogUserValue = 100;
constexpr DWORD kPageStyle = 0x56000000;  // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr DWORD kStripStyle = 0x4500;
constexpr int kRowHeightBase = 8;
constexpr int kButtonTextIndent = 20;
constexpr int kLongestPathText = 260;

struct HeaderButton {
    UINT id;
    int image;
    const wchar_t* toolTip;
};
const HeaderButton kHeaderButtons[CProcDetailcontext::kButtonCount] = {
    {IDC_PROCDETAIL_TERMINATE, SKIN_OBJ_BUTTON_TERMINATE, L"强制中止该进程"},
    {IDC_PROCDETAIL_WEB_SEARCH, SKIN_OBJ_BUTTON_WEBSEARCH, L"将文件提交到百度网站搜索相关信息"},
    {IDC_PROCDETAIL_SUBMIT, SKIN_OBJ_BUTTON_SUBMIT, L"将此文件提交到服务器进行扫描"},
    {IDC_PROCDETAIL_TRIM, SKIN_OBJ_BUTTON_TRIM, L"对此进程所占用的内存进行优化"},
};

// The pages in the order of their lists and hosts.
struct DetailPage {
    UINT placeholder;
    const wchar_t* tabName;
};
const DetailPage kPages[CProcDetailcontext::kPageCount] = {
    {IDC_PROCDETAIL_CPU_PAGE, L"  CPU  "},      {IDC_PROCDETAIL_DISK_PAGE, L"硬盘读写"},
    {IDC_PROCDETAIL_MEMORY_PAGE, L" 内存 "},    {IDC_PROCDETAIL_CONNECTIONS_PAGE, L"网络连接"},
    {IDC_PROCDETAIL_FILES_PAGE, L"已加载文件"},
};

// Where each header text goes.
struct HeaderField {
    UINT id;
    std::wstring ProcessHeaderTexts::*text;
};
const HeaderField kHeaderFields[] = {
    {IDC_PROCDETAIL_DISPLAY_NAME, &ProcessHeaderTexts::displayName},
    {IDC_PROCDETAIL_DESCRIPTION, &ProcessHeaderTexts::description},
    {IDC_PROCDETAIL_FILE_NAME, &ProcessHeaderTexts::fileName},
    {IDC_PROCDETAIL_FILE_SIZE, &ProcessHeaderTexts::fileSize},
    {IDC_PROCDETAIL_PUBLISHER, &ProcessHeaderTexts::publisher},
    {IDC_PROCDETAIL_VERSION, &ProcessHeaderTexts::version},
    {IDC_PROCDETAIL_PARENT, &ProcessHeaderTexts::parent},
    {IDC_PROCDETAIL_START_TIME, &ProcessHeaderTexts::startTime},
    {IDC_PROCDETAIL_EXIT_TIME, &ProcessHeaderTexts::exitTime},
    {IDC_PROCDETAIL_RUN_TIME, &ProcessHeaderTexts::runTime},
    {IDC_PROCDETAIL_CREATED, &ProcessHeaderTexts::created},
    {IDC_PROCDETAIL_MODIFIED, &ProcessHeaderTexts::modified},
    {IDC_PROCDETAIL_ACCESSED, &ProcessHeaderTexts::accessed},
    {IDC_PROCDETAIL_FOLDER, &ProcessHeaderTexts::folder},
    {IDC_PROCDETAIL_COMMAND_LINE, &ProcessHeaderTexts::commandLine},
    {IDC_PROCDETAIL_IMAGE_PATH, &ProcessHeaderTexts::imagePath},
};

// A side at a share of the parent; 0 is the parent's near side itself.
CLayoutRule* Side(float share) {
    if (share == 0.0f) return new CLayoutRuleAbsolute(0);
    return new CLayoutRuleRatio(share);
}

struct LayoutBox {
    float left, top, right, bottom;
};

bool IsSameProcess(PEX_PROCESS_ITEM a, PEX_PROCESS_ITEM b) {
    if (a == b) return true;
    return a && b && a->ProcessId == b->ProcessId && a->CreateTime == b->CreateTime;
}

}  // namespace

CProcDetailcontext::CProcDetailcontext()
    : CDialogLayout<CProcDetailcontext>(IDD_PROCESS_DETAIL),
      CDetailDialogBehavior<CProcDetailcontext>({kMinWidth, kMinHeight}, DetailDialogDrag::kBySurface) {}

CProcDetailcontext::~CProcDetailcontext() {
    if (process_) ObrtlDereferenceObject(process_);
    for (HBITMAP& image : buttonImages_)
        if (image) ::DeleteObject(image);
    if (icon_) ::DestroyIcon(icon_);
}

// ---- set-up --------------------------------------------------------------------------------

LRESULT CProcDetailcontext::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    SetWindowLongPtrW(DWLP_USER, kDialogUserValue);
    SetWindowTextW(L"");
    separator_.SubclassWindow(GetDlgItem(IDC_PROCDETAIL_SEPARATOR));
    SetUpButtons();
    CreatePages();
    OnEndLayout();
    handled = FALSE;  // the layout engine builds its tree next
    return TRUE;
}

void CProcDetailcontext::SetUpButtons() {
    for (int i = 0; i < kButtonCount; ++i) {
        CBitmapBtnEx& button = buttons_[i];
        button.SubclassWindow(GetDlgItem(kHeaderButtons[i].id));
        if (!buttonImages_[i]) buttonImages_[i] = static_cast<HBITMAP>(skins_Queryobject(kHeaderButtons[i].image));
        button.SetImage(buttonImages_[i]);
        button.SetTextColor(skins_Querycolor(SKIN_CLR_STATUS_TEXT));
        button.SetTextIndent(kButtonTextIndent);
        button.SetToolTipText(kHeaderButtons[i].toolTip);
        button.InitButton();
    }
}

CVistaListCtrl& CProcDetailcontext::ListOf(int page) {
    if (page == kPageConnections) return connections_;
    if (page == kPageFiles) return files_;
    return valueLists_[page];
}

void CProcDetailcontext::CreatePages() {
    for (int page = kPageCpu; page <= kPageMemory; ++page) CreateValuePage(page, kPages[page].tabName);
    CreateEventPage(kPageConnections, connections_, kPages[kPageConnections].tabName);
    InitConnectionColumns(connections_);
    CreateEventPage(kPageFiles, files_, kPages[kPageFiles].tabName);
    files_.InitColumns();
    files_.SetContextMenu(m_hWnd, IDR_MENU_PROCDETAIL);
}

// The host and the list of a page, the list as the host's only tab.
static void CreateHostAndList(HWND dialog, CExtDetailTabbed& host, CVistaListCtrl& list, LPCWSTR tabName) {
    host.SetReflectNotifications(true);
    host.SetTabStyles(kStripStyle);
    RECT rect = ATL::CWindow::rcDefault;
    host.Create(dialog, rect, nullptr, kPageStyle);
    host.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    host.GetTabCtrl().ModifyStyle(CTCS_BOTTOM, 0);
    list.CreateListWindow(host, RECT{0, 0, 0, 0}, nullptr, kPageStyle);
    list.SetFocusSubItem(FALSE);
    list.SetSingleSelect(TRUE);
    list.SetItemHeight(kRowHeightBase);
    host.AddTab(list, tabName);
}

void CProcDetailcontext::CreateValuePage(int page, LPCWSTR tabName) {
    CVistaListCtrl& list = valueLists_[page];
    CreateHostAndList(m_hWnd, hosts_[page], list, tabName);
    list.ShowHeader(FALSE);
    list.AddColumn(L"名称", 120);
    list.AddColumn(L"内容", 100);
    list.SetNoScrollBars(TRUE);
    list.EnableWindow(FALSE);
    list.SetBorder(TRUE);
}

void CProcDetailcontext::CreateEventPage(int page, CVistaListCtrl& list, LPCWSTR tabName) {
    CreateHostAndList(m_hWnd, hosts_[page], list, tabName);
    list.SetBorder(TRUE);
    skins_EnableScrollbar(list);
}

// ---- layout --------------------------------------------------------------------------------

void CProcDetailcontext::BuildLayout() {
    CDialogTemplateInfo* info = &GetTemplateInfo();
    auto addContainer = [info](CLayoutContainer* parent, CLayoutRule* l, CLayoutRule* t, CLayoutRule* r,
                               CLayoutRule* b) {
        auto* container = new CLayoutContainer(info, parent, l, t, r, b);
        parent->AddChild(container);
        return container;
    };
    auto addControls = [info](CLayoutContainer* container, std::initializer_list<UINT> ids, UINT anchors) {
        for (UINT id : ids) container->AddChild(new CLayoutControl(info, container, id, anchors));
    };
    constexpr UINT lt = kAnchorLeft | kAnchorTop, tr = kAnchorTop | kAnchorRight, ltr = lt | kAnchorRight;

    CLayoutContainer* header = addContainer(GetRootContainer(), Side(0), Side(0), Side(1.0f), Side(1.0f));
    addControls(header, {IDC_PROCDETAIL_ICON, IDC_PROCDETAIL_DISPLAY_NAME, IDC_PROCDETAIL_DESCRIPTION}, lt);
    addControls(header,
                {IDC_PROCDETAIL_TERMINATE, IDC_PROCDETAIL_WEB_SEARCH, IDC_PROCDETAIL_TRIM, IDC_PROCDETAIL_SUBMIT}, tr);
    addControls(header, {IDC_PROCDETAIL_SEPARATOR}, ltr);

    CLayoutContainer* facts = addContainer(
        header, new CLayoutRuleRelativeControl(IDC_PROCDETAIL_SEPARATOR, kLayoutLeft, 0),
        new CLayoutRuleRelativeControl(IDC_PROCDETAIL_SEPARATOR, kLayoutBottom, 3), Side(1.0f), Side(1.0f));
    const LayoutBox columns[4] = {
        {0, 0, 0.2f, 1.0f}, {0.21f, 0, 0.6f, 1.0f}, {0.61f, 0, 0.8f, 1.0f}, {0.81f, 0, 1.0f, 1.0f}};
    CLayoutContainer* column[4];
    for (int i = 0; i < 4; ++i)
        column[i] = addContainer(facts, Side(columns[i].left), Side(columns[i].top), Side(columns[i].right),
                                 Side(columns[i].bottom));
    addControls(column[0],
                {IDC_PROCDETAIL_FILE_NAME_LABEL, IDC_PROCDETAIL_FILE_SIZE_LABEL, IDC_PROCDETAIL_PUBLISHER_LABEL,
                 IDC_PROCDETAIL_VERSION_LABEL},
                lt);
    addControls(column[0],
                {IDC_PROCDETAIL_FILE_NAME, IDC_PROCDETAIL_FILE_SIZE, IDC_PROCDETAIL_PUBLISHER, IDC_PROCDETAIL_VERSION},
                ltr);
    addControls(column[1],
                {IDC_PROCDETAIL_PARENT_LABEL, IDC_PROCDETAIL_FOLDER_LABEL, IDC_PROCDETAIL_COMMAND_LABEL,
                 IDC_PROCDETAIL_IMAGE_LABEL},
                lt);
    addControls(column[1],
                {IDC_PROCDETAIL_PARENT, IDC_PROCDETAIL_FOLDER, IDC_PROCDETAIL_COMMAND_LINE, IDC_PROCDETAIL_IMAGE_PATH},
                ltr);
    addControls(column[1], {IDC_PROCDETAIL_OPEN_FOLDER, IDC_PROCDETAIL_COPY_COMMAND, IDC_PROCDETAIL_COPY_IMAGE}, tr);
    addControls(column[2],
                {IDC_PROCDETAIL_RUNS_LABEL, IDC_PROCDETAIL_START_LABEL, IDC_PROCDETAIL_EXIT_LABEL,
                 IDC_PROCDETAIL_RUN_TIME_LABEL},
                lt);
    addControls(
        column[2],
        {IDC_PROCDETAIL_RUNS_TODAY, IDC_PROCDETAIL_START_TIME, IDC_PROCDETAIL_EXIT_TIME, IDC_PROCDETAIL_RUN_TIME}, ltr);
    addControls(column[3],
                {IDC_PROCDETAIL_FIRST_USE_LABEL, IDC_PROCDETAIL_CREATED_LABEL, IDC_PROCDETAIL_MODIFIED_LABEL,
                 IDC_PROCDETAIL_ACCESSED_LABEL},
                lt);
    addControls(column[3],
                {IDC_PROCDETAIL_FIRST_USE, IDC_PROCDETAIL_CREATED, IDC_PROCDETAIL_MODIFIED, IDC_PROCDETAIL_ACCESSED},
                ltr);

    CLayoutContainer* pages = addContainer(
        facts, new CLayoutRuleRelativeControl(IDC_PROCDETAIL_SEPARATOR, kLayoutLeft, 0),
        new CLayoutRuleRelativeControl(IDC_PROCDETAIL_VERSION_LABEL, kLayoutBottom, 3), Side(1.0f), Side(1.0f));
    const LayoutBox pageBoxes[kPageCount] = {
        {0, 0, 0.24f, 0.13f},         // CPU
        {0, 0.14f, 0.24f, 0.58f},     // disk
        {0, 0.59f, 0.24f, 0.99f},     // memory
        {0.26f, 0, 0.99f, 0.49f},     // connections
        {0.26f, 0.5f, 0.99f, 0.99f},  // loaded files
    };
    for (int page = 0; page < kPageCount; ++page) {
        const LayoutBox& box = pageBoxes[page];
        CLayoutContainer* container =
            addContainer(pages, Side(box.left), Side(box.top), Side(box.right), Side(box.bottom));
        addControls(container, {kPages[page].placeholder}, kAnchorAll);
    }
}

void CProcDetailcontext::OnBeginLayout() {
    for (const DetailPage& page : kPages) ::ShowWindow(GetDlgItem(page.placeholder), SW_SHOW);
}

void CProcDetailcontext::OnEndLayout() {
    for (int page = 0; page < kPageCount; ++page) {
        HWND placeholder = GetDlgItem(kPages[page].placeholder);
        RECT rect = {};
        ::GetWindowRect(placeholder, &rect);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        ::ShowWindow(placeholder, SW_HIDE);
        if (hosts_[page].IsWindow())
            hosts_[page].SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                      SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

void CProcDetailcontext::LayOutNow() {
    if (!IsWindow()) return;
    RECT client = {};
    GetClientRect(&client);
    SendMessageW(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

// ---- window messages -----------------------------------------------------------------------

LRESULT CProcDetailcontext::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // First of all: the observers on the worker must not reach a window that is going.
    ForgetProcessDetailWindow(m_hWnd);
    handled = FALSE;
    return 0;
}

void CProcDetailcontext::OnFinalMessage(HWND) {
    if (deleteWithWindow_) delete this;
}

void CProcDetailcontext::CloseForGood() {
    if (!IsWindow()) return;
    for (int page = 0; page < kPageCount; ++page)
        if (ListOf(page).IsWindow()) ListOf(page).SendMessageW(WM_CLOSE, 0, 0);
    for (CExtDetailTabbed& host : hosts_)
        if (host.IsWindow()) host.SendMessageW(WM_CLOSE, 0, 0);
    DestroyWindow();
}

// ---- the process shown ---------------------------------------------------------------------

void CProcDetailcontext::SetProcess(PEX_PROCESS_ITEM item) {
    if (!item) return;
    if (IsSameProcess(item, process_)) {
        connections_.DeleteAllItems();
        UpdateConnectionCaption();
        AskForDetails(item->ProcessId, false);
        return;
    }
    ObrtlReferenceObject(item);
    if (process_) ObrtlDereferenceObject(process_);
    process_ = item;
    for (CVistaListCtrl& list : valueLists_) list.DeleteAllItems();
    connections_.DeleteAllItems();
    files_.ResetItems();
    hosts_[kPageConnections].SetCaptionText(L"");
    hosts_[kPageFiles].SetCaptionText(L"");
    ShowIcon(*item);
    ShowHeader(*item);
    AskForDetails(item->ProcessId, true);
    FillValueRows(true);
}

void CProcDetailcontext::AskForDetails(ULONG pid, bool restartModules) {
    if (pid == 0) return;
    const CoreQueries& core = CurrentCoreQueries();
    core.queryNetstat(pid);
    // Asking for pid 0 first makes the module pass start over, so that every module of the
    // process is reported as added.
    if (restartModules) core.queryModules(0);
    core.queryModules(pid);
}

void CProcDetailcontext::ShowIcon(const EX_PROCESS_ITEM& item) {
    HICON icon = nullptr;
    if (MX_STRING_CCH(item.FileName) != 0) ::ExtractIconExW(item.FileName->Buffer, 0, &icon, nullptr, 1);
    if (!icon) icon = static_cast<HICON>(skins_Queryobject(SKIN_OBJ_DEFAULT_PROCESS));
    ::SendDlgItemMessageW(m_hWnd, IDC_PROCDETAIL_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    if (icon_) ::DestroyIcon(icon_);
    icon_ = icon;
}

void CProcDetailcontext::ShowHeader(const EX_PROCESS_ITEM& item) {
    const ProcessHeaderTexts texts = BuildProcessHeaderTexts(item, CurrentUtcFileTime());
    for (const HeaderField& field : kHeaderFields) SetDlgItemTextW(field.id, (texts.*field.text).c_str());
    // Protected processes are never ended or trimmed: their buttons say so.
    const BOOL allowed = !CurrentShellEffects().isProtected(item.ProcessId);
    ::EnableWindow(GetDlgItem(IDC_PROCDETAIL_TERMINATE), allowed);
    ::EnableWindow(GetDlgItem(IDC_PROCDETAIL_TRIM), allowed);
}

void CProcDetailcontext::FillValueRows(bool insert) {
    if (!process_) return;
    for (int page = kPageCpu; page <= kPageMemory; ++page) {
        CVistaListCtrl& list = valueLists_[page];
        const ProcessValuePage& rows = kProcessValuePages[page];
        for (int i = 0; i < rows.count; ++i) {
            if (insert) {
                const int row = list.InsertItem(rows.rows[i].label);
                if (row >= 0) list.SetItemText(row, 1, rows.rows[i].firstText);
            }
            if (i < list.GetItemCount()) list.SetItemText(i, 1, rows.rows[i].format(*process_).c_str());
        }
        if (list.IsWindow()) list.Invalidate(FALSE);
    }
}

void CProcDetailcontext::UpdateConnectionCaption() {
    hosts_[kPageConnections].SetCaptionText(ConnectionCaption(connections_).c_str());
}

void CProcDetailcontext::UpdateFilesCaption() { hosts_[kPageFiles].SetCaptionText(files_.Caption().c_str()); }

// ---- events of the scheduling core ---------------------------------------------------------

LRESULT CProcDetailcontext::OnProcessRefresh(UINT, WPARAM, LPARAM, BOOL&) {
    FillValueRows(false);
    return 0;
}

LRESULT CProcDetailcontext::OnModuleUpdate(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (!process_ || !event) return 0;
    const auto* module = reinterpret_cast<const EX_MODULE_ITEM*>(event->ItemOrCount);
    if (!module || (ULONG)event->Param != process_->ProcessId || MX_STRING_CCH(module->Name) == 0) return 0;
    files_.UpdateModuleRow(*module);
    UpdateFilesCaption();
    return 0;
}

LRESULT CProcDetailcontext::OnModuleRemoved(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (!process_ || !event) return 0;
    const auto* module = reinterpret_cast<const EX_MODULE_ITEM*>(event->ItemOrCount);
    if (module && files_.RemoveModuleRow(*module)) UpdateFilesCaption();
    return 0;
}

LRESULT CProcDetailcontext::OnConnectionUpdate(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (!process_ || !event) return 0;
    const auto* item = reinterpret_cast<const EX_NETWORK_ITEM*>(event->ItemOrCount);
    if (!item || item->ProcessId != process_->ProcessId) return 0;
    UpdateConnectionRow(connections_, *item);
    UpdateConnectionCaption();
    return 0;
}

LRESULT CProcDetailcontext::OnConnectionRefresh(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (!process_ || !event) return 0;
    if (const auto* list = reinterpret_cast<const MX_LIST*>(event->ListOrItem)) {
        for (ULONG i = 0; i < list->Count; ++i) {
            const auto* item = static_cast<const EX_NETWORK_ITEM*>(list->Items[i]);
            if (item && item->ProcessId == process_->ProcessId) UpdateConnectionRow(connections_, *item);
        }
    }
    // Also after a pass without connections: the caption always tells the rows shown.
    UpdateConnectionCaption();
    return 0;
}

LRESULT CProcDetailcontext::OnConnectionRemoved(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (!process_ || !event) return 0;
    const auto* item = reinterpret_cast<const EX_NETWORK_ITEM*>(event->ItemOrCount);
    if (item && RemoveConnectionRow(connections_, *item)) UpdateConnectionCaption();
    return 0;
}

// ---- commands ------------------------------------------------------------------------------

std::wstring CProcDetailcontext::ControlText(UINT id) const {
    wchar_t text[kLongestPathText + 1] = {};
    ::GetDlgItemTextW(m_hWnd, id, text, kLongestPathText + 1);
    return text;
}

std::wstring CProcDetailcontext::SelectedFileText(int column) const {
    const int row = files_.GetSelectedIndex();
    if (row < 0) return std::wstring();
    std::wstring text = files_.GetItemText(row, column);
    if (text.size() > kLongestPathText) text.resize(kLongestPathText);
    return text;
}

LRESULT CProcDetailcontext::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // An owner-drawn button reports a double click as a click and then BN_DOUBLECLICKED: only
    // the click runs its command (menus and Escape come as clicks too).
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    const UINT id = LOWORD(wParam);
    // Escape hides the dialog as its close box does.
    if (id == IDCANCEL) {
        OnDetailDialogClose(m_hWnd);
        return 0;
    }
    if (!process_) return 0;
    RunHeaderCommand(id);
    RunFilesCommand(id);
    return 0;
}

// The action gets its own reference on the process shown now: while its question is open the
// user may open another process in the dialog, or close the program's window and with it the
// dialog, so nothing of the dialog is used once the action has begun.
void CProcDetailcontext::ActOnShownProcess(ProcessAction action) {
    PEX_PROCESS_ITEM item = static_cast<PEX_PROCESS_ITEM>(ObrtlReferenceObject(process_));
    const HWND owner = m_hWnd;
    // No question about a process that has ended already; the action checks again afterwards.
    if (ProcessStillRuns(item)) action(owner, &item, 1);
    else ReportProcessEnded(owner, item);
    ObrtlDereferenceObject(item);
}

void CProcDetailcontext::RunHeaderCommand(UINT id) {
    const ShellEffects& effects = CurrentShellEffects();
    switch (id) {
        case IDC_PROCDETAIL_OPEN_FOLDER: {
            const std::wstring folder = ControlText(IDC_PROCDETAIL_FOLDER);
            if (folder != kNotAvailable) effects.exploreFile(m_hWnd, folder.c_str());
            break;
        }
        case IDC_PROCDETAIL_COPY_COMMAND:
            effects.copyText(m_hWnd, ControlText(IDC_PROCDETAIL_COMMAND_LINE).c_str(), kLongestPathText);
            break;
        case IDC_PROCDETAIL_COPY_IMAGE:
            effects.copyText(m_hWnd, ControlText(IDC_PROCDETAIL_IMAGE_PATH).c_str(), kLongestPathText);
            break;
        case IDC_PROCDETAIL_TERMINATE:
            ActOnShownProcess(effects.terminateProcesses);
            break;
        case IDC_PROCDETAIL_TRIM:
            ActOnShownProcess(effects.trimProcessMemory);
            break;
        case IDC_PROCDETAIL_SUBMIT:
            if (MX_STRING_CCH(process_->FileName) != 0) {
                const std::wstring path(process_->FileName->Buffer, MX_STRING_CCH(process_->FileName));
                ShowWindow(SW_HIDE);
                effects.handOverToCloudScan(path.c_str());
            }
            break;
        case IDC_PROCDETAIL_WEB_SEARCH:
            effects.searchProcessOnWeb(process_);
            break;
        default:
            break;
    }
}

void CProcDetailcontext::RunFilesCommand(UINT id) {
    if (id != ID_PROCDETAIL_WEB_SEARCH && id != ID_PROCDETAIL_CLOUD_SCAN && id != ID_PROCDETAIL_LOCATE_FILE) return;
    if (files_.GetSelectedIndex() < 0) return;
    const ShellEffects& effects = CurrentShellEffects();
    switch (id) {
        case ID_PROCDETAIL_WEB_SEARCH:
            SearchTextOnWeb(SelectedFileText(kLoadFileName).c_str());
            break;
        case ID_PROCDETAIL_CLOUD_SCAN: {
            const std::wstring path = SelectedFileText(kLoadFilePath);
            ShowWindow(SW_HIDE);
            effects.handOverToCloudScan(path.c_str());
            break;
        }
        case ID_PROCDETAIL_LOCATE_FILE:
            effects.exploreFile(m_hWnd, SelectedFileText(kLoadFilePath).c_str());
            break;
        default:
            break;
    }
}
