#include "shell/dui_directuix.h"

#include "shell/dui_pages.h"

#include <skins/dui.h>

#include <new>

namespace {

CDirectuixImpl g_aboutHost;
CDirectuixImpl g_newsHost;
CDirectuixImpl g_generalHost;
CDirectuixImpl g_advancedHost;

CDuiChildWndTemplate* NewPage(int kind) {
    switch (kind) {
        case kDuiPageAbout:
            return new (std::nothrow) CDuiHelpabout;
        case kDuiPageNews:
            return new (std::nothrow) CDuiHelpnews;
        case kDuiPageGeneral:
            return new (std::nothrow) CDuiOptionGeneral;
        case kDuiPageAdvanced:
            return new (std::nothrow) CDuiOpitonadvanced;
        default:
            return nullptr;
    }
}

constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

}  // namespace

CDirectuixImpl* DirectuixHost(int kind) {
    switch (kind) {
        case kDuiPageAbout:
            return &g_aboutHost;
        case kDuiPageNews:
            return &g_newsHost;
        case kDuiPageGeneral:
            return &g_generalHost;
        case kDuiPageAdvanced:
            return &g_advancedHost;
        default:
            return nullptr;
    }
}

BOOL CDirectuixImpl::PreTranslateMessage(MSG* message) {
    return CPaintManagerUI::TranslateMessage(message) ? TRUE : FALSE;
}

HRESULT CDirectuixImpl::Init(HINSTANCE instance, int kind) {
    if (initialized_) return S_OK;
    initialized_ = 1;
    InitializeSerializedList(&windows_);
    CPaintManagerUI::SetResourceInstance(instance);
    kind_ = kind;
    return S_OK;
}

HRESULT CDirectuixImpl::CreatePageWindow(HWND parent, HWND* page) {
    if (page) *page = nullptr;
    if (!IsRunning()) return E_FAIL;  // the list does not exist before Init or after Term
    CDuiChildWndTemplate* object = NewPage(kind_);
    if (!object) return E_FAIL;
    // A failed creation ends with the window's last message, which deletes the object.
    HWND window = object->Create(parent, nullptr, kPageStyle, 0);
    if (!window) return E_FAIL;
    if (page) *page = window;
    auto* entry = static_cast<PageEntry*>(GlobalAlloc(GMEM_FIXED, sizeof(PageEntry)));
    if (!entry) return E_FAIL;
    entry->page = window;
    entry->parent = parent;
    InsertAtTailOfSerializedList(&windows_, &entry->links);
    return S_OK;
}

void CDirectuixImpl::ClosePageWindow(HWND page) {
    if (page && IsWindow(page)) SendMessageW(page, WM_CLOSE, 0, 0);
}

void CDirectuixImpl::Term() {
    if (!initialized_ || terminated_) return;
    terminated_ = 1;
    LockSerializedList(&windows_);
    while (PLIST_ENTRY link = SlDequeueHead(&windows_)) {
        PageEntry* entry = CONTAINING_RECORD(link, PageEntry, links);
        if (IsWindow(entry->page)) SendMessageW(entry->page, WM_CLOSE, 0, 0);
        GlobalFree(entry);
    }
    UnlockSerializedList(&windows_);
    TerminateSerializedList(&windows_);
}

ULONG CDirectuixImpl::PageCount() { return IsRunning() ? CountOfSerializedList(&windows_) : 0; }
