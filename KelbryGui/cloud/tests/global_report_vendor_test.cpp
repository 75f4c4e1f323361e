// The report page fed by the scheduling core and the vendor stand-in: the engine list of the
// cloud service as the observer delivers it, and the verdicts of the test file.
#include <gtest/gtest.h>

#include "app/messages.h"
#include "cloud/global_report_page.h"
#include "global_test_support.h"

#include <brannock/brannock.h>
#include <mobrelix/mobrelix.h>

#include <objbase.h>
#include <propidl.h>
#include <gdiplus.h>

#include <atomic>
#include <string>

using namespace global_test;

namespace {

// Runs the report page against the real scheduling core from start to shutdown. An observer passes
// engine lists on to the page's window and counts file result events, while the test pumps
// messages until the expected state appears. It then writes a test file, has it queried, and feeds
// the returned verdicts to the page by hand, because the observer does not forward those. The page
// handle and the counter are atomic, so they hold whichever thread calls the observer.
std::atomic<HWND> g_page{nullptr};
std::atomic<int> g_fileResults{0};

// As the global scan view's observer does: engine lists go to the report page.
void OnCloudEvent(ObserverEvent* event) {
    HWND page = g_page.load();
    if (event == nullptr || page == nullptr || !IsWindow(page) || event->Category != 12) return;
    // Sent rather than posted, so the page has handled the list before the event returns; no
    // reference is taken here. A call from another thread completes only while the test thread
    // pumps.
    if (event->Param == SCHED_CLOUD_ENGINE_LIST)
        SendMessageW(page, UM_CLOUDSEC_ENGINE_LIST, event->ItemOrCount, static_cast<LPARAM>(event->ListOrItem));
    if (event->Param == SCHED_CLOUD_FILE_RESULTS) ++g_fileResults;
}

using message_pump::PumpUntil;

TEST(GuiGlobalReportVendor, EnginesOfTheCloudServiceAndTheTestFilesVerdicts) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    rtlInitializeBaseLibrary();
    HWND host = MakeHost(40, 40, 300, 700);
    CCloudGlobalAffixPage page;
    ASSERT_NE(page.Create(host, RECT{0, 0, 300, 700}), nullptr);
    page.ShowReport(1);
    // Set before the observer is registered and the core starts, so that no early engine list is
    // dropped.
    g_page = page.m_hWnd;
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, OnCloudEvent);
    ASSERT_EQ(1, schedStartupLibrary(GetModuleHandleW(nullptr), 1));

    const CSoftListViewCtrl& engines = page.GetEngineList();
    // Asks again up to ten times, waiting about 3 seconds for each answer.
    for (int attempt = 0; attempt < 10 && engines.GetItemCount() < 14; ++attempt) {
        schedQueryCloudsecAntivirtusList();
        PumpUntil([&] { return engines.GetItemCount() >= 14; }, 3000);
    }
    ASSERT_EQ(engines.GetItemCount(), 14);
    for (int row = 0; row < 14; ++row) {
        // rfind from position 0 is a prefix test: it returns 0 only if the text starts with this
        // string.
        EXPECT_EQ(engines.GetItemText(row, 2).rfind(L"病毒库时间:2026-12-", 0), 0u) << row;
        if (row > 0) {
            // Strictly less, so a duplicate name fails as well as a wrong order.
            EXPECT_LT(engines.GetItemText(row - 1, 0), engines.GetItemText(row, 0)) << "by name";
        }
    }
    Shot(page, "global_report_vendor_engines");

    // The anti-malware test file: every engine finds it under its own name.
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"gre", 0, path);
    const char eicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // The terminating zero is left out, so the file holds exactly the test string.
    WriteFile(file, eicar, sizeof(eicar) - 1, &written, nullptr);
    // The file was opened with no sharing, so it must be closed before the core can read it.
    CloseHandle(file);
    if (schedQueryOrUploadCloudsecFileinfoSerialization(path) == 1) schedQueryOrUploadCloudsecFileinfo(path);
    ASSERT_TRUE(PumpUntil([] { return g_fileResults > 0; }, 30000)) << "no verdicts";
    CloudsecTrackItem* item = nullptr;
    ASSERT_EQ(1, schedQueryFileCloudTraceInfo(path, &item));
    // The list and the item each hold a reference, released separately below.
    PMX_LIST results = schedReferenceTrackItemResults(item);
    ASSERT_NE(results, nullptr);
    for (ULONG i = 0; i < results->Count; ++i) {
        auto* result = static_cast<CloudsecResultItem*>(results->Items[i]);
        // Built from buffer and length, so the text needs no terminating zero.
        std::wstring name(result->Engine->EngineName->Buffer, MX_STRING_CCH(result->Engine->EngineName));
        std::wstring virus(result->ResultText->Buffer, MX_STRING_CCH(result->ResultText));
        EXPECT_TRUE(page.AddEngineResult(name.c_str(), path, virus.c_str(), item->Suspicion)) << name;
    }
    ObrtlDereferenceObject(results);
    // A count of 1 in every row means each engine reported the file exactly once.
    for (int row = 0; row < 14; ++row) EXPECT_EQ(engines.GetItemText(row, 3), L"1") << row;
    Shot(page, "global_report_vendor_findings");

    page.ShowFileReport(item);
    const CVirusListViewCtrl& verdicts = page.GetFileResultList();
    EXPECT_EQ(verdicts.GetItemCount(), 14);
    for (int row = 0; row < verdicts.GetItemCount(); ++row) {
        EXPECT_EQ(verdicts.GetItemText(row, 2), L"1") << row;
        EXPECT_FALSE(verdicts.GetItemText(row, 3).empty()) << row;
    }
    Shot(page, "global_report_vendor_file");
    ObrtlDereferenceObject(item);

    // Cleared first, so an event arriving during shutdown finds no page. The core stops before the
    // window is destroyed.
    g_page = nullptr;
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, OnCloudEvent);
    EXPECT_EQ(1, schedCleanupLibrary());
    page.DestroyWindow();
    DestroyWindow(host);
    DeleteFileW(path);
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace
