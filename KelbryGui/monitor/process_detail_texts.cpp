#include "monitor/process_detail_texts.h"

#include <shlwapi.h>

#include <cstdio>

namespace {

constexpr LONG kLastSystemPid = 4;

// The signed comparison also rules out pids with the top bit set: 0xFFFFFFFE becomes -2, which is
// not above 4.
bool IsRealProcess(const EX_PROCESS_ITEM& item) { return (LONG)item.ProcessId > kLastSystemPid; }

std::wstring DescriptionOf(const EX_PROCESS_ITEM& item) {
    if (item.ProcessId == EX_PID_DPCS) return L"延迟过程调用";
    if (item.ProcessId == EX_PID_INTERRUPTS) return L"系统中断";
    return MxTextOrNotAvailable(item.Description);
}

// Falls back to the process name when the display name is empty.
std::wstring DisplayNameOf(const EX_PROCESS_ITEM& item) {
    if (MX_STRING_CCH(item.DisplayName) != 0) return MxTextOrNotAvailable(item.DisplayName);
    return MxTextOrNotAvailable(item.ProcessName);
}

std::wstring ParentOf(const EX_PROCESS_ITEM& item) {
    if (!(item.Flags & EX_PROCESS_PARENT_VALID)) return kNotAvailable;
    // The lookup takes a reference, so the name is read before the release below. The result looks
    // like "parent.exe(1234)".
    PEX_PROCESS_ITEM parent = exReferenceProcessItem(item.ParentProcessId);
    if (!parent) return kNotAvailable;
    wchar_t text[300];
    swprintf(text, 300, L"%ls(%u)", MxTextOrNotAvailable(parent->ProcessName).c_str(), (unsigned)parent->ProcessId);
    ObrtlDereferenceObject(parent);
    return text;
}

std::wstring StartTimeOf(const EX_PROCESS_ITEM& item) {
    if (!IsRealProcess(item)) return kNotAvailable;
    LARGE_INTEGER created;
    created.QuadPart = (LONGLONG)item.CreateTime;
    return TakeMxText(rtlFormatLargeIntegerTime(&created));
}

// Both times count 100 ns units, so a difference of 600,000,000 is one minute.
std::wstring RunTimeOf(const EX_PROCESS_ITEM& item, ULONG64 nowUtc) {
    // Without a start time the span would count from 1601.
    if (!IsRealProcess(item) || item.CreateTime == 0) return kNotAvailable;
    wchar_t span[MX_TIMESPAN_STR_LEN] = {};
    return rtlPrintTimeSpan(span, (LONG64)(nowUtc - item.CreateTime), MX_TIMESPAN_DHMS);
}

std::wstring FileTimeText(const FILETIME& time) {
    SYSTEMTIME system;
    if (!FileTimeToSystemTime(&time, &system)) return kNotAvailable;
    return TakeMxText(rtlFormatDateTime(&system));
}

void FillFileFacts(const EX_PROCESS_ITEM& item, ProcessHeaderTexts& texts) {
    texts.fileSize = texts.created = texts.modified = texts.accessed = kNotAvailable;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (MX_STRING_CCH(item.FileName) == 0 || !GetFileAttributesExW(item.FileName->Buffer, GetFileExInfoStandard, &data))
        return;
    ULONG64 size = ((ULONG64)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    if (size != 0) texts.fileSize = TakeMxText(rtlFormatSize(size, (ULONG)-1));
    texts.created = FileTimeText(data.ftCreationTime);
    texts.modified = FileTimeText(data.ftLastWriteTime);
    texts.accessed = FileTimeText(data.ftLastAccessTime);
}

// The share is a fraction of one: 0.125 gives "12.50", without a percent sign.
std::wstring Percent(FLOAT share) {
    wchar_t text[32];
    swprintf(text, 32, L"%.2f", (double)share * 100.0);
    return text;
}

// The shell function adds the unit and the locale's digit grouping, so 1,048,576 bytes read "1,024
// KB" where commas group digits. If it fails the text is a bare "0".
std::wstring KiloBytes(ULONG64 bytes) {
    wchar_t text[64] = {};
    if (!StrFormatKBSizeW((LONGLONG)bytes, text, 64)) return L"0";
    return text;
}

// The row functions share one signature so that the tables below can hold them as plain pointers.
std::wstring CpuNow(const EX_PROCESS_ITEM& i) { return Percent(i.CpuUsage); }
std::wstring CpuAverage(const EX_PROCESS_ITEM& i) { return Percent(i.CpuAverageUsage); }
std::wstring CpuPeak(const EX_PROCESS_ITEM& i) { return Percent(i.CpuPeakUsage); }
std::wstring DiskRead(const EX_PROCESS_ITEM& i) { return KiloBytes(i.ReadTransferCount); }
std::wstring DiskWrite(const EX_PROCESS_ITEM& i) { return KiloBytes(i.WriteTransferCount); }
std::wstring DiskOther(const EX_PROCESS_ITEM& i) { return KiloBytes(i.OtherTransferCount); }
std::wstring DiskPeakRead(const EX_PROCESS_ITEM& i) { return KiloBytes(i.PeakReadTransferRate); }
std::wstring DiskPeakWrite(const EX_PROCESS_ITEM& i) { return KiloBytes(i.PeakWriteTransferRate); }
// The memory counters are pointer-sized: nothing narrows them on the way to the text.
std::wstring WorkingSet(const EX_PROCESS_ITEM& i) { return KiloBytes(i.WorkingSetSize); }
std::wstring PeakWorkingSet(const EX_PROCESS_ITEM& i) { return KiloBytes(i.PeakWorkingSetSize); }
std::wstring Private(const EX_PROCESS_ITEM& i) { return KiloBytes(i.PrivateBytes); }
std::wstring PeakPrivate(const EX_PROCESS_ITEM& i) { return KiloBytes(i.PeakPrivateBytes); }
std::wstring Virtual(const EX_PROCESS_ITEM& i) { return KiloBytes(i.VirtualSize); }
std::wstring PeakVirtual(const EX_PROCESS_ITEM& i) { return KiloBytes(i.PeakVirtualSize); }

const ProcessValueRow kCpuRows[] = {
    {L"CPU占用:", L"0.0", CpuNow},
    {L"CPU平均占用:", L"0.0", CpuAverage},
    {L"CPU最高占用:", L"0.0", CpuPeak},
};
const ProcessValueRow kDiskRows[] = {
    {L"硬盘读取:", L"0", DiskRead},         {L"硬盘写入:", L"0", DiskWrite},         {L"其它读写:", L"0", DiskOther},
    {L"最高硬盘读取:", L"0", DiskPeakRead}, {L"最高硬盘写入:", L"0", DiskPeakWrite},
};
const ProcessValueRow kMemoryRows[] = {
    {L"工作内存当前占用:", L"0K", WorkingSet}, {L"工作内存最高占用:", L"0K", PeakWorkingSet},
    {L"专有内存当前占用:", L"0K", Private},    {L"专有内存最高占用:", L"0K", PeakPrivate},
    {L"虚拟内存当前占用:", L"0K", Virtual},    {L"虚拟内存最高占用:", L"0K", PeakVirtual},
};

}  // namespace

// The pages stand in the order CPU, disk, memory. Row counts come from the array sizes, so a row
// added to a table is counted without a change here.
const ProcessValuePage kProcessValuePages[3] = {
    {kCpuRows, (int)(sizeof(kCpuRows) / sizeof(kCpuRows[0]))},
    {kDiskRows, (int)(sizeof(kDiskRows) / sizeof(kDiskRows[0]))},
    {kMemoryRows, (int)(sizeof(kMemoryRows) / sizeof(kMemoryRows[0]))},
};

// For strings whose reference the caller owns, such as formatter results. Passing a field of the
// item would release a reference the item still needs.
std::wstring TakeMxText(PMX_STRING text) {
    std::wstring result = MxTextOrNotAvailable(text);
    if (text) ObrtlDereferenceObject(text);
    return result;
}

std::wstring MxTextOrNotAvailable(PMX_STRING text) {
    if (MX_STRING_CCH(text) == 0) return kNotAvailable;
    // Copies by character count, so the buffer needs no terminating null.
    return std::wstring(text->Buffer, MX_STRING_CCH(text));
}

// Joins the two halves into the same scale as the item's CreateTime, so RunTimeOf can subtract
// them.
ULONG64 CurrentUtcFileTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((ULONG64)now.dwHighDateTime << 32) | now.dwLowDateTime;
}

ProcessHeaderTexts BuildProcessHeaderTexts(const EX_PROCESS_ITEM& item, ULONG64 nowUtc) {
    ProcessHeaderTexts texts;
    texts.displayName = DisplayNameOf(item);
    texts.description = DescriptionOf(item);
    texts.fileName = MxTextOrNotAvailable(item.ProcessName);
    texts.publisher = MxTextOrNotAvailable(item.CompanyName);
    texts.version = MxTextOrNotAvailable(item.Version);
    texts.parent = ParentOf(item);
    texts.startTime = StartTimeOf(item);
    // A fixed text: no exit time is read from the item.
    texts.exitTime = kNotAvailable;
    texts.runTime = RunTimeOf(item, nowUtc);
    // Queries the file system, so this step can take longer than the plain copies around it.
    FillFileFacts(item, texts);
    texts.folder = MxTextOrNotAvailable(item.FolderPath);
    texts.commandLine = MxTextOrNotAvailable(item.CommandLine);
    texts.imagePath = MxTextOrNotAvailable(item.FileName);
    return texts;
}
