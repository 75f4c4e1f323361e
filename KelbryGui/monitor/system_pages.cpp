// The system frame's factories for the services, drivers and history pages.
#include "monitor/system_pages.h"

#include "monitor/driver_list_view.h"
#include "monitor/proc_history_view.h"
#include "monitor/service_item_cache.h"
#include "monitor/service_list_view.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// A page made on the heap owns itself once its window exists; a page whose window could not
// be made is deleted here.
template <class Page>
HWND CreateServicePage(HWND parent) {
    auto* page = new Page();
    HWND window = page->Create(parent, ATL::CWindow::rcDefault, Page::kPageName, kPageStyle);
    if (window == nullptr) delete page;
    return window;
}

}  // namespace

HWND CreateServiceListPage(HWND parent) { return CreateServicePage<CServiceListView>(parent); }
HWND CreateDriverListPage(HWND parent) { return CreateServicePage<CDriverListView>(parent); }

HWND CreateProcHistoryPage(HWND parent) {
    auto* page = new CProcHistoryView();
    RECT none = {0, 0, 0, 0};
    HWND window = page->CreateListWindow(parent, none, L"proc_history_list_view", kPageStyle);
    if (window == nullptr) {
        delete page;
        return nullptr;
    }
    page->InitColumns();
    return window;
}

void InitServiceItemCache() { ServiceItemCacheCreate(); }
void FreeServiceItemCache() { ServiceItemCacheDestroy(); }
