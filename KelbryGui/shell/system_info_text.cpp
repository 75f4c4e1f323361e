#include "shell/system_info_text.h"

#include <cstdio>

namespace {

constexpr size_t kStatusTextLimit = 99;
constexpr size_t kTrayTipLimit = 128;

std::wstring Limited(const wchar_t* text, size_t limit) {
    std::wstring out = text;
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::wstring SizeText(ULONG64 bytes) {
    // Zero bytes give no text, so the status line then ends after its last label.
    if (bytes == 0) return L"";
    PMX_STRING size = rtlFormatSize(bytes, (ULONG)-1);
    std::wstring text = size ? std::wstring(size->Buffer, size->Length / sizeof(WCHAR)) : L"";
    if (size) ObrtlDereferenceObject(size);
    return text;
}

ULONG NewestBusiestProcess(const EX_ULONG_RING* ring) {
    if (!ring || ring->Count == 0 || ring->Index >= ring->Size) return 0;
    return ring->Data[ring->Index];
}

}  // namespace

std::wstring FormatStatusText(const SystemInfoBlock& info) {
    const EX_SYSTEM_INFO& core = info.Core;
    double memoryShare =
        core.PhysicalMemoryTotal ? (double)core.PhysicalMemoryInUse / (double)core.PhysicalMemoryTotal * 100.0 : 0.0;
    wchar_t text[160];
    swprintf(text, 160, L"当前系统运行%d进程 | CPU占用:%2.2f%% | 物理内存使用比例:%2.2f%% | 虚拟内存使用:%ls",
             (int)core.NumberOfProcesses, core.CpuUsage * 100.0, memoryShare, SizeText(core.CommitInUse).c_str());
    return Limited(text, kStatusTextLimit);
}

std::wstring FormatTrayTip(const SystemInfoBlock& info) {
    const EX_SYSTEM_INFO& core = info.Core;
    wchar_t text[kTrayTipLimit * 2];
    int n = swprintf(text, kTrayTipLimit * 2, L"Torvane.exe \nCPU当前占用: %.2f%%",
                     (core.CpuKernelUsage + core.CpuUserUsage) * 100.0);
    ULONG busiest = NewestBusiestProcess(core.MaxCpuProcessIdHistory);
    if (PEX_PROCESS_ITEM item = busiest ? exReferenceProcessItem(busiest) : nullptr) {
        const wchar_t* name = item->ProcessName ? item->ProcessName->Buffer : L"";
        if (n > 0) swprintf(text + n, kTrayTipLimit * 2 - n, L"\nCPU最高进程%ls: %.2f%%", name, item->CpuUsage * 100.0);
        ObrtlDereferenceObject(item);
    }
    return Limited(text, kTrayTipLimit);
}

unsigned CopyNewestSamples(const EX_FLOAT_RING* ring, float* out, unsigned capacity) {
    if (!ring || ring->Size == 0 || ring->Index >= ring->Size) return 0;
    unsigned n = ring->Count < capacity ? ring->Count : capacity;
    // Adding Size keeps the unsigned subtraction from wrapping below zero: with Size 5 and Index
    // 1, the slots read are 1, 0, 4, 3, 2. This relies on Count not exceeding Size.
    for (unsigned i = 0; i < n; ++i) out[i] = ring->Data[(ring->Index + ring->Size - i) % ring->Size];
    return n;
}
