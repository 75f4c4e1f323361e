#include "cloud/cloud_history_detail_dialog.h"

#include "app/verdict.h"
#include "cloud/cloud_scan_list_ctrl.h"
#include "controls/detail_dialog_handlers.h"
#include "controls/list_columns.h"

#include <skins/skins.h>

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x56000000
constexpr LONG_PTR kDialogUserWord = 100;

const ListColumnEntry kDetailColumns[CCloudScanHisDetailCxtctrl::kColumnCount] = {
    {L"杀毒引擎名称", 125},
    {L"病毒库时间", 125},
    {L"最后更新时间", 125},
    {L"扫描结果", 100, false, kListCellCustom},
};

}  // namespace

// ---- the engine list ------------------------------------------------------------------------

void CCloudScanHisDetailCxtctrl::InitColumns() {
    SetItemHeight(8);
    SetFocusSubItem(TRUE);
    SetSingleSelect(TRUE);
    SetBorder(TRUE);
    AddColumns(*this, kDetailColumns);
    if (IsWindow()) skins_EnableScrollbar(m_hWnd);
}

COLORREF CCloudScanHisDetailCxtctrl::ResultColor(const std::wstring& text) {
    if (text == kScanResultClean) return RGB(0, 0x78, 0);
    if (text == kScanResultScanning) return RGB(0, 0, 0);
    return RGB(255, 0, 0);
}

void CCloudScanHisDetailCxtctrl::DrawCustomCell(HDC dc, int row, int position, const RECT& cell) {
    const int column = GetColumnIndex(position);
    if (column != kColumnResult) return;
    DrawCellTextInColour(dc, row, column, cell, ResultColor(GetItemText(row, column)),
                         DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- the dialog -----------------------------------------------------------------------------

CCloudHistoryDetailContext::~CCloudHistoryDetailContext() { ReleaseShownResults(); }

void CCloudHistoryDetailContext::ReleaseShownResults() {
    ObrtlDereferenceObject(shownResults_);
    shownResults_ = nullptr;
}

void CCloudHistoryDetailContext::BuildLayout() {
    CDialogTemplateInfo* info = &GetTemplateInfo();
    CLayoutContainer* root = GetRootContainer();
    auto* all = new CLayoutContainer(info, root, new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                     new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    root->AddChild(all);
    auto* left = new CLayoutContainer(info, all, new CLayoutRuleRatio(0.0f), new CLayoutRuleAbsolute(0),
                                      new CLayoutRuleRatio(0.49f), new CLayoutRuleRatio(0.2f));
    all->AddChild(left);
    left->AddChild(new CLayoutControl(info, left, IDC_CLOUDHISTORY_NAME_LABEL, kAnchorLeft | kAnchorTop));
    left->AddChild(new CLayoutControl(info, left, IDC_CLOUDHISTORY_NAME, kAnchorLeft | kAnchorTop | kAnchorRight));
    auto* right = new CLayoutContainer(info, all, new CLayoutRuleRatio(0.51f), new CLayoutRuleAbsolute(0),
                                       new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(0.2f));
    all->AddChild(right);
    right->AddChild(new CLayoutControl(info, right, IDC_CLOUDHISTORY_TIME_LABEL, kAnchorLeft | kAnchorTop));
    right->AddChild(new CLayoutControl(info, right, IDC_CLOUDHISTORY_TIME, kAnchorLeft | kAnchorTop | kAnchorRight));
    all->AddChild(new CLayoutControl(info, all, IDC_CLOUDHISTORY_TABS, kAnchorAll));
}

LRESULT CCloudHistoryDetailContext::OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    ::SetWindowLongPtrW(m_hWnd, DWLP_USER, kDialogUserWord);
    SetWindowText(L"");
    nameEdit_ = GetDlgItem(IDC_CLOUDHISTORY_NAME);
    timeEdit_ = GetDlgItem(IDC_CLOUDHISTORY_TIME);
    tabs_.Create(m_hWnd, rcDefault, nullptr, kChildStyle);
    if (tabs_.IsWindow()) {
        tabs_.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
        list_.CreateListWindow(tabs_.m_hWnd, rcDefault, nullptr, kChildStyle);
        list_.InitColumns();
        tabs_.AddTab(list_.m_hWnd, L"详细信息");
    }
    OnEndLayout();
    // The layout engine builds its tree here rather than after this handler, so that growing
    // to the smallest size below is laid out.
    BOOL layoutHandled = TRUE;
    CDialogLayout<CCloudHistoryDetailContext>::OnInitDialog(message, wParam, lParam, layoutHandled);
    GrowToSmallestSize();
    handled = TRUE;
    return TRUE;
}

void CCloudHistoryDetailContext::OnBeginLayout() { ::ShowWindow(GetDlgItem(IDC_CLOUDHISTORY_TABS), SW_SHOW); }

void CCloudHistoryDetailContext::OnEndLayout() {
    HWND placeholder = GetDlgItem(IDC_CLOUDHISTORY_TABS);
    if (!placeholder || !tabs_.IsWindow()) return;
    RECT rect;
    ::GetWindowRect(placeholder, &rect);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    ::ShowWindow(placeholder, SW_HIDE);
    tabs_.SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(tabs_.m_hWnd);
}

// The template is a little smaller than the dialog may be dragged to: it opens at that size.
void CCloudHistoryDetailContext::GrowToSmallestSize() {
    RECT window;
    GetWindowRect(&window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    if (width >= kDetailDialogMinWidth && height >= kDetailDialogMinHeight) return;
    const int grownWidth = width < kDetailDialogMinWidth ? kDetailDialogMinWidth : width;
    const int grownHeight = height < kDetailDialogMinHeight ? kDetailDialogMinHeight : height;
    SetWindowPos(nullptr, window.left - (grownWidth - width) / 2, window.top - (grownHeight - height) / 2, grownWidth,
                 grownHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCloudHistoryDetailContext::SetTrackItem(CloudsecTrackItem* item) {
    if (!item) return;
    PMX_LIST results = schedReferenceTrackItemResults(item);
    const std::wstring path = rtlGetStringOrEmpty(item->Path);
    // The rows stay only while they show this file's current results: a rescan brings a new list.
    if (path == currentPath_ && results == shownResults_) {
        ObrtlDereferenceObject(results);
        if (IsWindow()) ShowWindow(SW_SHOW);
        return;
    }
    ReleaseShownResults();
    shownResults_ = results;
    list_.ResetItems();
    currentPath_ = path;
    if (nameEdit_) ::SetWindowTextW(nameEdit_, rtlGetStringOrEmpty(item->BaseName));
    if (timeEdit_) ::SetWindowTextW(timeEdit_, FormatUtcTimeText(static_cast<UINT32>(item->LastQueryTime)));
    if (!results) return;
    for (ULONG i = 0; i < results->Count; ++i) {
        const auto* result = static_cast<const CloudsecResultItem*>(results->Items[i]);
        if (!result) continue;
        const CloudsecAntiItem* engine = result->Engine;
        int row = list_.InsertItem(engine ? rtlGetStringOrEmpty(engine->EngineName) : L"", -1);
        if (row < 0) continue;
        if (engine) {
            list_.SetItemText(row, CCloudScanHisDetailCxtctrl::kColumnDatabaseTime,
                              FormatEngineTime(engine->DatabaseTime).c_str());
            list_.SetItemText(row, CCloudScanHisDetailCxtctrl::kColumnLastUpdate,
                              FormatEngineTime(engine->LastUpdateTime).c_str());
        }
        LPCWSTR text = rtlGetStringOrEmpty(result->ResultText);
        list_.SetItemText(row, CCloudScanHisDetailCxtctrl::kColumnResult,
                          IsCleanResultText(text) ? kScanResultClean : text);
    }
    if (list_.IsWindow()) list_.Invalidate();
}
