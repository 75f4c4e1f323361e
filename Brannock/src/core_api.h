// Kelbrycore calls of the scheduling core, as a table that tests replace with synthetic
// snapshots. The events themselves are Kelbrycore's exported callback objects.
#pragma once
#include <kelbrycore/kelbrycore.h>

namespace brannock {

struct CoreApi {
    NTSTATUS (*init)(LONG flags);
    VOID (*cleanup)();
    VOID (*processUpdate)(PVOID);
    VOID (*serviceUpdate)(PVOID);
    VOID (*networkUpdate)(PVOID);
    PEX_PROVIDER (*createModuleProvider)(ULONG pid);
    PEX_PROVIDER (*createHandleProvider)(ULONG pid);
    PEX_PROVIDER (*createThreadProvider)(ULONG pid);
    VOID (*moduleUpdate)(PEX_PROVIDER);
    VOID (*handleUpdate)(PEX_PROVIDER);
    VOID (*threadUpdate)(PEX_PROVIDER);
    BOOLEAN (*enumProcessItems)(PEX_PROCESS_ITEM** items, PULONG count);
    BOOLEAN (*enumNetworkItemsByProcessId)(ULONG pid, PEX_NETWORK_ITEM** items, PULONG count);
    BOOLEAN (*enumDeadProcessRecords)(PEX_PROCESS_RECORD** records, PULONG count);
    VOID (*dereferenceProcessRecord)(PEX_PROCESS_RECORD);
    VOID (*querySystemInfo)(PEX_SYSTEM_INFO);
    NTSTATUS (*md5File)(PCWSTR path, PUCHAR md5, PUCHAR sha1, PULONG64 size);
    // Image paths of the kernel and file-system drivers that the service manager knows.
    void (*enumDriverImagePaths)(void (*visit)(PCWSTR path, void* context), void* context);
    PMX_STRING (*getKnownLocation)(ULONG csidl, PCWSTR suffix);
};

extern CoreApi g_core;
CoreApi KelbrycoreApi();

}  // namespace brannock
