#include "monitor/process_list_columns.h"

#include "app/verdict.h"
#include "controls/list_records.h"

#include <shlwapi.h>

#include <cstdio>

const wchar_t kPendingText[] = L"查询中";

const ListColumnEntry kProcessColumns[kProcessColumnCount] = {
    {L"软件名称", 400, false, kListCellCustom, 0, ListSortOrder::Text},
    {L"Vellox指数", 90, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"拥有度", 90, false, kListCellText, kListAlignRight, ListSortOrder::Percent},
    {L"CPU占用比例", 90, false, kListCellText, kListAlignRight, ListSortOrder::Size},
    {L"内存使用", 90, false, kListCellText, kListAlignRight, ListSortOrder::Size},
    {L"磁盘读写", 90, false, kListCellText, kListAlignRight, ListSortOrder::Size},
    {L"状态", 90, false, kListCellCustom, kListAlignCentre, ListSortOrder::Text},
    {L"状态提示", 0, true, kListCellText, 0, ListSortOrder::Size},
};

namespace {

// Pids are unsigned, so -2 is stored as 4294967294 and -3 as 4294967293.
constexpr ULONG kPidDpcs = static_cast<ULONG>(-2);
constexpr ULONG kPidInterrupts = static_cast<ULONG>(-3);

bool IsRated(const CloudsecTrackItem* track) {
    // An answered state counts as rated even without results; a missing track item does not.
    return track && (track->HasResults != 0 || track->State == CLOUDSEC_STATE_ANSWERED);
}

}  // namespace

bool IsPseudoPid(ULONG pid) { return pid == 0 || pid == kPidDpcs || pid == kPidInterrupts; }

const wchar_t* PseudoProcessDescription(ULONG pid) {
    if (pid == 0) return L"系统空闲进程(非普通进程)";
    if (pid == kPidDpcs) return L"系统延迟调用(非普通进程)";
    if (pid == kPidInterrupts) return L"系统中断(非普通进程)";
    return nullptr;
}

std::wstring StringOf(const MX_STRING* text) {
    // Length is in bytes, so it is halved to get the count of characters.
    return text ? std::wstring(text->Buffer, text->Length / sizeof(WCHAR)) : std::wstring();
}

std::wstring FormatCpuText(FLOAT share) {
    wchar_t text[32];
    // A share of 0.0512 reads "5.12", without a percent sign.
    swprintf(text, 32, L"%.2f", static_cast<double>(share) * 100.0);
    return text;
}

std::wstring FormatPercentText(double ratio) {
    wchar_t text[32];
    // A ratio of 0.5 reads "50%"; 0.05 reads " 5%", padded to two places.
    swprintf(text, 32, L"%2.0f%%", ratio * 100.0);
    return text;
}

std::wstring FormatMemoryText(SIZE_T bytes) {
    wchar_t text[33] = L"";
    // The whole pointer-sized counter goes in: a 64-bit process may use more than 4 GiB.
    StrFormatKBSizeW(static_cast<LONGLONG>(bytes), text, 33);
    return text;
}

std::wstring FormatDiskText(const EX_PROCESS_ITEM& item) {
    ULONG64 bytes = item.ReadTransferCount + item.WriteTransferCount + item.OtherTransferCount;
    PMX_STRING text = rtlFormatSize(bytes, static_cast<ULONG>(-1));
    std::wstring out = StringOf(text);
    // The text has been copied to out by now, so the string object can go.
    if (text) ObrtlDereferenceObject(text);
    return out;
}

ProcessRowTexts FormatProcessRow(const EX_PROCESS_ITEM& item, const CloudsecTrackItem* track) {
    ProcessRowTexts row;
    row.cells[kColumnName] = StringOf(item.ProcessName);
    row.cells[kColumnCpu] = FormatCpuText(item.CpuUsage);
    // Name and CPU are already set; the other six cells stay empty.
    if (IsPseudoPid(item.ProcessId)) return row;
    if (IsRated(track)) {
        row.cells[kColumnVellox] = FormatPercentText(track->VelloxIndex);
        row.cells[kColumnOwnership] = FormatPercentText(track->Ownership);
        VerdictDisplay verdict = GetVerdictDisplay(track);
        row.cells[kColumnLevel] = verdict.level ? verdict.level : L"";
        row.cells[kColumnAdvice] = verdict.advice ? verdict.advice : L"";
    } else {
        for (int column : {kColumnVellox, kColumnOwnership, kColumnLevel, kColumnAdvice})
            row.cells[column] = kPendingText;
    }
    row.cells[kColumnMemory] = FormatMemoryText(item.WorkingSetSize);
    row.cells[kColumnDisk] = FormatDiskText(item);
    return row;
}
