// Library start and stop, and the exports of the process provider.
#include "internal.h"
#include "ntapi.h"
#include "process_provider.h"

namespace kc {
// Creates the one ProcessProvider on first use and forwards the process exports to it. The exports
// that need the provider reach it through Processes(), which builds it inside a once-block, so
// start-up and a first export call lead to the same object. Shutdown empties the provider, then
// runs the network, service and version-cache cleanups.
void CleanupNetworkProvider();
void CleanupServiceProvider();

namespace {
MX_INITONCE g_providerOnce = MX_INITONCE_INIT;
ProcessProvider* g_processes;
}  // namespace

ProcessProvider* Processes() {
    if (rtlBeginInitOnce(&g_providerOnce)) {
        EnsureObjectTypes();
        EnsureEvents();
        g_processes = new ProcessProvider(RealSystemSource(), {&ExProcessAddedEvent, &ExProcessModifiedEvent,
                                                               &ExProcessRemovedEvent, &ExProcessesUpdatedEvent});
        rtlfEndInitOnce(&g_providerOnce);
    }
    return g_processes;
}

}  // namespace kc

using namespace kc;

NTSTATUS coreInitializeCoreLibrary(LONG) {
    if (!rtlInitializeBaseLibrary()) return nt::StatusUnsuccessful;
    EnsureObjectTypes();
    EnsureEvents();
    return Processes() ? nt::StatusSuccess : nt::StatusNoMemory;
}

VOID coreCleanupCoreLibrary(void) {
    // Items stay valid for whoever still holds a reference; the providers just let go of theirs.
    if (g_processes) g_processes->Clear();
    CleanupNetworkProvider();
    CleanupServiceProvider();
    ClearVersionCache();
}

VOID exProcessProviderUpdate(PVOID) { Processes()->Update(); }

BOOLEAN exEnumProcessItems(PEX_PROCESS_ITEM** items, PULONG count) { return Processes()->Enumerate(items, count); }

BOOLEAN exEnumDeadProcessRecord(PEX_PROCESS_RECORD** records, PULONG count) {
    return Processes()->EnumerateRecords(records, count);
}

VOID exDereferenceProcessRecord(PEX_PROCESS_RECORD record) { ObrtlDereferenceObject(record); }

PEX_PROCESS_ITEM exReferenceProcessItem(ULONG processId) { return Processes()->Reference(processId); }

PEX_PROCESS_RECORD exFindProcessRecordUseSeq(ULONG sequence) { return Processes()->FindRecord(sequence); }

VOID exQueryGlobalSystemInfo(PEX_SYSTEM_INFO info) { Processes()->QueryGlobal(info); }
