// Services and drivers through the service control manager: the enumeration export, items
// with configuration, description and the real image file, and the provider that diffs them.
#include "image_path.h"
#include "internal.h"
#include "provider_table.h"

#include <shlwapi.h>
#include <unordered_map>
#include <vector>

namespace kc {
namespace {

struct ServiceNode {
    EX_SERVICE_ITEM Item;
    ULONG Seen;
};

// "@%SystemRoot%\system32\x.dll,-100" texts name a resource string.
std::wstring ResolveIndirect(const WCHAR* text) {
    if (!text) return {};
    if (text[0] != L'@') return text;
    WCHAR buffer[1024];
    if (SUCCEEDED(SHLoadIndirectString(text, buffer, ARRAYSIZE(buffer), nullptr))) return buffer;
    return text;
}

std::wstring ExpandEnvironment(const std::wstring& text) {
    if (text.find(L'%') == std::wstring::npos) return text;
    DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (!needed) return text;
    std::wstring out(needed, L'\0');
    DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
    if (!written || written > needed) return text;
    out.resize(written - 1);
    return out;
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

const ImagePathContext& PathContext() {
    static const ImagePathContext context{WindowsDirectory(), FileExists};
    return context;
}

std::wstring ServiceDllOf(const WCHAR* name) {
    std::wstring key = std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + name + L"\\Parameters";
    WCHAR buffer[MAX_PATH * 2];
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    DWORD type = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"ServiceDll",
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buffer, &size) != ERROR_SUCCESS)
        return {};
    buffer[size / sizeof(WCHAR)] = 0;
    return ExpandEnvironment(buffer);
}

void FillConfiguration(SC_HANDLE manager, EX_SERVICE_ITEM& item, const WCHAR* name) {
    bool isDriver = (item.Type & SERVICE_DRIVER) != 0;
    std::wstring binary;
    SC_HANDLE service = manager ? OpenServiceW(manager, name, SERVICE_QUERY_CONFIG) : nullptr;
    if (service) {
        DWORD needed = 0;
        QueryServiceConfigW(service, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed ? needed : sizeof(QUERY_SERVICE_CONFIGW));
        auto* config = (QUERY_SERVICE_CONFIGW*)buffer.data();
        if (QueryServiceConfigW(service, config, (DWORD)buffer.size(), &needed)) {
            item.StartType = config->dwStartType;
            item.ErrorControl = config->dwErrorControl;
            if (config->lpBinaryPathName) binary = config->lpBinaryPathName;
        }
        needed = 0;
        QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, nullptr, 0, &needed);
        if (needed) {
            std::vector<BYTE> d(needed);
            if (QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, d.data(), needed, &needed)) {
                auto* description = (SERVICE_DESCRIPTIONW*)d.data();
                item.Description = MakeString(ResolveIndirect(description->lpDescription));
            }
        }
        CloseServiceHandle(service);
    }
    item.BinaryPath = MakeString(binary);
    std::wstring image = NormalizeImagePath(ExpandEnvironment(binary), isDriver, name, PathContext());
    item.ImagePath = MakeString(image);
    if (!isDriver) item.ServiceDll = MakeString(ServiceDllOf(name));
}

// The start type and error control as configured now (the user may change them while the
// program runs). FALSE when the configuration cannot be read.
bool QueryStartType(SC_HANDLE manager, const WCHAR* name, ULONG* startType, ULONG* errorControl) {
    SC_HANDLE service = OpenServiceW(manager, name, SERVICE_QUERY_CONFIG);
    if (!service) return false;
    DWORD needed = 0;
    QueryServiceConfigW(service, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : sizeof(QUERY_SERVICE_CONFIGW));
    auto* config = (QUERY_SERVICE_CONFIGW*)buffer.data();
    bool ok = QueryServiceConfigW(service, config, (DWORD)buffer.size(), &needed) != FALSE;
    if (ok) {
        *startType = config->dwStartType;
        *errorControl = config->dwErrorControl;
    }
    CloseServiceHandle(service);
    return ok;
}

ServiceNode* CreateNode(SC_HANDLE manager, const ENUM_SERVICE_STATUS_PROCESSW& entry) {
    if (!entry.lpServiceName) return nullptr;
    auto* node = (ServiceNode*)CreateZeroedObject(sizeof(ServiceNode), EnsureObjectTypes().ServiceItem);
    if (!node) return nullptr;
    EX_SERVICE_ITEM& item = node->Item;
    const SERVICE_STATUS_PROCESS& st = entry.ServiceStatusProcess;
    item.Name = MakeString(entry.lpServiceName);
    item.DisplayName = MakeString(ResolveIndirect(entry.lpDisplayName));
    item.Type = st.dwServiceType;
    item.State = st.dwCurrentState;
    item.ControlsAccepted = st.dwControlsAccepted;
    item.ProcessId = st.dwProcessId;
    item.Flags = st.dwServiceFlags;
    FillConfiguration(manager, item, entry.lpServiceName);
    return node;
}

SC_HANDLE OpenManager() { return OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE); }

// exCreateServiceItem is called once per service in a row; one connection serves them all.
// Service control manager handles may be used from any thread.
MX_QUEUED_LOCK g_managerLock = MX_QUEUED_LOCK_INIT;
SC_HANDLE g_manager;

SC_HANDLE SharedManager() {
    rtlAcquireQueuedLockExclusive(&g_managerLock);
    if (!g_manager) g_manager = OpenManager();
    SC_HANDLE manager = g_manager;
    rtlReleaseQueuedLockExclusive(&g_managerLock);
    return manager;
}

using ServiceState = ProviderTable<std::wstring, ServiceNode>;  // by lower-cased name
ServiceState g_services;

}  // namespace

void CleanupServiceProvider() {
    rtlAcquireQueuedLockExclusive(&g_managerLock);
    if (g_manager) CloseServiceHandle(g_manager);
    g_manager = nullptr;
    rtlReleaseQueuedLockExclusive(&g_managerLock);
    ClearProviderTable(g_services);
}

}  // namespace kc

using namespace kc;

LPENUM_SERVICE_STATUS_PROCESSW svcEnumServices(SC_HANDLE manager, ULONG type, ULONG state, PULONG count) {
    if (count) *count = 0;
    if (!manager) return nullptr;
    if (!type) type = SERVICE_DRIVER | SERVICE_WIN32;
    if (!state) state = SERVICE_STATE_ALL;
    DWORD size = 0x10000;
    for (int attempt = 0; attempt < 6; ++attempt) {
        auto* buffer = (BYTE*)rtlAllocate(size);
        if (!buffer) return nullptr;
        DWORD needed = 0, returned = 0, resume = 0;
        if (EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, type, state, buffer, size, &needed, &returned, &resume,
                                  nullptr)) {
            if (count) *count = returned;
            return (LPENUM_SERVICE_STATUS_PROCESSW)buffer;
        }
        DWORD error = GetLastError();
        rtlFree(buffer);
        if (error != ERROR_MORE_DATA) return nullptr;
        // Services may be added between the calls: leave some room.
        size = needed + size + 4096;
    }
    return nullptr;
}

PEX_SERVICE_ITEM exCreateServiceItem(LPENUM_SERVICE_STATUS_PROCESSW entry) {
    if (!entry) return nullptr;
    ServiceNode* node = CreateNode(SharedManager(), *entry);
    return node ? &node->Item : nullptr;
}

VOID exServiceProviderUpdate(PVOID) {
    EnsureEvents();
    SC_HANDLE manager = OpenManager();
    if (!manager) return;
    ULONG count = 0;
    LPENUM_SERVICE_STATUS_PROCESSW entries = svcEnumServices(manager, 0, 0, &count);
    if (!entries) {
        CloseServiceHandle(manager);
        return;
    }
    ServiceState& st = g_services;
    ULONG pass = st.Pass + 1;
    std::vector<ServiceNode*> added, modified;
    std::unordered_map<std::wstring, ServiceNode*> fresh;
    for (ULONG i = 0; i < count; ++i) {
        const ENUM_SERVICE_STATUS_PROCESSW& e = entries[i];
        if (!e.lpServiceName) continue;
        std::wstring key = Lowered(e.lpServiceName);
        auto it = st.Table.find(key);
        if (it != st.Table.end()) {
            EX_SERVICE_ITEM& item = it->second->Item;
            const SERVICE_STATUS_PROCESS& s = e.ServiceStatusProcess;
            ULONG startType = item.StartType, errorControl = item.ErrorControl;
            QueryStartType(manager, e.lpServiceName, &startType, &errorControl);
            bool changed = item.State != s.dwCurrentState || item.ProcessId != s.dwProcessId ||
                           item.ControlsAccepted != s.dwControlsAccepted || item.Type != s.dwServiceType ||
                           item.Flags != s.dwServiceFlags || item.StartType != startType ||
                           item.ErrorControl != errorControl;
            item.StartType = startType;
            item.ErrorControl = errorControl;
            item.State = s.dwCurrentState;
            item.ProcessId = s.dwProcessId;
            item.ControlsAccepted = s.dwControlsAccepted;
            item.Type = s.dwServiceType;
            item.Flags = s.dwServiceFlags;
            it->second->Seen = pass;
            if (changed) modified.push_back(it->second);
            continue;
        }
        if (fresh.count(key)) continue;
        if (ServiceNode* node = CreateNode(manager, e)) {
            node->Seen = pass;
            added.push_back(node);
            fresh.emplace(std::move(key), node);
        }
    }
    rtlFree(entries);
    CloseServiceHandle(manager);

    FinishProviderPass(
        st, pass, fresh, added, modified,
        {&ExServiceRemovedEvent, &ExServiceAddedEvent, &ExServiceModifiedEvent, &ExServicesUpdatedEvent});
}

PEX_SERVICE_ITEM exReferenceServiceItem(PCWSTR name) {
    if (!name || !*name) return nullptr;
    std::wstring key = Lowered(name);
    PEX_SERVICE_ITEM item = nullptr;
    rtlAcquireQueuedLockShared(&g_services.Lock);
    auto it = g_services.Table.find(key);
    if (it != g_services.Table.end()) item = (PEX_SERVICE_ITEM)ObrtlReferenceObject(&it->second->Item);
    rtlReleaseQueuedLockShared(&g_services.Lock);
    return item;
}

PCWSTR svcGetServiceTypeString(ULONG type) {
    switch (type & ~SERVICE_INTERACTIVE_PROCESS) {
        case SERVICE_KERNEL_DRIVER:
            return L"内核驱动";
        case SERVICE_FILE_SYSTEM_DRIVER:
            return L"文件系统驱动";
        case SERVICE_ADAPTER:
            return L"适配器";
        case SERVICE_RECOGNIZER_DRIVER:
            return L"识别器驱动";
        case SERVICE_WIN32_OWN_PROCESS:
            return L"独立进程";
        case SERVICE_WIN32_SHARE_PROCESS:
            return L"共享进程";
        case 0x50:
            return L"用户服务(独立进程)";
        case 0x60:
            return L"用户服务(共享进程)";
        default:
            return L"未知";
    }
}

PCWSTR svcGetServiceStateString(ULONG state) {
    static const PCWSTR names[] = {L"未知", L"停止",     L"正在启动", L"正在停止",
                                   L"运行", L"正在继续", L"正在暂停", L"暂停"};
    return state < ARRAYSIZE(names) ? names[state] : L"未知";
}

PCWSTR svcGetServiceStartTypeString(ULONG startType) {
    static const PCWSTR names[] = {L"引导", L"系统", L"自动", L"手动", L"禁用"};
    return startType < ARRAYSIZE(names) ? names[startType] : L"未知";
}
