// The cloud history page and its detail dialog on items made by the test: the rows and their
// references, the figures, the menu commands, and a dialog that follows a rescan.
#include <gtest/gtest.h>

#include "app/process_actions.h"
#include "cloud/cloudsec_history_view.h"
#include "cloud/tests/cloudscan_test_support.h"
#include "controls/detail_dialog_handlers.h"
#include "shell/run.h"

#include <memory>

using namespace cloudtest;

namespace {

// Items whose deletion the test sees.
int g_deleted = 0;
// Called by the object manager when the last reference to a counted item is released.
VOID NTAPI CountDeletion(PVOID, ULONG) { ++g_deleted; }

// Makes an item of a type whose deletion is counted. The caller owns the returned reference and
// must release it, or the count never moves.
CloudsecTrackItem* MakeCountedItem(const std::wstring& path, UINT64 size) {
    // Being static, the type is created on the first call and shared by later items.
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"CountedCloudItem", CountDeletion);
    void* object = nullptr;
    ObrtlCreateObject(&object, sizeof(CloudsecTrackItem), type);
    // Fields not set below, such as the results and the figures, then read as null or zero.
    ZeroMemory(object, sizeof(CloudsecTrackItem));
    auto* item = static_cast<CloudsecTrackItem*>(object);
    item->Path = rtlCreateString(path.c_str());
    // Takes what follows the last backslash: "c:\apps\held.exe" gives "held.exe". Without a
    // backslash, npos + 1 wraps to 0 and the whole path is used.
    item->BaseName = rtlCreateString(path.substr(path.find_last_of(L'\\') + 1).c_str());
    item->Size = size;
    return item;
}

class GuiCloudHistory : public testing::Test {
protected:
    // Runs once before the first test, because the strings, the items and the detail dialog made
    // later build on it.
    static void SetUpTestSuite() {
        rtlInitializeBaseLibrary();
        RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
    }
    void SetUp() override {
        host_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 500, nullptr,
                                nullptr, nullptr, nullptr);
        page_ = std::make_unique<CCloudsecHistoryView>();
        ASSERT_NE(page_->Create(host_, RECT{0, 0, 900, 500}), nullptr);
        aldmere_ = MakeEngine(L"Aldmere");
        brisca_ = MakeEngine(L"Brisca");
    }
    void TearDown() override {
        // A test may have destroyed the window itself, but page_ must still point to an object
        // here.
        if (page_->IsWindow()) page_->DestroyWindow();
        page_.reset();
        DestroyWindow(host_);
    }
    CCloudhistoryListctrl& List() { return page_->List(); }
    std::wstring Cell(int row, int column) { return List().GetItemText(row, column); }

    // The fixture is built anew for each test, so the recorded effects start empty.
    RecordedEffects effects_;
    HWND host_ = nullptr;
    std::unique_ptr<CCloudsecHistoryView> page_;
    CloudsecAntiItem* aldmere_ = nullptr;
    CloudsecAntiItem* brisca_ = nullptr;
};

TEST_F(GuiCloudHistory, RowsShowEachFileOnceWithItsFigures) {
    CloudsecTrackItem* a = MakeItem(L"c:\\apps\\a.exe", 2048);
    a->VelloxIndex = 0.05;
    a->Ownership = 0.5;
    a->Suspicion = 0.05;
    a->LastQueryTime = 1797552000;
    CloudsecTrackItem* b = MakeItem(L"c:\\apps\\b.dll", 10);
    PMX_LIST history = MakeList({a, b});
    EXPECT_EQ(page_->SendMessage(UM_CLOUDSEC_HISTORY, 2, reinterpret_cast<LPARAM>(history)), 0);
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(Cell(0, CCloudhistoryListctrl::kColumnName), L"a.exe");
    EXPECT_FALSE(Cell(0, CCloudhistoryListctrl::kColumnSize).empty());
    EXPECT_EQ(Cell(0, CCloudhistoryListctrl::kColumnPath), L"c:\\apps\\a.exe");
    // The Vellox column pads to two digits, so 0.05 reads " 5%" here but "5%" in the suspicion
    // column.
    EXPECT_EQ(Cell(0, CCloudhistoryListctrl::kColumnVellox), L" 5%");
    EXPECT_EQ(Cell(0, CCloudhistoryListctrl::kColumnOwnership), L"50%");
    EXPECT_EQ(Cell(0, CCloudhistoryListctrl::kColumnSuspicion), L"5%");
    EXPECT_EQ(Cell(1, CCloudhistoryListctrl::kColumnSuspicion), L"0%");
    EXPECT_FALSE(Cell(0, CCloudhistoryListctrl::kColumnScanTime).empty());

    // A result updates the row; a rating only rows that exist; messages without item do nothing.
    a->Suspicion = 0.5;
    // The item already has a row, so the result refreshes that row from the item's changed field.
    EXPECT_EQ(page_->SendMessage(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(a)), 0);
    EXPECT_EQ(Cell(0, CCloudhistoryListctrl::kColumnSuspicion), L"50%");
    CloudsecTrackItem* unknown = MakeItem(L"c:\\apps\\c.sys", 1);
    EXPECT_EQ(page_->SendMessage(UM_CLOUDSEC_HISTORY_CHANGED, 0, reinterpret_cast<LPARAM>(unknown)), 0);
    // A history change for an item without a row does not add one; the result message at the end
    // of the test does.
    EXPECT_EQ(List().GetItemCount(), 2);
    b->Ownership = 1.0;
    page_->SendMessage(UM_CLOUDSEC_HISTORY_CHANGED, 0, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(Cell(1, CCloudhistoryListctrl::kColumnOwnership), L"100%");
    // A null item is answered with -1, a handled one with 0.
    EXPECT_EQ(page_->SendMessage(UM_CLOUDSEC_RESULT, 0, 0), -1);
    EXPECT_EQ(page_->SendMessage(UM_CLOUDSEC_HISTORY_CHANGED, 0, 0), -1);
    page_->SendMessage(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(unknown));
    EXPECT_EQ(List().GetItemCount(), 3);
}

TEST_F(GuiCloudHistory, RowsHoldTheirItemsUntilThePageGoes) {
    // The counter is global and may carry deletions from elsewhere, so it starts again here.
    g_deleted = 0;
    CloudsecTrackItem* item = MakeCountedItem(L"c:\\apps\\held.exe", 1);
    page_->SendMessage(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(item));
    // The row must have taken a reference of its own by now, since this releases the one from
    // creation.
    ObrtlDereferenceObject(item);  // the event's reference is gone; the row keeps its own
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(List().ItemAt(0), item);
    page_->DestroyWindow();
    page_.reset();
    // Exactly one deletion shows that the row's reference was released with the page, and no
    // earlier.
    EXPECT_EQ(g_deleted, 1);
    // TearDown calls through page_, so an object is put back; it has no window and is simply
    // freed.
    page_ = std::make_unique<CCloudsecHistoryView>();
}

TEST_F(GuiCloudHistory, MenuCommandsSearchAndLocateTheSelectedFile) {
    CloudsecTrackItem* item = MakeItem(L"c:\\程序\\记事本 x.exe", 1);
    page_->SendMessage(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(item));
    page_->SendMessage(WM_COMMAND, ID_CLOUDHISTORY_WEB_SEARCH, 0);  // nothing selected
    // Without a selected row the command must not reach the shell.
    EXPECT_TRUE(effects_.shell.addresses.empty());
    List().SelectItem(0, 0, 0);
    page_->SendMessage(WM_COMMAND, ID_CLOUDHISTORY_WEB_SEARCH, 0);
    page_->SendMessage(WM_COMMAND, ID_CLOUDHISTORY_LOCATE_FILE, 0);
    ASSERT_EQ(effects_.shell.addresses.size(), 1u);
    // The search uses the bare file name and the locate command the full path; the space and the
    // Chinese characters check that both arrive intact.
    EXPECT_EQ(effects_.shell.addresses[0], BuildWebSearchAddress(L"记事本 x.exe"));
    ASSERT_EQ(effects_.shell.explored.size(), 1u);
    EXPECT_EQ(effects_.shell.explored[0], L"c:\\程序\\记事本 x.exe");
}

TEST_F(GuiCloudHistory, DoubleClickOpensTheDetailWhichFollowsARescan) {
    CloudsecTrackItem* item =
        MakeItem(L"c:\\apps\\scanned.exe", 1, MakeResults({{aldmere_, L"NO FOUND"}, {brisca_, L"Trojan.A"}}));
    item->LastQueryTime = 1797552000;
    page_->SendMessage(UM_CLOUDSEC_RESULT, 0, reinterpret_cast<LPARAM>(item));
    List().UpdateWindow();
    RECT row;
    ASSERT_TRUE(List().GetItemRect(0, 0, row));
    // A point 5 pixels inside the row's left edge and halfway down, in the list's client
    // coordinates as mouse messages carry them.
    const LPARAM point = MAKELPARAM(row.left + 5, (row.top + row.bottom) / 2);
    // Press, release and double click arrive in the order Windows uses, so the row is pressed
    // before the double click is handled.
    List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, point);
    List().SendMessage(WM_LBUTTONUP, 0, point);
    List().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, point);

    CCloudHistoryDetailContext& detail = List().DetailDialog();
    ASSERT_TRUE(detail.IsWindow());
    EXPECT_TRUE(detail.IsWindowVisible());
    CCloudScanHisDetailCxtctrl& engines = detail.EngineList();
    ASSERT_EQ(engines.GetItemCount(), 2);
    EXPECT_EQ(engines.GetItemText(0, CCloudScanHisDetailCxtctrl::kColumnEngine), L"Aldmere");
    // The engine's "NO FOUND" is shown as the Chinese text, while a virus name is shown as it
    // came. The lower-case form further down gives the same text, so case does not matter.
    EXPECT_EQ(engines.GetItemText(0, CCloudScanHisDetailCxtctrl::kColumnResult), L"未发现病毒");
    EXPECT_EQ(engines.GetItemText(1, CCloudScanHisDetailCxtctrl::kColumnResult), L"Trojan.A");
    EXPECT_EQ(CCloudScanHisDetailCxtctrl::ResultColor(L"未发现病毒"), RGB(0, 0x78, 0));
    wchar_t name[64] = {};
    GetDlgItemTextW(detail.m_hWnd, IDC_CLOUDHISTORY_NAME, name, 64);
    EXPECT_STREQ(name, L"scanned.exe");

    // The same list again: the rows stay. A rescan brings a new list: the rows follow it.
    engines.SelectItem(1, 0, 0);
    List().ShowDetail(0);
    // The selection serves as the probe: refilling the list would lose it, so it survives only if
    // the unchanged results were left alone.
    EXPECT_EQ(engines.GetSelectedIndex(), 1) << "rebuilt without a change";
    // The item stays the same and only its results are replaced, so the dialog has to compare the
    // list and not just the item.
    item->Results = MakeResults({{brisca_, L"no found"}});
    List().ShowDetail(0);
    // The two earlier rows are gone, not merely added to.
    ASSERT_EQ(engines.GetItemCount(), 1);
    EXPECT_EQ(engines.GetItemText(0, CCloudScanHisDetailCxtctrl::kColumnResult), L"未发现病毒");

    // Enter and Esc leave it open; closing hides it; it cannot become smaller than 600 x 374.
    detail.SendMessage(WM_COMMAND, IDOK, 0);
    detail.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(detail.IsWindowVisible());
    RECT opened;
    detail.GetWindowRect(&opened);
    EXPECT_GE(opened.right - opened.left, kDetailDialogMinWidth) << "opens no smaller than it may be made";
    EXPECT_GE(opened.bottom - opened.top, kDetailDialogMinHeight);
    RECT client, tabs;
    detail.GetClientRect(&client);
    detail.Tabs().GetWindowRect(&tabs);
    ::MapWindowPoints(nullptr, detail.m_hWnd, reinterpret_cast<POINT*>(&tabs), 2);
    // The tab strip's screen rectangle was mapped to dialog coordinates above, so it can be
    // compared with the client size, allowing a margin of 20 pixels.
    EXPECT_GT(tabs.right, client.right - 20) << "the tab strip fills the dialog at that size";
    EXPECT_GT(tabs.bottom, client.bottom - 20);
    MINMAXINFO limits = {};
    // Sends the question Windows asks before sizing, so the limits are read without resizing the
    // dialog.
    detail.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, kDetailDialogMinWidth);
    EXPECT_EQ(limits.ptMinTrackSize.y, kDetailDialogMinHeight);
    detail.SendMessage(WM_CLOSE, 0, 0);
    // Closing only hides the dialog: the window lives on and List().DetailDialog() still refers to
    // it.
    EXPECT_TRUE(detail.IsWindow());
    EXPECT_FALSE(detail.IsWindowVisible());
}

}  // namespace
