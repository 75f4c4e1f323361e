// The crash reporter leaves a minidump of a crashing program and starts it again with "-min".
#include <gtest/gtest.h>
#include <crashrpt/crashrpt.h>
#include <dbghelp.h>
#include <pe_file.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

// Must name the same folder the reporter builds from the probe's applicationName.
std::wstring ProbeFolder() {
    wchar_t appData[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::wstring(appData) + L"\\TorvaneCrashProbe";
}

// Returns full paths; a missing folder or no match gives an empty list.
std::vector<std::wstring> DumpsIn(const std::wstring& folder) {
    std::vector<std::wstring> dumps;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\crash-*.dmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return dumps;
    // FindFirstFileW has already delivered the first match, so it is stored before asking for the
    // next.
    do dumps.push_back(folder + L"\\" + found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return dumps;
}

// Leftovers from an earlier run would break the count of one dump or pass for a fresh restart
// marker.
void EmptyFolder(const std::wstring& folder) {
    for (const std::wstring& dump : DumpsIn(folder)) DeleteFileW(dump.c_str());
    DeleteFileW((folder + L"\\restarted.txt").c_str());
}

std::wstring ProbePath() { return ProgramFolder() + L"CrashRptProbe.exe"; }

// The module list's record of the module whose path ends with this file name.
bool FindDumpModule(const std::wstring& dumpPath, const std::wstring& fileName, MINIDUMP_MODULE* found) {
    HANDLE file = CreateFileW(dumpPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    void* base = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    bool match = false;
    MINIDUMP_DIRECTORY* entry = nullptr;
    void* stream = nullptr;
    ULONG size = 0;
    if (base && MiniDumpReadDumpStream(base, ModuleListStream, &entry, &stream, &size)) {
        const auto* list = static_cast<const MINIDUMP_MODULE_LIST*>(stream);
        for (ULONG i = 0; i < list->NumberOfModules && !match; ++i) {
            const MINIDUMP_MODULE& module = list->Modules[i];
            const auto* name =
                reinterpret_cast<const MINIDUMP_STRING*>(static_cast<const BYTE*>(base) + module.ModuleNameRva);
            std::wstring path(name->Buffer, name->Length / sizeof(WCHAR));
            match = path.size() >= fileName.size() &&
                    _wcsicmp(path.c_str() + path.size() - fileName.size(), fileName.c_str()) == 0;
            if (match) *found = module;
        }
    }
    if (base) UnmapViewOfFile(base);
    if (mapping) CloseHandle(mapping);
    CloseHandle(file);
    return match;
}

TEST(PlatformCrashRpt, CrashLeavesMinidumpAndRestartsHidden) {
    const std::wstring folder = ProbeFolder();
    EmptyFolder(folder);

    std::wstring commandLine = L"\"" + ProbePath() + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(
        CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Writing the minidump under Wine takes 20 s and more on a busy machine.
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 120000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(exitCode, (DWORD)EXCEPTION_ACCESS_VIOLATION);

    std::vector<std::wstring> dumps = DumpsIn(folder);
    ASSERT_EQ(dumps.size(), 1u);
    HANDLE dump = CreateFileW(dumps[0].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(dump, INVALID_HANDLE_VALUE);
    char signature[4] = {};
    DWORD read = 0;
    ReadFile(dump, signature, 4, &read, nullptr);
    CloseHandle(dump);
    EXPECT_EQ(std::string(signature, 4), "MDMP");

    // The dump names the binary it came from as the binary and its debug file on disk do.
    MINIDUMP_MODULE probe = {};
    ASSERT_TRUE(FindDumpModule(dumps[0], L"CrashRptProbe.exe", &probe));
    PeStamp shipped = ReadPeStamp(ProbePath()), debug = ReadPeStamp(DebugFileOf(L"CrashRptProbe.exe"));
    ASSERT_TRUE(shipped.read);
    ASSERT_TRUE(debug.read) << "no debug file for CrashRptProbe.exe in the build's debug folder";
    EXPECT_EQ(probe.TimeDateStamp, shipped.timeDateStamp);
    EXPECT_EQ(probe.SizeOfImage, shipped.sizeOfImage);
    EXPECT_EQ(debug.timeDateStamp, shipped.timeDateStamp);

    bool restarted = false;
    for (int i = 0; i < 300 && !restarted; ++i, Sleep(100))
        restarted = GetFileAttributesW((folder + L"\\restarted.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_TRUE(restarted) << "the probe was not started again with -min";
}

TEST(PlatformCrashRpt, InstallRefusesBadRecordsAndUninstallNeedsInstall) {
    EXPECT_LT(crInstallW(nullptr), 0);
    CrInstallInfoW info = {};
    info.cb = sizeof(info);
    EXPECT_LT(crInstallW(&info), 0) << "no application name";
    info.applicationName = L"TorvaneCrashProbe";
    // Below the 136 bytes of the record on x64; the name is now valid, so only the size can cause
    // the refusal.
    info.cb = 68;
    EXPECT_LT(crInstallW(&info), 0) << "record too small";
    // Shows that none of the refused calls left the reporter installed.
    EXPECT_EQ(crUninstall(), -1);
    info.cb = sizeof(info);
    ASSERT_EQ(crInstallW(&info), 0);
    // Also takes the filter out of the test process again, so later tests run without it.
    EXPECT_EQ(crUninstall(), 0);
}

}  // namespace
