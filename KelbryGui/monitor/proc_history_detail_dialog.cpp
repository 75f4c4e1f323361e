#include "monitor/proc_history_detail_dialog.h"

#include <shellapi.h>
#include <shlwapi.h>
#include <skins/skins.h>

#include <cstdio>
#include <initializer_list>

#include "app/shell_effects.h"
#include "controls/detail_dialog_handlers.h"
#include "monitor/detail_dialog_texts.h"
#include "app/shell_actions.h"

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Includes the terminating null, so texts read back from a field hold at most 259 characters.
constexpr ULONG kTextCapacity = MAX_PATH;

struct DetailPage {
    UINT placeholder;
    const wchar_t* title;
    int nameWidth, valueWidth;
    // Unused places are null and are skipped when the rows are inserted: the CPU page names two
    // rows, so its other four places stay empty.
    const wchar_t* rows[6];
};
const DetailPage kPages[] = {
    {IDC_HISTORY_CPU_PAGE, L"CPU", 100, 80, {L"CPU平均占用:", L"CPU最高占用:"}},
    {IDC_HISTORY_DISK_PAGE,
     L"硬盘读写",
     120,
     70,
     {L"平均硬盘读取:", L"平均硬盘写入:", L"平均其它读写:", L"最高硬盘读取:", L"最高硬盘写入:", L"最高其它读写:"}},
    {IDC_HISTORY_MEMORY_PAGE,
     L"内存",
     120,
     70,
     {L"专有内存最初占用:", L"专有内存最大占用:", L"工作内存最初占用:", L"工作内存最大占用:", L"虚拟内存最初占用:",
      L"虚拟内存最大占用:"}},
};

std::wstring KilobyteText(ULONG64 bytes) {
    // Starts empty, so a failed conversion gives an empty text and not stray characters. The
    // transfer rates go through this function too and therefore appear as plain sizes.
    WCHAR buffer[64] = L"";
    StrFormatKBSizeW(static_cast<LONGLONG>(bytes), buffer, ARRAYSIZE(buffer));
    return buffer;
}

std::wstring PercentText(FLOAT share) {
    WCHAR buffer[32];
    // The usage is stored as a fraction: 0.25 becomes "25.00", without a percent sign.
    swprintf(buffer, ARRAYSIZE(buffer), L"%.2f", static_cast<double>(share) * 100.0);
    return buffer;
}

std::wstring TimeOrNotAvailable(ULONG64 fileTime) {
    // The formatter wants the address of a LARGE_INTEGER, so the unsigned value is copied into one
    // first.
    LARGE_INTEGER time;
    time.QuadPart = static_cast<LONGLONG>(fileTime);
    return TakeText(rtlFormatLargeIntegerTime(&time));
}

}  // namespace

// Keeps the trailing backslash: "C:\Tools\app.exe" gives "C:\Tools\". A bare "app.exe" has no
// backslash and "\app.exe" has it at position 0; both give the "n/a" text.
std::wstring FolderOfPath(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos || slash == 0) return kNotAvailable;
    return path.substr(0, slash + 1);
}

CProcHistoryDetailcontext& ProcHistoryDetailDialog() {
    // Lives for the whole run: nothing of it is torn down while the program ends.
    static CProcHistoryDetailcontext* dialog = new CProcHistoryDetailcontext();
    return *dialog;
}

void ShowProcHistoryDetail(HWND parent, PEX_PROCESS_RECORD record) {
    CProcHistoryDetailcontext& dialog = ProcHistoryDetailDialog();
    if (dialog.m_hWnd == nullptr && dialog.Create(parent) == nullptr) {
        if (record != nullptr) exDereferenceProcessRecord(record);
        return;
    }
    dialog.SetRecord(record);
    ShowDetailDialogInFront(dialog.m_hWnd);
}

void DestroyProcHistoryDetail() {
    CProcHistoryDetailcontext& dialog = ProcHistoryDetailDialog();
    // Only the window goes, and OnDestroy frees what it held. The object stays, so a later
    // ShowProcHistoryDetail can create a new window; without a window the call does nothing.
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
}

// OnDestroy sets these handles to null after releasing them, so after a normal window end there is
// nothing left here to release twice.
CProcHistoryDetailcontext::~CProcHistoryDetailcontext() {
    if (record_ != nullptr) exDereferenceProcessRecord(record_);
    if (icon_ != nullptr) DestroyIcon(icon_);
    for (HBITMAP image : buttonImages_)
        if (image != nullptr) DeleteObject(image);
}

void CProcHistoryDetailcontext::InitButton(CBitmapBtnEx& button, UINT id, int image, LPCWSTR tip) {
    // The slot is chosen by the button's address: 0 for the search button, 1 for the other. It is
    // overwritten without freeing an old image, which relies on OnDestroy having emptied it before
    // the next window is set up.
    HBITMAP& owned = buttonImages_[&button == &searchButton_ ? 0 : 1];
    owned = static_cast<HBITMAP>(skins_Queryobject(image));
    button.SubclassWindow(GetDlgItem(id));
    button.SetImage(owned);
    button.SetTextColor(skins_Querycolor(SKIN_CLR_STATUS_TEXT));
    button.SetTextIndent(20);
    button.SetToolTipText(tip);
    button.InitButton();
}

void CProcHistoryDetailcontext::CreatePages() {
    RECT none = {0, 0, 0, 0};
    for (int page = 0; page < kPageCount; ++page) {
        const DetailPage& shape = kPages[page];
        auto host = std::make_unique<CExtDetailTabbed>();
        host->SetReflectNotifications(true);
        host->SetTabStyles(0x4500);
        host->Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, kChildStyle);
        host->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        host->GetTabCtrl().ModifyStyle(CTCS_BOTTOM, 0);
        auto list = std::make_unique<CVistaListCtrl>();
        list->CreateListWindow(*host, none, nullptr, kChildStyle);
        list->SetItemHeight(8);
        list->SetFocusSubItem(FALSE);
        list->SetSingleSelect(TRUE);
        list->ShowHeader(FALSE);
        list->SetBorder(TRUE);
        list->AddColumn(L"名称", shape.nameWidth);
        list->AddColumn(L"内容", shape.valueWidth);
        for (const wchar_t* row : shape.rows)
            if (row != nullptr) list->InsertItem(row);
        host->AddTab(*list, shape.title);
        hosts_[page] = std::move(host);
        lists_[page] = std::move(list);
    }
}

LRESULT CProcHistoryDetailcontext::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    SetWindowLongPtrW(DWLP_USER, 100);
    SetWindowTextW(L"");
    separator_.SubclassWindow(GetDlgItem(IDC_HISTORY_SEPARATOR));
    // Kept so that ShowIcon and OnDestroy can reach the control; a null value makes them leave it
    // alone.
    iconControl_ = GetDlgItem(IDC_HISTORY_ICON);
    InitButton(searchButton_, IDC_HISTORY_WEB_SEARCH, SKIN_OBJ_BUTTON_WEBSEARCH, L"将文件提交到百度网站搜索相关信息");
    InitButton(submitButton_, IDC_HISTORY_SUBMIT, SKIN_OBJ_BUTTON_SUBMIT, L"将此文件提交到服务器进行扫描");
    CreatePages();
    // Puts the new hosts on the placeholders as the dialog template has them, so the pages must
    // have been created by now.
    OnEndLayout();
    handled = FALSE;  // the layout engine builds the layout next
    return TRUE;
}

// The window's record, icon and button images go with it.
LRESULT CProcHistoryDetailcontext::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The record must be given back here: the shared dialog object is not deleted with its window,
    // so its destructor cannot be counted on. The null that follows keeps the command handlers and
    // the destructor off the released record.
    if (record_ != nullptr) exDereferenceProcessRecord(record_);
    record_ = nullptr;
    // The control lets go of the icon before the icon is destroyed; the buttons below are parted
    // from their images for the same reason.
    if (iconControl_ != nullptr) ::SendMessageW(iconControl_, STM_SETICON, 0, 0);
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = nullptr;
    iconControl_ = nullptr;
    searchButton_.SetImage(nullptr);
    submitButton_.SetImage(nullptr);
    for (HBITMAP& image : buttonImages_) {
        if (image != nullptr) DeleteObject(image);
        image = nullptr;
    }
    handled = FALSE;
    return 0;
}

void CProcHistoryDetailcontext::BuildLayout() {
    CDialogTemplateInfo* info = &GetTemplateInfo();
    auto container = [info](CLayoutContainer* parent, CLayoutRule* l, CLayoutRule* t, CLayoutRule* r, CLayoutRule* b) {
        auto* node = new CLayoutContainer(info, parent, l, t, r, b);
        parent->AddChild(node);
        return node;
    };
    auto controls = [info](CLayoutContainer* parent, std::initializer_list<UINT> ids, UINT anchors) {
        for (UINT id : ids) parent->AddChild(new CLayoutControl(info, parent, id, anchors));
    };
    const UINT kLeftTop = kAnchorLeft | kAnchorTop, kStretch = kAnchorLeft | kAnchorTop | kAnchorRight;

    CLayoutContainer* header = container(GetRootContainer(), new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                         new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    controls(header, {IDC_HISTORY_ICON, IDC_HISTORY_NAME, IDC_HISTORY_DESCRIPTION}, kLeftTop);
    controls(header, {IDC_HISTORY_WEB_SEARCH, IDC_HISTORY_SUBMIT}, kAnchorTop | kAnchorRight);
    controls(header, {IDC_HISTORY_SEPARATOR}, kStretch);

    CLayoutContainer* facts = container(header, new CLayoutRuleAbsolute(0),
                                        new CLayoutRuleRelativeControl(IDC_HISTORY_SEPARATOR, kLayoutBottom, 3),
                                        new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    CLayoutContainer* left = container(facts, new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                       new CLayoutRuleRatio(0.5f), new CLayoutRuleRatio(1.0f));
    controls(left,
             {IDC_HISTORY_FILE_LABEL, IDC_HISTORY_SIZE_LABEL, IDC_HISTORY_COMPANY_LABEL, IDC_HISTORY_VERSION_LABEL,
              IDC_HISTORY_RUNS_LABEL, IDC_HISTORY_START_LABEL, IDC_HISTORY_EXIT_LABEL, IDC_HISTORY_RUNTIME_LABEL},
             kLeftTop);
    controls(left,
             {IDC_HISTORY_FILE, IDC_HISTORY_SIZE, IDC_HISTORY_COMPANY, IDC_HISTORY_VERSION, IDC_HISTORY_RUNS,
              IDC_HISTORY_START, IDC_HISTORY_EXIT, IDC_HISTORY_RUNTIME},
             kStretch);
    CLayoutContainer* right = container(facts, new CLayoutRuleRatio(0.5f), new CLayoutRuleAbsolute(0),
                                        new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    controls(
        right,
        {IDC_HISTORY_FIRST_LABEL, IDC_HISTORY_CREATED_LABEL, IDC_HISTORY_MODIFIED_LABEL, IDC_HISTORY_ACCESSED_LABEL,
         IDC_HISTORY_PARENT_LABEL, IDC_HISTORY_FOLDER_LABEL, IDC_HISTORY_COMMAND_LABEL, IDC_HISTORY_IMAGE_LABEL},
        kLeftTop);
    controls(right,
             {IDC_HISTORY_FIRST, IDC_HISTORY_CREATED, IDC_HISTORY_MODIFIED, IDC_HISTORY_ACCESSED, IDC_HISTORY_PARENT,
              IDC_HISTORY_FOLDER, IDC_HISTORY_COMMAND, IDC_HISTORY_IMAGE},
             kStretch);
    controls(right, {IDC_HISTORY_OPEN_FOLDER, IDC_HISTORY_COPY_COMMAND, IDC_HISTORY_COPY_IMAGE},
             kAnchorTop | kAnchorRight);

    CLayoutContainer* pages = container(header, new CLayoutRuleAbsolute(0),
                                        new CLayoutRuleRelativeControl(IDC_HISTORY_RUNTIME_LABEL, kLayoutBottom, 10),
                                        new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    const float kSpans[kPageCount][2] = {{0.0f, 0.32f}, {0.34f, 0.66f}, {0.68f, 1.0f}};
    for (int page = 0; page < kPageCount; ++page) {
        CLayoutRule* leftRule =
            page == 0 ? static_cast<CLayoutRule*>(new CLayoutRuleAbsolute(0)) : new CLayoutRuleRatio(kSpans[page][0]);
        CLayoutContainer* column = container(pages, leftRule, new CLayoutRuleAbsolute(0),
                                             new CLayoutRuleRatio(kSpans[page][1]), new CLayoutRuleRatio(1.0f));
        controls(column, {kPages[page].placeholder}, kAnchorAll);
    }
}

void CProcHistoryDetailcontext::OnBeginLayout() {
    for (const DetailPage& shape : kPages) ::ShowWindow(GetDlgItem(shape.placeholder), SW_SHOW);
}

void CProcHistoryDetailcontext::OnEndLayout() {
    for (int page = 0; page < kPageCount; ++page) {
        HWND placeholder = GetDlgItem(kPages[page].placeholder);
        if (placeholder == nullptr || !hosts_[page] || hosts_[page]->m_hWnd == nullptr) continue;
        RECT place;
        ::GetWindowRect(placeholder, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        ::ShowWindow(placeholder, SW_HIDE);
        hosts_[page]->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ::SetForegroundWindow(hosts_[page]->m_hWnd);
    }
}

std::wstring CProcHistoryDetailcontext::FieldText(UINT id) const {
    // Starts empty, so a control that cannot be read gives an empty text, which OnOpenFolder tests
    // for.
    WCHAR text[kTextCapacity] = L"";
    ::GetDlgItemTextW(m_hWnd, static_cast<int>(id), text, ARRAYSIZE(text));
    return text;
}

void CProcHistoryDetailcontext::SetField(UINT id, const std::wstring& text) {
    ::SetDlgItemTextW(m_hWnd, static_cast<int>(id), text.c_str());
}

LRESULT CProcHistoryDetailcontext::OnWebSearch(WORD, WORD, HWND, BOOL&) {
    if (record_ != nullptr) SearchTextOnWeb(rtlGetStringOrEmpty(record_->ProcessName));
    return 0;
}

LRESULT CProcHistoryDetailcontext::OnSubmit(WORD, WORD, HWND, BOOL&) {
    if (record_ == nullptr || record_->FileName == nullptr || record_->FileName->Length == 0) return 0;
    std::wstring path = rtlGetString(record_->FileName);
    ShowWindow(SW_HIDE);
    CurrentShellEffects().handOverToCloudScan(path.c_str());
    return 0;
}

// Nothing while the folder reads "n/a": there is no folder to open.
LRESULT CProcHistoryDetailcontext::OnOpenFolder(WORD, WORD, HWND, BOOL&) {
    const std::wstring folder = FieldText(IDC_HISTORY_FOLDER);
    if (folder.empty() || folder == kNotAvailable) return 0;
    CurrentShellEffects().exploreFile(m_hWnd, folder.c_str());
    return 0;
}

LRESULT CProcHistoryDetailcontext::OnCopy(WORD, WORD id, HWND, BOOL&) {
    const UINT field = id == IDC_HISTORY_COPY_COMMAND ? IDC_HISTORY_COMMAND : IDC_HISTORY_IMAGE;
    CurrentShellEffects().copyText(m_hWnd, FieldText(field).c_str(), kTextCapacity);
    return 0;
}

void CProcHistoryDetailcontext::ShowIcon(const wchar_t* path) {
    HICON icon = nullptr;
    // Asks for one large icon, the first in the file. Without a path, or if the file has none, the
    // handle stays null and the skin's default is taken.
    if (path != nullptr) ExtractIconExW(path, 0, &icon, nullptr, 1);
    if (icon == nullptr) icon = static_cast<HICON>(skins_Queryobject(SKIN_OBJ_DEFAULT_PROCESS));
    if (iconControl_ != nullptr) ::SendMessageW(iconControl_, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    // The previous icon goes last, when the control no longer shows it.
    if (icon_ != nullptr) DestroyIcon(icon_);
    icon_ = icon;
}

void CProcHistoryDetailcontext::FillValues(const EX_PROCESS_RECORD& r) {
    // Same page and row order as the labels in kPages. The CPU line fills two of six places; the
    // others are empty strings that are not read, because that list has only two rows.
    const std::wstring values[kPageCount][6] = {
        {PercentText(r.CpuAverageUsage), PercentText(r.CpuPeakUsage)},
        {KilobyteText(r.AverageReadTransferRate), KilobyteText(r.AverageWriteTransferRate),
         KilobyteText(r.AverageOtherTransferRate), KilobyteText(r.PeakReadTransferRate),
         KilobyteText(r.PeakWriteTransferRate), KilobyteText(r.PeakOtherTransferRate)},
        {KilobyteText(r.InitialPrivateBytes), KilobyteText(r.PeakPrivateBytes), KilobyteText(r.InitialWorkingSetSize),
         KilobyteText(r.PeakWorkingSetSize), KilobyteText(r.InitialVirtualSize), KilobyteText(r.PeakVirtualSize)},
    };
    for (int page = 0; page < kPageCount; ++page) {
        if (!lists_[page]) continue;
        for (int row = 0; row < lists_[page]->GetItemCount(); ++row)
            lists_[page]->SetItemText(row, 1, values[page][row].c_str());
    }
}

void CProcHistoryDetailcontext::SetRecord(PEX_PROCESS_RECORD record) {
    // The caller's reference keeps the new record alive also when it is the one shown.
    PEX_PROCESS_RECORD previous = record_;
    record_ = record;
    if (previous != nullptr) exDereferenceProcessRecord(previous);
    if (record == nullptr || m_hWnd == nullptr) return;

    const wchar_t* path =
        record->FileName != nullptr && record->FileName->Length != 0 ? record->FileName->Buffer : nullptr;
    ShowIcon(path);
    const std::wstring name = TextOr(record->ProcessName);
    SetField(IDC_HISTORY_NAME, name);
    SetField(IDC_HISTORY_FILE, name);
    SetField(IDC_HISTORY_START, TimeOrNotAvailable(record->CreateTime));
    SetField(IDC_HISTORY_EXIT, TimeOrNotAvailable(record->ExitTime));
    WCHAR span[MX_TIMESPAN_STR_LEN];
    SetField(IDC_HISTORY_RUNTIME,
             rtlPrintTimeSpan(span, static_cast<LONG64>(record->ExitTime - record->CreateTime), MX_TIMESPAN_DHMS));
    SetField(IDC_HISTORY_COMMAND, TextOr(record->CommandLine));
    SetField(IDC_HISTORY_IMAGE, path != nullptr ? path : kNotAvailable);
    SetField(IDC_HISTORY_FOLDER, path != nullptr ? FolderOfPath(path) : kNotAvailable);

    VersionTexts version = ReadVersionTexts(path);
    SetField(IDC_HISTORY_COMPANY, version.ok ? version.company : kNotAvailable);
    SetField(IDC_HISTORY_VERSION, version.ok ? version.version : kNotAvailable);
    SetField(IDC_HISTORY_DESCRIPTION, version.ok ? version.description : kNotAvailable);

    FileFactTexts facts = ReadFileFactTexts(path);
    SetField(IDC_HISTORY_SIZE, facts.size);
    SetField(IDC_HISTORY_CREATED, facts.created);
    SetField(IDC_HISTORY_MODIFIED, facts.modified);
    SetField(IDC_HISTORY_ACCESSED, facts.accessed);
    FillValues(*record);
}
