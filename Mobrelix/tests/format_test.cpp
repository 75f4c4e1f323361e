// Texts of sizes, date-times and time spans.
#include "test_util.h"
#include <gtest/gtest.h>
#include <cwchar>

namespace {

// Checks the texts made for sizes, date-times and time spans, mostly with tables of input and
// expected text. For sizes, ReadBack also turns the text into bytes again, so that order and
// rounding error can be tested without spelling out each text. Local times depend on the machine's
// time zone, so that test compares two conversion routes with each other instead of with fixed
// text. A null result stands for input that has no text.
constexpr ULONG64 KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;

TEST(MobrelixFormatSize, Table) {
    struct Case {
        ULONG64 size;
        ULONG unit;
        PCWSTR expected;
    } cases[] = {
        {0, ULONG(-1), L"0 B"},        {1, ULONG(-1), L"1 B"},
        {1023, ULONG(-1), L"1,023 B"}, {1024, ULONG(-1), L"1 KB"},
        {1536, ULONG(-1), L"1.5 KB"},  {1100, ULONG(-1), L"1.07 KB"},
        {MB, ULONG(-1), L"1 MB"},      {123456789, ULONG(-1), L"117.74 MB"},
        {5 * GB, ULONG(-1), L"5 GB"},  {3 * TB, ULONG(-1), L"3,072 GB"},  // the default stops at GB
        {3 * TB, 4, L"3 TB"},          {2048, 0, L"2,048 B"},
        {5 * MB, 1, L"5,120 KB"},      {~0ULL, ULONG(-1), L"17,179,869,184 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(TakeText(rtlFormatSize(c.size, c.unit)), c.expected) << c.size;
}

// The lists sort sizes by reading the text back: strip ",", read the number, scale by the
// unit it names. Growing sizes must read back as growing values.
double ReadBack(const std::wstring& text) {
    std::wstring digits;
    for (WCHAR c : text)
        if (c != L',') digits += c;
    double value = wcstod(digits.c_str(), nullptr);
    if (text.find(L"KB") != std::wstring::npos) return value * 1024;
    if (text.find(L"MB") != std::wstring::npos) return value * 1048576;
    if (text.find(L"GB") != std::wstring::npos) return value * 1073741824;
    return value;
}

TEST(MobrelixFormatSize, ReadsBackInOrder) {
    ULONG64 sizes[] = {0, 900, 1023, 1024, 1500, 700 * KB, 1000 * KB, 1023 * KB, MB + 1, 999 * MB, 2 * GB, 40 * TB};
    double last = -1;
    for (ULONG64 size : sizes) {
        std::wstring text = TakeText(rtlFormatSize(size, ULONG(-1)));
        double value = ReadBack(text);
        // Equality is allowed because rounding can merge neighbours; MB + 1 reads back as exactly
        // 1 MB.
        EXPECT_GE(value, last) << text;
        // Two decimals can be off by 0.005, which is 0.5% of the smallest scaled value, 1.00. For
        // 1500 the text 1.46 KB reads back as 1495.04, an error of 4.96 against 8 allowed.
        EXPECT_NEAR(value, double(size), double(size) * 0.005 + 0.5) << text;
        last = value;
    }
}

TEST(MobrelixFormatDateTime, Table) {
    struct Case {
        SYSTEMTIME time;
        PCWSTR expected;  // nullptr: no text
    } cases[] = {
        {{2024, 3, 2, 5, 8, 7, 9, 0}, L"2024-03-05 08:07:09"},
        {{1999, 12, 5, 31, 23, 59, 59, 999}, L"1999-12-31 23:59:59"},
        {{2024, 13, 0, 1, 0, 0, 0, 0}, nullptr},
        {{2024, 1, 0, 0, 0, 0, 0, 0}, nullptr},
        {{2024, 1, 0, 1, 24, 0, 0, 0}, nullptr},
        {{0, 0, 0, 0, 0, 0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        PMX_STRING text = rtlFormatDateTime(&c.time);
        if (!c.expected) {
            EXPECT_EQ(text, nullptr);
            ObrtlDereferenceObject(text);
        } else {
            EXPECT_EQ(TakeText(text), c.expected);
        }
    }
    EXPECT_EQ(rtlFormatDateTime(nullptr), nullptr);
}

TEST(MobrelixFormatDateTime, UtcSecondsAndFileTimesAgree) {
    // Seconds since 1970 and the same instant as a FILETIME give the same local text.
    const ULONG seconds[] = {0, 951782400 /* 2000-02-29 */, 1700000000, 0xFFFFFFFFu};
    for (ULONG s : seconds) {
        SYSTEMTIME local;
        ASSERT_TRUE(rtlUtcToLocalTime(s, &local));
        LARGE_INTEGER ft;
        // A FILETIME counts 100 ns units from 1601; the constant moves the start to 1970. For
        // 1700000000 the sum is 133444736000000000.
        ft.QuadPart = LONG64(s) * 10000000 + 116444736000000000LL;
        std::wstring viaSeconds = TakeText(rtlFormatDateTime(&local));
        EXPECT_EQ(TakeText(rtlFormatLargeIntegerTime(&ft)), viaSeconds) << s;
        EXPECT_EQ(viaSeconds.size(), 19u);
    }
    EXPECT_FALSE(rtlUtcToLocalTime(0, nullptr));
    LARGE_INTEGER zero = {};
    EXPECT_EQ(rtlFormatLargeIntegerTime(&zero), nullptr);
    EXPECT_EQ(rtlFormatLargeIntegerTime(nullptr), nullptr);
}

TEST(MobrelixTimeSpan, Table) {
    constexpr LONG64 S = 10000000;
    struct Case {
        LONG64 ticks;
        ULONG mode;
        PCWSTR expected;
    } cases[] = {
        {0, MX_TIMESPAN_DHMS, L"00:00:00"},
        {3661 * S, MX_TIMESPAN_DHMS, L"01:01:01"},
        {(86400 + 3 * 3600 + 3 * 60 + 4) * S, MX_TIMESPAN_DHMS, L"1天 03:03:04"},
        {(86400 + 3 * 3600 + 3 * 60 + 4) * S, MX_TIMESPAN_HMS, L"27:03:04"},
        {15 * S + 5000000, MX_TIMESPAN_HMSM, L"00:00:15.500"},
        {-5 * S, MX_TIMESPAN_DHMS, L"00:00:00"},
        {400LL * 86400 * S, MX_TIMESPAN_DHMS, L"400天 00:00:00"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[MX_TIMESPAN_STR_LEN];
        EXPECT_EQ(rtlPrintTimeSpan(buffer, c.ticks, c.mode), buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
    EXPECT_EQ(rtlPrintTimeSpan(nullptr, 0, 0), nullptr);
}

}  // namespace
