// The process list's columns as data, and the texts of a row as the columns show them. The
// texts are formatted here, without a window, so that a pass over two thousand rows costs
// little and the rules can be checked on their own.
#pragma once
#include <windows.h>
#include <brannock/brannock.h>
#include <kelbrycore/kelbrycore.h>
#include "controls/list_records.h"

#include <string>

enum ProcessColumn : int {
    kColumnName = 0,       // icon, name, description (drawn)
    kColumnVellox = 1,     // Vellox index
    kColumnOwnership = 2,  // ownership
    kColumnCpu = 3,        // CPU now
    kColumnMemory = 4,     // working set
    kColumnDisk = 5,       // read + write + other bytes
    kColumnLevel = 6,      // verdict level word (drawn in its colour)
    kColumnAdvice = 7,     // verdict advice (hidden; the tooltip of the level column)
    kProcessColumnCount = 8,
};

// The table the list makes its columns of; the order says how a header click sorts.
extern const ListColumnEntry kProcessColumns[kProcessColumnCount];

// Pids 0 (idle), -2 (deferred calls) and -3 (interrupts): no program behind them.
bool IsPseudoPid(ULONG pid);
// The second line of a pseudo process without a description; nullptr for other pids.
const wchar_t* PseudoProcessDescription(ULONG pid);

// What "not yet rated" reads in the cloud columns.
extern const wchar_t kPendingText[];

// The texts of one row, by creation index of the column. Pseudo processes keep the cloud,
// memory and disk texts empty.
struct ProcessRowTexts {
    std::wstring cells[kProcessColumnCount];
};

// The row of an item. The cloud columns come from the track item of the image path (nullptr:
// not traced), which the caller looks up.
ProcessRowTexts FormatProcessRow(const EX_PROCESS_ITEM& item, const CloudsecTrackItem* track);

std::wstring FormatCpuText(FLOAT share);
std::wstring FormatPercentText(double ratio);
std::wstring FormatMemoryText(SIZE_T bytes);
std::wstring FormatDiskText(const EX_PROCESS_ITEM& item);

// A string object's text (empty for NULL).
std::wstring StringOf(const MX_STRING* text);
