#include "monitor/proc_history_view.h"

#include "controls/list_columns.h"

#include <skins/skins.h>

#include <unordered_map>
#include <vector>

#include "app/shell_effects.h"
#include "app/verdict.h"
#include "app/window_slot.h"
#include "monitor/detail_dialog_texts.h"
#include "monitor/proc_history_detail_dialog.h"
#include "app/shell_actions.h"
#include "res/resource.h"

namespace {

WindowSlot g_page;

// The values are positions in kHistoryColumns, which InitColumns adds in array order, so both must
// change together. kPathColumn has to stay last because ShareFreeWidth uses it to test that the
// columns exist.
enum : int { kNameColumn = 0, kPidColumn, kStartColumn, kExitColumn, kRunTimeColumn, kCommandLineColumn, kPathColumn };

const ListColumnEntry kHistoryColumns[] = {
    {L"pname", 0, true}, {L"PID", 80},     {L"启动时间", 120}, {L"退出时间", 120},
    {L"运行时间", 100},  {L"命令行", 100}, {L"文件名", 100},
};

std::wstring TimeText(ULONG64 fileTime) {
    LARGE_INTEGER time;
    time.QuadPart = static_cast<LONGLONG>(fileTime);
    return TakeText(rtlFormatLargeIntegerTime(&time), L"");
}

// Both times count units of 100 ns, so a run of 90 seconds gives a span of 900,000,000.
std::wstring RunTimeText(const EX_PROCESS_RECORD& record) {
    WCHAR buffer[MX_TIMESPAN_STR_LEN];
    const LONG64 span = static_cast<LONG64>(record.ExitTime - record.CreateTime);
    return rtlPrintTimeSpan(buffer, span, MX_TIMESPAN_DHMS);
}

struct HistoryText {
    int column;
    std::wstring (*text)(const EX_PROCESS_RECORD& record);
};
// The name column has no entry because InsertGroupedItem sets its text. The pid goes through LONG,
// so one with the top bit set shows as negative: 0xFFFFFFFE reads -2.
const HistoryText kHistoryTexts[] = {
    {kPidColumn, [](const EX_PROCESS_RECORD& r) { return std::to_wstring(static_cast<LONG>(r.ProcessId)); }},
    {kStartColumn, [](const EX_PROCESS_RECORD& r) { return TimeText(r.CreateTime); }},
    {kExitColumn, [](const EX_PROCESS_RECORD& r) { return TimeText(r.ExitTime); }},
    {kRunTimeColumn, RunTimeText},
    {kCommandLineColumn, [](const EX_PROCESS_RECORD& r) { return std::wstring(rtlGetStringOrEmpty(r.CommandLine)); }},
    {kPathColumn, [](const EX_PROCESS_RECORD& r) { return std::wstring(rtlGetStringOrEmpty(r.FileName)); }},
};

// One program file's runs, in record order, one per pid (a later record of the same pid
// replaces the earlier one).
struct HistoryGroup {
    std::wstring path;
    // Borrowed from the record list without a reference, so a group must not outlive that list.
    std::vector<PEX_PROCESS_RECORD> runs;
    std::unordered_map<ULONG, size_t> runOfPid;
};

// The maps hold indexes, not pointers, because the vectors move their elements as they grow.
// Records A/10, B/11, A/12, A/10 give group A with the last A/10 and A/12, then group B with 11. A
// null list gives no groups.
std::vector<HistoryGroup> GroupByPath(PMX_LIST records) {
    std::vector<HistoryGroup> groups;
    std::unordered_map<std::wstring, size_t> groupOfPath;
    for (ULONG i = 0; records != nullptr && i < records->Count; ++i) {
        auto* record = static_cast<PEX_PROCESS_RECORD>(records->Items[i]);
        // Without a path there is no group to put the record in.
        if (record == nullptr || record->FileName == nullptr || record->FileName->Length == 0) continue;
        // Length counts bytes: 40 bytes are 20 characters.
        std::wstring path(record->FileName->Buffer, record->FileName->Length / sizeof(WCHAR));
        // emplace leaves an existing entry alone and returns it, so the index is right whether the
        // path is new or known.
        auto found = groupOfPath.emplace(path, groups.size());
        if (found.second) groups.push_back(HistoryGroup{path, {}, {}});
        HistoryGroup& group = groups[found.first->second];
        // A repeated pid keeps the place of its first run in the group; the pointer there is
        // replaced.
        auto run = group.runOfPid.emplace(record->ProcessId, group.runs.size());
        if (run.second) group.runs.push_back(record);
        else group.runs[run.first->second] = record;
    }
    return groups;
}

}  // namespace

void ProcHistoryObserverProc(ObserverEvent* event) {
    if (event == nullptr || event->Category != SCHED_CATEGORY_PROCESS_TRACE) return;
    // The event itself travels as a pointer and OnUpdate reads it, so it must stay alive until the
    // message has been handled.
    g_page.Send(UM_PROCHISTORY_UPDATE, 0, reinterpret_cast<LPARAM>(event));
}

// "C:\Tools\a.exe" gives "a.exe".
std::wstring GroupNameText(const std::wstring& caption) {
    size_t slash = caption.rfind(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    std::wstring name = caption.substr(slash + 1);
    return name.empty() ? kNotAvailable : name;
}

CProcHistoryView::~CProcHistoryView() {
    // Does nothing when OnDestroy has already released the record, since Remember leaves a null
    // pointer behind.
    Remember(nullptr);
    if (outline_ != nullptr) DeleteObject(outline_);
}

void CProcHistoryView::InitColumns() {
    AddColumns(*this, kHistoryColumns);
    SetGroupMode(TRUE, TRUE);
    SetFocusSubItem(TRUE);
    SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));
    SetContextMenu(m_hWnd, IDR_MENU_PROCHISTORY);
    skins_EnableScrollbar(m_hWnd);
    RECT client;
    if (GetClientRect(&client)) ShareFreeWidth(client.right);
}

LRESULT CProcHistoryView::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    g_page.Set(m_hWnd);
    schedObserverRegister(SCHED_CHANNEL_PROCESS_TRACE, ProcHistoryObserverProc);
    // Leaves the message unhandled so that the base list gets it too.
    handled = FALSE;
    return 0;
}

LRESULT CProcHistoryView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    g_page.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_PROCESS_TRACE, ProcHistoryObserverProc);
    DestroyProcHistoryDetail();
    Remember(nullptr);
    handled = FALSE;
    return 0;
}

LRESULT CProcHistoryView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    ShareFreeWidth(LOWORD(lParam));
    handled = FALSE;
    return 0;
}

// The command line and the path share what the other columns leave of the width.
void CProcHistoryView::ShareFreeWidth(int clientWidth) {
    if (GetColumnCount() <= kPathColumn) return;
    const int half = WidthBesideColumns(clientWidth, kNameColumn, kRunTimeColumn) / 2;
    SetCreatedColumnWidth(kCommandLineColumn, half);
    SetCreatedColumnWidth(kPathColumn, half);
}

// Going through the sequence number means a row holds no pointer that could outlive its record. A
// group row or a failed lookup gives nullptr, which callers must expect.
PEX_PROCESS_RECORD CProcHistoryView::LookUpSelectedRecord() const {
    ULONG_PTR sequence = 0;
    const int row = GetSelectedIndex();
    if (row < 0 || IsGroupRow(row) || !GetItemData(row, sequence)) return nullptr;
    return exFindProcessRecordUseSeq(static_cast<ULONG>(sequence));
}

// Takes over the caller's reference and releases the one held before; nullptr just releases.
// Passing the same record again works because the new reference is a separate one.
void CProcHistoryView::Remember(PEX_PROCESS_RECORD record) {
    if (remembered_ != nullptr) exDereferenceProcessRecord(remembered_);
    remembered_ = record;
}

LRESULT CProcHistoryView::OnDoubleClick(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (GetSelectedIndex() < 0) return 0;
    // No release here: the dialog takes over the reference.
    if (PEX_PROCESS_RECORD record = LookUpSelectedRecord()) ShowProcHistoryDetail(m_hWnd, record);
    return 0;
}

// The selected row's record, else the one remembered over the last rebuild; the remembered
// record is forgotten after any command. The details hand their reference to the dialog.
LRESULT CProcHistoryView::OnMenuCommand(WORD, WORD id, HWND, BOOL&) {
    PEX_PROCESS_RECORD record = LookUpSelectedRecord();
    if (record == nullptr) {
        record = remembered_;
        remembered_ = nullptr;
    }
    Remember(nullptr);
    if (record == nullptr) return 0;
    const wchar_t* path =
        record->FileName != nullptr && record->FileName->Length != 0 ? record->FileName->Buffer : nullptr;
    const ShellEffects& effects = CurrentShellEffects();
    switch (id) {
        case ID_PROCHISTORY_WEB_SEARCH:
            SearchTextOnWeb(rtlGetStringOrEmpty(record->ProcessName));
            break;
        case ID_PROCHISTORY_CLOUD_SCAN:
            if (path != nullptr) effects.handOverToCloudScan(path);
            break;
        case ID_PROCHISTORY_LOCATE_FILE:
            if (path != nullptr) effects.exploreFile(m_hWnd, path);
            break;
        case ID_PROCHISTORY_DETAILS:
            ShowProcHistoryDetail(m_hWnd, record);
            return 0;
        default:
            break;
    }
    exDereferenceProcessRecord(record);
    return 0;
}

LRESULT CProcHistoryView::OnUpdate(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* event = reinterpret_cast<const ObserverEvent*>(lParam);
    if (event != nullptr) OnTraceUpdate(reinterpret_cast<PMX_LIST>(event->Param));
    return 0;
}

void CProcHistoryView::FillRunRow(int row, const EX_PROCESS_RECORD& record) {
    // LookUpSelectedRecord reads this number back to find the record.
    SetItemData(row, record.Sequence);
    for (const HistoryText& t : kHistoryTexts) SetItemText(row, t.column, t.text(record).c_str());
}

void CProcHistoryView::OnTraceUpdate(PMX_LIST records) {
    // Must come before DeleteAllItems, which takes the selection away. With nothing selected, the
    // record remembered earlier stays.
    if (PEX_PROCESS_RECORD selected = LookUpSelectedRecord()) Remember(selected);
    SaveScrollPos();
    DeleteAllItems();
    for (const HistoryGroup& group : GroupByPath(records)) {
        if (AddGroup(group.path.c_str()) < 0) continue;
        for (PEX_PROCESS_RECORD run : group.runs) {
            int row = InsertGroupedItem(group.path.c_str(), rtlGetStringOrEmpty(run->ProcessName));
            if (row >= 0) FillRunRow(row, *run);
        }
    }
    RestoreScrollPos();
}

// A box with a two-colour fill and an outline with cut corners.
void CProcHistoryView::DrawGroupBox(HDC dc, const RECT& box) {
    const int height = box.bottom - box.top;
    RECT upper = {box.left + 1, box.top + 1, box.right, box.top + 1 + (height - 2) / 2};
    RECT lower = {box.left + 1, upper.bottom, box.right, box.bottom};
    const COLORREF upperColour = skins_Querycolor(SKIN_CLR_GROUP_BOX_UPPER);
    const COLORREF lowerColour = skins_Querycolor(SKIN_CLR_GROUP_BOX_LOWER);
    DrawGradient(dc, upper, upperColour, upperColour);
    DrawGradient(dc, lower, lowerColour, lowerColour);
    if (outline_ == nullptr) outline_ = CreatePen(PS_SOLID, 1, skins_Querycolor(SKIN_CLR_GROUP_BOX_OUTLINE));
    const POINT points[] = {{box.left + 2, box.top},     {box.right - 2, box.top},    {box.right, box.top + 2},
                            {box.right, box.bottom - 2}, {box.right - 2, box.bottom}, {box.left + 2, box.bottom},
                            {box.left, box.bottom - 2},  {box.left, box.top + 2},     {box.left + 2, box.top}};
    HGDIOBJ oldPen = SelectObject(dc, outline_);
    Polyline(dc, points, ARRAYSIZE(points));
    SelectObject(dc, oldPen);
}

void CProcHistoryView::DrawCustomGroupRow(HDC dc, int, const RECT& rowRect, const ListGroupInfo& group) {
    const int middle = rowRect.top + (rowRect.bottom - rowRect.top) / 2;
    RECT band = {rowRect.left, middle, rowRect.right, middle + 2};
    DrawGradient(dc, band, skins_Querycolor(SKIN_CLR_GROUP_BAND_TOP), skins_Querycolor(SKIN_CLR_GROUP_BAND_BOTTOM));

    RECT nameBox = {rowRect.left + 15, rowRect.top + 3, rowRect.left + 215, rowRect.bottom - 3};
    DrawGroupBox(dc, nameBox);
    HGDIOBJ oldFont = SelectObject(dc, fontBold_ != nullptr ? fontBold_ : font_);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring name = GroupNameText(group.caption);
    SetTextColor(dc, skins_Querycolor(SKIN_CLR_GROUP_BOX_TEXT));
    RECT nameText = nameBox;
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &nameText, format);

    RECT verdictBox = {nameBox.right + 100, nameBox.top, nameBox.right + 150, nameBox.bottom};
    DrawGroupBox(dc, verdictBox);
    std::wstring level = L"未知";
    COLORREF colour = RGB(0, 0, 0);
    CloudsecTrackItem* traced = nullptr;
    if (schedQueryFileCloudTraceInfo(group.caption.c_str(), &traced) && traced != nullptr) {
        if (traced->HasResults != 0 || traced->State == CLOUDSEC_STATE_ANSWERED) {
            VerdictDisplay verdict = GetVerdictDisplay(traced);
            if (verdict.level != nullptr) {
                level = verdict.level;
                colour = verdict.color;
            }
        }
        ObrtlDereferenceObject(traced);
    }
    SetTextColor(dc, colour);
    DrawTextW(dc, level.c_str(), static_cast<int>(level.size()), &verdictBox, format);
    SelectObject(dc, oldFont);
}
