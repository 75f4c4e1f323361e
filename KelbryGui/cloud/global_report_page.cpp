/*
 * Shows one of three reports in the same page: the engine summary (1), the scan of one file (2) or
 * the system report with the risky files (3). OnCreate makes the controls of all three,
 * UpdateLayout places them together, and ShowReport switches between them by showing and hiding.
 * Engines and findings may arrive in either order, because the findings are kept in their own list
 * and counted again whenever a row or a finding is added. A double click on an engine hands its
 * findings to a detail dialog through a replaceable runner. The type set by ShowReport also
 * decides what DoPaint draws.
 */
#include "cloud/global_report_page.h"

#include "app/shell_effects.h"
#include "app/verdict.h"
#include "cloud/engine_detail_dialog.h"
#include "cloud/global_format.h"
#include "app/shell_actions.h"
#include "cloud/skin_handles.h"
#include "controls/drawing_helpers.h"
#include "res/resource.h"

#include <skins/skins.h>

namespace {

constexpr COLORREF kLine = RGB(211, 212, 214);
constexpr COLORREF kSameColour = RGB(246, 209, 76), kOlderColour = RGB(78, 173, 217), kNewerColour = RGB(223, 223, 231);
// Same, older, newer: the legend texts and the values given to the pie use this order too, so the
// three must change together.
const COLORREF kPieColours[3] = {kSameColour, kOlderColour, kNewerColour};
const wchar_t* const kLegendTexts[3] = {L"一样的系统", L"落后的系统", L"先进的系统"};
// Both bounds are inclusive fractions, not percentages; a file must meet both to be listed as
// risky.
constexpr double kRiskyIndexBound = 0.5, kRiskyOwnershipBound = 0.1;

// A macro and not a constant, so that the compiler can join it to the literals next to it.
#define BLACK_FONT L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">"
const wchar_t kSummaryTitle[] = L"<B>" BLACK_FONT L"云扫描综合报告</FONT><B>";
const wchar_t kSystemTitle[] = L"<B>" BLACK_FONT L"系统先进性报告</FONT><B>";
const wchar_t kRiskyTitle[] = L"<B>" BLACK_FONT L"可能有风险的文件</FONT><B>";
const wchar_t kRiskyTitleCount[] = L"<B>" BLACK_FONT L"可能有风险的文件(%d个)</FONT><B>";
const wchar_t kFileTitle[] = L"<B>" BLACK_FONT L"%ls扫描报告</FONT><B>";
const wchar_t kSuspicionText[] = BLACK_FONT L"可疑度:%0.2f%%</FONT>";
const wchar_t kTimeText[] = BLACK_FONT L"扫描时间:%ls</FONT>";

void RunDetailModally(CCloudGlobalDetailContext& dialog, HWND owner) { dialog.DoModal(owner, 0); }
CCloudGlobalAffixPage::DetailRunner g_detailRunner = RunDetailModally;

// Takes the length from the string's own count, so the buffer needs no terminator. A null string
// gives an empty one.
std::wstring StringOf(PMX_STRING s) { return s ? std::wstring(s->Buffer, MX_STRING_CCH(s)) : std::wstring(); }

std::wstring FileNameOf(const std::wstring& path) {
    // C:\Windows\a.dll gives a.dll; a path without a backslash is returned whole, and one that
    // ends in a backslash gives an empty name.
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void SetSkinPicture(CCloudsecAssistLabelCtrl& label, int object) {
    OwnedBitmap picture(QuerySkinBitmap(object));
    label.SetBitmap(picture.Get());  // the label keeps a copy
}

// The button starts with no size and gets its place from UpdateLayout. For a child window the menu
// argument of CreateWindowExW carries the control id.
HWND CreateButton(HWND parent, UINT id, HFONT font) {
    HWND button =
        ::CreateWindowExW(0, L"BUTTON", L"", 0x56010000, 0, 0, 0, 0, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ATL::AtlGetResourceInstance(), nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

// Picture labels pass a null font and keep their default.
void CreateLabel(CCloudsecAssistLabelCtrl& label, HWND parent, HFONT font, UINT id = 0) {
    label.Create(parent, RECT{0, 0, 0, 0}, 0, id);
    if (font) label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

// Skipping null handles lets ShowReport run before the controls exist.
void Show(HWND window, bool show) {
    if (window) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

// Replaces the way detail dialogs are run for all pages at once. The old runner is returned so
// that a caller can put it back, and null restores the modal default.
CCloudGlobalAffixPage::DetailRunner CCloudGlobalAffixPage::SetDetailRunner(DetailRunner runner) {
    DetailRunner previous = g_detailRunner;
    g_detailRunner = runner ? runner : RunDetailModally;
    return previous;
}

CCloudGlobalAffixPage::CCloudGlobalAffixPage()
    : picture1_(CCloudsecAssistLabelCtrl::kPicture),
      picture2_(CCloudsecAssistLabelCtrl::kPicture),
      title_(CCloudsecAssistLabelCtrl::kFormattedText),
      riskyTitle_(CCloudsecAssistLabelCtrl::kFormattedText),
      suspicion_(CCloudsecAssistLabelCtrl::kFormattedText),
      time_(CCloudsecAssistLabelCtrl::kFormattedText) {}

// WM_SETFONT does not pass ownership of a font, so the page deletes its two fonts itself, and not
// before its own end, as the controls go on using them.
CCloudGlobalAffixPage::~CCloudGlobalAffixPage() {
    if (font_) ::DeleteObject(font_);
    if (skinFont_) ::DeleteObject(skinFont_);
}

LRESULT CCloudGlobalAffixPage::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    font_ = ::CreateFontIndirectW(&lf);
    LOGFONTW skin = {};
    // The skin's font is copied, which makes skinFont_ the page's own to delete. If the skin font
    // cannot be read, skinFont_ is not assigned here.
    if (::GetObjectW(skins_QueryFont(SKIN_FONT_NORMAL), sizeof(skin), &skin)) skinFont_ = ::CreateFontIndirectW(&skin);

    RECT none = {0, 0, 0, 0};
    CreateLabel(picture1_, m_hWnd, nullptr);
    SetSkinPicture(picture1_, SKIN_OBJ_REPORT_TITLE);
    CreateLabel(title_, m_hWnd, font_);

    engines_.CreateListWindow(m_hWnd, none, nullptr, 0x56000000, 0, IDC_GLOBAL_ENGINE_LIST);
    engines_.SetUpEngineColumns();
    skins_EnableScrollbar(engines_);

    CreateLabel(suspicion_, m_hWnd, font_, IDC_GLOBAL_SUSPICION_LABEL);
    CreateLabel(time_, m_hWnd, font_);
    locate_ = CreateButton(m_hWnd, IDC_GLOBAL_LOCATE_FILE, font_);
    overview_ = CreateButton(m_hWnd, IDC_GLOBAL_SHOW_OVERVIEW, font_);

    fileResults_.CreateListWindow(m_hWnd, none, nullptr, 0x56000000, 0, IDC_GLOBAL_FILE_RESULT_LIST);
    fileResults_.SetUpVerdictColumns();
    skins_EnableScrollbar(fileResults_);

    CreateLabel(picture2_, m_hWnd, nullptr);
    SetSkinPicture(picture2_, SKIN_OBJ_REPORT_RISKY);
    CreateLabel(riskyTitle_, m_hWnd, font_);

    tipLine_.Create(m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE);
    pie_.Create(m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE);
    for (CCheckBoxLable& legend : legends_) legend.Create(m_hWnd, none, nullptr, WS_CHILD | WS_VISIBLE);
    tipLine_.SetFramePicture(QuerySkinBitmap(SKIN_OBJ_TIP_FRAME));
    tipLine_.SetFont(skinFont_);
    pie_.SetFont(skinFont_);
    for (int i = 0; i < 3; ++i) {
        legends_[i].SetText(kLegendTexts[i]);
        legends_[i].SetBoxColour(kPieColours[i]);
        legends_[i].SetFont(skinFont_);
    }
    // Until SetAdvanceRatio brings figures, the pie is one full slice in the colour of equal
    // systems and the tip line says that data is being fetched.
    const int firstState[3] = {100, 0, 0};
    pie_.SetData(firstState, kPieColours, 3);
    tipLine_.SetText(L"正在获取...");

    risky_.CreateListWindow(m_hWnd, none, nullptr, 0x56000000, 0, IDC_GLOBAL_RISKY_LIST);
    risky_.SetUpRiskyColumns(m_hWnd, IDR_MENU_CLOUDGLOBAL_SUSPECT);
    skins_EnableScrollbar(risky_);

    title_.SetLabelText(kSummaryTitle);
    riskyTitle_.SetLabelText(kRiskyTitle);
    ::SetWindowTextW(locate_, L"定位到此文件");
    ::SetWindowTextW(overview_, L"查看综合报告");

    title_.ShowWindow(SW_SHOW);
    riskyTitle_.ShowWindow(SW_HIDE);
    for (HWND window : {suspicion_.m_hWnd, time_.m_hWnd, locate_, overview_, engines_.m_hWnd}) Show(window, true);
    handled = FALSE;
    return 0;
}

void CCloudGlobalAffixPage::ShowReport(int type) {
    // Kept for DoPaint, which draws the divider for the system report; the Invalidate below makes
    // it appear or vanish on a switch.
    type_ = type;
    Show(engines_, type == 1);
    for (HWND window : {fileResults_.m_hWnd, suspicion_.m_hWnd, time_.m_hWnd, locate_, overview_})
        Show(window, type == 2);
    for (HWND window : {riskyTitle_.m_hWnd, picture2_.m_hWnd, tipLine_.m_hWnd, pie_.m_hWnd, legends_[0].m_hWnd,
                        legends_[1].m_hWnd, legends_[2].m_hWnd, risky_.m_hWnd})
        Show(window, type == 3);
    // Type 2 sets no title here because ShowFileReport has already put the file's name into it.
    if (type == 1) title_.SetLabelText(kSummaryTitle);
    if (type == 3) title_.SetLabelText(kSystemTitle);
    Show(title_, true);
    Show(picture1_, true);
    if (m_hWnd) {
        ShowWindow(SW_SHOW);
        Invalidate();
    }
}

// ---- engines and findings -----------------------------------------------------------------

int CCloudGlobalAffixPage::FindEngineRow(const std::wstring& name) const {
    // Engine names are matched without regard to case, as in CountFindings, so a finding and a row
    // agree even if their spelling differs in case. Returns -1 when no row matches.
    for (int row = 0; row < engines_.GetItemCount(); ++row)
        if (EqualsIgnoringCase(engines_.GetItemText(row, 0), name)) return row;
    return -1;
}

int CCloudGlobalAffixPage::CountFindings(const std::wstring& engine) const {
    int count = 0;
    for (const EngineResultRecord& finding : findings_)
        if (EqualsIgnoringCase(finding.engine, engine)) ++count;
    return count;
}

void CCloudGlobalAffixPage::ShowEngineCount(int row) {
    // Counted afresh from the findings, so the cell cannot drift from them. A count of 0 is
    // written as an empty text, which is what puts such engines last in the text order.
    int count = CountFindings(engines_.GetItemText(row, 0));
    engines_.SetItemText(row, 3, count > 0 ? std::to_wstring(count).c_str() : L"");
}

// The counts compare as text: the rows stand in descending text order of their counts, the
// rows without findings last; engines with equal counts stay in the order they had.
void CCloudGlobalAffixPage::SortEnginesByCount() {
    // By text order, counts of 10, 9 and 2 stand as 9, 2, 10.
    engines_.SortByCountDescending();
    engines_.InvalidateRect(nullptr, TRUE);
}

void CCloudGlobalAffixPage::AddEngineRow(const CloudsecAntiItem* item) {
    if (item == nullptr || !engines_.IsWindow()) return;
    std::wstring name = StringOf(item->EngineName);
    // The first row for a name wins: a second item with that name changes neither its icon nor its
    // database time.
    if (FindEngineRow(name) >= 0) return;
    int row = engines_.InsertItem(name.c_str());
    if (row < 0) return;
    // Column 1 holds the icon's index as text, column 2 the database time and column 3 the number
    // of findings.
    engines_.SetItemText(row, 1, std::to_wstring(skins_QuerySoftIcon(name.c_str())).c_str());
    std::wstring time = FormatWide(L"病毒库时间:%ls", FormatUtcTimeText(static_cast<UINT32>(item->DatabaseTime)));
    engines_.SetItemText(row, 2, time.c_str());
    // Findings recorded before the engine's row existed count at once.
    ShowEngineCount(row);
}

LRESULT CCloudGlobalAffixPage::OnEngineList(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (!engines_.IsWindow()) return 0;
    const auto* list = reinterpret_cast<const MX_LIST*>(lParam);
    // A message with wParam 0 or without a list leaves the rows as they are. The list is read here
    // and not released.
    if (wParam != 0 && list != nullptr) {
        for (ULONG i = 0; i < list->Count; ++i) AddEngineRow(static_cast<const CloudsecAntiItem*>(list->Items[i]));
        // Sorted once after the whole batch, on the name column.
        engines_.Sort(0, TRUE);
    }
    return 0;
}

bool CCloudGlobalAffixPage::AddEngineResult(LPCWSTR engine, LPCWSTR path, LPCWSTR virus, double) {
    if (!engines_.IsWindow()) return false;
    // Null arguments become empty texts, so the comparisons below need no null checks.
    EngineResultRecord finding = {engine ? engine : L"", path ? path : L"", virus ? virus : L""};
    // True is returned just for a finding that is new and stored; clean results and repeats give
    // false and change nothing.
    if (IsCleanResult(finding.virus)) return false;
    for (const EngineResultRecord& known : findings_)
        if (IsSameFinding(known, finding)) return false;
    // Stored even if the engine has no row yet; AddEngineRow picks up the count when the row
    // arrives.
    findings_.push_back(finding);
    int row = FindEngineRow(finding.engine);
    if (row >= 0) {
        ShowEngineCount(row);
        SortEnginesByCount();
    }
    return true;
}

LRESULT CCloudGlobalAffixPage::OnEngineDoubleClick(int, LPNMHDR, BOOL&) {
    int row = engines_.GetSelectedIndex();
    if (row < 0) return 0;
    std::wstring engine = engines_.GetItemText(row, 0);
    CCloudGlobalDetailContext dialog;
    for (const EngineResultRecord& finding : findings_)
        if (EqualsIgnoringCase(finding.engine, engine)) dialog.AddFinding(finding);
    // An engine that found nothing opens no dialog.
    if (dialog.GetFindings().empty()) return 0;
    dialog.SetEngine(engine.c_str(), engines_.GetItemText(row, 2).c_str());
    g_detailRunner(dialog, ::GetActiveWindow());
    return 0;
}

// ---- the file report ----------------------------------------------------------------------

void CCloudGlobalAffixPage::ShowFileReport(CloudsecTrackItem* item) {
    if (item == nullptr) return;
    // The results come with a reference that must be given back below. If there are none, the page
    // keeps the report it was showing.
    PMX_LIST results = schedReferenceTrackItemResults(item);
    if (results == nullptr) return;
    title_.SetLabelText(FormatWide(kFileTitle, StringOf(item->BaseName).c_str()).c_str());
    // The suspicion is a fraction: 0.256 is shown as 25.60%.
    suspicion_.SetLabelText(FormatWide(kSuspicionText, item->Suspicion * 100).c_str());
    time_.SetLabelText(FormatWide(kTimeText, FormatUtcTimeText(static_cast<UINT32>(item->LastQueryTime))).c_str());
    // OnLocateFile works on this path, so it must change together with the report shown.
    currentPath_ = StringOf(item->Path);
    ShowReport(2);
    fileResults_.DeleteAllItems();
    for (ULONG i = 0; i < results->Count; ++i) {
        const auto* result = static_cast<const CloudsecResultItem*>(results->Items[i]);
        if (result == nullptr) continue;
        // A result may lack its engine; it is still listed, with an empty name and a time of 0.
        std::wstring engine = result->Engine ? StringOf(result->Engine->EngineName) : std::wstring();
        std::wstring text = StringOf(result->ResultText);
        bool clean = IsCleanResult(text);
        int row = fileResults_.InsertItem(engine.c_str());
        if (row < 0) continue;
        fileResults_.SetItemText(row, 1, std::to_wstring(skins_QuerySoftIcon(engine.c_str())).c_str());
        // The verdict is stored as 0 or 1 so that the sort after the loop can group the rows by
        // it.
        fileResults_.SetItemText(row, 2, clean ? L"0" : L"1");
        fileResults_.SetItemText(row, 3, clean ? L"" : text.c_str());
        UINT32 time = result->Engine ? static_cast<UINT32>(result->Engine->DatabaseTime) : 0;
        fileResults_.SetItemText(row, 4, FormatUtcTimeText(time));
    }
    // Released after the last use of the items. The names and results were copied into strings on
    // the way, so the rows do not depend on the list.
    ObrtlDereferenceObject(results);
    // The engines that found something first.
    fileResults_.Sort(2, TRUE);
    // The sort puts the clean rows (0) before the findings (1), and reversing all rows brings the
    // findings to the top.
    fileResults_.ReverseItems();
}

// ---- risky files and the system report ----------------------------------------------------

void CCloudGlobalAffixPage::AddRiskyFile(LPCWSTR path, int state, double index, double ownership) {
    // The comparisons are negated so that a figure that is not a number is rejected as well. An
    // index of 0.5 with an ownership of 0.1 is still listed; an index of 0.51 is not.
    if (state != CLOUDSEC_STATE_ANSWERED || !(index <= kRiskyIndexBound) || !(ownership <= kRiskyOwnershipBound))
        return;
    std::wstring file = path ? path : L"";
    int row = -1;
    // The full path identifies a file, without regard to case: a repeat refreshes the figures of
    // its row, while files with the same name in different folders get rows of their own.
    for (int i = 0; i < risky_.GetItemCount() && row < 0; ++i)
        if (EqualsIgnoringCase(risky_.GetItemText(i, kRiskyPath), file)) row = i;
    if (row < 0) row = risky_.InsertItem(FileNameOf(file).c_str());
    if (row < 0) return;
    // The fractions are shown as percentages with one decimal, so 0.034 becomes 3.4%.
    risky_.SetItemText(row, kRiskyVellox, FormatWide(L"%.1f%%", index * 100).c_str());
    risky_.SetItemText(row, kRiskyOwnership, FormatWide(L"%.1f%%", ownership * 100).c_str());
    risky_.SetItemText(row, kRiskyPath, file.c_str());
    riskyTitle_.SetLabelText(FormatWide(kRiskyTitleCount, risky_.GetItemCount()).c_str());
}

void CCloudGlobalAffixPage::SetAdvanceRatio(int newer, int older) {
    // The arguments are percentages that together must not exceed 100, as the share of equal
    // systems is what remains: newer 20 and older 50 give 30, 50 and 20, in the order of
    // kPieColours.
    const int values[3] = {100 - newer - older, older, newer};
    pie_.SetData(values, kPieColours, 3);
    tipLine_.SetText(FormatWide(L"目前有[%d%%]的人比您的WINDOWS系统先进！", newer).c_str());
    // The values are set with or without a window; the repaint needs one.
    if (pie_.m_hWnd) pie_.InvalidateRect(nullptr, TRUE);
    if (tipLine_.m_hWnd) tipLine_.InvalidateRect(nullptr, TRUE);
}

// ---- commands -----------------------------------------------------------------------------

std::wstring CCloudGlobalAffixPage::SelectedRiskyText(int column) const {
    int row = risky_.GetSelectedIndex();
    // Without a selected row the text is empty, which the commands pass on or test for.
    return row < 0 ? std::wstring() : risky_.GetItemText(row, column);
}

LRESULT CCloudGlobalAffixPage::OnLocateFile(WORD, WORD, HWND, BOOL&) {
    ExploreFile(m_hWnd, currentPath_.c_str());
    return 0;
}

LRESULT CCloudGlobalAffixPage::OnShowOverview(WORD, WORD, HWND, BOOL&) {
    ShowReport(1);
    return 0;
}

LRESULT CCloudGlobalAffixPage::OnRiskyWebSearch(WORD, WORD, HWND, BOOL&) {
    OpenWebSearch(SelectedRiskyText(kRiskyName).c_str());
    return 0;
}

LRESULT CCloudGlobalAffixPage::OnRiskyLocate(WORD, WORD, HWND, BOOL&) {
    ExploreFile(m_hWnd, SelectedRiskyText(kRiskyPath).c_str());
    return 0;
}

LRESULT CCloudGlobalAffixPage::OnRiskyCloudScan(WORD, WORD, HWND, BOOL&) {
    std::wstring path = SelectedRiskyText(kRiskyPath);
    // With no row selected there is no path, and nothing is handed over.
    if (!path.empty()) CurrentShellEffects().handOverToCloudScan(path.c_str());
    return 0;
}

// ---- layout and painting ------------------------------------------------------------------

void CCloudGlobalAffixPage::Place(HWND window, int left, int top, int right, int bottom) {
    // Takes edges and turns them into a size. The stacking order and the active window stay as
    // they are, and windows not yet created are skipped.
    if (window && ::IsWindow(window))
        ::SetWindowPos(window, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCloudGlobalAffixPage::UpdateLayout() {
    RECT c;
    GetClientRect(&c);
    const int x0 = c.left + 5, y0 = c.top + 2, R = c.right, B = c.bottom;
    // The controls of all three reports are placed, hidden ones included, so ShowReport needs no
    // new layout. Their areas overlap, which works because one report is visible at a time.
    Place(picture1_, x0, y0, x0 + 18, y0 + 18);
    Place(title_, x0 + 26, y0 + 3, R, y0 + 18);
    Place(engines_, x0, y0 + 21, R, B);
    Place(suspicion_, x0 + 2, y0 + 24, x0 + 122, y0 + 46);
    Place(time_, x0 + 2, y0 + 46, R - 100, y0 + 66);
    Place(locate_, R - 100, y0 + 19, R - 20, y0 + 40);
    Place(overview_, R - 100, y0 + 41, R - 20, y0 + 62);
    Place(fileResults_, x0, y0 + 67, R, B);
    Place(tipLine_, 180, y0 + 23, 280, y0 + 83);
    Place(pie_, 20, y0 + 18, 160, y0 + 158);
    // With the client area starting at 0 the legends stand at 95, 115 and 135, each 20 high,
    // beside the pie.
    for (int k = 0; k < 3; ++k) Place(legends_[k], 180, y0 + 93 + 20 * k, 280, y0 + 113 + 20 * k);
    Place(picture2_, x0, y0 + 165, x0 + 18, y0 + 183);
    Place(riskyTitle_, x0 + 26, y0 + 167, R, y0 + 185);
    Place(risky_, x0, y0 + 186, R, B);
}

void CCloudGlobalAffixPage::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT c;
    GetClientRect(&c);
    ::FillRect(dc, &c, ::GetSysColorBrush(COLOR_WINDOW));
    HBRUSH line = ::CreateSolidBrush(kLine);
    RECT left = {c.left, c.top, c.left + 1, c.bottom};
    ::FillRect(dc, &left, line);
    if (type_ == 3) {
        // This line at 160 lies just under the pie, which ends there, and above the risky files'
        // heading at 167. A change to the offsets in UpdateLayout must be matched here.
        RECT divider = {c.left, c.top + 160, c.right, c.top + 161};
        ::FrameRect(dc, &divider, line);
    }
    ::DeleteObject(line);
}
