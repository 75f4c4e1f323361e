// The automatic defense and an open process detail dialog on the real scheduling core: the
// defense's module queries for a new process leave the dialog's rows of its own process alone,
// and showing that process again lists every module.
#include "app/core_queries.h"
#include "app/messages.h"
#include "app/settings.h"
#include "cloud/cloudsec_defense_frm.h"
#include "cloud/tests/global_test_support.h"
#include "monitor/process_detail_dialog.h"
#include "monitor/process_detail_slot.h"
#include "monitor/process_detail_window.h"
#include "monitor/process_list_observer.h"
#include "shell/run.h"
#include "shell/tests/program_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using global_test::Pump;

std::mutex g_lock;
std::atomic<ULONG> g_watchedPid{0};
PEX_PROCESS_ITEM g_watchedItem = nullptr;
std::vector<std::wstring> g_checkedModules;
std::atomic<int> g_moduleEventsOfA{0};

// Keeps the item of the watched process, as the process list keeps its rows, and counts the
// module events of that process. The real list observer passes module events to the dialog.
void WatchProcessA(ObserverEvent* e) {
    if (!e) return;
    const ULONG watched = g_watchedPid;
    // Until A's pid is known it is 0, and the first pass reports the idle process with pid 0
    // too: that one must not be taken for A.
    if (watched == 0) return;
    if (e->Category == SCHED_CATEGORY_PROCESS && e->Action == SCHED_ACTION_ADDED) {
        auto item = reinterpret_cast<PEX_PROCESS_ITEM>(e->ItemOrCount);
        std::lock_guard<std::mutex> hold(g_lock);
        if (item && item->ProcessId == watched && !g_watchedItem)
            g_watchedItem = static_cast<PEX_PROCESS_ITEM>(ObrtlReferenceObject(item));
    } else if (e->Category == SCHED_CATEGORY_MODULE && e->Action == SCHED_ACTION_ADDED && e->Param == watched) {
        ++g_moduleEventsOfA;
    }
}

int RecordHistoryCheck(PCWSTR path) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_checkedModules.push_back(path);
    }
    return schedQueryCloudsecHistoryExists(path);
}

bool IsReady(DWORD pid) {
    HANDLE ready = OpenEventW(SYNCHRONIZE, FALSE, (L"GlobalScanChildReady-" + std::to_wstring(pid)).c_str());
    if (ready) CloseHandle(ready);
    return ready != nullptr;
}

bool IsTestChild(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, image, &length) != 0;
    CloseHandle(process);
    static const wchar_t kChild[] = L"GlobalScanChild.exe";
    const DWORD childLength = ARRAYSIZE(kChild) - 1;
    return named && length >= childLength && _wcsicmp(image + length - childLength, kChild) == 0;
}

// The defense asks once for a new process's modules, and a busy machine may show the process
// before it has loaded the helper: a child is asked for once it has loaded every module.
int QueryModulesOfReadyChild(UINT32 pid) {
    for (int i = 0; i < 300 && IsTestChild(pid) && !IsReady(pid); ++i) Sleep(50);
    return schedQueryProcModules(pid);
}

bool Checked(const std::wstring& name) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (const auto& path : g_checkedModules)
        if (path.size() >= name.size() && _wcsicmp(path.c_str() + path.size() - name.size(), name.c_str()) == 0)
            return true;
    return false;
}

using program_harness::ChildProcess;
using program_harness::Quoted;

// Until the GlobalScanChild of that pid has loaded every module it will have (its event exists).
bool WaitUntilReady(DWORD pid) {
    for (int i = 0; i < 600; ++i) {
        if (IsReady(pid)) return true;
        Pump(50);
    }
    return false;
}

// Pumps until the dialog's module count holds still for a second; the count.
int SettledModuleCount(CProcDetailcontext* dialog) {
    int last = -1, steady = 0;
    for (int round = 0; round < 200 && steady < 10; ++round) {
        Pump(100);
        int now = dialog->LoadedFiles().GetItemCount();
        steady = now == last && now > 0 ? steady + 1 : 0;
        last = now;
    }
    return last;
}

TEST(GuiDefenseWithProcessDetail, ModuleChecksOfANewProcessLeaveTheOpenDialogAlone) {
    RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
    cfgInitialize();
    cfgSetInteger(L"AutoDefense", 1);
    HWND host = global_test::MakeHost(0, 0, 900, 600);
    SetProcessListWindow(host);  // the list's observer forwards only while a list exists
    schedObserverRegister(SCHED_CHANNEL_PROCESS, WatchProcessA);
    schedObserverRegister(SCHED_CHANNEL_PROCESS, ProcessListObserverProc);
    schedStartupLibrary(GetModuleHandleW(nullptr), 1);
    CoreQueries queries = CurrentCoreQueries();
    queries.historyExists = RecordHistoryCheck;
    queries.queryModules = QueryModulesOfReadyChild;
    queries.submitFile = [](PCWSTR) {};  // the check is what counts here, not the cloud's answer
    const CoreQueries previous = SetCoreQueries(&queries);
    auto* popup = new CCloudsecDefenseFrm;
    ASSERT_NE(nullptr, popup->CreatePopup());
    popup->SetOwnerWindow(host);

    ChildProcess a;
    ASSERT_TRUE(a.Start(Quoted(ProgramFolder() + L"GlobalScanChild.exe")));
    g_watchedPid = a.Pid();
    ASSERT_TRUE(WaitUntilReady(a.Pid()));
    PEX_PROCESS_ITEM itemA = nullptr;
    for (int i = 0; i < 100 && !itemA; ++i) {
        Pump(100);
        std::lock_guard<std::mutex> hold(g_lock);
        itemA = g_watchedItem;
    }
    ASSERT_NE(itemA, nullptr) << "process A was not reported";
    ASSERT_NE(OpenProcessDetail(host, itemA), nullptr);
    CProcDetailcontext* dialog = OpenedProcessDetail();
    ASSERT_NE(dialog, nullptr);
    const int modulesOfA = SettledModuleCount(dialog);
    ASSERT_GT(modulesOfA, 2);
    // Whatever asks for A's modules after the pass has moved to B gets every one of them again.
    const int eventsBefore = g_moduleEventsOfA;

    // B starts and loads the helper module: the defense asks for B's modules and checks them.
    ChildProcess b;
    ASSERT_TRUE(b.Start(Quoted(ProgramFolder() + L"GlobalScanChild.exe") + L" " +
                        Quoted(ProgramFolder() + L"GlobalScanHelper.dll")));
    for (int i = 0; i < 200 && !Checked(L"GlobalScanHelper.dll"); ++i) Pump(100);
    EXPECT_TRUE(Checked(L"GlobalScanHelper.dll")) << "the defense did not check B's module";
    Pump(1000);
    EXPECT_EQ(modulesOfA, dialog->LoadedFiles().GetItemCount());
    for (int row = 0; row < dialog->LoadedFiles().GetItemCount(); ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(std::wstring::npos, dialog->LoadedFiles().GetItemText(row, column).find(L"GlobalScanHelper"));

    // Showing A again: the module pass is A's once more and reports every one of its modules.
    OpenProcessDetail(host, itemA);
    for (int i = 0; i < 200 && g_moduleEventsOfA - eventsBefore < modulesOfA; ++i) Pump(100);
    EXPECT_GE(g_moduleEventsOfA - eventsBefore, modulesOfA);
    EXPECT_EQ(modulesOfA, SettledModuleCount(dialog));

    CloseProcessDetail();
    popup->DestroyWindow();
    delete popup;
    DestroyWindow(host);
    SetCoreQueries(&previous);
    schedObserverRemove(SCHED_CHANNEL_PROCESS, ProcessListObserverProc);
    schedObserverRemove(SCHED_CHANNEL_PROCESS, WatchProcessA);
    schedCleanupLibrary();
    SetProcessListWindow(nullptr);
    ObrtlDereferenceObject(itemA);
}

}  // namespace
