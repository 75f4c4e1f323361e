// The global scan page in-process on the real scheduling core and network library, against a
// stand-in whose upload endpoint reads slowly (a slow uplink): every new file is uploaded once
// and answered, with one upload connection open at a time; and the page
// tells what it lists to nobody who asks by window message.
#include "app/core_queries.h"
#include "app/settings.h"
#include "cloud/cloud_global_scan_view.h"
#include "cloud/tests/global_test_support.h"
#include "cloud/tests/track_item_fake.h"
#include "shell/tests/program_harness.h"
#include "shell/tests/vendor_usage_reports.h"

#include <gtest/gtest.h>
#include <md5_hex.h>
#include <psapi.h>

#include <algorithm>
#include <random>

namespace {

using global_test::Pump;

// The process's committed private memory.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PagefileUsage : 0;
}

class GuiGlobalScanUploads : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        cfgInitialize();
        // The defense would check other programs' modules beside this test's files.
        cfgSetInteger(L"AutoDefense", 0);
        schedStartupLibrary(GetModuleHandleW(nullptr), 1);
    }
    static void TearDownTestSuite() { schedCleanupLibrary(); }
};

TEST_F(GuiGlobalScanUploads, ASlowUplinkUploadsEachNewFileOnceOverOneConnectionAtATime) {
    ASSERT_EQ("ok", Control("reset"));
    CoreQueries core = CurrentCoreQueries();
    core.gatherFiles = [](bool) {};  // only the files this test lists
    const CoreQueries real = SetCoreQueries(&core);

    // Three new programs of 2 MiB, read by the stand-in at 512 KiB/s: about four seconds each,
    // while the client's socket takes each whole file at once.
    constexpr size_t kSize = 2 << 20;
    const std::wstring folder = L"torvane-global-uploads\\";  // in the temporary folder
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    CreateDirectoryW((temp + folder).c_str(), nullptr);
    std::mt19937 random(GetTickCount());
    std::vector<std::unique_ptr<program_harness::TempFile>> scratch;
    std::vector<std::wstring> paths;
    std::vector<std::string> digests;
    for (int n = 0; n < 3; ++n) {
        std::string content(kSize, '\0');
        for (char& c : content) c = static_cast<char>(random());
        scratch.push_back(std::make_unique<program_harness::TempFile>(folder + L"slow" + std::to_wstring(n) + L".exe"));
        ASSERT_TRUE(scratch.back()->Write(content)) << "the file was not written whole";
        paths.push_back(scratch.back()->Path());
        digests.push_back(Md5Hex(content));
    }
    std::vector<std::unique_ptr<FakeFile>> files;
    for (const auto& path : paths) {
        files.push_back(std::make_unique<FakeFile>(path, -1, 14, kSize));
        files.back()->item.Kind = CLOUDSEC_KIND_EXE;
    }

    HWND host = global_test::MakeHost(0, 0, 980, 500);
    auto* view = new CCloudGlobalScanView;  // deletes itself with its window
    HWND window = view->Create(host, ATL::_U_RECT(RECT{0, 0, 980, 500}), nullptr, 0x56000000, 0, 0U);
    ASSERT_NE(window, nullptr);
    PMX_LIST list = rtlCreatePointerList(3);
    for (auto& f : files) rtlAddItemList(list, &f->item);
    SendMessageW(window, UM_CLOUDSEC_FILE_LIST, 3, reinterpret_cast<LPARAM>(list));
    ObrtlDereferenceObject(list);
    ASSERT_EQ(3, view->Phases().ScanRowCount());
    schedQueryCloudsecAntivirtusList();
    ASSERT_TRUE([&] {
        for (int waited = 0; waited < 30000 && view->ReportPage().GetEngineList().GetItemCount() < 14; waited += 100)
            Pump(100);
        return view->ReportPage().GetEngineList().GetItemCount() == 14;
    }()) << "the engine list did not come";

    ASSERT_EQ("ok", Control("fault pace 0 524288 on=upload"));
    const SIZE_T memoryBefore = PrivateBytes();
    ASSERT_GT(memoryBefore, 0u);
    SIZE_T memoryPeak = memoryBefore;
    SendMessageW(window, WM_COMMAND, ID_CLOUDGLOBAL_CLOUD_SCAN, 0);
    DWORD started = GetTickCount();
    while (view->Phases().State() != ID_CLOUDGLOBAL_SHOW_RESULT && GetTickCount() - started < 120000) {
        Pump(200);
        memoryPeak = std::max(memoryPeak, PrivateBytes());
    }
    ASSERT_EQ("ok", Control("clear"));
    EXPECT_EQ(ID_CLOUDGLOBAL_SHOW_RESULT, view->Phases().State()) << "the scan did not end within two minutes";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(L"4", view->Phases().ScanRow(i)[kFileColumnStatus]) << paths[i];

    // Each file: one upload connection, and no more than the first query and one after its
    // upload; nothing else was asked.
    auto uploads = Fields(Control("tally uploads"));
    auto queries = Fields(Control("tally queries"));
    for (const auto& md5 : digests) {
        EXPECT_EQ("1", uploads[md5]) << "uploads of " << md5;
        EXPECT_GE(2, std::atoi(queries[md5].c_str())) << "queries of " << md5;
    }
    EXPECT_EQ("3", uploads["files"]);
    EXPECT_EQ("1", uploads["most"]) << "some file was uploaded more than once";
    // One file at a time: never more than one upload connection open at once.
    auto connections = Fields(Control("connections"));
    EXPECT_EQ("1", connections["upload_most"]) << "upload connections piled up";
    // The memory is shown, not checked: the core's first tracing of every running program
    // falls into the same seconds and weighs more than the uploads.
    std::printf(
        "upload connections per file at most %s, open at once at most %s; queries per file at most %s; "
        "private memory %zu KiB, at most %zu KiB during the scan\n",
        uploads["most"].c_str(), connections["upload_most"].c_str(), queries["most"].c_str(), memoryBefore / 1024,
        memoryPeak / 1024);

    DestroyWindow(window);
    DestroyWindow(host);
    SetCoreQueries(&real);
}

TEST_F(GuiGlobalScanUploads, ThePageTellsItsFilesToNobodyWhoAsksByWindowMessage) {
    HWND host = global_test::MakeHost(0, 0, 980, 500);
    auto* view = new CCloudGlobalScanView;  // deletes itself with its window
    HWND window = view->Create(host, ATL::_U_RECT(RECT{0, 0, 980, 500}), nullptr, 0x56000000, 0, 0U);
    ASSERT_NE(window, nullptr);
    FakeFile file(std::wstring(L"C:\\windows\\system32\\kernel32.dll"), 1);
    PMX_LIST list = rtlCreatePointerList(1);
    rtlAddItemList(list, &file.item);
    SendMessageW(window, UM_CLOUDSEC_FILE_LIST, 1, reinterpret_cast<LPARAM>(list));
    ObrtlDereferenceObject(list);

    static int s_answers = 0;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_COPYDATA) ++s_answers;
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.lpszClassName = L"GlobalScanAsker";
    RegisterClassW(&wc);
    HWND asker = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The request of an earlier build that answered with every row and finding.
    COPYDATASTRUCT request = {0x54475344, 0, nullptr};
    EXPECT_EQ(0,
              SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(asker), reinterpret_cast<LPARAM>(&request)));
    EXPECT_EQ(0, s_answers) << "the page answered a window message with its state";
    DestroyWindow(asker);
    DestroyWindow(window);
    DestroyWindow(host);
}

}  // namespace
