// What another process holds: GDI objects, kernel handles and committed memory
// (tests/support/gdi_objects.h counts this process's GDI objects).
#pragma once
#include <windows.h>
#include <winternl.h>
#include <psapi.h>

#include <algorithm>
#include <vector>

// Windows answers GetGuiResources; Wine answers 0 there, so the count is then read from the
// process's GDI handle table (the table its process environment block points to: 65,536
// entries of 24 bytes, the object type in byte 14, zero for a free entry).
inline DWORD ProgramGdiObjectCount(HANDLE process) {
    DWORD count = GetGuiResources(process, GR_GDIOBJECTS);
    if (count) return count;
    constexpr SIZE_T kEntries = 0x10000, kEntrySize = 24, kTypeOffset = 14, kTableInPeb = 0xF8;
    PROCESS_BASIC_INFORMATION basic = {};
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) < 0) return 0;
    BYTE* table = nullptr;
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<BYTE*>(basic.PebBaseAddress) + kTableInPeb, &table, sizeof(table),
                           &read) ||
        !table)
        return 0;
    std::vector<BYTE> entries(kEntries * kEntrySize);
    if (!ReadProcessMemory(process, table, entries.data(), entries.size(), &read)) return 0;
    for (SIZE_T i = 0; i < read / kEntrySize; ++i)
        if (entries[i * kEntrySize + kTypeOffset]) ++count;
    return count;
}

// The process's kernel handles. Wine answers 0 through GetProcessHandleCount; its list of the
// system's handles (SystemExtendedHandleInformation) names each handle's process.
inline DWORD ProgramHandleCount(HANDLE process) {
    DWORD count = 0;
    if (GetProcessHandleCount(process, &count) && count) return count;
    struct Entry {
        PVOID object;
        ULONG_PTR pid, handle;
        ULONG access;
        USHORT creatorBackTrace, type;
        ULONG attributes, reserved;
    };
    struct Table {
        ULONG_PTR count, reserved;
        Entry entries[1];
    };
    constexpr auto kExtendedHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(64);
    constexpr NTSTATUS kLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    std::vector<BYTE> buffer(1 << 20);
    ULONG needed = 0;
    NTSTATUS status;
    while ((status = NtQuerySystemInformation(kExtendedHandleInformation, buffer.data(), (ULONG)buffer.size(),
                                              &needed)) == kLengthMismatch)
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + (1 << 16)));
    if (status < 0) return 0;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    const ULONG_PTR pid = GetProcessId(process);
    for (ULONG_PTR i = 0; i < table->count; ++i) count += table->entries[i].pid == pid ? 1 : 0;
    return count;
}

// The memory the process has committed for itself, in bytes (Wine leaves the private bytes 0
// and counts the commit charge).
inline SIZE_T ProgramPrivateBytes(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
        return 0;
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}
