// The library on the machine it runs on: a child process appears and ends, its modules are
// reported once, services and drivers are listed with files that exist.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <kelbrycore/kelbrycore.h>
#include <program_folder.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Collects what one event object raised.
class Listener {
public:
    explicit Listener(PMX_CALLBACK event) : event_(event) { rtlRegisterCallback(event, &Listener::On, this, &reg_); }
    ~Listener() {
        rtlUnregisterCallback(event_, &reg_);
        Clear();
    }
    void Clear() {
        for (PVOID item : items) ObrtlDereferenceObject(item);
        items.clear();
        raised = 0;
    }
    std::vector<PVOID> items;
    int raised = 0;

private:
    static VOID NTAPI On(PVOID item, PVOID context) {
        auto* self = (Listener*)context;
        ++self->raised;
        if (item) self->items.push_back(ObrtlReferenceObject(item));
    }
    PMX_CALLBACK event_;
    MX_CALLBACK_REGISTRATION reg_;
};

std::wstring ChildPath() { return ProgramFolder() + L"KelbrycoreChild.exe"; }

class KelbrycoreLive : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(coreInitializeCoreLibrary(-1), 0); }
};

PEX_PROCESS_ITEM FindProcess(const std::vector<PVOID>& items, ULONG pid) {
    for (PVOID p : items)
        if (((PEX_PROCESS_ITEM)p)->ProcessId == pid) return (PEX_PROCESS_ITEM)p;
    return nullptr;
}

TEST_F(KelbrycoreLive, ChildProcessIsAddedThenRemovedIntoARecord) {
    Listener added(&ExProcessAddedEvent), removed(&ExProcessRemovedEvent), updated(&ExProcessesUpdatedEvent);
    exProcessProviderUpdate(nullptr);
    EXPECT_EQ(updated.raised, 1);
    EXPECT_NE(FindProcess(added.items, GetCurrentProcessId()), nullptr);
    added.Clear();

    std::wstring path = ChildPath();
    std::wstring readyName = L"KelbrycoreChildReady" + std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    ASSERT_NE(ready, nullptr);
    std::wstring commandLine = L"\"" + path + L"\" kelbrycore-marker " + readyName;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(
        CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);
    CloseHandle(ready);
    exProcessProviderUpdate(nullptr);
    PEX_PROCESS_ITEM child = FindProcess(added.items, pi.dwProcessId);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->ParentProcessId, GetCurrentProcessId());
    EXPECT_TRUE(child->Flags & EX_PROCESS_PARENT_VALID);
    EXPECT_TRUE(CompareStringOrdinal(rtlGetStringOrEmpty(child->FileName), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL)
        << "image path";
    EXPECT_NE(std::wstring(rtlGetStringOrEmpty(child->CommandLine)).find(L"kelbrycore-marker"), std::wstring::npos);
    EXPECT_STREQ(rtlGetStringOrEmpty(child->ProcessName), L"KelbrycoreChild.exe");
    EXPECT_NE(child->CreateTime, 0u);
    PEX_PROCESS_ITEM looked = exReferenceProcessItem(pi.dwProcessId);
    EXPECT_EQ(looked, child);
    ObrtlDereferenceObject(looked);

    // Its modules: all added by the first pass, none by the second.
    PEX_MODULE_PROVIDER modules = exCreateModuleProvider(pi.dwProcessId);
    ASSERT_NE(modules, nullptr);
    {
        Listener moduleAdded(&modules->AddedEvent), modulesUpdated(&modules->UpdatedEvent);
        exModuleProviderUpdate(modules);
        EXPECT_EQ(modulesUpdated.raised, 1);
        ASSERT_GE(moduleAdded.items.size(), 2u);
        bool sawProgram = false, sawNtdll = false;
        for (PVOID p : moduleAdded.items) {
            auto* m = (PEX_MODULE_ITEM)p;
            std::wstring name = rtlGetStringOrEmpty(m->Name);
            std::transform(name.begin(), name.end(), name.begin(), ::towlower);
            sawProgram |= name == L"kelbrycorechild.exe";
            sawNtdll |= name == L"ntdll.dll";
            EXPECT_NE(m->FileName, nullptr);
            EXPECT_NE(m->BaseAddress, nullptr);
        }
        EXPECT_TRUE(sawProgram);
        EXPECT_TRUE(sawNtdll);
        EXPECT_EQ(rtlGetCountHashtable(modules->Items), moduleAdded.items.size());
        // Walking the provider's table as Brannock does.
        PVOID entry;
        ULONG context = 0, walked = 0;
        while (rtlEnumHashtable(modules->Items, &entry, &context))
            walked += (*(PEX_MODULE_ITEM*)entry)->FileName != nullptr;
        EXPECT_EQ(walked, moduleAdded.items.size());
        moduleAdded.Clear();
        exModuleProviderUpdate(modules);
        EXPECT_EQ(moduleAdded.raised, 0);
        EXPECT_EQ(modulesUpdated.raised, 2);
    }
    ObrtlDereferenceObject(modules);
    // The idle process has no modules (the system's snapshot would take pid 0 for this process).
    PEX_MODULE_PROVIDER idle = exCreateModuleProvider(EX_PID_IDLE);
    ASSERT_NE(idle, nullptr);
    exModuleProviderUpdate(idle);
    EXPECT_EQ(rtlGetCountHashtable(idle->Items), 0u);
    ObrtlDereferenceObject(idle);

    // Threads of the child: at least its main thread.
    PEX_THREAD_PROVIDER threads = exCreateThreadProvider(pi.dwProcessId);
    ASSERT_NE(threads, nullptr);
    {
        Listener threadAdded(&threads->AddedEvent);
        exThreadProviderUpdate(threads);
        bool sawMain = false;
        for (PVOID p : threadAdded.items) sawMain |= ((PEX_THREAD_ITEM)p)->ThreadId == pi.dwThreadId;
        EXPECT_TRUE(sawMain);
    }
    ObrtlDereferenceObject(threads);

    TerminateProcess(pi.hProcess, 7);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    exProcessProviderUpdate(nullptr);
    EXPECT_NE(FindProcess(removed.items, pi.dwProcessId), nullptr);
    EXPECT_EQ(exReferenceProcessItem(pi.dwProcessId), nullptr);

    PEX_PROCESS_RECORD* records = nullptr;
    ULONG count = 0;
    ASSERT_TRUE(exEnumDeadProcessRecord(&records, &count));
    PEX_PROCESS_RECORD mine = nullptr;
    for (ULONG i = 0; i < count; ++i)
        if (records[i]->ProcessId == pi.dwProcessId) mine = records[i];
    ASSERT_NE(mine, nullptr);
    EXPECT_GT(mine->ExitTime, mine->CreateTime);
    EXPECT_STREQ(rtlGetStringOrEmpty(mine->ProcessName), L"KelbrycoreChild.exe");
    EXPECT_NE(std::wstring(rtlGetStringOrEmpty(mine->CommandLine)).find(L"kelbrycore-marker"), std::wstring::npos);
    PEX_PROCESS_RECORD found = exFindProcessRecordUseSeq(mine->Sequence);
    EXPECT_EQ(found, mine);
    exDereferenceProcessRecord(found);
    for (ULONG i = 0; i < count; ++i) exDereferenceProcessRecord(records[i]);
    rtlFree(records);
}

TEST_F(KelbrycoreLive, GlobalFiguresAfterTwoPasses) {
    exProcessProviderUpdate(nullptr);
    Sleep(100);
    exProcessProviderUpdate(nullptr);
    EX_SYSTEM_INFO info = {};
    exQueryGlobalSystemInfo(&info);
    EXPECT_GE(info.NumberOfProcesses, 1u);
    EXPECT_GT(info.PhysicalMemoryTotal, 0u);
    EXPECT_LE(info.PhysicalMemoryInUse, info.PhysicalMemoryTotal);
    ASSERT_NE(info.CpuKernelHistory, nullptr);
    EXPECT_GE(info.CpuKernelHistory->Count, 1u);
    EXPECT_EQ(info.CpuKernelHistory->Size, (ULONG)EX_HISTORY_SIZE);
    EXPECT_GE(info.CpuUsage, 0.0f);
    EXPECT_LE(info.CpuUsage, 1.0f);
    // The views show the idle time, deferred procedure calls and interrupts as processes.
    for (ULONG pid : {EX_PID_IDLE, EX_PID_DPCS, EX_PID_INTERRUPTS}) {
        PEX_PROCESS_ITEM item = exReferenceProcessItem(pid);
        ASSERT_NE(item, nullptr) << pid;
        EXPECT_TRUE(item->Flags & EX_PROCESS_PSEUDO);
        EXPECT_NE(item->ProcessName, nullptr);
        ObrtlDereferenceObject(item);
    }
}

TEST_F(KelbrycoreLive, ServicesAndDriversOfThePrefixNameExistingFiles) {
    Listener added(&ExServiceAddedEvent), updated(&ExServicesUpdatedEvent);
    exServiceProviderUpdate(nullptr);
    EXPECT_EQ(updated.raised, 1);
    size_t drivers = 0, services = 0;
    for (PVOID p : added.items) {
        auto* s = (PEX_SERVICE_ITEM)p;
        ASSERT_NE(s->Name, nullptr);
        if (s->Type & SERVICE_DRIVER) {
            ++drivers;
            ASSERT_NE(s->ImagePath, nullptr) << rtlGetString(s->Name);
            EXPECT_TRUE(fsFileExists(rtlGetString(s->ImagePath))) << rtlGetString(s->ImagePath);
        } else {
            ++services;
        }
    }
    EXPECT_GT(drivers, 0u);
    EXPECT_GT(services, 0u);
    // A second pass finds the same objects: nothing added.
    added.Clear();
    exServiceProviderUpdate(nullptr);
    EXPECT_EQ(added.raised, 0);

    // The enumeration export and a stand-alone item agree with the provider's item.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    ASSERT_NE(manager, nullptr);
    ULONG count = 0;
    LPENUM_SERVICE_STATUS_PROCESSW entries = svcEnumServices(manager, 0, 0, &count);
    ASSERT_NE(entries, nullptr);
    ASSERT_GT(count, 0u);
    PEX_SERVICE_ITEM own = exCreateServiceItem(&entries[0]);
    ASSERT_NE(own, nullptr);
    std::wstring upper = rtlGetString(own->Name);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
    PEX_SERVICE_ITEM kept = exReferenceServiceItem(upper.c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, own);
    EXPECT_EQ(kept->Type, own->Type);
    EXPECT_STREQ(rtlGetStringOrEmpty(kept->ImagePath), rtlGetStringOrEmpty(own->ImagePath));
    EXPECT_STREQ(svcGetServiceStateString(SERVICE_RUNNING), L"运行");
    ObrtlDereferenceObject(kept);
    ObrtlDereferenceObject(own);
    rtlFree(entries);
    CloseServiceHandle(manager);
    EXPECT_EQ(exReferenceServiceItem(L"no-such-service-here"), nullptr);
}

TEST_F(KelbrycoreLive, ChangedStartTypeIsReportedAsModified) {
    exServiceProviderUpdate(nullptr);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    ASSERT_NE(manager, nullptr);
    ULONG count = 0;
    LPENUM_SERVICE_STATUS_PROCESSW entries = svcEnumServices(manager, SERVICE_WIN32, SERVICE_INACTIVE, &count);
    ASSERT_NE(entries, nullptr);
    // A stopped service whose configuration the test may change and restore.
    SC_HANDLE service = nullptr;
    PEX_SERVICE_ITEM item = nullptr;
    for (ULONG i = 0; i < count && !service; ++i) {
        item = exReferenceServiceItem(entries[i].lpServiceName);
        if (!item || item->StartType != SERVICE_DEMAND_START) {
            ObrtlDereferenceObject(item);
            item = nullptr;
            continue;
        }
        service = OpenServiceW(manager, entries[i].lpServiceName, SERVICE_CHANGE_CONFIG);
        if (!service) {
            ObrtlDereferenceObject(item);
            item = nullptr;
        }
    }
    rtlFree(entries);
    if (!service) {
        CloseServiceHandle(manager);
        GTEST_SKIP() << "no stopped demand-start service whose configuration may be changed";
    }
    ASSERT_TRUE(ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_DISABLED, SERVICE_NO_CHANGE, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr));
    {
        Listener modified(&ExServiceModifiedEvent);
        exServiceProviderUpdate(nullptr);
        EXPECT_NE(std::find(modified.items.begin(), modified.items.end(), (PVOID)item), modified.items.end());
        EXPECT_EQ(item->StartType, (ULONG)SERVICE_DISABLED);
        EXPECT_STREQ(svcGetServiceStartTypeString(item->StartType), L"禁用");
    }
    ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
    exServiceProviderUpdate(nullptr);
    EXPECT_EQ(item->StartType, (ULONG)SERVICE_DEMAND_START);
    ObrtlDereferenceObject(item);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

TEST_F(KelbrycoreLive, ListeningSocketAppearsAsATcpConnection) {
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, (sockaddr*)&a, sizeof(a)), 0);
    ASSERT_EQ(listen(s, 1), 0);
    int length = sizeof(a);
    getsockname(s, (sockaddr*)&a, &length);
    USHORT port = ntohs(a.sin_port);

    Listener added(&ExNetworkItemAddedEvent), removed(&ExNetworkItemRemovedEvent);
    exNetworkProviderUpdate(nullptr);
    PEX_NETWORK_ITEM mine = nullptr;
    for (PVOID p : added.items) {
        auto* n = (PEX_NETWORK_ITEM)p;
        if ((n->ProtocolType & EX_PROTOCOL_TCP) && n->LocalEndpoint.Port == port) mine = n;
    }
    ASSERT_NE(mine, nullptr);
    EXPECT_STREQ(exGetProtocolTypeName(mine->ProtocolType), L"TCP");
    EXPECT_STREQ(rtlGetString(mine->LocalAddressString), L"127.0.0.1");
    EXPECT_EQ(std::wstring(rtlGetString(mine->LocalPortString)), std::to_wstring(port));
    EXPECT_STREQ(exGetTcpStateName(mine->State), L"LISTENING");
    // The owner pid may read 0 where the system does not tell it; the enumeration by owner
    // then finds it under 0.
    PEX_NETWORK_ITEM* items = nullptr;
    ULONG count = 0;
    ASSERT_TRUE(exEnumNetworkItemsByProcessId(mine->ProcessId, &items, &count));
    EXPECT_NE(std::find(items, items + count, mine), items + count);
    ObrtlDereferenceObjects((PVOID*)items, count);
    rtlFree(items);

    // A connection to it: its remote address gets a host name in a later pass.
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(connect(client, (sockaddr*)&a, sizeof(a)), 0);
    sockaddr_in local = {};
    length = sizeof(local);
    getsockname(client, (sockaddr*)&local, &length);
    Listener modified(&ExNetworkItemModifiedEvent);
    PEX_NETWORK_ITEM outgoing = nullptr;
    bool namedWhenAdded = false;
    for (int attempt = 0; attempt < 50 && !(outgoing && outgoing->RemoteHostString); ++attempt) {
        exNetworkProviderUpdate(nullptr);
        for (PVOID p : added.items) {
            auto* n = (PEX_NETWORK_ITEM)p;
            if (!outgoing && (n->ProtocolType & EX_PROTOCOL_TCP) && n->LocalEndpoint.Port == ntohs(local.sin_port)) {
                outgoing = n;
                namedWhenAdded = n->RemoteHostString != nullptr;  // a name already known to the cache
            }
        }
        Sleep(100);
    }
    ASSERT_NE(outgoing, nullptr);
    EXPECT_EQ(outgoing->RemoteEndpoint.Port, port);
    EXPECT_STREQ(rtlGetString(outgoing->RemoteAddressString), L"127.0.0.1");
    ASSERT_NE(outgoing->RemoteHostString, nullptr);
    EXPECT_GT(outgoing->RemoteHostString->Length, 0u);
    if (!namedWhenAdded) {
        EXPECT_NE(std::find(modified.items.begin(), modified.items.end(), (PVOID)outgoing), modified.items.end());
    }
    closesocket(client);
    closesocket(s);
    exNetworkProviderUpdate(nullptr);
    EXPECT_NE(std::find(removed.items.begin(), removed.items.end(), (PVOID)mine), removed.items.end());
    WSACleanup();
}

TEST_F(KelbrycoreLive, HandlesOfTheOwnProcess) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    PEX_HANDLE_PROVIDER handles = exCreateHandleProvider(GetCurrentProcessId());
    ASSERT_NE(handles, nullptr);
    {
        Listener added(&handles->AddedEvent), removed(&handles->RemovedEvent);
        exHandleProviderUpdate(handles);
        bool sawEvent = false;
        for (PVOID p : added.items) sawEvent |= ((PEX_HANDLE_ITEM)p)->Handle == (ULONG_PTR)event;
        EXPECT_TRUE(sawEvent);
        CloseHandle(event);
        exHandleProviderUpdate(handles);
        bool sawClosed = false;
        for (PVOID p : removed.items) sawClosed |= ((PEX_HANDLE_ITEM)p)->Handle == (ULONG_PTR)event;
        EXPECT_TRUE(sawClosed);
    }
    ObrtlDereferenceObject(handles);
}

TEST_F(KelbrycoreLive, CriticalProcessesAreProtected) {
    for (ULONG pid : {0ul, 4ul, (ULONG)-2, (ULONG)-3}) EXPECT_TRUE(klrtlIsDangerousProcess(pid)) << pid;
    EXPECT_FALSE(klrtlIsDangerousProcess(GetCurrentProcessId()));
    // The service control manager's process lives in the system folder.
    exProcessProviderUpdate(nullptr);
    PEX_PROCESS_ITEM* items = nullptr;
    ULONG count = 0;
    ASSERT_TRUE(exEnumProcessItems(&items, &count));
    bool sawServices = false;
    for (ULONG i = 0; i < count; ++i) {
        std::wstring name = rtlGetStringOrEmpty(items[i]->ProcessName);
        if (CompareStringOrdinal(name.c_str(), -1, L"services.exe", -1, TRUE) == CSTR_EQUAL) {
            sawServices = true;
            EXPECT_TRUE(klrtlIsDangerousProcess(items[i]->ProcessId));
        }
    }
    EXPECT_TRUE(sawServices);
    ObrtlDereferenceObjects((PVOID*)items, count);
    rtlFree(items);

    PVOID snapshot = nullptr;
    ASSERT_EQ(psEnumProcesses(&snapshot), 0);
    ASSERT_NE(snapshot, nullptr);
    bool sawSelf = false;
    for (auto* p = (PUCHAR)snapshot;;) {
        auto* record = (PEX_SYSTEM_PROCESS_INFORMATION)p;
        if ((ULONG_PTR)record->UniqueProcessId == GetCurrentProcessId()) {
            sawSelf = true;
            FILETIME created, exited, kernel, user;
            GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
            EXPECT_EQ((ULONG64)record->CreateTime.QuadPart,
                      ((ULONG64)created.dwHighDateTime << 32) | created.dwLowDateTime);
        }
        if (!record->NextEntryOffset) break;
        p += record->NextEntryOffset;
    }
    EXPECT_TRUE(sawSelf);
    rtlFree(snapshot);
    HANDLE h = nullptr;
    EXPECT_LT(psOpenProcess(&h, PROCESS_TERMINATE, 0xFFFFFFF0), 0);
}

}  // namespace
