// Kelbrycore: the process-data library of Torvane.
//
// What it offers:
// - providers that take a snapshot of the machine (processes, per-process modules, threads and
//   handles, network connections, services and drivers), compare it with the items they already
//   hold, and raise added / modified / removed / pass-finished events;
// - the records of processes that have ended (the process history);
// - global figures (CPU load, memory, CPU history rings);
// - process actions and file helpers (MD5 + SHA-1 of a file, mapped PE images, known folders,
//   shell helpers).
//
// Ownership: every item, provider and record is a Mobrelix reference-counted object. A function
// that hands one out has added a reference for the caller, who releases it with
// ObrtlDereferenceObject (records: exDereferenceProcessRecord). Arrays handed out are freed with
// rtlFree. Event callbacks get an item that is valid for the duration of the call; a callback
// that keeps it takes its own reference.
//
// Threads: passes (exProcessProviderUpdate and the like) raise their events on the calling
// thread, with no library lock held, so a callback may start another pass (for example a module
// pass from inside a process-added callback) or call any lookup. Lookups, enumerations and the
// process actions may be called from any thread while a pass runs on another one. Two passes of
// the same provider must not run at the same time (Torvane runs them all on one worker).
//
// Item fields are read field by field by the callers. Fields that hold string objects are set
// before the item is first reported and never replaced afterwards, so a reference on the item
// keeps them readable (the one exception, a connection's RemoteHostString, goes from NULL to a
// string once). Numeric fields are refreshed in place by every pass.
#pragma once
#include <windows.h>
#include <winsvc.h>
#include <mobrelix/mobrelix.h>

#ifdef __cplusplus
#define KELBRYCORE_EXTERN_C extern "C"
#else
#define KELBRYCORE_EXTERN_C
#endif

#ifdef KELBRYCORE_BUILD
#define KELBRYCORE_API KELBRYCORE_EXTERN_C __declspec(dllexport)
#define KELBRYCORE_DATA KELBRYCORE_EXTERN_C __declspec(dllexport)
#else
#define KELBRYCORE_API KELBRYCORE_EXTERN_C __declspec(dllimport)
#define KELBRYCORE_DATA KELBRYCORE_EXTERN_C __declspec(dllimport)
#endif

// ---------------------------------------------------------------------------------------------
// Pseudo process ids. They are stored in the u32 ProcessId fields; read as signed numbers they
// are negative (except the idle process, 0).
#define EX_PID_IDLE ((ULONG)0)
#define EX_PID_SYSTEM ((ULONG)4)
#define EX_PID_DPCS ((ULONG)-2)        // deferred procedure calls
#define EX_PID_INTERRUPTS ((ULONG)-3)  // hardware interrupts
#define EX_PID_NONE ((ULONG)-1)        // names no process

// ---------------------------------------------------------------------------------------------
// Processes

// EX_PROCESS_ITEM.Flags
#define EX_PROCESS_PARENT_VALID 0x1   // ParentProcessId names the real parent (never the item's own pid)
#define EX_PROCESS_PSEUDO 0x2         // pid 0, -2 or -3: no program behind it
#define EX_PROCESS_ACCESS_DENIED 0x4  // the process could not be opened; path and command line may be missing
#define EX_PROCESS_CRITICAL 0x8       // marked critical by the system (ending it stops the machine)
#define EX_PROCESS_WOW64 0x10         // 32-bit process on 64-bit Windows

typedef struct _EX_PROCESS_ITEM {
    ULONG ProcessId;        // u32; pseudo processes: 0, EX_PID_DPCS, EX_PID_INTERRUPTS
    ULONG ParentProcessId;  // valid only when Flags has EX_PROCESS_PARENT_VALID
    ULONG Flags;            // EX_PROCESS_*
    ULONG SessionId;
    ULONG64 CreateTime;  // FILETIME (UTC, 100 ns since 1601); 0 for the pseudo processes

    // Texts (string objects or NULL when unknown). Set once, before the item is first reported.
    PMX_STRING ProcessName;  // e.g. "notepad.exe"; the pseudo processes have fixed names
    PMX_STRING FileName;     // full Win32 path of the program file ("image path")
    PMX_STRING FolderPath;   // FileName up to and including its last backslash
    PMX_STRING CommandLine;
    PMX_STRING DisplayName;  // product name from the file's version resource
    PMX_STRING Description;  // file description from the version resource
    PMX_STRING CompanyName;  // publisher from the version resource
    PMX_STRING Version;      // file version "a.b.c.d"

    // CPU shares of the whole machine (0..1): now (last pass), average over the process's life
    // as seen by the passes, and the highest single pass.
    FLOAT CpuUsage;
    FLOAT CpuAverageUsage;
    FLOAT CpuPeakUsage;
    ULONG NumberOfThreads;
    ULONG64 KernelTime;  // 100 ns units
    ULONG64 UserTime;

    // I/O: totals since the process started (bytes), and the largest amount moved in one second.
    ULONG64 ReadTransferCount;
    ULONG64 WriteTransferCount;
    ULONG64 OtherTransferCount;
    ULONG64 PeakReadTransferRate;
    ULONG64 PeakWriteTransferRate;
    ULONG64 PeakOtherTransferRate;

    // Memory counters in bytes (pointer-sized: a 64-bit process's figures may exceed 4 GiB).
    SIZE_T WorkingSetSize;
    SIZE_T PeakWorkingSetSize;
    SIZE_T PrivateBytes;
    SIZE_T PeakPrivateBytes;
    SIZE_T VirtualSize;
    SIZE_T PeakVirtualSize;

    ULONG HandleCount;
    LONG BasePriority;
} EX_PROCESS_ITEM, *PEX_PROCESS_ITEM;

// A process that has ended, kept for the process history. Numbers are those of the process's
// last pass; averages are over the passes that saw it.
typedef struct _EX_PROCESS_RECORD {
    ULONG Sequence;  // unique, increasing; the key of exFindProcessRecordUseSeq
    ULONG ProcessId;
    ULONG ParentProcessId;
    ULONG Flags;             // EX_PROCESS_* of the process
    ULONG64 CreateTime;      // FILETIME (UTC): start
    ULONG64 ExitTime;        // FILETIME (UTC): the pass that found it gone
    PMX_STRING ProcessName;  // never replaced; NULL when unknown
    PMX_STRING FileName;
    PMX_STRING CommandLine;
    FLOAT CpuAverageUsage;  // share of the machine, 0..1
    FLOAT CpuPeakUsage;
    // I/O in bytes per second: average over the process's life, and the peak of one second.
    ULONG64 AverageReadTransferRate;
    ULONG64 AverageWriteTransferRate;
    ULONG64 AverageOtherTransferRate;
    ULONG64 PeakReadTransferRate;
    ULONG64 PeakWriteTransferRate;
    ULONG64 PeakOtherTransferRate;
    // Memory in bytes: as first seen, and the largest seen.
    SIZE_T InitialPrivateBytes;
    SIZE_T PeakPrivateBytes;
    SIZE_T InitialWorkingSetSize;
    SIZE_T PeakWorkingSetSize;
    SIZE_T InitialVirtualSize;
    SIZE_T PeakVirtualSize;
} EX_PROCESS_RECORD, *PEX_PROCESS_RECORD;

// ---------------------------------------------------------------------------------------------
// Modules, threads, handles (per-process providers)

typedef struct _EX_MODULE_ITEM {
    PVOID BaseAddress;
    SIZE_T Size;             // size of the mapped image
    ULONG Flags;             // EX_MODULE_*
    PMX_STRING Name;         // base name, e.g. "kernel32.dll"
    PMX_STRING FileName;     // full Win32 path ("full path")
    ULONG64 FileSize;        // size of the file on disk, 0 when it cannot be read
    PMX_STRING CompanyName;  // publisher (version resource), NULL when absent
    PMX_STRING Description;  // file description
    PMX_STRING Version;      // file version "a.b.c.d"
} EX_MODULE_ITEM, *PEX_MODULE_ITEM;

#define EX_MODULE_MAIN 0x1  // the program file of the process

typedef struct _EX_THREAD_ITEM {
    ULONG ThreadId;
    ULONG ProcessId;
    PVOID StartAddress;
    ULONG64 CreateTime;  // FILETIME
    ULONG64 KernelTime;  // 100 ns
    ULONG64 UserTime;
    ULONG ContextSwitches;
    LONG Priority;
    LONG BasePriority;
    ULONG State;  // kernel thread state (5 = waiting)
    ULONG WaitReason;
    FLOAT CpuUsage;  // share of the machine in the last pass
} EX_THREAD_ITEM, *PEX_THREAD_ITEM;

typedef struct _EX_HANDLE_ITEM {
    ULONG_PTR Handle;  // handle value inside the process
    PVOID Object;      // kernel object address (0 where the system hides it)
    ULONG GrantedAccess;
    ULONG Attributes;
    USHORT ObjectTypeIndex;
} EX_HANDLE_ITEM, *PEX_HANDLE_ITEM;

// A per-process provider. The layout of the public part is fixed: first the table of its items
// (a Mobrelix hashtable whose entries are item pointers: PEX_MODULE_ITEM, PEX_THREAD_ITEM or
// PEX_HANDLE_ITEM; walk it with rtlEnumHashtable: each entry it gives is the address of the
// item pointer, e.g. `PVOID e; ULONG c = 0; while (rtlEnumHashtable(p->Items, &e, &c))
// use(*(PEX_MODULE_ITEM*)e);`),
// then its four callback objects. The first pass reports every item as added. The table may be
// read between passes by the thread that runs them.
typedef struct _EX_PROVIDER {
    PMX_HASHTABLE Items;
    MX_CALLBACK AddedEvent;     // parameter: the item
    MX_CALLBACK ModifiedEvent;  // parameter: the item
    MX_CALLBACK RemovedEvent;   // parameter: the item
    MX_CALLBACK UpdatedEvent;   // parameter: NULL; raised at the end of every pass
    ULONG ProcessId;            // the process this provider looks at
    ULONG RunCount;             // passes run so far
} EX_PROVIDER, *PEX_PROVIDER;

typedef EX_PROVIDER EX_MODULE_PROVIDER, *PEX_MODULE_PROVIDER;
typedef EX_PROVIDER EX_THREAD_PROVIDER, *PEX_THREAD_PROVIDER;
typedef EX_PROVIDER EX_HANDLE_PROVIDER, *PEX_HANDLE_PROVIDER;

// ---------------------------------------------------------------------------------------------
// Network connections

// EX_NETWORK_ITEM.ProtocolType: protocol bits combined with one address-family bit.
#define EX_PROTOCOL_IPV4 0x1
#define EX_PROTOCOL_IPV6 0x2
#define EX_PROTOCOL_TCP 0x10
#define EX_PROTOCOL_UDP 0x20
#define EX_PROTOCOL_TCP4 (EX_PROTOCOL_TCP | EX_PROTOCOL_IPV4)
#define EX_PROTOCOL_TCP6 (EX_PROTOCOL_TCP | EX_PROTOCOL_IPV6)
#define EX_PROTOCOL_UDP4 (EX_PROTOCOL_UDP | EX_PROTOCOL_IPV4)
#define EX_PROTOCOL_UDP6 (EX_PROTOCOL_UDP | EX_PROTOCOL_IPV6)

typedef struct _EX_ENDPOINT {
    ULONG Family;       // AF_INET or AF_INET6
    UCHAR Address[16];  // IPv4: first 4 bytes, network order
    ULONG ScopeId;      // IPv6 scope
    USHORT Port;        // host order
} EX_ENDPOINT, *PEX_ENDPOINT;

typedef struct _EX_NETWORK_ITEM {
    ULONG ProtocolType;  // EX_PROTOCOL_*; exGetProtocolTypeName gives "TCP" or "UDP"
    EX_ENDPOINT LocalEndpoint;
    EX_ENDPOINT RemoteEndpoint;  // all zero for UDP
    ULONG State;                 // TCP state (MIB_TCP_STATE, 1..12); 0 for UDP; exGetTcpStateName
    ULONG ProcessId;             // owner pid (0 when the system does not tell)
    ULONG64 CreateTime;          // FILETIME when the system tells, else 0
    // Texts (never NULL): addresses without brackets, ports in decimal; remote texts of a UDP
    // endpoint are empty.
    PMX_STRING LocalAddressString;
    PMX_STRING LocalPortString;
    PMX_STRING RemoteAddressString;
    PMX_STRING RemotePortString;
    // Host name of a TCP connection's remote address. Looked up in the background: it is NULL
    // until the answer has come, and then set once (the pass that sets it reports the item as
    // modified); it stays NULL when the address has no name. Views show the address meanwhile.
    PMX_STRING RemoteHostString;
} EX_NETWORK_ITEM, *PEX_NETWORK_ITEM;

// ---------------------------------------------------------------------------------------------
// Services and drivers

typedef struct _EX_SERVICE_ITEM {
    PMX_STRING Name;  // service key name (the lookup key of exReferenceServiceItem)
    PMX_STRING DisplayName;
    PMX_STRING Description;  // NULL when there is none
    PMX_STRING BinaryPath;   // the command line as configured (quotes and arguments kept)
    PMX_STRING ImagePath;    // the real file: "\SystemRoot\", "system32\", "\??\", quotes and
                             // arguments resolved away; NULL when unknown
    PMX_STRING ServiceDll;   // shared-process services: the service DLL, else NULL
    ULONG Type;              // SERVICE_KERNEL_DRIVER 1, SERVICE_FILE_SYSTEM_DRIVER 2, 0x10, 0x20, ...
    ULONG State;             // SERVICE_STOPPED 1 ... SERVICE_RUNNING 4 ... SERVICE_PAUSED 7
    ULONG StartType;         // SERVICE_BOOT_START 0 ... SERVICE_DISABLED 4
    ULONG ErrorControl;
    ULONG ControlsAccepted;
    ULONG ProcessId;  // owning process, 0 when not running (or a driver)
    ULONG Flags;      // SERVICE_STATUS_PROCESS flags
} EX_SERVICE_ITEM, *PEX_SERVICE_ITEM;

// ---------------------------------------------------------------------------------------------
// Global statistics

// A ring of samples, one per process pass. Data[Index] is the newest sample; older ones follow
// backwards (Index - 1, ... wrapping at Size). Count is the number of valid samples (<= Size).
#define EX_HISTORY_SIZE 600

typedef struct _EX_FLOAT_RING {
    ULONG Size;
    ULONG Count;
    ULONG Index;
    FLOAT Data[EX_HISTORY_SIZE];
} EX_FLOAT_RING, *PEX_FLOAT_RING;

typedef struct _EX_ULONG_RING {
    ULONG Size;
    ULONG Count;
    ULONG Index;
    ULONG Data[EX_HISTORY_SIZE];
} EX_ULONG_RING, *PEX_ULONG_RING;

// The block exQueryGlobalSystemInfo fills (the first part of Brannock's SystemInfoBlock).
typedef struct _EX_SYSTEM_INFO {
    ULONG NumberOfProcesses;      // real processes (pseudo entries not counted)
    FLOAT CpuUsage;               // load of the whole machine, 0..1
    ULONG64 PhysicalMemoryTotal;  // bytes
    ULONG64 PhysicalMemoryInUse;  // bytes
    ULONG64 CommitInUse;          // virtual memory in use (commit charge), bytes
    FLOAT CpuKernelUsage;         // kernel share, 0..1
    FLOAT CpuUserUsage;           // user share, 0..1; kernel + user = current CPU load
    PEX_FLOAT_RING CpuKernelHistory;
    PEX_FLOAT_RING CpuUserHistory;
    // Per sample: pid of the busiest real process, or EX_PID_NONE when no process used CPU time
    // (no item has that pid, so exReferenceProcessItem gives NULL for it).
    PEX_ULONG_RING MaxCpuProcessIdHistory;
} EX_SYSTEM_INFO, *PEX_SYSTEM_INFO;

// ---------------------------------------------------------------------------------------------
// Mapped images

typedef struct _KL_MAPPED_IMAGE {
    PUCHAR ViewBase;              // the file mapped read-only
    SIZE_T Size;                  // bytes of the view (the file size)
    PIMAGE_NT_HEADERS NtHeaders;  // inside the view; check Magic before using OptionalHeader
    USHORT Magic;                 // IMAGE_NT_OPTIONAL_HDR32_MAGIC (0x10B) or IMAGE_NT_OPTIONAL_HDR64_MAGIC (0x20B)
    USHORT NumberOfSections;
    PIMAGE_SECTION_HEADER Sections;  // inside the view, all NumberOfSections of them
    // Header figures, copied out so that callers need not tell PE32 from PE32+:
    USHORT Machine;    // IMAGE_FILE_MACHINE_*
    USHORT Subsystem;  // IMAGE_SUBSYSTEM_*
    ULONG CheckSum;
    ULONG TimeDateStamp;  // seconds since 1970
    USHORT Characteristics;
    ULONG SizeOfImage;
    ULONG64 ImageBase;
} KL_MAPPED_IMAGE, *PKL_MAPPED_IMAGE;

// ---------------------------------------------------------------------------------------------
// The names the program's code uses for the item types.
typedef EX_PROCESS_ITEM ProcessItem;
typedef EX_MODULE_ITEM ModuleItem;
typedef EX_THREAD_ITEM ThreadItem;
typedef EX_HANDLE_ITEM HandleItem;
typedef EX_NETWORK_ITEM NetworkItem;
typedef EX_SERVICE_ITEM ServiceItem;
typedef EX_PROCESS_RECORD ProcessRecord;

// ---------------------------------------------------------------------------------------------
// Events (Mobrelix callback objects). Callbacks get (item, context); the pass-finished events
// pass NULL as the item.

KELBRYCORE_DATA MX_CALLBACK ExProcessAddedEvent;      // PEX_PROCESS_ITEM
KELBRYCORE_DATA MX_CALLBACK ExProcessModifiedEvent;   // PEX_PROCESS_ITEM
KELBRYCORE_DATA MX_CALLBACK ExProcessRemovedEvent;    // PEX_PROCESS_ITEM
KELBRYCORE_DATA MX_CALLBACK ExProcessesUpdatedEvent;  // NULL

KELBRYCORE_DATA MX_CALLBACK ExServiceAddedEvent;  // PEX_SERVICE_ITEM
KELBRYCORE_DATA MX_CALLBACK ExServiceModifiedEvent;
KELBRYCORE_DATA MX_CALLBACK ExServiceRemovedEvent;
KELBRYCORE_DATA MX_CALLBACK ExServicesUpdatedEvent;  // NULL

KELBRYCORE_DATA MX_CALLBACK ExNetworkItemAddedEvent;  // PEX_NETWORK_ITEM
KELBRYCORE_DATA MX_CALLBACK ExNetworkItemModifiedEvent;
KELBRYCORE_DATA MX_CALLBACK ExNetworkItemRemovedEvent;
KELBRYCORE_DATA MX_CALLBACK ExNetworkItemsUpdatedEvent;  // NULL

// File activity. Exported so that subscribers can register; Kelbrycore raises none of them.
KELBRYCORE_DATA MX_CALLBACK ExFilemonAddedEvent;
KELBRYCORE_DATA MX_CALLBACK ExFilemonModifiedEvent;
KELBRYCORE_DATA MX_CALLBACK ExFilemonRemovedEvent;
KELBRYCORE_DATA MX_CALLBACK ExFilemonUpdatedEvent;

// The item that file-activity events would carry.
typedef struct _EX_FILEMON_ITEM {
    ULONG ProcessId;
    ULONG Operation;
    PMX_STRING FileName;
} EX_FILEMON_ITEM, *PEX_FILEMON_ITEM;

// ---------------------------------------------------------------------------------------------
// Library

// Starts the library (Mobrelix base library, object types, event objects). flags: pass -1.
// Returns 0 (STATUS_SUCCESS) or a negative NTSTATUS. Repeatable: later calls do nothing.
KELBRYCORE_API NTSTATUS coreInitializeCoreLibrary(LONG flags);
// Stops it: drops the items the providers hold. Items the callers still reference stay valid.
KELBRYCORE_API VOID coreCleanupCoreLibrary(void);

// ---------------------------------------------------------------------------------------------
// Passes (events raised on the calling thread; the argument is reserved, pass 0/NULL)

KELBRYCORE_API VOID exProcessProviderUpdate(PVOID reserved);
KELBRYCORE_API VOID exServiceProviderUpdate(PVOID reserved);
KELBRYCORE_API VOID exNetworkProviderUpdate(PVOID reserved);

// Per-process providers: referenced result or NULL; release with ObrtlDereferenceObject.
KELBRYCORE_API PEX_MODULE_PROVIDER exCreateModuleProvider(ULONG processId);
KELBRYCORE_API PEX_HANDLE_PROVIDER exCreateHandleProvider(ULONG processId);
KELBRYCORE_API PEX_THREAD_PROVIDER exCreateThreadProvider(ULONG processId);
KELBRYCORE_API VOID exModuleProviderUpdate(PEX_MODULE_PROVIDER provider);
KELBRYCORE_API VOID exHandleProviderUpdate(PEX_HANDLE_PROVIDER provider);
KELBRYCORE_API VOID exThreadProviderUpdate(PEX_THREAD_PROVIDER provider);

// ---------------------------------------------------------------------------------------------
// Enumerations: the array is allocated with rtlAllocate (free it with rtlFree); each element
// holds a reference. They return TRUE on success (an empty result is a success).

// Every process the last pass knows, pseudo entries included (in no particular order).
KELBRYCORE_API BOOLEAN exEnumProcessItems(PEX_PROCESS_ITEM** items, PULONG count);
// Every connection of the last network pass owned by processId.
KELBRYCORE_API BOOLEAN exEnumNetworkItemsByProcessId(ULONG processId, PEX_NETWORK_ITEM** items, PULONG count);
// Every record of an ended process, oldest first. Release each with exDereferenceProcessRecord.
KELBRYCORE_API BOOLEAN exEnumDeadProcessRecord(PEX_PROCESS_RECORD** records, PULONG count);
KELBRYCORE_API VOID exDereferenceProcessRecord(PEX_PROCESS_RECORD record);

// The services of the service control manager (opened with SC_MANAGER_CONNECT |
// SC_MANAGER_ENUMERATE_SERVICE). type 0 = drivers and Win32 services, state 0 = all states.
// Returns an array of ENUM_SERVICE_STATUS_PROCESSW (its names point into the same block),
// freed with rtlFree; NULL on failure (count 0).
KELBRYCORE_API LPENUM_SERVICE_STATUS_PROCESSW svcEnumServices(SC_HANDLE manager, ULONG type, ULONG state, PULONG count);
// A new service item from one entry (configuration, description and image path read now).
// Not part of the service provider's table. Referenced result or NULL.
KELBRYCORE_API PEX_SERVICE_ITEM exCreateServiceItem(LPENUM_SERVICE_STATUS_PROCESSW entry);

KELBRYCORE_API VOID exQueryGlobalSystemInfo(PEX_SYSTEM_INFO info);

// ---------------------------------------------------------------------------------------------
// Lookups (referenced result or NULL)

KELBRYCORE_API PEX_PROCESS_ITEM exReferenceProcessItem(ULONG processId);
KELBRYCORE_API PEX_SERVICE_ITEM exReferenceServiceItem(PCWSTR name);          // name without regard to case
KELBRYCORE_API PEX_PROCESS_RECORD exFindProcessRecordUseSeq(ULONG sequence);  // release with exDereferenceProcessRecord

// Constant texts (never NULL; unknown values give "未知").
KELBRYCORE_API PCWSTR exGetProtocolTypeName(ULONG protocolType);  // "TCP" or "UDP"
KELBRYCORE_API PCWSTR exGetTcpStateName(ULONG state);             // "" for 0 (UDP)
KELBRYCORE_API PCWSTR svcGetServiceTypeString(ULONG type);
KELBRYCORE_API PCWSTR svcGetServiceStateString(ULONG state);  // 4: "运行"
KELBRYCORE_API PCWSTR svcGetServiceStartTypeString(ULONG startType);

// ---------------------------------------------------------------------------------------------
// Processes

// One record of the chain psEnumProcesses returns (the system's own layout, 64-bit form). The
// next record starts NextEntryOffset bytes further; 0 ends the chain. Thread records follow
// each process record.
typedef struct _EX_SYSTEM_PROCESS_INFORMATION {
    ULONG NextEntryOffset;
    ULONG NumberOfThreads;
    LARGE_INTEGER WorkingSetPrivateSize;
    ULONG HardFaultCount;
    ULONG NumberOfThreadsHighWatermark;
    ULONGLONG CycleTime;
    LARGE_INTEGER CreateTime;  // FILETIME (UTC)
    LARGE_INTEGER UserTime;
    LARGE_INTEGER KernelTime;
    USHORT ImageNameLength;  // bytes; the name (a UNICODE_STRING) is not terminated
    USHORT ImageNameMaximumLength;
    PWSTR ImageNameBuffer;
    LONG BasePriority;
    HANDLE UniqueProcessId;  // the pid, as a handle-sized number
    HANDLE InheritedFromUniqueProcessId;
    ULONG HandleCount;
    ULONG SessionId;
    ULONG_PTR UniqueProcessKey;
    SIZE_T PeakVirtualSize;
    SIZE_T VirtualSize;
    ULONG PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
    SIZE_T PrivatePageCount;
    LARGE_INTEGER ReadOperationCount;
    LARGE_INTEGER WriteOperationCount;
    LARGE_INTEGER OtherOperationCount;
    LARGE_INTEGER ReadTransferCount;
    LARGE_INTEGER WriteTransferCount;
    LARGE_INTEGER OtherTransferCount;
} EX_SYSTEM_PROCESS_INFORMATION, *PEX_SYSTEM_PROCESS_INFORMATION;

// A fresh chain of EX_SYSTEM_PROCESS_INFORMATION records in *buffer (free with rtlFree).
// Returns 0 or a negative NTSTATUS (*buffer is then NULL).
KELBRYCORE_API NTSTATUS psEnumProcesses(PVOID* buffer);
KELBRYCORE_API NTSTATUS psOpenProcess(PHANDLE handle, ACCESS_MASK access, ULONG processId);
KELBRYCORE_API NTSTATUS psTerminateProcess(HANDLE process, NTSTATUS exitStatus);
// TRUE for the system's own critical processes (pid 0 and 4, the pseudo pids, smss, csrss,
// wininit, winlogon, services and lsass from the system folder, and processes marked critical):
// they are never terminated or trimmed.
KELBRYCORE_API BOOLEAN klrtlIsDangerousProcess(ULONG processId);

// ---------------------------------------------------------------------------------------------
// Files

// MD5 (16 bytes) and SHA-1 (20 bytes) of the file's content in one pass; size receives the
// byte count. Any output may be NULL. Returns 0 or a negative NTSTATUS.
KELBRYCORE_API NTSTATUS klrtlMd5File(PCWSTR fileName, PUCHAR md5, PUCHAR sha1, PULONG64 size);
// Maps a PE file read-only and checks its DOS, NT and section headers against the file size.
// fileHandle: NULL to open fileName. readOnly: pass TRUE. Returns 0 and fills image, or a
// negative NTSTATUS (STATUS_INVALID_IMAGE_FORMAT for a malformed or truncated file).
KELBRYCORE_API NTSTATUS klLoadMappedImage(PCWSTR fileName, HANDLE fileHandle, BOOLEAN readOnly, PKL_MAPPED_IMAGE image);
KELBRYCORE_API NTSTATUS klUnloadMappedImage(PKL_MAPPED_IMAGE image);

// The part after the last backslash or slash (the whole text when there is none).
KELBRYCORE_API PMX_STRING klrtlGetBaseName(PCWSTR fileName);
// A known folder (CSIDL_*) followed by suffix (may be NULL), e.g. (26, L"\\Torvane\\x.db").
// NULL when the folder is unknown.
KELBRYCORE_API PMX_STRING klrtlGetKnownLocation(ULONG csidl, PCWSTR suffix);
// The folder of the running program, ending with a backslash.
KELBRYCORE_API PMX_STRING klrtlGetApplicationDirectory(void);
// The full path of fileName; *nameIndex receives the index (in characters) of the file-name
// part, or -1 when the path ends with a separator. NULL on failure.
KELBRYCORE_API PMX_STRING klrtlGetFullPath(PCWSTR fileName, PULONG nameIndex);
KELBRYCORE_API BOOLEAN fsFileExists(PCWSTR fileName);  // TRUE for an existing file (not a folder)

// Opens target (a document, folder or address) with the shell; parameters may be NULL.
KELBRYCORE_API BOOLEAN klrtlShellExecute(HWND window, PCWSTR target, PCWSTR parameters);
// Opens the file's folder in Explorer with the file selected.
KELBRYCORE_API BOOLEAN klrtlShellExploreFile(HWND window, PCWSTR fileName);
