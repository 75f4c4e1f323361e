// Object types, string helpers, the version-text cache and the exported event objects.
#include "internal.h"

#include <shlobj.h>
#include <mutex>
#include <unordered_map>

// The exported event objects. They are prepared by coreInitializeCoreLibrary (EnsureEvents).
MX_CALLBACK ExProcessAddedEvent;
MX_CALLBACK ExProcessModifiedEvent;
MX_CALLBACK ExProcessRemovedEvent;
MX_CALLBACK ExProcessesUpdatedEvent;
MX_CALLBACK ExServiceAddedEvent;
MX_CALLBACK ExServiceModifiedEvent;
MX_CALLBACK ExServiceRemovedEvent;
MX_CALLBACK ExServicesUpdatedEvent;
MX_CALLBACK ExNetworkItemAddedEvent;
MX_CALLBACK ExNetworkItemModifiedEvent;
MX_CALLBACK ExNetworkItemRemovedEvent;
MX_CALLBACK ExNetworkItemsUpdatedEvent;
MX_CALLBACK ExFilemonAddedEvent;
MX_CALLBACK ExFilemonModifiedEvent;
MX_CALLBACK ExFilemonRemovedEvent;
MX_CALLBACK ExFilemonUpdatedEvent;

namespace kc {
namespace {

void NTAPI DeleteProcessItem(PVOID object, ULONG) {
    auto* item = (PEX_PROCESS_ITEM)object;
    for (PMX_STRING* s : {&item->ProcessName, &item->FileName, &item->FolderPath, &item->CommandLine,
                          &item->DisplayName, &item->Description, &item->CompanyName, &item->Version})
        ClearString(*s);
}

void NTAPI DeleteProcessRecord(PVOID object, ULONG) {
    auto* record = (PEX_PROCESS_RECORD)object;
    ClearString(record->ProcessName);
    ClearString(record->FileName);
    ClearString(record->CommandLine);
}

void NTAPI DeleteModuleItem(PVOID object, ULONG) {
    auto* item = (PEX_MODULE_ITEM)object;
    for (PMX_STRING* s : {&item->Name, &item->FileName, &item->CompanyName, &item->Description, &item->Version})
        ClearString(*s);
}

void NTAPI DeleteNetworkItem(PVOID object, ULONG) {
    auto* item = (PEX_NETWORK_ITEM)object;
    for (PMX_STRING* s : {&item->LocalAddressString, &item->LocalPortString, &item->RemoteAddressString,
                          &item->RemotePortString, &item->RemoteHostString})
        ClearString(*s);
}

void NTAPI DeleteServiceItem(PVOID object, ULONG) {
    auto* item = (PEX_SERVICE_ITEM)object;
    for (PMX_STRING* s :
         {&item->Name, &item->DisplayName, &item->Description, &item->BinaryPath, &item->ImagePath, &item->ServiceDll})
        ClearString(*s);
}

void NTAPI DeleteProvider(PVOID object, ULONG);

// Filled once by EnsureObjectTypes and not changed afterwards. Code should reach it through that
// function, since before it has run the types are empty.
ObjectTypes g_types;
MX_INITONCE g_typesOnce = MX_INITONCE_INIT;
MX_INITONCE g_eventsOnce = MX_INITONCE_INIT;

}  // namespace

// Provider objects are deleted by the provider code (providers.cpp).
void DeleteProviderObject(PVOID object);
namespace {
// Forwards to a function outside the unnamed namespace, because another source file defines it.
void NTAPI DeleteProvider(PVOID object, ULONG) { DeleteProviderObject(object); }
}  // namespace

const ObjectTypes& EnsureObjectTypes() {
    if (rtlBeginInitOnce(&g_typesOnce)) {
        rtlInitializeBaseLibrary();
        g_types.ProcessItem = ObrtlCreateObjectType(L"ProcessItem", DeleteProcessItem);
        g_types.ProcessRecord = ObrtlCreateObjectType(L"ProcessRecord", DeleteProcessRecord);
        g_types.ModuleItem = ObrtlCreateObjectType(L"ModuleItem", DeleteModuleItem);
        g_types.ThreadItem = ObrtlCreateObjectType(L"ThreadItem", nullptr);
        g_types.HandleItem = ObrtlCreateObjectType(L"HandleItem", nullptr);
        g_types.NetworkItem = ObrtlCreateObjectType(L"NetworkItem", DeleteNetworkItem);
        g_types.ServiceItem = ObrtlCreateObjectType(L"ServiceItem", DeleteServiceItem);
        g_types.Provider = ObrtlCreateObjectType(L"Provider", DeleteProvider);
        rtlfEndInitOnce(&g_typesOnce);
    }
    return g_types;
}

void EnsureEvents() {
    if (rtlBeginInitOnce(&g_eventsOnce)) {
        for (PMX_CALLBACK c :
             {&ExProcessAddedEvent, &ExProcessModifiedEvent, &ExProcessRemovedEvent, &ExProcessesUpdatedEvent,
              &ExServiceAddedEvent, &ExServiceModifiedEvent, &ExServiceRemovedEvent, &ExServicesUpdatedEvent,
              &ExNetworkItemAddedEvent, &ExNetworkItemModifiedEvent, &ExNetworkItemRemovedEvent,
              &ExNetworkItemsUpdatedEvent, &ExFilemonAddedEvent, &ExFilemonModifiedEvent, &ExFilemonRemovedEvent,
              &ExFilemonUpdatedEvent})
            rtlInitializeCallback(c);
        rtlfEndInitOnce(&g_eventsOnce);
    }
}

void* CreateZeroedObject(SIZE_T size, PMX_OBJECT_TYPE type) {
    PVOID object = nullptr;
    if (ObrtlCreateObject(&object, size, type) < 0 || !object) return nullptr;
    memset(object, 0, size);
    return object;
}

PMX_STRING MakeString(std::wstring_view text) {
    if (text.empty()) return nullptr;
    return rtlCreateStringEx(text.data(), text.size() * sizeof(WCHAR));
}

std::wstring Lowered(std::wstring_view text) {
    std::wstring out(text);
    if (!out.empty()) CharLowerBuffW(out.data(), (DWORD)out.size());
    return out;
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CompareStringOrdinal(a.data(), (int)a.size(), b.data(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

std::wstring WindowsDirectory() {
    WCHAR buffer[MAX_PATH];
    UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"C:\\Windows";
    std::wstring dir(buffer, n);
    while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    return dir;
}

ULONG64 CurrentFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return ((ULONG64)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

// Version texts: reading a version resource costs a file open and a parse, and the same
// libraries appear in every process, so the texts are read once per path.
namespace {
struct CachedVersion {
    VersionTexts Texts;
    bool Read = false;
};
// Guards the cache pointer and the map behind it.
std::mutex g_versionLock;
std::unordered_map<std::wstring, CachedVersion>* g_versionCache;

PMX_STRING Ref(PMX_STRING s) { return s ? AddRef(s) : nullptr; }
}  // namespace

VersionTexts LookupVersionTexts(std::wstring_view fileName) {
    VersionTexts out;
    if (fileName.empty()) return out;
    std::wstring key = Lowered(fileName);
    {
        std::lock_guard<std::mutex> guard(g_versionLock);
        if (!g_versionCache) g_versionCache = new std::unordered_map<std::wstring, CachedVersion>();
        auto it = g_versionCache->find(key);
        if (it != g_versionCache->end()) {
            const VersionTexts& t = it->second.Texts;
            return {Ref(t.CompanyName), Ref(t.Description), Ref(t.Version), Ref(t.ProductName)};
        }
    }
    // Read outside the lock: another thread may read the same file meanwhile; the first
    // result stored wins and the other is released.
    MX_IMAGE_VERSION_INFO info = {};
    std::wstring path(fileName);
    CachedVersion fresh;
    if (rtlInitializeImageVersionInfo(&info, path.c_str())) {
        fresh.Texts = {info.CompanyName, info.FileDescription, info.FileVersion, info.ProductName};
    } else {
        rtlDeleteImageVersionInfo(&info);
    }
    fresh.Read = true;
    std::lock_guard<std::mutex> guard(g_versionLock);
    auto [it, inserted] = g_versionCache->emplace(std::move(key), fresh);
    if (!inserted) {
        for (PMX_STRING s :
             {fresh.Texts.CompanyName, fresh.Texts.Description, fresh.Texts.Version, fresh.Texts.ProductName})
            if (s) ObrtlDereferenceObject(s);
    }
    const VersionTexts& t = it->second.Texts;
    return {Ref(t.CompanyName), Ref(t.Description), Ref(t.Version), Ref(t.ProductName)};
}

void ClearVersionCache() {
    std::lock_guard<std::mutex> guard(g_versionLock);
    if (!g_versionCache) return;
    for (auto& [key, cached] : *g_versionCache) {
        for (PMX_STRING s :
             {cached.Texts.CompanyName, cached.Texts.Description, cached.Texts.Version, cached.Texts.ProductName})
            if (s) ObrtlDereferenceObject(s);
    }
    g_versionCache->clear();
}

}  // namespace kc
