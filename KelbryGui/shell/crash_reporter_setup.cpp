/*
 * Fills the install record from fixed settings and installs the crash reporter at most once at a
 * time, with g_holder marking the state between InstallCrashReporter and UninstallCrashReporter.
 */
#include "shell/crash_reporter_setup.h"

namespace {

constexpr wchar_t kApplicationName[] = L"Torvane";
constexpr wchar_t kApplicationVersion[] = L"1.0.0";
constexpr wchar_t kReportAddress[] = L"http://www.torvane.example:8080/crashrpt.php";
constexpr wchar_t kPrivacyPolicyAddress[] = L"http://www.torvane.example/PrivacyPolicy.php";
constexpr wchar_t kRestartCommandLine[] = L"-min";
constexpr UINT_PTR kInstallFlags = CR_INST_APP_RESTART | CR_INST_SEND_QUEUED_REPORTS;

// Nothing to add to a report: the dump says it all.
BOOL CALLBACK OnCrash(LPVOID) { return TRUE; }

// What crInstallW answered, kept from install to uninstall.
struct CrashReporterHolder {
    int installResult;
};
CrashReporterHolder* g_holder = nullptr;

}  // namespace

CrInstallInfoW BuildCrashReporterRecord() {
    // Zeroed first, so fields not set below stay 0; the strings are static constants and outlive
    // the returned copy.
    CrInstallInfoW info = {};
    info.cb = sizeof(info);
    info.applicationName = kApplicationName;
    info.applicationVersion = kApplicationVersion;
    info.reportUrl = kReportAddress;
    info.crashCallback = OnCrash;
    info.httpPriority = 1;
    info.flags = kInstallFlags;
    info.privacyPolicyUrl = kPrivacyPolicyAddress;
    info.restartCommandLine = kRestartCommandLine;
    return info;
}

void InstallCrashReporter() {
    if (g_holder) return;
    CrInstallInfoW info = BuildCrashReporterRecord();
    // The holder is made whatever crInstallW returned, so a failed install is not tried again
    // until UninstallCrashReporter has run.
    g_holder = new CrashReporterHolder{crInstallW(&info)};
}

void UninstallCrashReporter() {
    if (!g_holder) return;
    crUninstall();
    delete g_holder;
    g_holder = nullptr;
}
