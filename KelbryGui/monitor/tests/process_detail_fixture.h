// What the process detail dialog's tests share: recorded answers of the scheduling core, the
// shell and the prompts; synthetic process, connection and module items; and the fixture, a
// main window with a "list" inside from which the dialog is opened.
#pragma once
#include <gtest/gtest.h>

#include "app/action_prompts.h"
#include "app/core_queries.h"
#include "app/messages.h"
#include "app/process_actions.h"
#include "app/shell_effects.h"
#include "app/tests/recorded_shell_effects.h"
#include "app/verdict.h"
#include "monitor/process_detail_connection_rows.h"
#include "monitor/process_detail_dialog.h"
#include "monitor/process_detail_slot.h"
#include "monitor/process_detail_texts.h"
#include "monitor/process_detail_window.h"
#include "res/process_detail_ids.h"
#include "shell/run.h"

#include <gdi_objects.h>
#include <message_pump.h>
#include <platform_screenshot.h>
#include <shlwapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <test_window_class.h>

namespace process_detail_test {

inline constexpr ULONG kTcpEstablished = 5;  // MIB_TCP_STATE_ESTAB
inline constexpr ULONG kTcpCloseWait = 8;

// ---- answers of the scheduling core, the shell and the prompts -----------------------------

struct CallLog {
    std::vector<std::pair<char, UINT32>> queries;  // 'n' netstat, 'm' modules
    std::vector<std::wstring> reports, asked;
    std::vector<int> icons;              // of the questions asked
    CloudsecTrackItem* track = nullptr;  // what the trace lookup answers (nullptr: not traced)
    // What the user does while a question is open, before confirming it.
    std::function<void()> whileAsking;
};
inline CallLog g_log;

inline int FakeNetstat(UINT32 pid) {
    g_log.queries.push_back({'n', pid});
    return 1;
}
inline int FakeModules(UINT32 pid) {
    g_log.queries.push_back({'m', pid});
    return 1;
}
inline int FakeTrace(PCWSTR, CloudsecTrackItem** out) {
    if (!g_log.track) return 0;
    *out = static_cast<CloudsecTrackItem*>(ObrtlReferenceObject(g_log.track));
    return 1;
}

inline int FakeAsk(HWND, LPCWSTR, LPCWSTR heading, LPCWSTR, const TaskCommonButton*, UINT, int, int icon) {
    g_log.asked.push_back(heading ? heading : L"");
    g_log.icons.push_back(icon);
    if (g_log.whileAsking) g_log.whileAsking();
    return kButtonConfirm;
}
inline bool FakeContinue(HWND, LPCWSTR text, LONG, ULONG) {
    g_log.reports.push_back(text);
    return false;
}
inline void FakeReport(HWND, LPCWSTR text, LONG, ULONG) { g_log.reports.push_back(text); }

// ---- synthetic items -----------------------------------------------------------------------

inline PMX_STRING Str(const wchar_t* text) { return text ? rtlCreateString(text) : nullptr; }

inline void Release(PMX_STRING& text) {
    if (text) ObrtlDereferenceObject(text);
    text = nullptr;
}

// A process item as a Mobrelix object, as the dialog keeps a reference on it.
inline PEX_PROCESS_ITEM NewProcess(ULONG pid) {
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"TestProcessItem", [](PVOID object, ULONG) {
        auto* item = static_cast<PEX_PROCESS_ITEM>(object);
        for (PMX_STRING* text : {&item->ProcessName, &item->FileName, &item->FolderPath, &item->CommandLine,
                                 &item->DisplayName, &item->Description, &item->CompanyName, &item->Version})
            Release(*text);
    });
    PVOID object = nullptr;
    if (ObrtlCreateObject(&object, sizeof(EX_PROCESS_ITEM), type) < 0) return nullptr;
    auto* item = static_cast<PEX_PROCESS_ITEM>(object);
    *item = EX_PROCESS_ITEM{};
    item->ProcessId = pid;
    return item;
}

struct NetItem {
    EX_NETWORK_ITEM item = {};
    NetItem(ULONG protocol, const wchar_t* localAddress, const wchar_t* localPort, ULONG pid,
            const wchar_t* remoteAddress = L"", const wchar_t* remotePort = L"", ULONG state = 0,
            const wchar_t* host = nullptr) {
        item.ProtocolType = protocol;
        item.ProcessId = pid;
        item.State = state;
        item.LocalAddressString = Str(localAddress);
        item.LocalPortString = Str(localPort);
        item.RemoteAddressString = Str(remoteAddress);
        item.RemotePortString = Str(remotePort);
        item.RemoteHostString = Str(host);
    }
    ~NetItem() {
        for (PMX_STRING* text : {&item.LocalAddressString, &item.LocalPortString, &item.RemoteAddressString,
                                 &item.RemotePortString, &item.RemoteHostString})
            Release(*text);
    }
};

struct TestModule {
    EX_MODULE_ITEM item = {};
    TestModule(const wchar_t* name, const wchar_t* path, ULONG64 size) {
        item.Name = Str(name);
        item.FileName = Str(path);
        item.FileSize = size;
    }
    ~TestModule() {
        Release(item.Name);
        Release(item.FileName);
    }
};

inline std::wstring Self() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

inline std::wstring ByteSize(ULONG64 bytes) {
    wchar_t text[64] = {};
    StrFormatByteSizeW((LONGLONG)bytes, text, 64);
    return text;
}

// The red numbers of a caption, in order.
inline std::vector<int> CaptionNumbers(const std::wstring& caption) {
    std::vector<int> numbers;
    const std::wstring mark = L"#0xFF0000\">";
    for (size_t at = caption.find(mark); at != std::wstring::npos; at = caption.find(mark, at + 1))
        numbers.push_back(_wtoi(caption.c_str() + at + mark.size()));
    return numbers;
}

using message_pump::Pump;

// ---- the fixture: a main window with a "list" inside, the dialog opened from it ------------

class GuiProcessDetail : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
        coreInitializeCoreLibrary(-1);
        exProcessProviderUpdate(nullptr);
        RegisterTestWindowClass(L"ProcessDetailTestMain", DefWindowProcW, GetSysColorBrush(COLOR_WINDOW));
    }

    void SetUp() override {
        g_log = CallLog();
        CoreQueries queries = CurrentCoreQueries();
        queries.queryNetstat = FakeNetstat;
        queries.queryModules = FakeModules;
        queries.queryTraceInfo = FakeTrace;
        previousQueries_ = SetCoreQueries(&queries);
        ShellEffects effects = CurrentShellEffects();
        effects.prompts = {FakeAsk, FakeContinue, FakeReport};
        previousEffects_ = SetShellEffects(&effects);
        main_ = CreateWindowExW(0, L"ProcessDetailTestMain", L"Torvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 30, 900,
                                520, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        list_ =
            CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, main_, nullptr, nullptr, nullptr);
        ASSERT_TRUE(main_ && list_);
    }

    void TearDown() override {
        CloseProcessDetail();
        DestroyWindow(main_);
        for (PEX_PROCESS_ITEM item : items_) ObrtlDereferenceObject(item);
        for (HANDLE child : children_) {
            TerminateProcess(child, 0);
            CloseHandle(child);
        }
        if (g_log.track) ObrtlDereferenceObject(g_log.track);
        SetCoreQueries(&previousQueries_);
        SetShellEffects(&previousEffects_);
    }

    PEX_PROCESS_ITEM Keep(PEX_PROCESS_ITEM item) {
        if (item) items_.push_back(item);
        return item;
    }

    CProcDetailcontext& Open(PEX_PROCESS_ITEM item) {
        HWND window = OpenProcessDetail(list_, item);
        EXPECT_NE(window, nullptr);
        dialog_ = window;
        return *OpenedProcessDetail();
    }

    std::wstring Field(UINT id) {
        wchar_t text[1024] = {};
        GetDlgItemTextW(dialog_, id, text, 1024);
        return text;
    }

    // Starts ProcessTreeProbe.exe (it waits until ended) and returns Kelbrycore's item for it.
    PEX_PROCESS_ITEM StartChild(HANDLE* process = nullptr) {
        std::wstring exe = Self();
        exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"ProcessTreeProbe.exe";
        std::wstring commandLine = L"\"" + exe + L"\" 0";
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION info = {};
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info))
            return nullptr;
        CloseHandle(info.hThread);
        children_.push_back(info.hProcess);
        if (process) *process = info.hProcess;
        Sleep(300);  // its libraries are loaded by then
        exProcessProviderUpdate(nullptr);
        return Keep(exReferenceProcessItem(info.dwProcessId));
    }

    template <class Item>
    void SendConnection(UINT message, Item& net) {
        ObserverEvent event = {SCHED_CATEGORY_PROCESS_NETWORK, 0, net.item.ProcessId, (UINT_PTR)&net.item, 0};
        SendMessageW(dialog_, message, 0, (LPARAM)&event);
    }
    void SendConnectionList(std::vector<EX_NETWORK_ITEM*> items, ULONG pid) {
        MX_LIST list = {(ULONG)items.size(), (ULONG)items.size(), reinterpret_cast<PVOID*>(items.data())};
        ObserverEvent event = {SCHED_CATEGORY_PROCESS_NETWORK, SCHED_ACTION_UPDATED, pid, 0, (UINT_PTR)&list};
        SendMessageW(dialog_, UM_NETCONN_REFRESH, 0, (LPARAM)&event);
    }
    void SendModule(UINT message, const TestModule& module, ULONG pid) {
        ObserverEvent event = {SCHED_CATEGORY_MODULE, 0, (UINT_PTR)(INT_PTR)(LONG)pid, (UINT_PTR)&module.item, 0};
        SendMessageW(dialog_, message, 0, (LPARAM)&event);
    }

    // A real module pass of Kelbrycore over the process, each module sent as the process
    // list's observer sends it.
    int RunModulePass(ULONG pid) {
        PEX_MODULE_PROVIDER provider = exCreateModuleProvider(pid);
        if (!provider) return 0;
        struct Context {
            HWND dialog;
            ULONG pid;
            int count;
        } context = {dialog_, pid, 0};
        MX_CALLBACK_REGISTRATION registration = {};
        rtlRegisterCallback(
            &provider->AddedEvent,
            [](PVOID parameter, PVOID data) {
                auto* c = static_cast<Context*>(data);
                ObserverEvent event = {SCHED_CATEGORY_MODULE, SCHED_ACTION_ADDED, c->pid, (UINT_PTR)parameter, 0};
                SendMessageW(c->dialog, UM_MODULE_ADDED, 0, (LPARAM)&event);
                ++c->count;
            },
            &context, &registration);
        exModuleProviderUpdate(provider);
        rtlUnregisterCallback(&provider->AddedEvent, &registration);
        ObrtlDereferenceObject(provider);
        return context.count;
    }

    // A screenshot of the dialog in the build tree's screenshots folder; `repaint` first makes
    // the whole dialog paint itself anew, else it shows what is on the screen.
    void SaveShot(const wchar_t* name, bool repaint = true) {
        // Top-most meanwhile: the screen is shared with the windows of tests running beside.
        SetWindowPos(dialog_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (repaint)
            RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Pump(300);
        ASSERT_TRUE(platform_test::SaveWindowShot(dialog_, name));
        SetWindowPos(dialog_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    std::vector<int> ConnectionCaption() {
        return CaptionNumbers(
            OpenedProcessDetail()->PageHost(CProcDetailcontext::kPageConnections).GetTabCtrl().GetCaptionText());
    }
    std::vector<int> FilesCaption() {
        return CaptionNumbers(
            OpenedProcessDetail()->PageHost(CProcDetailcontext::kPageFiles).GetTabCtrl().GetCaptionText());
    }

    HWND main_ = nullptr, list_ = nullptr, dialog_ = nullptr;
    std::vector<PEX_PROCESS_ITEM> items_;
    std::vector<HANDLE> children_;
    CoreQueries previousQueries_ = {};
    // The browser, Explorer and the hand-over, recorded from before SetUp until after TearDown;
    // the prompts go over it.
    RecordedShellEffects shell_;
    ShellEffects previousEffects_ = {};
};

}  // namespace process_detail_test
