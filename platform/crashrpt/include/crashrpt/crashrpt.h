// Crash reporter: catches an unhandled exception of the process, writes a minidump under
// the user's application-data folder ("<AppData>\<application name>\crash-*.dmp"),
// and, when asked to, starts the program again with the restart command line.
// Reports are kept locally; nothing is sent anywhere.
#pragma once
#include <windows.h>

#ifdef CRASHRPT_BUILD
#define CRASHRPT_API extern "C" __declspec(dllexport)
#else
#define CRASHRPT_API extern "C" __declspec(dllimport)
#endif

// Called on the crashing thread before the dump is written; its result is ignored.
typedef BOOL(CALLBACK* CrCrashCallback)(LPVOID context);

// crInstallW flags.
#define CR_INST_APP_RESTART 0x00004000          // start the program again after a crash
#define CR_INST_SEND_QUEUED_REPORTS 0x00010000  // accepted; there is nothing to send

// The install record: seventeen words, each pointer-sized so that addresses fit on x64.
typedef struct CrInstallInfoW {
    UINT_PTR cb;              // sizeof(CrInstallInfoW) in the low 16 bits
    LPCWSTR applicationName;  // names the dump folder under AppData; required
    LPCWSTR applicationVersion;
    LPCWSTR reportUrl;  // kept for reference; no report is sent
    UINT_PTR reserved4;
    CrCrashCallback crashCallback;
    UINT_PTR reserved6;
    UINT_PTR httpPriority;
    UINT_PTR reserved8[3];
    UINT_PTR flags;  // CR_INST_*
    LPCWSTR privacyPolicyUrl;
    UINT_PTR reserved13[3];
    LPCWSTR restartCommandLine;  // arguments of the restarted program, for example L"-min"
} CrInstallInfoW;

// Installs the reporter for the whole process. Returns 0 on success, a negative value on
// failure (bad record, already installed).
CRASHRPT_API int WINAPI crInstallW(const CrInstallInfoW* info);

// Removes the reporter. Returns 0 on success, -1 when none is installed.
CRASHRPT_API int WINAPI crUninstall(void);
