// How many GDI objects a process holds. Windows answers GetGuiResources; Wine answers 0 there,
// so the count is then read from the process's GDI handle table (the table the process
// environment block points to: 65,536 entries of 24 bytes, the object type in byte 14, zero
// for a free entry).
#pragma once
#include <windows.h>
#include <winternl.h>

#include <vector>

inline DWORD GdiObjectCount(HANDLE process) {
    DWORD count = GetGuiResources(process, GR_GDIOBJECTS);
    if (count) return count;
    constexpr SIZE_T kEntries = 0x10000, kEntrySize = 24, kTypeOffset = 14, kTableInPeb = 0xF8;
    PROCESS_BASIC_INFORMATION basic = {};
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) < 0) return 0;
    BYTE* table = nullptr;
    SIZE_T read = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<BYTE*>(basic.PebBaseAddress) + kTableInPeb, &table,
                           sizeof(table), &read) || !table)
        return 0;
    std::vector<BYTE> entries(kEntries * kEntrySize);
    if (!ReadProcessMemory(process, table, entries.data(), entries.size(), &read)) return 0;
    for (SIZE_T i = 0; i < read / kEntrySize; ++i)
        if (entries[i * kEntrySize + kTypeOffset]) ++count;
    return count;
}
