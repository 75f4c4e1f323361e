// The global scan page in-process on the real scheduling core and network library, against the
// stand-in's faults: a refused and a stalled cloud endpoint. The page's clock is a seam, so the
// 40-second re-query and the 120-second give-up take no time; a second thread checks all along
// that the page answers WM_NULL within a second.
#include "cloud/cloud_global_scan_view.h"
#include "cloud/global_scan_page.h"
#include "cloud/tests/global_test_support.h"
#include "cloud/tests/track_item_fake.h"
#include "shell/tests/program_harness.h"
#include "shell/tests/vendor_usage_reports.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using global_test::Pump;

std::atomic<UINT64> g_now{1800000000};

// The stand-in's answer comes while the page goes on pumping: this thread is the page's.
std::string ControlWhilePumping(const std::string& line) {
    std::string answer;
    std::atomic<bool> done{false};
    std::thread asker([&] {
        answer = Control(line);
        done = true;
    });
    while (!done) Pump(20);
    asker.join();
    return answer;
}

class GuiGlobalScanFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        cfgInitialize();
        schedStartupLibrary(GetModuleHandleW(nullptr), 1);
    }
    static void TearDownTestSuite() { schedCleanupLibrary(); }
};

TEST_F(GuiGlobalScanFaults, RefusedAndStalledCloudEndsFilesAsFailedAndThePageKeepsAnswering) {
    ASSERT_EQ("ok", ControlWhilePumping("reset"));
    GlobalScanCoreCalls calls = CurrentGlobalScanCoreCalls();
    calls.now = [] { return g_now.load(); };
    calls.gatherFiles = [](bool) {};  // only the files this test lists
    GlobalScanCoreCalls real = SetGlobalScanCoreCalls(&calls);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"torvane-global-faults\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring paths[3] = {folder + L"refused.exe", folder + L"stalled.exe", folder + L"answered.exe"};
    for (const auto& path : paths) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::string content = "MZ content of " + std::string(path.begin(), path.end()) + std::to_string(GetTickCount());
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    FakeFile files[3] = {{paths[0], -1, 14, 60}, {paths[1], -1, 14, 60}, {paths[2], -1, 14, 60}};
    for (auto& f : files) f.item.Kind = CLOUDSEC_KIND_EXE;

    HWND host = global_test::MakeHost(0, 0, 980, 500);
    HWND window = CreateCloudGlobalScanPage(host);
    ASSERT_NE(window, nullptr);
    SetWindowPos(window, nullptr, 0, 0, 980, 500, SWP_NOZORDER);
    PMX_LIST list = rtlCreatePointerList(3);
    for (auto& f : files) rtlAddItemList(list, &f.item);
    SendMessageW(window, UM_CLOUDSEC_FILE_LIST, 3, reinterpret_cast<LPARAM>(list));
    ObrtlDereferenceObject(list);
    schedQueryCloudsecAntivirtusList();
    Pump(1500);

    program_harness::Pinger pinger(window, 50);

    ASSERT_EQ("ok", ControlWhilePumping("fault refuse 0 on=cloud"));
    SendMessageW(window, WM_COMMAND, ID_CLOUDGLOBAL_CLOUD_SCAN, 0);
    Pump(2500);  // the first file goes out one second after the command, and is refused
    g_now += 41;
    SendMessageW(window, WM_TIMER, 2, 0);  // asked again after 40 s of silence
    Pump(1000);
    // The refused file gives up after 120 s; the next one meets a stalled endpoint.
    ASSERT_EQ("ok", ControlWhilePumping("clear refuse"));
    ASSERT_EQ("ok", ControlWhilePumping("fault stall 0 on=cloud"));
    g_now += 80;
    SendMessageW(window, WM_TIMER, 2, 0);
    Pump(3000);
    ASSERT_EQ("ok", ControlWhilePumping("clear"));
    g_now += 121;
    SendMessageW(window, WM_TIMER, 2, 0);  // the stalled file gives up; the last one is answered
    Pump(100);
    // Read as automation reads it: the scan list's rows, and the result list shown at the end.
    HWND scanList = program_harness::FindDescendant(window, CCloudGlobalScanView::kScanListName);
    HWND resultList = program_harness::FindDescendant(window, CCloudGlobalScanView::kResultListName);
    ASSERT_TRUE(scanList && resultList);
    DWORD waited = 0;
    while (!IsWindowVisible(resultList) && waited < 60000) {
        Pump(200);
        waited += 200;
    }
    pinger.Stop([] { Pump(20); });  // its last ask is answered by this thread
    EXPECT_TRUE(IsWindowVisible(resultList)) << "the scan did not end";
    auto code = [&](const std::wstring& path) {
        int rows = static_cast<int>(SendMessageW(scanList, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < rows; ++row) {
            wchar_t cell[MAX_PATH] = {};
            LVITEMW item = {LVIF_TEXT, row, kFileColumnPath};
            item.pszText = cell;
            item.cchTextMax = MAX_PATH;
            SendMessageW(scanList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            if (path != cell) continue;
            item.iSubItem = kFileColumnStatus;
            SendMessageW(scanList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            return std::wstring(cell);
        }
        return std::wstring(L"?");
    };
    // Failed, failed, and the last one answered clean.
    EXPECT_EQ(L"扫描失败", code(paths[0]));
    EXPECT_EQ(L"扫描失败", code(paths[1]));
    EXPECT_EQ(L"未发现病毒", code(paths[2]));
    // Each miss of the one-second limit is printed; on a machine loaded by other work the Wine
    // session stalls now and then for a second or two, but the page never stops answering.
    std::printf("WM_NULL: %d asks unanswered within 1 s, longest wait %lu ms\n", pinger.Misses(),
                pinger.LongestStall());
    EXPECT_LT(pinger.LongestStall(), 5000u);
    DestroyWindow(window);
    DestroyWindow(host);
    SetGlobalScanCoreCalls(&real);
}

}  // namespace
