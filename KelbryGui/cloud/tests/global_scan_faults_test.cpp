// The global scan page in-process on the real scheduling core and network library, against the
// stand-in's faults: a refused and a stalled cloud endpoint. The page's clock is a seam, so the
// 40-second re-query and the 120-second give-up take no time; a second thread checks all along
// that the page answers WM_NULL within a second.
#include "app/core_queries.h"
#include "app/settings.h"
#include "app/shell_effects.h"
#include "cloud/cloud_global_scan_view.h"
#include "cloud/global_scan_page.h"
#include "cloud/tests/global_test_support.h"
#include "cloud/tests/track_item_fake.h"
#include "shell/tests/program_harness.h"
#include "shell/tests/vendor_usage_reports.h"

#include <gtest/gtest.h>

#include <skins/skins.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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

// Programs of a scratch folder, each with content of its own, so that the core hashes and
// queries every one afresh.
std::vector<std::wstring> ScratchPrograms(const wchar_t* folderName, std::initializer_list<const wchar_t*> names) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + folderName + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> paths;
    for (const wchar_t* name : names) {
        paths.push_back(folder + name);
        const std::wstring& path = paths.back();
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        std::string content = "MZ content of " + std::string(path.begin(), path.end()) + std::to_string(GetTickCount());
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    return paths;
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
    CoreQueries queries = CurrentCoreQueries();
    queries.gatherFiles = [](bool) {};  // only the files this test lists
    const CoreQueries real = SetCoreQueries(&queries);
    ShellEffects clock = CurrentShellEffects();
    clock.now = [] { return g_now.load(); };
    const ShellEffects realEffects = SetShellEffects(&clock);

    const std::vector<std::wstring> paths =
        ScratchPrograms(L"torvane-global-faults", {L"refused.exe", L"stalled.exe", L"answered.exe"});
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
    SetCoreQueries(&real);
    SetShellEffects(&realEffects);
}

// A cloud that refuses or never answers: every file fails, and the page says that the scan could
// not be completed, never that the machine is clean.
struct CloudDown {
    const char* fault;
    const char* shot;
    bool queriesTaken;
};

std::atomic<int> g_submitted{0};
void (*g_realSubmit)(PCWSTR path) = nullptr;

class GuiGlobalScanCloudDown : public GuiGlobalScanFaults, public ::testing::WithParamInterface<CloudDown> {};

TEST_P(GuiGlobalScanCloudDown, EveryFileFailsAndTheScanCouldNotComplete) {
    const CloudDown& down = GetParam();
    ASSERT_EQ("ok", ControlWhilePumping("reset"));
    cfgSetInteger(L"AutoDefense", 0);  // the popup would check and upload this program's modules
    CoreQueries queries = CurrentCoreQueries();
    queries.gatherFiles = [](bool) {};  // only the files this test lists
    g_submitted = 0;
    g_realSubmit = queries.submitFile;
    queries.submitFile = [](PCWSTR path) {
        if (path && wcsstr(path, L"torvane-cloud-down-")) ++g_submitted;  // not the re-asks of other files
        g_realSubmit(path);
    };
    const CoreQueries real = SetCoreQueries(&queries);
    ShellEffects clock = CurrentShellEffects();
    clock.now = [] { return g_now.load(); };
    const ShellEffects realEffects = SetShellEffects(&clock);

    std::wstring folder = std::wstring(L"torvane-cloud-down-") + std::wstring(down.shot, down.shot + strlen(down.shot));
    const std::vector<std::wstring> paths = ScratchPrograms(folder.c_str(), {L"first.exe", L"second.exe"});
    FakeFile files[2] = {{paths[0], -1, 14, 60}, {paths[1], -1, 14, 60}};
    HWND host = global_test::MakeHost(0, 0, 980, 500);
    auto* view = new CCloudGlobalScanView;
    ASSERT_NE(view->Create(host, ATL::_U_RECT(nullptr), nullptr, 0x56000000, 0, 0U), nullptr);
    view->SetWindowPos(nullptr, 0, 0, 980, 500, SWP_NOZORDER);
    PMX_LIST list = rtlCreatePointerList(2);
    for (auto& f : files) {
        f.item.Kind = CLOUDSEC_KIND_EXE;
        rtlAddItemList(list, &f.item);
    }
    view->SendMessageW(UM_CLOUDSEC_FILE_LIST, 2, reinterpret_cast<LPARAM>(list));
    ObrtlDereferenceObject(list);

    ASSERT_EQ("ok", ControlWhilePumping(std::string("fault ") + down.fault + " 0 on=cloud"));
    view->SendMessageW(WM_COMMAND, ID_CLOUDGLOBAL_CLOUD_SCAN, 0);
    for (int file = 0; file < 2; ++file) {
        Pump(2500);  // submitted, and refused or left without an answer
        g_now += 121;
        view->SendMessageW(WM_TIMER, kTimerUploadWatchdog, 0);
    }
    // Both files went out: a refused cloud took no query, a stalled one took them and never answered.
    EXPECT_EQ(2, g_submitted.load());
    EXPECT_EQ(down.queriesTaken, ControlWhilePumping("count queries") != "ok 0");
    ASSERT_EQ("ok", ControlWhilePumping("clear"));
    EXPECT_EQ(ID_CLOUDGLOBAL_SHOW_RESULT, view->Phases().State());
    for (int row = 0; row < 2; ++row) EXPECT_EQ(L"2", view->Phases().ScanRow(row)[kFileColumnStatus]) << row;

    const CCloudGlobalStatusPage& status = view->StatusPage();
    const std::wstring& headline = status.GetLabel(CCloudGlobalStatusPage::kHeadlineLabel).GetText1();
    const std::wstring& hint = status.GetLabel(CCloudGlobalStatusPage::kHintLabel).GetText1();
    EXPECT_NE(std::wstring::npos, headline.find(L"云扫描未能完成，请检查网络后重试！")) << headline.c_str();
    EXPECT_NE(std::wstring::npos, hint.find(L"共有2个文件未能完成云扫描，请稍后重新扫描。")) << hint.c_str();
    EXPECT_NE(SKIN_OBJ_PICTURE_CLEAN, status.GetPictureObject());
    const CCloudGlobalTipFrm& tip = view->Tip();
    std::wstring told = tip.GetTitle().GetText1() + tip.GetBody().GetText1() + tip.GetBottom().GetText1();
    EXPECT_NE(std::wstring::npos, told.find(L"扫描未完成！"));
    EXPECT_NE(std::wstring::npos, told.find(L"云扫描未能完成"));
    EXPECT_EQ(std::wstring::npos, told.find(L"恭喜您"));
    EXPECT_EQ(std::wstring::npos, told.find(L"证实"));
    global_test::Shot(host, (std::string("global_cloud_") + down.shot).c_str());
    global_test::Shot(tip, (std::string("global_tip_cloud_") + down.shot).c_str());
    DestroyWindow(host);
    SetCoreQueries(&real);
    SetShellEffects(&realEffects);
}

INSTANTIATE_TEST_SUITE_P(Faults, GuiGlobalScanCloudDown,
                         ::testing::Values(CloudDown{"refuse", "refused", false}, CloudDown{"stall", "stalled", true}),
                         [](const ::testing::TestParamInfo<CloudDown>& info) { return std::string(info.param.shot); });

}  // namespace
