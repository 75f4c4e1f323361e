#include "cloud/engine_detail_dialog.h"

#include "app/cloud_handover.h"
#include "app/commands.h"
#include "app/verdict.h"
#include "app/shell_actions.h"
#include "controls/detail_dialog_handlers.h"
#include "res/global_scan_ids.h"

#include <skins/skins.h>

namespace {
constexpr LONG_PTR kDialogMark = 100;
}  // namespace

CCloudGlobalDetailContext::CCloudGlobalDetailContext() : CDialogLayout<CCloudGlobalDetailContext>(IDD) {}

void CCloudGlobalDetailContext::SetEngine(LPCWSTR name, LPCWSTR databaseTimeText) {
    engine_ = name ? name : L"";
    databaseTime_ = databaseTimeText ? databaseTimeText : L"";
}

void CCloudGlobalDetailContext::BuildLayout() {
    CDialogTemplateInfo* info = &GetTemplateInfo();
    CLayoutContainer* root = GetRootContainer();
    auto* fill = new CLayoutContainer(info, root, new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                      new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    root->AddChild(fill);
    fill->AddChild(new CLayoutControl(info, fill, IDC_ENGINE_DETAIL_TABS, kAnchorAll));
}

void CCloudGlobalDetailContext::OnBeginLayout() { ::ShowWindow(GetDlgItem(IDC_ENGINE_DETAIL_TABS), SW_SHOW); }

void CCloudGlobalDetailContext::OnEndLayout() {
    HWND placeholder = GetDlgItem(IDC_ENGINE_DETAIL_TABS);
    RECT r;
    ::GetWindowRect(placeholder, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::ShowWindow(placeholder, SW_HIDE);
    if (!tabs_.IsWindow()) return;
    tabs_.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(tabs_);
    if (list_.IsWindow()) {
        RECT screen;
        list_.GetWindowRect(&screen);
        ::OffsetRect(&screen, 0, -screen.top);
        list_.SetBackgroundImageRect(screen);
    }
}

LRESULT CCloudGlobalDetailContext::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    ::SetWindowLongPtrW(m_hWnd, DWLP_USER, kDialogMark);
    SetWindowText(L"");
    tabs_.SetReflectNotifications(true);
    tabs_.SetTabStyles(0x4500);
    RECT none = {0, 0, 0, 0};
    tabs_.Create(m_hWnd, none, nullptr, 0x56000000);
    tabs_.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);

    list_.CreateListWindow(tabs_, none, kListName, 0x56000000, 0, 0);
    list_.SetFocusSubItem(FALSE);
    list_.SetSingleSelect(TRUE);
    list_.SetItemHeight(8);
    list_.ShowHeader(TRUE);
    list_.SetBorder(TRUE);
    list_.AddColumn(L"文件名", 150);
    list_.AddColumn(L"病毒名称", 200);
    list_.AddColumn(L"路径", 200);
    list_.SetColumnOption(kColumnVirus, 1);
    list_.SetContextMenu(m_hWnd, IDR_MENU_ENGINEDETAIL);
    skins_EnableScrollbar(list_);
    tabs_.AddTab(list_, L"扫描报告");

    SetDlgItemText(IDC_ENGINE_DETAIL_NAME, engine_.c_str());
    SetDlgItemText(IDC_ENGINE_DETAIL_TIME, databaseTime_.c_str());
    for (const EngineResultRecord& finding : findings_) {
        int row = list_.InsertItem(GetFileNamePart(finding.path.c_str()));
        if (row < 0) continue;
        list_.SetItemText(row, kColumnVirus, finding.virus.c_str());
        list_.SetItemText(row, kColumnPath, finding.path.c_str());
    }
    OnEndLayout();
    handled = FALSE;  // the layout engine builds its tree next
    return TRUE;
}

LRESULT CCloudGlobalDetailContext::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    EndDialog(IDCANCEL);
    if (HWND main = GetMainWindow()) ::ShowWindow(main, SW_SHOW);
    return 0;
}

std::wstring CCloudGlobalDetailContext::SelectedText(int column) const {
    int row = list_.GetSelectedIndex();
    return row < 0 ? std::wstring() : list_.GetItemText(row, column);
}

// Every command counts as handled, so that Esc and Enter leave the dialog open.
LRESULT CCloudGlobalDetailContext::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    switch (LOWORD(wParam)) {
        case ID_ENGINEDETAIL_SEARCH_FILE:
            OpenWebSearch(SelectedText(kColumnFile).c_str());
            break;
        case ID_ENGINEDETAIL_SEARCH_VIRUS:
            OpenWebSearch(SelectedText(kColumnVirus).c_str());
            break;
        case ID_ENGINEDETAIL_LOCATE_FILE:
            ExploreFile(m_hWnd, SelectedText(kColumnPath).c_str());
            break;
        default:
            break;
    }
    return 0;
}
