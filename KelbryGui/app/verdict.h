// Cloud verdict of a program file as the views show it (level word, advice, colour), and two
// small text helpers of the cloud views.
//
// All of these run on the GUI thread only: their results live in shared buffers that the next
// call of the same helper overwrites, so a caller copies a result before asking again.
#pragma once
#include <windows.h>
#include <brannock/brannock.h>

struct VerdictDisplay {
    const WCHAR* level;   // constant text
    const WCHAR* advice;  // constant text, or the shared advice buffer
    COLORREF color;
};

// What the verdict rule reads of a traced file.
struct VerdictFacts {
    UINT32 hasResults;   // engine results were stored for the file
    double engineRatio;  // share of engines that reported a virus
    double velloxIndex;
    double ownership;
};

// The seven rows of the verdict table.
enum VerdictRow {
    kVerdictSafe = 0,
    kVerdictCommon = 1,
    kVerdictLowIndex = 2,
    kVerdictLowOwnership = 3,
    kVerdictLowBoth = 4,
    kVerdictSuspicious = 5,
    kVerdictDangerous = 6,
};

// Thresholds shared with the cloud views.
constexpr double kDangerousEngineRatio = 0.16;
constexpr double kCleanEngineRatio = 1e-8;
constexpr double kTrustedVelloxIndex = 0.5;
constexpr double kCommonOwnership = 0.1;

VerdictDisplay GetVerdictRow(VerdictRow row);
VerdictDisplay GetEngineRatioVerdict(double ratio);
VerdictDisplay GetIndexVerdict(double index, double ownership);
// No facts: all fields zero. With engine results the engine ratio decides, else the server's
// index and ownership.
VerdictDisplay GetVerdictDisplay(const VerdictFacts* facts);
// The same for a traced file (NULL: all fields zero).
VerdictDisplay GetVerdictDisplay(const CloudsecTrackItem* item);
// What the rule reads of a traced file; the engine ratio is the file's suspicion.
VerdictFacts GetVerdictFacts(const CloudsecTrackItem* item);

// Skin colour index of a level word: 61-65 for the five words, 66 for any other text.
int GetRiskLevelColorIndex(const WCHAR* level);
// The skin's colour for a level word.
void GetRiskLevelColor(const WCHAR* level, COLORREF* color);

// Local date and time of a UTC time in seconds since 1970; empty when it cannot be formatted.
const WCHAR* FormatUtcTimeText(UINT32 seconds);
// The part of a path after its last backslash (the whole path when it has none).
const WCHAR* GetFileNamePart(const WCHAR* path);
