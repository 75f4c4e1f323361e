// The crash reporter of the program: a minidump under the application-data folder "Torvane"
// and a hidden restart ("-min") after a crash.
#pragma once
#include <windows.h>
#include <crashrpt/crashrpt.h>

// The record the program installs the reporter with.
CrInstallInfoW BuildCrashReporterRecord();

// Installs the reporter for the whole process; the result is kept until Uninstall.
void InstallCrashReporter();
// Removes it again; nothing when it was never installed.
void UninstallCrashReporter();
