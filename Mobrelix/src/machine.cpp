// The machine's identity and a few facts about it.
#include <mobrelix/mobrelix.h>
#include <cwchar>

static_assert(sizeof(MX_MACHINE_INFO) == 152, "the machine information block is 152 bytes");

namespace {

// The installation's GUID that Windows keeps for cryptography; it survives reboots and is
// unique per installation.
bool ReadMachineGuid(WCHAR* text, DWORD chars) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                      &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, bytes = (chars - 1) * sizeof(WCHAR);
    LONG result = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ || bytes < 2 * sizeof(WCHAR)) return false;
    text[bytes / sizeof(WCHAR)] = 0;
    return true;
}

ULONG SystemVolumeSerial() {
    WCHAR windows[MAX_PATH];
    UINT n = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    if (n < 3 || n >= MAX_PATH) return 0;
    WCHAR root[4] = {windows[0], L':', L'\\', 0};
    DWORD serial = 0;
    if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return 0;
    return serial;
}

}  // namespace

MOBRELIX_API BOOLEAN NpirtlResolveMachineInfo(PVOID MachineInfo) {
    if (!MachineInfo) return FALSE;
    auto info = static_cast<PMX_MACHINE_INFO>(MachineInfo);
    memset(info, 0, sizeof(*info));

    SYSTEM_INFO system;
    GetNativeSystemInfo(&system);
    info->ProcessorCount = system.dwNumberOfProcessors;
    info->ProcessorArchitecture = system.wProcessorArchitecture;
    MEMORYSTATUSEX memory = {sizeof(memory)};
    if (GlobalMemoryStatusEx(&memory)) info->TotalPhysicalMemory = memory.ullTotalPhys;
    DWORD nameChars = ARRAYSIZE(info->ComputerName);
    if (!GetComputerNameW(info->ComputerName, &nameChars)) info->ComputerName[0] = 0;
    info->ComputerName[ARRAYSIZE(info->ComputerName) - 1] = 0;
    info->SystemVolumeSerial = SystemVolumeSerial();

    // The identity is a digest of what names this installation, so it is the same for every
    // process and every run, and reveals nothing of the source.
    WCHAR source[128];
    if (!ReadMachineGuid(source, ARRAYSIZE(source))) {
        _snwprintf(source, ARRAYSIZE(source), L"%s|%08lx", info->ComputerName,
                   static_cast<unsigned long>(info->SystemVolumeSerial));
        source[ARRAYSIZE(source) - 1] = 0;
    }
    MiscRtlBuildMd5raw(source, wcslen(source) * sizeof(WCHAR), info->MachineId);
    return TRUE;
}
