// Kelbrynet: the network library of Torvane.
//
// Every export queues its work for the library's own worker thread and returns at once;
// answers come back through the one NetEventCallback given to net_init_networklibrary,
// always on that worker. The records below are the argument blocks the exports copy and the
// answer records the callback receives. They are packed byte for byte; the sizes are part of
// the contract with the callers and are checked at compile time.
#pragma once
#include <windows.h>
#include <stddef.h>

#ifdef __cplusplus
#define KELBRYNET_EXTERN_C extern "C"
#else
#define KELBRYNET_EXTERN_C
#endif

#ifdef KELBRYNET_BUILD
#define KELBRYNET_API KELBRYNET_EXTERN_C __declspec(dllexport)
#else
#define KELBRYNET_API KELBRYNET_EXTERN_C __declspec(dllimport)
#endif

#ifdef __cplusplus
#define KELBRYNET_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define KELBRYNET_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

// Channels of NetEventCallback.
#define NET_CHANNEL_SERVER 0  // answers of the vendor's server (UDP)
#define NET_CHANNEL_CLOUD 3   // answers of the cloud service (TCP)

// Message types; they double as the event type of the callback.
#define NET_MSG_LOGIN 0x0001
#define NET_MSG_KEEPALIVE 0x0002
#define NET_MSG_LOGOUT 0x0003
#define NET_MSG_TRACKFILE 0x0004
#define NET_MSG_TRACETHIRD 0x0005
#define NET_MSG_SYSVERSTAT 0x0006
#define NET_MSG_DIAGNOSTICS 0xFFFF
#define NET_MSG_INSTALLBEHAVIOR 0x1000
#define NET_MSG_ENGINE_LIST 0x3000
#define NET_MSG_FILE_QUERY 0x3001
#define NET_MSG_UPLOAD 0x3002

// Text fields of the records hold this many UTF-16 units (the last one for the terminator).
#define NET_TEXT_UNITS 260

// The receive callback: channel, message type, data and its size. The data lives only for the
// duration of the call. NULL data with size 0 marks the end of an exchange. The result is ignored.
typedef int (*NetEventCallback)(UINT32 channel, UINT32 type, void* data, UINT32 size);

#pragma pack(push, 1)

// This machine's operating-system version as the server messages carry it (24 bytes).
typedef struct NetOsVersionBlock {
    UINT32 majorVersion;
    UINT32 minorVersion;
    UINT32 buildNumber;
    UINT32 platformId;
    UINT16 servicePackMajor;
    UINT16 servicePackMinor;
    UINT16 suiteMask;
    BYTE productType;
    BYTE reserved;
} NetOsVersionBlock;

// net_send_login (544 bytes). Pass it zeroed: the library writes the program's version text
// into the caller's block and puts this machine's OS block into its own copy.
typedef struct NetLoginRecord {
    WCHAR versionText[NET_TEXT_UNITS];
    NetOsVersionBlock osVersion;
} NetLoginRecord;

// net_keeplive and net_send_logout (528 bytes). The library writes the version text.
typedef struct NetSessionRecord {
    UINT64 value;  // 100 with a keep-alive, 0 with a logout
    WCHAR versionText[NET_TEXT_UNITS];
} NetSessionRecord;

// net_send_trackfileinfo (3190 bytes): the identity of one traced file.
typedef struct NetTrackFileRecord {
    WCHAR fileName[NET_TEXT_UNITS];
    WCHAR versionText1[NET_TEXT_UNITS];
    WCHAR versionText2[NET_TEXT_UNITS];
    WCHAR versionText3[NET_TEXT_UNITS];
    UINT64 fileSize;
    UINT64 imageChecksum;
    BYTE md5[16];
    BYTE digest2[20];
    UINT16 value;
    UINT64 lastWriteTime;
    UINT64 imageTimeStamp;
    WCHAR machineText[NET_TEXT_UNITS];
    WCHAR subsystemText[NET_TEXT_UNITS];
} NetTrackFileRecord;

// net_send_tracethirdinfo (1576 bytes).
typedef struct NetTraceThirdRecord {
    WCHAR text1[NET_TEXT_UNITS];
    WCHAR text2[NET_TEXT_UNITS];
    WCHAR text3[NET_TEXT_UNITS];
    UINT64 value1;
    UINT64 value2;
} NetTraceThirdRecord;

// Answer to a login (channel 0, type 1; 90 bytes). The texts are the answer's UTF-8 bytes as
// received, NUL-terminated, at most 32 bytes (longer texts are cut).
typedef struct NetLoginAnswer {
    UINT64 value1;
    char text1[33];
    char text2[33];
    UINT64 value2;  // delay in seconds before non-executable files are reported
    UINT64 value3;
} NetLoginAnswer;

// Answer to a keep-alive (channel 0, type 2; 32 bytes).
typedef struct NetTimingAnswer {
    UINT64 value1;
    UINT64 keepAliveSeconds;  // keep-alive interval
    UINT64 value3;            // replaces NetLoginAnswer.value2
    UINT64 value4;            // replaces NetLoginAnswer.value3
} NetTimingAnswer;

// Answer to a system-version query (channel 0, type 6; 32 bytes): machines known to the server
// (a), with the same (b), a newer (c) and an older (d) system.
typedef struct NetSysverAnswer {
    UINT64 count1;
    UINT64 count2;
    UINT64 count3;
    UINT64 count4;
} NetSysverAnswer;

// Answer to a tracked file (channel 0, type 4; 60 bytes).
typedef struct NetTrackFileAnswer {
    BYTE md5[16];  // the key of the traced file
    BYTE digest2[20];
    UINT32 counters[6];  // [2] machines seen, [3] machines with this MD5, [4] machines with a file
                         // of this name, [5] of those, the ones whose copy has this MD5
} NetTrackFileAnswer;

// net_statistics_installbehavior (610 bytes): one usage report.
typedef struct InstallBehaviorRecord {
    WCHAR identifier[33];
    UINT32 action;  // 1 install, 2 uninstall, 4 first run, 8 start, 16 alive, 32 exit
    UINT64 time;    // seconds since 1970
    WCHAR versionText[NET_TEXT_UNITS];
    UINT32 launchMode;  // 1 hidden, 2 normal, 4 task-manager replacement
    UINT64 runTimeSeconds;
} InstallBehaviorRecord;

// net_cloudsec_query_upload_file (1084 bytes): the file to judge.
typedef struct CloudQueryRequest {
    BYTE md5[16];
    BYTE digest2[20];
    WCHAR fullPath[NET_TEXT_UNITS];
    WCHAR fileName[NET_TEXT_UNITS];
    UINT64 fileSize;
} CloudQueryRequest;

// One engine of the engine-list answer (channel 3, type 0x3000; 3146 bytes each).
typedef struct CloudEngineRecord {
    WCHAR engineName[NET_TEXT_UNITS];
    WCHAR text2[NET_TEXT_UNITS];
    WCHAR country[NET_TEXT_UNITS];
    WCHAR text4[NET_TEXT_UNITS];
    WCHAR engineVersion[NET_TEXT_UNITS];
    WCHAR databaseVersion[NET_TEXT_UNITS];
    UINT16 value;
    UINT64 databaseTime;
    UINT64 lastUpdateTime;
    UINT64 value3;
} CloudEngineRecord;

// One engine result of a file-query answer (channel 3, type 0x3001; 2124 bytes each).
// Digests, path, name and size are those of the request that was sent.
typedef struct CloudFileResultRecord {
    BYTE md5[16];
    BYTE digest2[20];
    WCHAR fullPath[NET_TEXT_UNITS];
    WCHAR fileName[NET_TEXT_UNITS];
    WCHAR engineName[NET_TEXT_UNITS];
    WCHAR resultText[NET_TEXT_UNITS];  // the virus name, or "no found"
    UINT64 fileSize;
} CloudFileResultRecord;

// Upload request and upload progress (channel 3, type 0x3002; 1116 bytes).
typedef struct CloudUploadProgress {
    BYTE md5[16];
    BYTE digest2[20];
    WCHAR fullPath[NET_TEXT_UNITS];
    WCHAR fileName[NET_TEXT_UNITS];
    UINT64 fileSize;
    UINT32 uploadPort;
    UINT32 value;
    UINT64 value1;
    UINT64 value2;
    UINT64 bytesUploaded;
} CloudUploadProgress;

#pragma pack(pop)

KELBRYNET_STATIC_ASSERT(sizeof(NetOsVersionBlock) == 24, "NetOsVersionBlock is 24 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetLoginRecord) == 544, "NetLoginRecord is 544 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetSessionRecord) == 528, "NetSessionRecord is 528 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetTrackFileRecord) == 3190, "NetTrackFileRecord is 3190 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetTraceThirdRecord) == 1576, "NetTraceThirdRecord is 1576 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetLoginAnswer) == 90, "NetLoginAnswer is 90 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetTimingAnswer) == 32, "NetTimingAnswer is 32 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetSysverAnswer) == 32, "NetSysverAnswer is 32 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(NetTrackFileAnswer) == 60, "NetTrackFileAnswer is 60 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(InstallBehaviorRecord) == 610, "InstallBehaviorRecord is 610 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(CloudQueryRequest) == 1084, "CloudQueryRequest is 1084 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(CloudEngineRecord) == 3146, "CloudEngineRecord is 3146 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(CloudFileResultRecord) == 2124, "CloudFileResultRecord is 2124 bytes");
KELBRYNET_STATIC_ASSERT(sizeof(CloudUploadProgress) == 1116, "CloudUploadProgress is 1116 bytes");

// One slot of a throughput ring (24 bytes; readers step through a ring in 24-byte strides).
typedef struct NetThroughputSample {
    INT32 intervalRate;  // bytes per second since the previous sample
    INT32 windowRate;    // bytes per second over the last 240 samples
    UINT32 tick;         // GetTickCount of the sample
    double counter;      // summed 32-bit interface counter as read
} NetThroughputSample;
KELBRYNET_STATIC_ASSERT(sizeof(NetThroughputSample) == 24, "NetThroughputSample is 24 bytes");

#define NET_THROUGHPUT_SLOTS 481

// Start and stop (synchronous). net_init_networklibrary returns 1 when the worker started;
// callback may be NULL (answers are then dropped). net_term_networklibrary sends what is queued,
// stops the worker, closes every socket and returns the WSACleanup result (0 on success).
KELBRYNET_API int net_init_networklibrary(NetEventCallback callback);
KELBRYNET_API int net_term_networklibrary(void);

// 1 when the built-in server address resolves (caller's thread).
KELBRYNET_API int net_is_serverresolveok(void);

// Send exports: copy the block, queue it and return 1; 0 for a NULL block or no memory.
// net_send_login, net_send_logout and net_keeplive write the program's version text into the
// caller's block first.
KELBRYNET_API int net_send_login(NetLoginRecord* record);
KELBRYNET_API int net_send_logout(NetSessionRecord* record);
KELBRYNET_API int net_keeplive(NetSessionRecord* record);
KELBRYNET_API int net_send_trackfileinfo(NetTrackFileRecord* record);
KELBRYNET_API int net_send_tracethirdinfo(NetTraceThirdRecord* record);
KELBRYNET_API int net_send_sysverstat(void* block24);  // content unused; the OS block is sent
KELBRYNET_API int net_send_diagnostics(void);
KELBRYNET_API int net_statistics_installbehavior(InstallBehaviorRecord* record);
KELBRYNET_API int net_cloudsec_queryantivirtus(void);
KELBRYNET_API int net_cloudsec_query_upload_file(CloudQueryRequest* request);

// Throughput sampler (caller's thread, no lock).
KELBRYNET_API int net_get_snmpsample(NetThroughputSample** receivedRing, NetThroughputSample** sentRing);
KELBRYNET_API int net_get_snmptotals(UINT32* received, UINT32* sent, UINT32* reserved);
KELBRYNET_API int net_refresh_snmpsample(void);
KELBRYNET_API int net_get_snmparrayindex(void);

// Strict UTF-8 to UTF-16 decoder shared with the scheduling core. Returns the UTF-16 units
// written, or -1 for invalid input; stops early (returning what was written) when the
// destination is full.
KELBRYNET_API int net_utf8_decode(const BYTE* source, UINT count, WCHAR* destination, UINT capacity);
