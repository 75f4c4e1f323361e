#include "core_api.h"

namespace brannock {

static PEX_PROVIDER CreateModuleProvider(ULONG pid) { return exCreateModuleProvider(pid); }
static PEX_PROVIDER CreateHandleProvider(ULONG pid) { return exCreateHandleProvider(pid); }
static PEX_PROVIDER CreateThreadProvider(ULONG pid) { return exCreateThreadProvider(pid); }
static VOID ModuleUpdate(PEX_PROVIDER p) { exModuleProviderUpdate(p); }
static VOID HandleUpdate(PEX_PROVIDER p) { exHandleProviderUpdate(p); }
static VOID ThreadUpdate(PEX_PROVIDER p) { exThreadProviderUpdate(p); }

// The path handed to visit belongs to the service item, whose reference is dropped right after the
// call, so a visitor that needs the text later must copy it.
static void EnumDriverImagePaths(void (*visit)(PCWSTR, void*), void* context) {
    // If the manager can't be opened, visit is not called and the caller gets no error.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager) return;
    ULONG count = 0;
    LPENUM_SERVICE_STATUS_PROCESSW entries = svcEnumServices(manager, 0, 0, &count);
    // Testing entries here covers a failed listing: the loop is skipped and the manager handle is
    // still closed below.
    for (ULONG i = 0; entries && i < count; ++i) {
        PEX_SERVICE_ITEM service = exCreateServiceItem(&entries[i]);
        if (!service) continue;
        bool driver = service->Type == SERVICE_KERNEL_DRIVER || service->Type == SERVICE_FILE_SYSTEM_DRIVER;
        if (driver && service->ImagePath && service->ImagePath->Length) visit(service->ImagePath->Buffer, context);
        ObrtlDereferenceObject(service);
    }
    rtlFree(entries);
    CloseServiceHandle(manager);
}

CoreApi KelbrycoreApi() {
    CoreApi api;
    api.init = coreInitializeCoreLibrary;
    api.cleanup = coreCleanupCoreLibrary;
    api.processUpdate = exProcessProviderUpdate;
    api.serviceUpdate = exServiceProviderUpdate;
    api.networkUpdate = exNetworkProviderUpdate;
    api.createModuleProvider = CreateModuleProvider;
    api.createHandleProvider = CreateHandleProvider;
    api.createThreadProvider = CreateThreadProvider;
    api.moduleUpdate = ModuleUpdate;
    api.handleUpdate = HandleUpdate;
    api.threadUpdate = ThreadUpdate;
    api.enumProcessItems = exEnumProcessItems;
    api.enumNetworkItemsByProcessId = exEnumNetworkItemsByProcessId;
    api.enumDeadProcessRecords = exEnumDeadProcessRecord;
    api.dereferenceProcessRecord = exDereferenceProcessRecord;
    api.querySystemInfo = exQueryGlobalSystemInfo;
    api.md5File = klrtlMd5File;
    api.enumDriverImagePaths = EnumDriverImagePaths;
    api.getKnownLocation = klrtlGetKnownLocation;
    return api;
}

// Filled by a function call at program start, so static initializers in other source files can't
// rely on it being ready.
CoreApi g_core = KelbrycoreApi();

}  // namespace brannock
