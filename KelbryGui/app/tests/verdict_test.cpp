/*
 * Feeds the verdict rule values at and just beside its thresholds, plus NaN and null, and compares
 * the level word, advice and colour that come back. The verdict tests go from the engine ratio,
 * through index and ownership, to a traced item, which is turned into the same facts. The rest
 * check the skin colour of a level word and the file name and time texts. Formatted advice sits in
 * a shared buffer, so each display is compared before the next formatted verdict is asked for.
 */
#include "app/verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <skins/skins.h>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EngineCase {
    double ratio;
    const wchar_t* level;
    const wchar_t* advice;
    COLORREF color;
};

TEST(GuiVerdict, EngineRatioAtTheBounds) {
    // A ratio equal to 0.16 is already dangerous. 0.155 also reads as 16% once 15.5 is rounded,
    // yet stays a warning, because the row is chosen from the unrounded ratio.
    const EngineCase cases[] = {
        {0.16, L"危险", L"此文件有16%的杀毒引擎报告病毒，感染病毒的可能性很高，请不要运行", 0x0000E3},
        {1.0, L"危险", L"此文件有100%的杀毒引擎报告病毒，感染病毒的可能性很高，请不要运行", 0x0000E3},
        {kNaN, L"危险", L"此文件有100%的杀毒引擎报告病毒，感染病毒的可能性很高，请不要运行", 0x0000E3},
        {0.155, L"警告", L"此文件有16%杀毒引擎报告病毒，可疑度较低，可能是误报，请谨慎运行", 0x006FD7},
        {1e-8, L"警告", L"此文件有0%杀毒引擎报告病毒，可疑度较低，可能是误报，请谨慎运行", 0x006FD7},
        {1e-9, L"安全", L"此文件经过云扫描，可以安全使用", 0x006914},
        {0.0, L"安全", L"此文件经过云扫描，可以安全使用", 0x006914},
    };
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.ratio);
        // Index and ownership are zero, which would give kVerdictLowBoth if the rule looked at
        // them despite the engine results.
        VerdictFacts facts{1, c.ratio, 0.0, 0.0};
        VerdictDisplay display = GetVerdictDisplay(&facts);
        EXPECT_STREQ(display.level, c.level);
        EXPECT_STREQ(display.advice, c.advice);
        EXPECT_EQ(display.color, c.color);
    }
}

struct IndexCase {
    double index;
    double ownership;
    VerdictRow row;
};

TEST(GuiVerdict, IndexAndOwnershipAtTheBounds) {
    // A value equal to its threshold is not low; nextafter gives the closest double below it. NaN
    // is never less than a threshold, so NaN with ownership 0.0 gives the low ownership row alone.
    const IndexCase cases[] = {
        {0.5, 0.1, kVerdictCommon},
        {0.49, 0.1, kVerdictLowIndex},
        {0.5, 0.0999, kVerdictLowOwnership},
        {0.49, 0.0999, kVerdictLowBoth},
        {std::nextafter(0.5, 0.0), std::nextafter(0.1, 0.0), kVerdictLowBoth},
        {kNaN, 0.0, kVerdictLowOwnership},
        {0.0, kNaN, kVerdictLowIndex},
        {kNaN, kNaN, kVerdictCommon},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " / " << c.ownership);
        // Without engine results the ratio is not looked at.
        VerdictFacts facts{0, 1.0, c.index, c.ownership};
        VerdictDisplay display = GetVerdictDisplay(&facts);
        VerdictDisplay expected = GetVerdictRow(c.row);
        EXPECT_STREQ(display.level, expected.level);
        EXPECT_STREQ(display.advice, expected.advice);
        EXPECT_EQ(display.color, expected.color);
    }
    // The loop takes its expected text from the same table as the result, so literals are needed
    // to notice a changed or swapped row.
    EXPECT_STREQ(GetVerdictRow(kVerdictLowIndex).advice, L"此文件Vellox指数低于放心值，建议进行云扫描");
    EXPECT_STREQ(GetVerdictRow(kVerdictLowOwnership).advice, L"此文件拥有的用户比例过低，建议进行云扫描");
    EXPECT_STREQ(GetVerdictRow(kVerdictLowBoth).level, L"提醒");
    EXPECT_EQ(GetVerdictRow(kVerdictCommon).color, 0x2C9D00u);
}

TEST(GuiVerdict, TracedFileIsJudgedByItsResultsOrItsRating) {
    // Zeroed, so HasResults starts at 0 and the suspicion of 0.5 is ignored at first: ownership
    // 0.05 is below 0.1 and decides.
    CloudsecTrackItem item{};
    item.VelloxIndex = 0.9;
    item.Ownership = 0.05;
    item.Suspicion = 0.5;
    EXPECT_STREQ(GetVerdictDisplay(&item).advice, GetVerdictRow(kVerdictLowOwnership).advice);
    item.HasResults = 1;
    EXPECT_STREQ(GetVerdictDisplay(&item).level, L"危险");
    EXPECT_STREQ(GetVerdictDisplay(&item).advice, L"此文件有50%的杀毒引擎报告病毒，感染病毒的可能性很高，请不要运行");

    // The casts choose the overload; a bare nullptr would fit both.
    for (VerdictDisplay display : {GetVerdictDisplay(static_cast<const CloudsecTrackItem*>(nullptr)),
                                   GetVerdictDisplay(static_cast<const VerdictFacts*>(nullptr))}) {
        EXPECT_EQ(display.level, nullptr);
        EXPECT_EQ(display.advice, nullptr);
        EXPECT_EQ(display.color, 0u);
    }
}

TEST(GuiVerdict, LevelWordsTakeTheirSkinColours) {
    const struct {
        const wchar_t* level;
        int index;
    } cases[] = {{L"安全", 61}, {L"一般", 62},   {L"提醒", 63}, {L"警告", 64}, {L"危险", 65},
                 {L"提示", 66}, {L"查询中", 66}, {L"", 66},     {nullptr, 66}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetRiskLevelColorIndex(c.level), c.index) << (c.level ? c.level : L"(null)");
        COLORREF color = 1;
        GetRiskLevelColor(c.level, &color);
        EXPECT_EQ(color, skins_Querycolor(c.index));
    }
}

TEST(GuiTextHelpers, FileNamePart) {
    EXPECT_STREQ(GetFileNamePart(L"C:\\Windows\\system32\\notepad.exe"), L"notepad.exe");
    EXPECT_STREQ(GetFileNamePart(L"notepad.exe"), L"notepad.exe");
    EXPECT_STREQ(GetFileNamePart(L"C:\\Windows\\"), L"");
    EXPECT_STREQ(GetFileNamePart(L""), L"");
}

TEST(GuiTextHelpers, UtcTimeInLocalTime) {
    // 2024-03-05 08:07:09 UTC, shown in the machine's local time.
    const UINT32 seconds = 1709626029;
    FILETIME utc;
    ULARGE_INTEGER ticks;
    // FILETIME counts 100 ns ticks from 1601, so the seconds between 1601 and 1970 are added
    // before scaling. The ULL constant makes the sum 64 bits wide; 13354099629 would not fit in a
    // UINT32.
    ticks.QuadPart = (seconds + 11644473600ULL) * 10000000ULL;
    utc.dwLowDateTime = ticks.LowPart;
    utc.dwHighDateTime = ticks.HighPart;
    FILETIME localFile;
    SYSTEMTIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &localFile));
    ASSERT_TRUE(FileTimeToSystemTime(&localFile, &local));
    wchar_t expected[32];
    swprintf(expected, 32, L"%04u-%02u-%02u %02u:%02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
             local.wMinute, local.wSecond);
    EXPECT_STREQ(FormatUtcTimeText(seconds), expected);
}

}  // namespace
