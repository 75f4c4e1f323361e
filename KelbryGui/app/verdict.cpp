/*
 * Turns the facts known about a file into a level word, an advice text and a colour. Engine
 * results, when there are any, decide by their ratio alone; otherwise index and ownership pick one
 * of four rows. Each path ends in the constant table, and the two engine warnings then get their
 * percentage written into a shared buffer. The level word can in turn be mapped to a skin colour.
 */
#include "app/verdict.h"

#include <cmath>
#include <cwchar>
#include <string>

#include <mobrelix/mobrelix.h>
#include <skins/skins.h>

namespace {

struct VerdictTableRow {
    const WCHAR* level;
    const WCHAR* advice;  // NULL: formatted from the engine ratio
    COLORREF color;
};

// Indexed directly by VerdictRow, so the order here must follow the enum. GetVerdictRow hands out
// the last two rows with null advice; FormattedRow fills it in.
const VerdictTableRow kVerdictTable[] = {
    {L"安全", L"此文件经过云扫描，可以安全使用", 0x006914},
    {L"一般", L"此文件经过Vellox系统验证比较安全，也可以进行云扫描做安全验证", 0x2C9D00},
    {L"提醒", L"此文件Vellox指数低于放心值，建议进行云扫描", 0x0390A9},
    {L"提醒", L"此文件拥有的用户比例过低，建议进行云扫描", 0x0390A9},
    {L"提醒", L"此文件Vellox指数低于放心值且拥有的用户比例过低，建议进行云扫描", 0x0390A9},
    {L"警告", nullptr, 0x006FD7},
    {L"危险", nullptr, 0x0000E3},
};

// Both formats take exactly one double, already in percent; %.0f rounds it to a whole number and
// %% prints the sign.
const WCHAR kSuspiciousAdvice[] = L"此文件有%.0f%%杀毒引擎报告病毒，可疑度较低，可能是误报，请谨慎运行";
const WCHAR kDangerousAdvice[] = L"此文件有%.0f%%的杀毒引擎报告病毒，感染病毒的可能性很高，请不要运行";

struct LevelColor {
    const WCHAR* level;
    int skinColor;
};

const LevelColor kLevelColors[] = {
    {L"安全", 61}, {L"一般", 62}, {L"提醒", 63}, {L"警告", 64}, {L"危险", 65},
};
constexpr int kOtherLevelColor = 66;

// Each formatted verdict rewrites this, so an earlier display whose advice points here changes its
// text too.
WCHAR g_adviceText[128];
std::wstring g_timeText;
std::wstring g_fileNameText;

VerdictDisplay FormattedRow(VerdictRow row, const WCHAR* format, double ratio) {
    VerdictDisplay display = GetVerdictRow(row);
    double percent = ratio * 100.0;
    // A ratio that is no number is judged dangerous; it reads as every engine.
    if (std::isnan(percent)) percent = 100.0;
    // _snwprintf adds no terminator when the text fills the count, so the last element is kept out
    // of it and set to zero by hand.
    _snwprintf(g_adviceText, ARRAYSIZE(g_adviceText) - 1, format, percent);
    g_adviceText[ARRAYSIZE(g_adviceText) - 1] = L'\0';
    display.advice = g_adviceText;
    return display;
}

// Values that are no number count as high in every comparison of the rule.
bool IsLow(double value, double threshold) { return value < threshold; }

}  // namespace

VerdictDisplay GetVerdictRow(VerdictRow row) {
    const VerdictTableRow& entry = kVerdictTable[row];
    return VerdictDisplay{entry.level, entry.advice, entry.color};
}

VerdictDisplay GetEngineRatioVerdict(double ratio) {
    // Written as a negated comparison so that NaN lands here: NaN < 0.16 is false. 0.16 itself is
    // dangerous as well.
    if (!(ratio < kDangerousEngineRatio)) return FormattedRow(kVerdictDangerous, kDangerousAdvice, ratio);
    if (ratio < kCleanEngineRatio) return GetVerdictRow(kVerdictSafe);
    return FormattedRow(kVerdictSuspicious, kSuspiciousAdvice, ratio);
}

VerdictDisplay GetIndexVerdict(double index, double ownership) {
    bool lowIndex = IsLow(index, kTrustedVelloxIndex);
    bool lowOwnership = IsLow(ownership, kCommonOwnership);
    if (lowIndex && lowOwnership) return GetVerdictRow(kVerdictLowBoth);
    if (lowIndex) return GetVerdictRow(kVerdictLowIndex);
    if (lowOwnership) return GetVerdictRow(kVerdictLowOwnership);
    return GetVerdictRow(kVerdictCommon);
}

VerdictDisplay GetVerdictDisplay(const VerdictFacts* facts) {
    if (!facts) return VerdictDisplay{};
    if (facts->hasResults) return GetEngineRatioVerdict(facts->engineRatio);
    return GetIndexVerdict(facts->velloxIndex, facts->ownership);
}

VerdictFacts GetVerdictFacts(const CloudsecTrackItem* item) {
    return VerdictFacts{item->HasResults, item->Suspicion, item->VelloxIndex, item->Ownership};
}

VerdictDisplay GetVerdictDisplay(const CloudsecTrackItem* item) {
    if (!item) return VerdictDisplay{};
    VerdictFacts facts = GetVerdictFacts(item);
    return GetVerdictDisplay(&facts);
}

int GetRiskLevelColorIndex(const WCHAR* level) {
    if (level) {
        for (const LevelColor& entry : kLevelColors) {
            // Compares the characters, not the pointers, so a word copied into another buffer
            // still finds its colour.
            if (wcscmp(level, entry.level) == 0) return entry.skinColor;
        }
    }
    return kOtherLevelColor;
}

const WCHAR* GetFileNamePart(const WCHAR* path) {
    if (!path) path = L"";
    const WCHAR* slash = wcsrchr(path, L'\\');
    g_fileNameText.assign(slash ? slash + 1 : path);
    return g_fileNameText.c_str();
}

void GetRiskLevelColor(const WCHAR* level, COLORREF* color) {
    if (color) *color = skins_Querycolor(GetRiskLevelColorIndex(level));
}

const WCHAR* FormatUtcTimeText(UINT32 seconds) {
    // Cleared first, so a failed conversion or formatting returns an empty text and not the one
    // from the last call.
    g_timeText.clear();
    SYSTEMTIME local{};
    if (rtlUtcToLocalTime(seconds, &local)) {
        if (PMX_STRING text = rtlFormatDateTime(&local)) {
            // The text must be copied before the reference to it is dropped.
            g_timeText.assign(text->Buffer, MX_STRING_CCH(text));
            ObrtlDereferenceObject(text);
        }
    }
    return g_timeText.c_str();
}
