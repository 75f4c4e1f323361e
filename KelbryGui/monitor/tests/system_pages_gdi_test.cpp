// GDI objects of the three pages: painting, rebuilds with both detail dialogs opened and closed
// in between, and pages made and destroyed, all leave the count where it was. (The program
// test counts the same over 200 rounds in Torvane.exe; here a round that leaks one object
// shows within a few dozen.)
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "history_records.h"
#include "monitor/driver_detail_dialog.h"
#include "monitor/driver_list_view.h"
#include "monitor/proc_history_detail_dialog.h"
#include "monitor/proc_history_view.h"
#include "monitor/service_list_view.h"
#include "monitor/system_pages.h"
#include "shell/run.h"
#include "system_pages_test_support.h"

using namespace system_pages_test;

namespace {

// Repeats the same round of work on real pages and compares the GDI object count after a few early
// rounds with the count at the end. The early rounds let objects made on first use appear before
// the baseline is taken, so later growth beyond this slack points to a leak in each round. Pages
// are filled by calling their observers directly with made-up events, and painting is forced, so
// no message loop is needed. The first test checks the counter itself.
constexpr LONG kSlack = 4;

class GuiSystemPagesGdi : public ServicePagesSuite {
protected:
    void SetUp() override { InitServiceItemCache(); }
    void TearDown() override { FreeServiceItemCache(); }

    struct Pages {
        HWND services, drivers, history;
    };
    Pages MakePages() {
        Pages pages = {CreateServiceListPage(host_.Window()), CreateDriverListPage(host_.Window()),
                       CreateProcHistoryPage(host_.Window())};
        MoveWindow(pages.services, 0, 0, 880, 170, TRUE);
        MoveWindow(pages.drivers, 0, 170, 880, 170, TRUE);
        MoveWindow(pages.history, 0, 340, 880, 170, TRUE);
        for (PEX_SERVICE_ITEM item : items_.All()) {
            ObserverEvent event = ServiceEvent(SCHED_ACTION_ADDED, item);
            ServiceListObserverProc(&event);
            DriverListObserverProc(&event);
        }
        return pages;
    }
    void Paint() {
        RedrawWindow(host_.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    ServiceItems items_;
    HostWindow host_;
};

// The count this test relies on follows GDI objects as they are made and deleted.
TEST_F(GuiSystemPagesGdi, TheCountSeesObjectsComeAndGo) {
    const LONG before = GdiObjects();
    HBITMAP bitmaps[10];
    for (HBITMAP& bitmap : bitmaps) bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    const LONG during = GdiObjects();
    for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
    // A counter stuck at one value would let the other two tests pass whatever leaked, so it must
    // rise by at least the ten bitmaps.
    EXPECT_GE(during - before, 10) << before << " " << during;
    EXPECT_LE(GdiObjects() - before, 0);
}

TEST_F(GuiSystemPagesGdi, RebuildsAndDetailDialogsKeepTheCountFlat) {
    const ULONG pid = RunBetweenPasses(ProgramFolder() + L"SystemPagesChild.exe", 200);
    ASSERT_NE(pid, 0u);
    KeptRecords kept;
    RecordList records(kept.All());
    Pages pages = MakePages();
    SendMessageW(pages.services, WM_COMMAND, kServicePageCheckBoxId, 0);
    SendMessageW(pages.drivers, WM_COMMAND, kServicePageCheckBoxId, 0);
    PEX_SERVICE_ITEM driver = items_.Find([](PEX_SERVICE_ITEM s) {
        // The reference is taken only to learn whether the library knows the driver by name, and
        // is dropped at once. Afterwards the pointer is compared with null and never followed.
        PEX_SERVICE_ITEM known = ServiceItems::IsDriver(s) ? exReferenceServiceItem(rtlGetString(s->Name)) : nullptr;
        ObrtlDereferenceObject(known);
        return known != nullptr;
    });
    ASSERT_NE(driver, nullptr);
    ObserverEvent refresh = ServiceEvent(SCHED_ACTION_UPDATED, nullptr);
    ObserverEvent trace = {};
    trace.Category = SCHED_CATEGORY_PROCESS_TRACE;
    // The event holds a bare pointer to the list, so records must stay alive until the loop ends.
    trace.Param = reinterpret_cast<UINT_PTR>(records.Get());

    LONG baseline = 0;
    for (int round = 0; round < 60; ++round) {
        ServiceListObserverProc(&refresh);
        DriverListObserverProc(&refresh);
        ProcHistoryObserverProc(&trace);
        Paint();
        ShowDriverDetail(pages.drivers, rtlGetString(driver->Name));
        SendMessageW(DriverDetailDialog(), WM_CLOSE, 0, 0);
        // The call gets a reference of its own, which this test does not release, so the one held
        // by kept is not used up by 60 rounds.
        ShowProcHistoryDetail(pages.history, static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(kept.OfPid(pid))));
        SendMessageW(ProcHistoryDetailDialog(), WM_CLOSE, 0, 0);
        Paint();
        // Taken after five rounds, which leaves 55: one object leaked per round would add 55, far
        // above the slack of 4.
        if (round == 4) baseline = GdiObjects();
    }
    EXPECT_LE(GdiObjects() - baseline, kSlack) << "baseline " << baseline;
    for (HWND page : {pages.services, pages.drivers, pages.history}) DestroyWindow(page);
}

TEST_F(GuiSystemPagesGdi, PagesMadeAndDestroyedGiveBackWhatTheyTook) {
    LONG baseline = 0;
    for (int round = 0; round < 20; ++round) {
        Pages pages = MakePages();
        Paint();
        for (HWND page : {pages.services, pages.drivers, pages.history}) DestroyWindow(page);
        // Counted after the pages are destroyed. Eighteen rounds follow, so a single object lost
        // per round would add 18.
        if (round == 1) baseline = GdiObjects();
    }
    EXPECT_LE(GdiObjects() - baseline, kSlack) << "baseline " << baseline;
}

}  // namespace
