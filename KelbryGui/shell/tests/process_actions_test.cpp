// Process and power actions: what they end, what they ask and what they report.
#include <gtest/gtest.h>

#include "app/action_prompts.h"
#include "app/commands.h"
#include "app/process_actions.h"
#include "app/process_tree_walk.h"
#include "app/shell_effects.h"
#include "shell/system_commands.h"

#include <program_folder.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

// Scripted answers and a record of every prompt.
struct PromptLog {
    std::vector<std::wstring> headings;
    std::vector<int> icons;
    // Collects the texts of both FakeContinue and FakeReport, so an entry alone does not tell
    // which of the two was called.
    std::vector<std::wstring> failures;
    int answer = kButtonConfirm;
    // Returned by FakeContinue: true carries on with the remaining processes after a failure,
    // false stops.
    bool goOn = true;
};
// A global, because the prompts are plain function pointers and cannot carry an object of their
// own.
PromptLog g_log;

int FakeAsk(HWND, LPCWSTR, LPCWSTR heading, LPCWSTR, const TaskCommonButton*, UINT, int, int icon) {
    g_log.headings.push_back(heading ? heading : L"");
    g_log.icons.push_back(icon);
    return g_log.answer;
}
bool FakeContinue(HWND, LPCWSTR text, LONG, ULONG) {
    g_log.failures.push_back(text);
    return g_log.goOn;
}
void FakeReport(HWND, LPCWSTR text, LONG, ULONG) { g_log.failures.push_back(text); }

class ProcessActions : public testing::Test {
protected:
    void SetUp() override {
        g_log = PromptLog();
        ShellEffects fake = CurrentShellEffects();
        fake.prompts = {FakeAsk, FakeContinue, FakeReport};
        previous_ = SetShellEffects(&fake);
    }
    void TearDown() override {
        SetShellEffects(&previous_);
        for (HANDLE h : started_) {
            TerminateProcess(h, 0);
            CloseHandle(h);
        }
    }

    // A fake item: the actions read only the pid, the name and the creation time.
    EX_PROCESS_ITEM Item(ULONG pid, const wchar_t* name, ULONG64 createTime = 0) {
        EX_PROCESS_ITEM item = {};
        item.ProcessId = pid;
        item.ProcessName = rtlCreateString(name);
        item.CreateTime = createTime;
        return item;
    }
    // The item of a process started here, with its real creation time.
    EX_PROCESS_ITEM ItemOf(HANDLE process, ULONG pid, const wchar_t* name) {
        FILETIME created = {}, exited, kernel, user;
        GetProcessTimes(process, &created, &exited, &kernel, &user);
        return Item(pid, name, (ULONG64)created.dwHighDateTime << 32 | created.dwLowDateTime);
    }

    HANDLE StartProbe(int depth, ULONG* pid) {
        const std::wstring exe = ProgramFolder() + L"ProcessTreeProbe.exe";
        std::wstring commandLine = L"\"" + exe + L"\" " + std::to_wstring(depth);
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return nullptr;
        CloseHandle(process.hThread);
        started_.push_back(process.hProcess);
        *pid = process.dwProcessId;
        return process.hProcess;
    }

    ShellEffects previous_ = {};
    std::vector<HANDLE> started_;
};

// ---- the tree walk over a synthetic snapshot -----------------------------------------------

std::vector<ULONG> g_terminated;
// 0 switches this role off, since no entry of the synthetic snapshot has that pid; g_failingPid
// works the same way.
ULONG g_protectedPid = 0;
ULONG g_failingPid = 0;
NTSTATUS RecordTerminate(ULONG pid) {
    // The pid is recorded before the result is chosen, so a process whose termination fails still
    // appears in the expected list.
    g_terminated.push_back(pid);
    return pid == g_failingPid ? (NTSTATUS)0xC0000022 : 0;
}
BOOLEAN IsProtected(ULONG pid) { return pid == g_protectedPid; }

TEST_F(ProcessActions, TreeWalkFollowsChildrenStartedAfterTheirParent) {
    // A(10) -> B(11) -> C(12); D(13) names A as parent but is older than A (reused id).
    const std::vector<SnapshotEntry> snapshot = {{1, 0, 10},    {10, 1, 100},  {13, 10, 50},
                                                 {11, 10, 110}, {12, 11, 120}, {14, 99, 130}};
    struct Case {
        ULONG protectedPid, failingPid;
        bool goOn;
        std::vector<ULONG> expected;
        bool succeeded;
    } cases[] = {
        {0, 0, true, {10, 11, 12}, true},
        {12, 0, true, {10, 11}, true},       // a protected grandchild stops the walk there
        {10, 0, true, {}, true},             // a protected root: nothing at all
        {0, 11, false, {10, 11}, false},     // failure, and the user stops
        {0, 11, true, {10, 11, 12}, false},  // failure, and the user goes on
    };
    ShellEffects walk = CurrentShellEffects();
    walk.terminateProcess = RecordTerminate;
    walk.isProtected = IsProtected;
    SetShellEffects(&walk);  // the fixture puts its previous table back
    for (const Case& c : cases) {
        g_terminated.clear();
        g_protectedPid = c.protectedPid;
        g_failingPid = c.failingPid;
        g_log.goOn = c.goOn;
        TreeTermination tree(nullptr, snapshot);
        tree.Terminate(nullptr, 10, 100);
        EXPECT_EQ(g_terminated, c.expected) << "protected " << c.protectedPid << ", failing " << c.failingPid;
        EXPECT_EQ(tree.Succeeded(), c.succeeded);
    }
}

// ---- real processes ----------------------------------------------------------------------

std::vector<ULONG> ChildrenOf(ULONG parent) {
    std::vector<ULONG> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent)
            children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

// Looks up to 100 times with 50 ms between, about five seconds in all, because a child appears
// some time after its parent starts. 0 means that none came.
ULONG WaitForChild(ULONG parent) {
    for (int i = 0; i < 100; ++i, Sleep(50)) {
        std::vector<ULONG> children = ChildrenOf(parent);
        if (!children.empty()) return children[0];
    }
    return 0;
}

TEST_F(ProcessActions, TerminateTreeEndsAllThreeLevels) {
    ASSERT_GE(coreInitializeCoreLibrary(-1), 0);
    ULONG a = 0;
    // Depth 2 gives three levels: a runs with 2, b with 1 and c with 0.
    HANDLE processA = StartProbe(2, &a);
    ASSERT_NE(processA, nullptr);
    ULONG b = WaitForChild(a);
    ASSERT_NE(b, 0u);
    ULONG c = WaitForChild(b);
    ASSERT_NE(c, 0u);
    // The handles are opened while the processes still run; after the termination their pids could
    // no longer be relied on. SYNCHRONIZE is enough for waiting.
    HANDLE processB = OpenProcess(SYNCHRONIZE, FALSE, b);
    HANDLE processC = OpenProcess(SYNCHRONIZE, FALSE, c);

    // The provider is updated only once the whole tree is up, so that the item for a can be found.
    // The reference taken next is dropped after use.
    exProcessProviderUpdate(nullptr);
    PEX_PROCESS_ITEM item = exReferenceProcessItem(a);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(TerminateProcessTree(nullptr, item));
    ObrtlDereferenceObject(item);
    EXPECT_EQ(g_log.headings, std::vector<std::wstring>{L"警告！"});

    HANDLE all[3] = {processA, processB, processC};
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 5000), WAIT_OBJECT_0);
    CloseHandle(processB);
    CloseHandle(processC);
}

TEST_F(ProcessActions, CancelledTreeTerminationEndsNothing) {
    ULONG a = 0;
    HANDLE processA = StartProbe(0, &a);
    ASSERT_NE(processA, nullptr);
    EX_PROCESS_ITEM item = Item(a, L"ProcessTreeProbe.exe");
    g_log.answer = kButtonCancel;
    EXPECT_FALSE(TerminateProcessTree(nullptr, &item));
    // A timeout is the wanted result here: the probe is still running 200 ms after the refusal.
    EXPECT_EQ(WaitForSingleObject(processA, 200), (DWORD)WAIT_TIMEOUT);
    ObrtlDereferenceObject(item.ProcessName);
}

TEST_F(ProcessActions, FailureInTheMiddleAsksAndStopping_LeavesTheRest) {
    ULONG first = 0, third = 0;
    HANDLE processFirst = StartProbe(0, &first);
    HANDLE processThird = StartProbe(0, &third);
    ASSERT_TRUE(processFirst && processThird);
    // The second one has ended: there is no process of that pid to end any more.
    EX_PROCESS_ITEM one = ItemOf(processFirst, first, L"one.exe"), missing = Item(0x7FFFFFF0, L"missing.exe"),
                    three = ItemOf(processThird, third, L"three.exe");
    PEX_PROCESS_ITEM items[] = {&one, &missing, &three};
    g_log.goOn = false;
    EXPECT_FALSE(TerminateProcesses(nullptr, items, 3));
    ASSERT_EQ(g_log.failures.size(), 1u);
    EXPECT_EQ(g_log.failures[0], L"进程missing.exe (PID " + std::to_wstring(0x7FFFFFF0) + L") 已经结束。");
    EXPECT_EQ(WaitForSingleObject(processFirst, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(processThird, 200), (DWORD)WAIT_TIMEOUT) << "stopping leaves the third running";
    for (auto* i : items) ObrtlDereferenceObject(i->ProcessName);
}

// The process list hands its items to the actions, which check each pid just before acting
// (after the question, where there is one): a pid that a new process has taken meanwhile is
// left alone, and the user hears that the process has ended.
TEST_F(ProcessActions, APidTakenByAnotherProcessIsLeftAlone) {
    ULONG pid = 0;
    HANDLE process = StartProbe(0, &pid);
    ASSERT_NE(process, nullptr);
    EX_PROCESS_ITEM child = ItemOf(process, pid, L"probe.exe");
    EX_PROCESS_ITEM earlier = Item(pid, L"probe.exe", child.CreateTime - 10000000);
    PEX_PROCESS_ITEM items[] = {&earlier};
    const std::wstring ended = L"进程probe.exe (PID " + std::to_wstring(pid) + L") 已经结束。";
    const struct {
        const char* action;
        bool (*run)(PEX_PROCESS_ITEM* items);
        size_t questions;
    } cases[] = {
        {"terminate", [](PEX_PROCESS_ITEM* items) { return TerminateProcesses(nullptr, items, 1); }, 1},
        {"terminate tree", [](PEX_PROCESS_ITEM* items) { return TerminateProcessTree(nullptr, items[0]); }, 1},
        {"trim", [](PEX_PROCESS_ITEM* items) { return TrimProcessMemory(nullptr, items, 1); }, 0},
    };
    for (const auto& c : cases) {
        g_log = PromptLog();
        EXPECT_FALSE(c.run(items)) << c.action;
        EXPECT_EQ(g_log.headings.size(), c.questions) << c.action;
        EXPECT_EQ(g_log.failures, std::vector<std::wstring>{ended}) << c.action;
        EXPECT_EQ(WaitForSingleObject(process, 200), (DWORD)WAIT_TIMEOUT) << c.action;
    }
    ObrtlDereferenceObject(child.ProcessName);
    ObrtlDereferenceObject(earlier.ProcessName);
}

TEST_F(ProcessActions, ProtectedProcessesAreNeverTouched) {
    EX_PROCESS_ITEM system = Item(4, L"System");
    PEX_PROCESS_ITEM items[] = {&system};
    EXPECT_TRUE(TerminateProcesses(nullptr, items, 1)) << "skipped, not failed";
    // For the same list trimming answers false where terminating answers true; neither may record
    // a failure.
    EXPECT_FALSE(TrimProcessMemory(nullptr, items, 1));
    EXPECT_TRUE(g_log.failures.empty());
    ObrtlDereferenceObject(system.ProcessName);
}

TEST_F(ProcessActions, TrimMemoryOfAChildSucceedsAndSaysSo) {
    ULONG pid = 0;
    HANDLE process = StartProbe(0, &pid);
    ASSERT_NE(process, nullptr);
    EX_PROCESS_ITEM child = ItemOf(process, pid, L"ProcessTreeProbe.exe");
    PEX_PROCESS_ITEM items[] = {&child};
    EXPECT_TRUE(TrimProcessMemory(nullptr, items, 1));
    EXPECT_EQ(g_log.headings, std::vector<std::wstring>{L"内存优化！"});
    EXPECT_EQ(g_log.icons, std::vector<int>{SKIN_DLGICON_INFORMATION}) << "a success, not an error";
    ObrtlDereferenceObject(child.ProcessName);
}

TEST_F(ProcessActions, FailureTextOfAPseudoProcessHasNoPid) {
    EX_PROCESS_ITEM interrupts = Item(EX_PID_INTERRUPTS, L"Interrupts");
    ShowProcessActionFailure(&interrupts, nullptr, L"终止", (NTSTATUS)0xC0000022);
    EXPECT_EQ(g_log.failures, std::vector<std::wstring>{L"未能 终止 Interrupts"});
    ObrtlDereferenceObject(interrupts.ProcessName);
}

TEST(GuiWebSearch, NameIsPercentEncodedAsUtf8) {
    // A space becomes %20 and not a plus sign.
    EXPECT_EQ(BuildWebSearchAddress(L"my app.exe"), L"https://www.baidu.com/s?wd=my%20app.exe");
    // Each of these Chinese characters takes three UTF-8 bytes and so nine characters of the
    // address. & and = are encoded too, or the rest of the name would be read as another
    // parameter.
    EXPECT_EQ(BuildWebSearchAddress(L"记事本&x=1"), L"https://www.baidu.com/s?wd=%E8%AE%B0%E4%BA%8B%E6%9C%AC%26x%3D1");
    std::wstring longName(300, L'中');
    std::wstring address = BuildWebSearchAddress(longName.c_str());
    EXPECT_LE(address.size(), 260u);
    // The prefix has 27 characters, which leaves 233 of the 260. At nine for each character 25
    // fit, giving 27 + 225 = 252; a remainder would mean a character was cut in two.
    EXPECT_EQ((address.size() - wcslen(L"https://www.baidu.com/s?wd=")) % 9, 0u) << "cut between characters";
}

TEST(GuiWebSearch, EngineLinkEncodesTheEngineNameTheSameWay) {
    EXPECT_EQ(BuildEngineInfoAddress(L"Brisca AV&co"),
              L"http://www.torvane.example/redirect.php?engine=Brisca%20AV%26co");
    EXPECT_EQ(BuildEngineInfoAddress(L"瑞星"), L"http://www.torvane.example/redirect.php?engine=%E7%91%9E%E6%98%9F");
    EXPECT_LE(BuildEngineInfoAddress(std::wstring(400, L'x').c_str()).size(), 260u);
}

// ---- power actions: never a real one ------------------------------------------------------

int g_powerCalls = 0;
LONG FakePowerSucceeds() {
    ++g_powerCalls;
    return 0;
}
LONG FakePowerFails() {
    ++g_powerCalls;
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
}

TEST_F(ProcessActions, PowerActionsActOnlyOnConfirm) {
    for (UINT command :
         {ID_TRAY_LOCK, ID_TRAY_LOGOFF, ID_TRAY_STANDBY, ID_TRAY_HIBERNATE, ID_TRAY_RESTART, ID_TRAY_SHUTDOWN}) {
        PowerCall real = ReplacePowerCall(command, FakePowerSucceeds);
        ASSERT_NE(real, nullptr);
        g_powerCalls = 0;
        g_log.answer = kButtonCancel;
        EXPECT_FALSE(RunPowerAction(nullptr, command));
        g_log.answer = 0;  // closed without a button
        EXPECT_FALSE(RunPowerAction(nullptr, command));
        EXPECT_EQ(g_powerCalls, 0);
        g_log.answer = kButtonConfirm;
        EXPECT_TRUE(RunPowerAction(nullptr, command));
        EXPECT_EQ(g_powerCalls, 1);
        ReplacePowerCall(command, real);
    }
}

TEST_F(ProcessActions, PowerFailureIsReported) {
    PowerCall real = ReplacePowerCall(ID_TRAY_SHUTDOWN, FakePowerFails);
    // The log's default answer is confirm, so the action gets as far as the failing call.
    EXPECT_FALSE(RunPowerAction(nullptr, ID_TRAY_SHUTDOWN));
    EXPECT_EQ(g_log.failures, std::vector<std::wstring>{L"关机失败"});
    ReplacePowerCall(ID_TRAY_SHUTDOWN, real);
}

}  // namespace
