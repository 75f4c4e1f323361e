#include "cloud/cloudscan_frame.h"

#include "app/cloud_handover.h"
#include "app/messages.h"
#include "cloud/global_scan_page.h"

#include <new>
#include <vector>

namespace {
constexpr DWORD kHostStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x56000000
const FORMATETC kDropFormat = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}  // namespace

HWND CreateCloudscanFrame(HWND tabHost) {
    auto* frame = new (std::nothrow) CCloudscanFrame;
    if (!frame) return nullptr;
    HWND window = frame->Create(tabHost, ATL::CWindow::rcDefault, nullptr, 0, WS_EX_ACCEPTFILES);
    if (!window) delete frame;  // a frame that never became a window is still ours
    return window;
}

LRESULT CCloudscanFrame::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) loop->AddMessageFilter(this);
    tabHost_.Create(m_hWnd, rcDefault, nullptr, kHostStyle);
    // Without the host the frame still opens, but empty. UpdateLayout, DisplayPage and
    // OnOtherCommand test the host for this reason.
    if (!tabHost_.IsWindow()) return 0;
    tabHost_.ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    tabHost_.KeepTabsHidden(true);

    AddPage(scanPage_.Create(tabHost_.m_hWnd, rcDefault), kScanPageName);
    // The result is remembered so that OnDestroy revokes only a registration that succeeded.
    if (scanPage_.IsWindow()) dropRegistered_ = SUCCEEDED(RegisterDragDrop(scanPage_.m_hWnd, this));
    AddPage(historyPage_.Create(tabHost_.m_hWnd, rcDefault), kHistoryPageName);
    globalPage_ = CreateCloudGlobalScanPage(tabHost_.m_hWnd);
    AddPage(globalPage_, kGlobalPageName);
    // The frame opens on the global scan; until that page exists, on the single-file scan,
    // whose ribbon item the main window then marks.
    DisplayPage(globalPage_ ? globalPage_ : scanPage_.m_hWnd);
    // Posted rather than sent, so the main window handles it after the creation of this frame has
    // returned.
    if (!globalPage_) ::PostMessageW(GetAncestor(m_hWnd, GA_ROOT), UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_SCAN, 0);
    return 0;
}

void CCloudscanFrame::AddPage(HWND page, LPCWSTR name) {
    // A page that failed to be created is left out, and the remaining pages still get their tabs.
    if (!page || !::IsWindow(page)) return;
    tabHost_.AddTab(page, name);
    tabHost_.KeepTabsHidden(true);
}

LRESULT CCloudscanFrame::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The page still exists here; the drop target must be gone before the frame deletes itself.
    if (dropRegistered_ && scanPage_.IsWindow()) RevokeDragDrop(scanPage_.m_hWnd);
    dropRegistered_ = false;
    // The lookup goes by the current thread, so it finds the loop of OnCreate because a window is
    // created and destroyed on the same thread.
    if (WTL::CMessageLoop* loop = WTL::CAppModule::FindMessageLoop()) loop->RemoveMessageFilter(this);
    handled = FALSE;
    return 0;
}

void CCloudscanFrame::UpdateLayout() {
    if (!tabHost_.IsWindow()) return;
    RECT client;
    GetClientRect(&client);
    tabHost_.SetWindowPos(nullptr, &client, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCloudscanFrame::DisplayPage(HWND page) {
    if (!page || !::IsWindow(page) || !tabHost_.IsWindow()) return;
    tabHost_.DisplayTab(page, false);
    tabHost_.KeepTabsHidden(true);
}

LRESULT CCloudscanFrame::OnShowPage(WORD, WORD id, HWND, BOOL&) {
    switch (id) {
        case ID_VIEW_CLOUD_GLOBAL_SCAN:
            DisplayPage(globalPage_);
            break;
        case ID_VIEW_CLOUD_SCAN:
            DisplayPage(scanPage_.m_hWnd);
            break;
        case ID_VIEW_CLOUD_HISTORY:
            DisplayPage(historyPage_.m_hWnd);
            break;
        default:
            break;
    }
    return 0;
}

// The message map tests the three page commands first, so they do not get here; other commands go
// on to the tab host.
LRESULT CCloudscanFrame::OnOtherCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    return tabHost_.IsWindow() ? tabHost_.SendMessage(message, wParam, lParam) : 0;
}

// ---- dropped files --------------------------------------------------------------------------

void CCloudscanFrame::HandOverDroppedFiles(HDROP drop) {
    // The index 0xFFFFFFFF asks for the number of files. The handle stays the caller's:
    // OnDropFiles ends it with DragFinish, Drop with ReleaseStgMedium, so freeing it here would
    // free it twice.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = count; i-- > 0;) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0) continue;
        // The length leaves out the terminating null, so a path of 300 characters needs 301 units.
        // A second call that copies another length means an incomplete path, and that file is
        // skipped.
        std::vector<wchar_t> path(length + 1, L'\0');
        if (DragQueryFileW(drop, i, path.data(), length + 1) != length) continue;
        HandOverPathToCloudScan(path.data());
    }
}

LRESULT CCloudscanFrame::OnDropFiles(UINT, WPARAM wParam, LPARAM, BOOL&) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    HandOverDroppedFiles(drop);
    DragFinish(drop);
    return 0;
}

bool CCloudscanFrame::HoldsFiles(IDataObject* data) {
    // QueryGetData takes a non-const pointer, hence the copy. It only asks whether the format is
    // offered and fetches no data.
    FORMATETC format = kDropFormat;
    return data && data->QueryGetData(&format) == S_OK;
}

STDMETHODIMP CCloudscanFrame::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The effect is ours to choose: a copy when files come, else none. Echoing the source's
// allowed effects could tell a move-only source to delete the file.
STDMETHODIMP CCloudscanFrame::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    dragHoldsFiles_ = HoldsFiles(data);
    if (effect) *effect = dragHoldsFiles_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

// OLE passes no data object here, so the answer found by DragEnter is used again.
STDMETHODIMP CCloudscanFrame::DragOver(DWORD, POINTL, DWORD* effect) {
    if (effect) *effect = dragHoldsFiles_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
}

STDMETHODIMP CCloudscanFrame::DragLeave() {
    dragHoldsFiles_ = false;
    return S_OK;
}

STDMETHODIMP CCloudscanFrame::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    // No DragLeave follows a drop, so the remembered answer is cleared here and the data is asked
    // afresh.
    dragHoldsFiles_ = false;
    if (effect) *effect = DROPEFFECT_NONE;
    if (!HoldsFiles(data)) return S_OK;
    FORMATETC format = kDropFormat;
    STGMEDIUM medium = {};
    if (data->GetData(&format, &medium) != S_OK) return S_OK;
    // Reports a copy only when the files came in the requested form. The medium is released either
    // way, and only after the paths have been read from it.
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        if (effect) *effect = DROPEFFECT_COPY;
        HandOverDroppedFiles(static_cast<HDROP>(medium.hGlobal));
    }
    ReleaseStgMedium(&medium);
    return S_OK;
}
