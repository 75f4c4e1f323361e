// Row orders of the column sort: text without regard to a-z case, sizes as the runtime writes
// them, percentages with the empty text below every number.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/list_compare.h"

namespace {

std::vector<std::wstring> Sorted(std::vector<std::wstring> texts,
                                 bool (*less)(const std::wstring&, const std::wstring&)) {
    std::sort(texts.begin(), texts.end(), less);
    return texts;
}

TEST(GuiListCompare, SizeTextsReadWithTheirUnits) {
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"900", 900},
        {L"0 B", 0},
        {L"512 B", 512},
        {L"1.5 KB", 1536},
        {L"1,536 KB", 1572864},
        {L"2 MB", 2097152},
        {L"117.74 MB", 117.74 * 1048576},
        {L"1,536 GB", 1536.0 * 1073741824},
        {L"n/a", 0},
        {L"", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(SizeTextValue(c.text), c.value) << std::wstring(c.text).c_str();
    EXPECT_EQ(Sorted({L"2 MB", L"1,536 KB", L"900"}, CompareSizeText),
              (std::vector<std::wstring>{L"900", L"1,536 KB", L"2 MB"}));
}

TEST(GuiListCompare, PercentTextsWithTheEmptyTextFirst) {
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"5%", 5}, {L"12.5%", 12.5}, {L"", -1}, {L"   ", -1}, {L"  7%", 7}, {L"0%", 0}, {L"%", 0}, {L"x", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PercentTextValue(c.text), c.value) << std::wstring(c.text).c_str();
    EXPECT_EQ(Sorted({L"12.5%", L"", L"5%"}, ComparePercentText), (std::vector<std::wstring>{L"", L"5%", L"12.5%"}));
}

TEST(GuiListCompare, TextIgnoresTheCaseOfAsciiLettersOnly) {
    // False in both directions means the two texts count as equal.
    EXPECT_FALSE(CompareItemText(L"abc", L"ABC"));
    EXPECT_FALSE(CompareItemText(L"ABC", L"abc"));
    EXPECT_TRUE(CompareItemText(L"abc", L"abd"));
    EXPECT_TRUE(CompareItemText(L"ab", L"abc")) << "a prefix goes first";
    EXPECT_TRUE(CompareItemText(L"Z", L"_")) << "upper-cased letters sort below '_'";
    EXPECT_EQ(Sorted({L"svchost.exe", L"Explorer.EXE", L"alg.exe"}, CompareItemText),
              (std::vector<std::wstring>{L"alg.exe", L"Explorer.EXE", L"svchost.exe"}));
}

}  // namespace
