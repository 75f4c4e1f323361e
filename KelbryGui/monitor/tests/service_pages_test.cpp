// The services and drivers pages over real service items: which rows each page shows, the
// check box, the shared cache entry on removal, the observers, the menus and their commands,
// and the driver detail dialog on a real driver.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>
#include <platform_screenshot.h>

#include <memory>
#include <set>

#include "app/process_actions.h"
#include "monitor/driver_detail_dialog.h"
#include "monitor/driver_list_view.h"
#include "monitor/service_list_view.h"
#include "monitor/system_pages.h"
#include "res/resource.h"
#include "shell/run.h"
#include "system_pages_test_support.h"

using namespace system_pages_test;

namespace {

// Only the exact running state counts. A service that is paused or still starting is treated like
// a stopped one and belongs to the rows that need the check box.
bool Running(PEX_SERVICE_ITEM item) { return item->State == SERVICE_RUNNING; }

class GuiServicePages : public ServicePagesSuite {
protected:
    void SetUp() override {
        InitServiceItemCache();
        services_ = new CServiceListView();
        drivers_ = new CDriverListView();
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        ASSERT_NE(services_->Create(host_.Window(), RECT{0, 0, 880, 250}, nullptr, style), nullptr);
        ASSERT_NE(drivers_->Create(host_.Window(), RECT{0, 260, 880, 510}, nullptr, style), nullptr);
        windows_[0] = services_->m_hWnd;
        windows_[1] = drivers_->m_hWnd;
        live_ = ServiceItemCacheLiveEntries();
    }
    void TearDown() override {
        // The pages delete themselves with their windows (some tests destroy them earlier).
        for (HWND window : windows_)
            if (IsWindow(window)) DestroyWindow(window);
        FreeServiceItemCache();
    }
    // Both pages hear every service event, the services page first.
    void Deliver(UINT_PTR action, PEX_SERVICE_ITEM item) {
        ObserverEvent event = ServiceEvent(action, item);
        ServiceListObserverProc(&event);
        DriverListObserverProc(&event);
    }
    void AddAll() {
        for (PEX_SERVICE_ITEM item : items_.All()) Deliver(SCHED_ACTION_ADDED, item);
    }
    static std::multiset<std::wstring> Names(const CServiceRowList& list) {
        std::multiset<std::wstring> names;
        for (int row = 0; row < list.GetItemCount(); ++row) names.insert(list.GetItemText(row, 0));
        return names;
    }
    template <class Match>
    std::multiset<std::wstring> NamesOf(Match match) const {
        std::multiset<std::wstring> names;
        for (PEX_SERVICE_ITEM item : items_.All())
            if (match(item)) names.insert(rtlGetStringOrEmpty(item->Name));
        return names;
    }
    void Select(CServiceRowList& list, int row) { list.SelectItem(row, 1, 0); }

    ServiceItems items_;
    HostWindow host_;
    CServiceListView* services_ = nullptr;
    CDriverListView* drivers_ = nullptr;
    // Window handles for TearDown, services page first. They may be stale by then.
    HWND windows_[2] = {nullptr, nullptr};
    LONG live_ = 0;
};

TEST_F(GuiServicePages, EachPageShowsItsRunningItemsAndTheCheckBoxAddsTheOthers) {
    auto service = [](PEX_SERVICE_ITEM s) { return !ServiceItems::IsDriver(s); };
    ASSERT_GT(items_.Count([&](PEX_SERVICE_ITEM s) { return service(s) && Running(s); }), 0u);
    ASSERT_GT(items_.Count([](PEX_SERVICE_ITEM s) { return ServiceItems::IsDriver(s) && Running(s); }), 0u);
    AddAll();
    EXPECT_EQ(Names(services_->List()), NamesOf([&](PEX_SERVICE_ITEM s) { return service(s) && Running(s); }));
    EXPECT_EQ(Names(drivers_->List()),
              NamesOf([](PEX_SERVICE_ITEM s) { return ServiceItems::IsDriver(s) && Running(s); }));

    services_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    EXPECT_EQ(SendMessageW(services_->CheckBox(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Names(services_->List()), NamesOf(service));
    drivers_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    EXPECT_EQ(Names(drivers_->List()), NamesOf(ServiceItems::IsDriver));
    services_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    EXPECT_EQ(Names(services_->List()), NamesOf([&](PEX_SERVICE_ITEM s) { return service(s) && Running(s); }));
    // Rows are rebuilt in the order the items were added.
    EXPECT_EQ(services_->List().EntryAt(0)->item,
              items_.Find([&](PEX_SERVICE_ITEM s) { return service(s) && Running(s); }));
}

TEST_F(GuiServicePages, ServiceRowsReadTheItemAndItsOwningProcess) {
    AddAll();
    CServiceListctrl& list = services_->List();
    int owned = 0;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        PEX_SERVICE_ITEM item = list.EntryAt(row)->item;
        EXPECT_EQ(list.GetItemText(row, 1), rtlGetStringOrEmpty(item->DisplayName));
        EXPECT_EQ(list.GetItemText(row, 2), svcGetServiceTypeString(item->Type));
        EXPECT_EQ(list.GetItemText(row, 3), L"运行");
        EXPECT_EQ(list.GetItemText(row, 4), svcGetServiceStartTypeString(item->StartType));
        EXPECT_EQ(list.GetItemText(row, 6), rtlGetStringOrEmpty(item->Description));
        PEX_PROCESS_ITEM process = item->ProcessId ? exReferenceProcessItem(item->ProcessId) : nullptr;
        if (process != nullptr && process->ProcessName != nullptr) {
            EXPECT_EQ(list.GetItemText(row, 5), rtlGetString(process->ProcessName) + std::wstring(L"[") +
                                                    std::to_wstring(item->ProcessId) + L"]");
            ++owned;
        } else {
            EXPECT_EQ(list.GetItemText(row, 5), L"");
        }
        ObrtlDereferenceObject(process);
    }
    EXPECT_GT(owned, 0) << "no running service with an owning process";
}

TEST_F(GuiServicePages, DriverRowsKeepThePathOfRunningDriversAndJudgeOnlyThose) {
    // The box is checked before the items arrive, so rows of stopped drivers come in through the
    // add event and not through a rebuild of the list.
    drivers_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    AddAll();
    CDriverListctrl& list = drivers_->List();
    ASSERT_GT(list.GetItemCount(), 0);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        PEX_SERVICE_ITEM item = list.EntryAt(row)->item;
        if (Running(item)) {
            // The path column depends on the state: a running driver shows its image path, while
            // any other shows the text "0", even if the item has a path.
            EXPECT_EQ(list.GetItemText(row, 6), rtlGetStringOrEmpty(item->ImagePath));
            EXPECT_EQ(list.VerdictText(row), L"查询中");  // no rating without the scheduling core
        } else {
            EXPECT_EQ(list.GetItemText(row, 6), L"0");
            // A driver that is not running gets this fixed text at once, without waiting for a
            // rating.
            EXPECT_EQ(list.VerdictText(row), L"安全");
        }
        EXPECT_EQ(list.GetItemText(row, 5), rtlGetStringOrEmpty(item->Description));
    }
}

// The services page handles a removal first and takes the entry out of the cache; the drivers
// page still finds and deletes its row, and only then is the entry freed.
TEST_F(GuiServicePages, ARemovedDriverLeavesTheDriversPageAfterTheServicesPageDroppedItsEntry) {
    // One running item of each kind is enough: running items appear without touching the check
    // box.
    PEX_SERVICE_ITEM driver = items_.Find([](PEX_SERVICE_ITEM s) { return ServiceItems::IsDriver(s) && Running(s); });
    PEX_SERVICE_ITEM service = items_.Find([](PEX_SERVICE_ITEM s) { return !ServiceItems::IsDriver(s) && Running(s); });
    ASSERT_TRUE(driver && service);
    Deliver(SCHED_ACTION_ADDED, driver);
    Deliver(SCHED_ACTION_ADDED, service);
    ASSERT_EQ(drivers_->List().GetItemCount(), 1);
    ASSERT_EQ(services_->List().GetItemCount(), 1);
    // Two items were delivered to two pages each, yet there are only two entries, because both
    // observers share one entry per item.
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 2);

    // Sent to each observer separately, so the state between the two can be checked.
    ObserverEvent removed = ServiceEvent(SCHED_ACTION_REMOVED, driver);
    ServiceListObserverProc(&removed);
    EXPECT_EQ(ServiceItemCacheFind(driver), nullptr);
    ASSERT_EQ(drivers_->List().GetItemCount(), 1);
    EXPECT_EQ(drivers_->List().EntryAt(0)->item, driver);  // still readable
    // The cache has let go of the driver's entry, but the drivers page's row still holds it. The
    // count stays at two until that row is deleted, then falls to one.
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 2);
    DriverListObserverProc(&removed);
    EXPECT_EQ(drivers_->List().GetItemCount(), 0);
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_ + 1);

    // The same item reported again gets a new entry and a new row.
    Deliver(SCHED_ACTION_ADDED, driver);
    EXPECT_EQ(drivers_->List().GetItemCount(), 1);
    // Destroying the pages gives every row's reference back.
    services_->DestroyWindow();
    // With the rows gone, only the cache's own references remain, and freeing the cache brings the
    // count back to the baseline.
    drivers_->DestroyWindow();
    FreeServiceItemCache();
    EXPECT_EQ(ServiceItemCacheLiveEntries(), live_);
}

TEST_F(GuiServicePages, ObserversReachOnlyALivePageAndOnlyWithServiceEvents) {
    PEX_SERVICE_ITEM service = items_.Find([](PEX_SERVICE_ITEM s) { return !ServiceItems::IsDriver(s) && Running(s); });
    ASSERT_NE(service, nullptr);
    ObserverEvent wrong = ServiceEvent(SCHED_ACTION_ADDED, service);
    // The event is valid except for its category, so the category alone must make the observer
    // ignore it.
    wrong.Category = SCHED_CATEGORY_PROCESS;
    ServiceListObserverProc(&wrong);
    ServiceListObserverProc(nullptr);
    EXPECT_EQ(services_->List().GetItemCount(), 0);
    EXPECT_EQ(ServiceListPageWindow(), services_->m_hWnd);

    services_->DestroyWindow();
    EXPECT_EQ(ServiceListPageWindow(), nullptr);
    ObserverEvent added = ServiceEvent(SCHED_ACTION_ADDED, service);
    ServiceListObserverProc(&added);  // nothing to reach, nothing cached
    // An entry here would mean the observer filled the cache before checking that a page exists,
    // leaving an entry with no row behind it.
    EXPECT_EQ(ServiceItemCacheFind(service), nullptr);
}

TEST_F(GuiServicePages, GoToProcessSelectsTheOwnerThroughTheMainWindow) {
    AddAll();
    // Stopped services are needed too, since they are the likely ones to have no process id.
    services_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    CServiceListctrl& list = services_->List();
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MENU_SERVICE));
    ASSERT_NE(menu, nullptr);
    int owned = -1, unowned = -1;
    // The conditional picks which variable receives the row, so each ends up with the last row of
    // its kind, or -1 if there was none.
    for (int row = 0; row < list.GetItemCount(); ++row)
        (list.EntryAt(row)->item->ProcessId != 0 ? owned : unowned) = row;
    ASSERT_GE(owned, 0);
    ASSERT_GE(unowned, 0);

    Select(list, unowned);
    PrepareServiceMenu(GetSubMenu(menu, 0), list.SelectedEntry());
    EXPECT_TRUE(GetMenuState(menu, ID_SERVICE_GOTO_PROCESS, MF_BYCOMMAND) & MF_GRAYED);
    // The command is sent although the item is greyed. Greying only affects the menu, so the
    // handler must check for an owner itself.
    services_->SendMessageW(WM_COMMAND, ID_SERVICE_GOTO_PROCESS, 0);
    EXPECT_TRUE(host_.selections.empty());

    Select(list, owned);
    PrepareServiceMenu(GetSubMenu(menu, 0), list.SelectedEntry());
    // GetMenuState returns -1 for an id that is not in the menu, which has the grey bit set. This
    // check therefore also proves that the item exists.
    EXPECT_FALSE(GetMenuState(menu, ID_SERVICE_GOTO_PROCESS, MF_BYCOMMAND) & MF_GRAYED);
    services_->SendMessageW(WM_COMMAND, ID_SERVICE_GOTO_PROCESS, 0);
    ASSERT_EQ(host_.selections.size(), 1u);
    // The main window is asked for the process list view first and the process id second.
    EXPECT_EQ(host_.selections[0].first, static_cast<WPARAM>(ID_VIEW_PROCESS_LIST));
    EXPECT_EQ(host_.selections[0].second, static_cast<LPARAM>(list.EntryAt(owned)->item->ProcessId));
    DestroyMenu(menu);
}

TEST_F(GuiServicePages, WebSearchesGoThroughTheEncodingAddressBuilder) {
    RecordedActions actions;
    AddAll();
    services_->SendMessageW(WM_COMMAND, ID_SERVICE_WEB_SEARCH, 0);  // no selection: nothing
    EXPECT_TRUE(actions.addresses.empty());
    for (CServiceRowList* list :
         {static_cast<CServiceRowList*>(&services_->List()), static_cast<CServiceRowList*>(&drivers_->List())}) {
        Select(*list, 0);
        const std::wstring text = list->GetItemText(0, 0) + L" " + list->GetItemText(0, 1);
        HWND page = list->GetParent();
        SendMessageW(page, WM_COMMAND, page == services_->m_hWnd ? ID_SERVICE_WEB_SEARCH : ID_DRIVER_WEB_SEARCH, 0);
        ASSERT_FALSE(actions.addresses.empty());
        EXPECT_EQ(actions.addresses.back(), BuildWebSearchAddress(text.c_str()));
        EXPECT_NE(actions.addresses.back().find(L"%20"), std::wstring::npos);
    }
}

// A driver item as Kelbrycore would give it, without an image path.
struct PathlessDriver {
    // A counted object and not a plain struct, because cache entries and rows keep references to
    // items. Zeroing leaves ImagePath null, which is the case under test.
    PathlessDriver() {
        ObrtlCreateObject(reinterpret_cast<PVOID*>(&item), sizeof(EX_SERVICE_ITEM), nullptr);
        ZeroMemory(item, sizeof(*item));
        item->Name = rtlCreateString(L"nopathdrv");
        item->DisplayName = rtlCreateString(L"No path driver");
        // The driver type puts the item on the drivers page, and the running state gives it a row
        // while the check box is off.
        item->Type = SERVICE_KERNEL_DRIVER;
        item->State = SERVICE_RUNNING;
    }
    ~PathlessDriver() {
        ObrtlDereferenceObject(item->Name);
        ObrtlDereferenceObject(item->DisplayName);
        ObrtlDereferenceObject(item);
    }
    PEX_SERVICE_ITEM item = nullptr;
};

TEST_F(GuiServicePages, ActionsThatNeedTheDriverFileAreGreyedAndInertWithoutIt) {
    RecordedActions actions;
    PathlessDriver pathless;
    // The counterpart needs a path that is neither null nor empty, since it is compared with what
    // the actions receive.
    PEX_SERVICE_ITEM real = items_.Find([](PEX_SERVICE_ITEM s) {
        return ServiceItems::IsDriver(s) && Running(s) && s->ImagePath != nullptr && s->ImagePath->Length != 0;
    });
    ASSERT_NE(real, nullptr);
    // The order of delivery fixes the rows: 0 is the driver without a path, 1 the real one.
    Deliver(SCHED_ACTION_ADDED, pathless.item);
    Deliver(SCHED_ACTION_ADDED, real);
    CDriverListctrl& list = drivers_->List();
    ASSERT_EQ(list.GetItemCount(), 2);
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MENU_DRIVER));
    ASSERT_NE(menu, nullptr);

    Select(list, 0);
    PrepareDriverMenu(GetSubMenu(menu, 0), list.SelectedEntry());
    // Each command is checked twice, as a greyed menu item and as a message sent anyway. The zero
    // total further down shows that the handlers did nothing.
    for (UINT id : {ID_DRIVER_LOCATE_FILE, ID_DRIVER_CLOUD_SCAN}) {
        EXPECT_TRUE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
        drivers_->SendMessageW(WM_COMMAND, id, 0);
    }
    // These two stay enabled because they work from the driver's name and need no file.
    for (UINT id : {ID_DRIVER_WEB_SEARCH, ID_DRIVER_DETAILS})
        EXPECT_FALSE(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_EQ(actions.Total(), 0u);

    Select(list, 1);
    PrepareDriverMenu(GetSubMenu(menu, 0), list.SelectedEntry());
    EXPECT_FALSE(GetMenuState(menu, ID_DRIVER_LOCATE_FILE, MF_BYCOMMAND) & MF_GRAYED);
    drivers_->SendMessageW(WM_COMMAND, ID_DRIVER_LOCATE_FILE, 0);
    drivers_->SendMessageW(WM_COMMAND, ID_DRIVER_CLOUD_SCAN, 0);
    // Comparing whole vectors checks the number of calls as well as the path: exactly one each,
    // and none left over from row 0.
    EXPECT_EQ(actions.explored, std::vector<std::wstring>{rtlGetString(real->ImagePath)});
    EXPECT_EQ(actions.scanned, std::vector<std::wstring>{rtlGetString(real->ImagePath)});
    DestroyMenu(menu);
}

// The facts of a driver Kelbrycore knows, the empty list of a name it does not, one window
// throughout, and the window closed for good with the drivers page.
TEST_F(GuiServicePages, DriverDetailShowsARealDriverAndReusesItsWindow) {
    PEX_SERVICE_ITEM driver = nullptr;
    for (PEX_SERVICE_ITEM item : items_.All()) {
        if (!ServiceItems::IsDriver(item) || item->ImagePath == nullptr) continue;
        PEX_SERVICE_ITEM known = exReferenceServiceItem(rtlGetString(item->Name));
        if (known != nullptr && fsFileExists(rtlGetString(item->ImagePath))) driver = item;
        ObrtlDereferenceObject(known);
        if (driver) break;
    }
    ASSERT_NE(driver, nullptr) << "no known driver with a file";
    Deliver(SCHED_ACTION_ADDED, driver);
    drivers_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    CDriverListctrl& list = drivers_->List();
    Select(list, list.FindRowOfItem(driver));
    drivers_->SendMessageW(WM_COMMAND, ID_DRIVER_DETAILS, 0);

    CDriverDetailcontext& dialog = DriverDetailDialog();
    ASSERT_TRUE(dialog.m_hWnd != nullptr && dialog.IsWindowVisible());
    const HWND window = dialog.m_hWnd;
    CVistaListCtrl& facts = *dialog.InfoList();
    const std::vector<std::wstring> labels = {L"显示名称:", L"描述:",     L"公司名称:", L"文件位置:",
                                              L"文件大小:", L"创建时间:", L"修改时间:", L"访问时间:"};
    ASSERT_EQ(facts.GetItemCount(), static_cast<int>(labels.size()));
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(facts.GetItemText(static_cast<int>(i), 0), labels[i]);
    EXPECT_EQ(facts.GetItemText(0, 1), rtlGetStringOrEmpty(driver->DisplayName));
    EXPECT_EQ(facts.GetItemText(3, 1), rtlGetString(driver->ImagePath));
    EXPECT_NE(facts.GetItemText(4, 1), L"n/a");
    EXPECT_EQ(facts.GetItemText(5, 1).size(), 19u);  // "yyyy-MM-dd HH:mm:ss"
    EXPECT_NE(::SendDlgItemMessageW(window, IDC_DRIVER_BITMAP, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    WCHAR name[128] = L"";
    ::GetDlgItemTextW(window, IDC_DRIVER_NAME, name, 128);
    EXPECT_STREQ(name, rtlGetString(driver->Name));
    Pump(200);
    EXPECT_TRUE(TopmostShot(window, L"driver_detail"));

    const DetailDialogAnswers answers = AskDetailDialog(window);
    EXPECT_EQ(answers.minimum.x, kDetailDialogMinWidth);
    EXPECT_EQ(answers.minimum.y, kDetailDialogMinHeight);
    EXPECT_EQ(answers.surfaceMoves, 0) << "it moves by its caption only";
    EXPECT_TRUE(answers.closeHides);
    ShowDriverDetail(drivers_->m_hWnd, L"no-such-driver-here");
    EXPECT_EQ(dialog.m_hWnd, window);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.InfoList()->GetItemCount(), 0);

    // The page's window takes the dialog's with it; a later use makes a new one.
    drivers_->DestroyWindow();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(dialog.HeaderBitmap(), nullptr);
    ShowDriverDetail(services_->m_hWnd, rtlGetString(driver->Name));
    ASSERT_NE(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.InfoList()->GetItemCount(), static_cast<int>(labels.size()));
    EXPECT_EQ(dialog.InfoList()->GetColumnCount(), 2);
    CloseDriverDetailForGood();
}

// Each page widens the column the page names (the description) to what the others leave,
// however the user has ordered the header.
TEST_F(GuiServicePages, TheDescriptionTakesTheSpareWidthWhereverTheHeaderPutsIt) {
    struct Case {
        const char* page;
        HWND window;
        CServiceRowList* list;
        int description;
    } cases[] = {{"services", services_->m_hWnd, &services_->List(), 6},
                 {"drivers", drivers_->m_hWnd, &drivers_->List(), 5}};
    for (const Case& c : cases) {
        DragHeader(*c.list, 1, c.list->GetColumnCount() - 1);  // the display name to the end
        DragHeader(*c.list, 0, 2);                             // the name behind the type
        for (int width : {860, 1200, 700}) {
            SetWindowPos(c.window, nullptr, 0, 0, width, 250, SWP_NOMOVE | SWP_NOZORDER);
            RECT client;
            c.list->GetClientRect(&client);
            int others = 0;  // the drivers' path column beside the description is hidden, 0 wide
            for (int position = 0; position < c.list->GetColumnCount(); ++position)
                if (c.list->GetColumnIndex(position) != c.description) others += c.list->GetColumnWidth(position);
            EXPECT_EQ(CreatedColumnWidth(*c.list, c.description), std::max(0, int(client.right) - others - 1))
                << c.page << " at " << width;
            EXPECT_EQ(CreatedColumnWidth(*c.list, 1), 200) << c.page << ": the display name keeps its width";
        }
    }
}

TEST_F(GuiServicePages, ScreenshotsOfBothPages) {
    AddAll();
    // Only the services page is switched to show everything, so the pictures cover both states of
    // the check box.
    services_->SendMessageW(WM_COMMAND, kServicePageCheckBoxId, 0);
    Select(services_->List(), 0);
    Pump(300);
    EXPECT_TRUE(TopmostShot(services_->m_hWnd, L"services_page_in_process"));
    EXPECT_TRUE(TopmostShot(drivers_->m_hWnd, L"drivers_page_in_process"));
}

}  // namespace
