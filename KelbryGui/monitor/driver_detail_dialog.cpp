#include "monitor/driver_detail_dialog.h"

#include <kelbrycore/kelbrycore.h>
#include <skins/skins.h>

#include "controls/detail_dialog_handlers.h"
#include "monitor/detail_dialog_texts.h"

CDriverDetailcontext& DriverDetailDialog() {
    // Lives for the whole run: nothing of it is torn down while the program ends.
    static CDriverDetailcontext* dialog = new CDriverDetailcontext();
    return *dialog;
}

void ShowDriverDetail(HWND parent, LPCWSTR name) {
    CDriverDetailcontext& dialog = DriverDetailDialog();
    if (dialog.m_hWnd == nullptr || !dialog.IsWindow()) {
        if (dialog.Create(parent) == nullptr) return;
    }
    dialog.SetService(name);
    ShowDetailDialogInFront(dialog.m_hWnd);
}

// If the dialog was never used, this constructs the object, and CloseForGood then finds neither
// bitmap nor window to release.
void CloseDriverDetailForGood() { DriverDetailDialog().CloseForGood(); }

CDriverDetailcontext::~CDriverDetailcontext() { ReleaseHeader(); }

LRESULT CDriverDetailcontext::OnInitDialog(UINT, WPARAM, LPARAM, BOOL& handled) {
    SetWindowLongPtrW(DWLP_USER, 100);
    SetWindowTextW(L"");
    // Must come before header_ is assigned, or the bitmap kept from an earlier window would lose
    // its last reference undeleted.
    ReleaseHeader();
    header_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_DRIVER_HEADER));
    separator_.SubclassWindow(GetDlgItem(IDC_DRIVER_SEPARATOR));
    bitmapControl_ = GetDlgItem(IDC_DRIVER_BITMAP);
    nameControl_ = GetDlgItem(IDC_DRIVER_NAME);

    // Host and list keep columns and tabs past their windows: each window gets new ones.
    const DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The list's window is a child of the host's, so the old list goes before the old host is
    // replaced.
    list_.reset();
    host_ = std::make_unique<CExtDetailTabbed>();
    host_->SetReflectNotifications(true);
    host_->SetTabStyles(0x4500);
    host_->Create(m_hWnd, ATL::CWindow::rcDefault, nullptr, childStyle);
    host_->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);

    RECT none = {0, 0, 0, 0};
    list_ = std::make_unique<CVistaListCtrl>();
    list_->CreateListWindow(*host_, none, nullptr, childStyle);
    list_->SetFocusSubItem(FALSE);
    list_->SetSingleSelect(TRUE);
    list_->SetItemHeight(8);
    list_->ShowHeader(FALSE);
    list_->SetBorder(TRUE);
    list_->AddColumn(L"名称", 150, -1, FALSE, kListCellText, kListAlignLeft);
    list_->AddColumn(L"内容", 400, -1, FALSE, kListCellText, kListAlignLeft);
    list_->SetColumnOption(1, 1);
    list_->SetBackgroundImage(static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_LIST_WATERMARK)));
    host_->AddTab(*list_, L"常规信息");

    // The host was created at a default position; this first call puts it where the template has
    // the placeholder.
    OnEndLayout();
    handled = FALSE;  // the layout engine builds the layout next
    return TRUE;
}

void CDriverDetailcontext::BuildLayout() {
    CDialogTemplateInfo* info = &GetTemplateInfo();
    // Offsets of 0 and ratios of 1.0 make this container cover the whole root, so the controls
    // below are anchored to the dialog's edges.
    auto* fill = new CLayoutContainer(info, GetRootContainer(), new CLayoutRuleAbsolute(0), new CLayoutRuleAbsolute(0),
                                      new CLayoutRuleRatio(1.0f), new CLayoutRuleRatio(1.0f));
    GetRootContainer()->AddChild(fill);
    const struct {
        UINT id;
        UINT anchors;
    } kControls[] = {
        {IDC_DRIVER_BITMAP, kAnchorLeft | kAnchorTop},
        {IDC_DRIVER_NAME, kAnchorLeft | kAnchorTop | kAnchorRight},
        {IDC_DRIVER_SEPARATOR, kAnchorLeft | kAnchorTop | kAnchorRight},
        {IDC_DRIVER_PAGES, kAnchorAll},
    };
    // Left, top and right together let a control grow in width alone, as the name and the
    // separator do; the page placeholder grows in both directions.
    for (const auto& c : kControls) fill->AddChild(new CLayoutControl(info, fill, c.id, c.anchors));
}

// Undoes the hiding done by the previous OnEndLayout, so the placeholder is visible again while
// the layout engine positions it.
void CDriverDetailcontext::OnBeginLayout() { ::ShowWindow(GetDlgItem(IDC_DRIVER_PAGES), SW_SHOW); }

// The page host takes the placeholder's place; the list blends the part of the watermark that
// lies under it.
void CDriverDetailcontext::OnEndLayout() {
    HWND placeholder = GetDlgItem(IDC_DRIVER_PAGES);
    if (placeholder == nullptr || !host_ || host_->m_hWnd == nullptr) return;
    RECT place;
    ::GetWindowRect(placeholder, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::ShowWindow(placeholder, SW_HIDE);
    host_->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(host_->m_hWnd);
    if (list_ && list_->m_hWnd != nullptr) {
        RECT part;
        list_->GetWindowRect(&part);
        OffsetRect(&part, 0, -part.top);
        list_->SetBackgroundImageRect(part);
    }
}

// The control may keep a copy of a bitmap with alpha instead of the bitmap itself; a copy it
// hands back is ours to delete.
void CDriverDetailcontext::ShowHeader() {
    if (bitmapControl_ == nullptr || header_ == nullptr) return;
    auto previous = reinterpret_cast<HBITMAP>(
        ::SendMessageW(bitmapControl_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(header_)));
    // STM_SETIMAGE returns the image shown before. On a repeated call that can be header_ itself,
    // which is still in use and must survive.
    if (previous != nullptr && previous != header_) DeleteObject(previous);
    ::InvalidateRect(bitmapControl_, nullptr, TRUE);
}

void CDriverDetailcontext::ReleaseHeader() {
    // The control has to let go of the bitmap before it is deleted, or it would go on drawing with
    // a dead handle. The IsWindow test covers a control whose dialog is already destroyed.
    if (bitmapControl_ != nullptr && ::IsWindow(bitmapControl_)) {
        auto shown = reinterpret_cast<HBITMAP>(::SendMessageW(bitmapControl_, STM_SETIMAGE, IMAGE_BITMAP, 0));
        if (shown != nullptr && shown != header_) DeleteObject(shown);
    }
    if (header_ != nullptr) DeleteObject(header_);
    // Clearing the handle allows repeated calls, which do occur: from OnInitDialog, CloseForGood
    // and the destructor.
    header_ = nullptr;
}

void CDriverDetailcontext::AddFact(LPCWSTR label, const std::wstring& value) {
    // The label goes into column 0 and the value into column 1; if the insertion fails, the fact
    // is left out.
    int row = list_->InsertItem(label);
    if (row >= 0) list_->SetItemText(row, 1, value.c_str());
}

void CDriverDetailcontext::SetService(LPCWSTR name) {
    if (m_hWnd == nullptr || !list_) return;
    list_->DeleteAllItems();
    PEX_SERVICE_ITEM item = name != nullptr ? exReferenceServiceItem(name) : nullptr;
    if (item == nullptr) return;
    ShowHeader();
    ::SetWindowTextW(nameControl_, rtlGetStringOrEmpty(item->Name));

    const wchar_t* path =
        item->ImagePath != nullptr && item->ImagePath->Length != 0 ? item->ImagePath->Buffer : nullptr;
    AddFact(L"显示名称:", TextOr(item->DisplayName));
    AddFact(L"描述:", TextOr(item->Description));
    VersionTexts version = ReadVersionTexts(path);
    AddFact(L"公司名称:", version.ok && !version.company.empty() ? version.company : kNotAvailable);
    AddFact(L"文件位置:", path != nullptr ? path : kNotAvailable);
    FileFactTexts facts = ReadFileFactTexts(path);
    AddFact(L"文件大小:", facts.size);
    AddFact(L"创建时间:", facts.created);
    AddFact(L"修改时间:", facts.modified);
    AddFact(L"访问时间:", facts.accessed);
    ObrtlDereferenceObject(item);
}

void CDriverDetailcontext::CloseForGood() {
    // Done while the window still exists, so the control can hand back a bitmap copy it may hold.
    ReleaseHeader();
    if (m_hWnd != nullptr && IsWindow()) DestroyWindow();
    // The child windows went with the dialog; without their handles a later ReleaseHeader sends no
    // message.
    bitmapControl_ = nameControl_ = nullptr;
}
