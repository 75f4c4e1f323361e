// String objects: creation, conversions (Chinese text included), search, comparison,
// parsing and printf-style formatting.
#include "test_util.h"
#include <gtest/gtest.h>

namespace {

// Seven ASCII and four Chinese characters make 11 WCHARs, or 22 bytes without the terminator. The
// mix makes byte counts differ from character counts in each encoding tested below.
const WCHAR kChinese[] = L"Torvane进程管家";

TEST(MobrelixStrings, LayoutIsByteLengthThenTerminatedText) {
    Owned<MX_STRING> s(rtlCreateString(kChinese));
    ASSERT_TRUE(s);
    auto raw = reinterpret_cast<const UCHAR*>(s.get());
    ULONG length;
    memcpy(&length, raw, 4);
    EXPECT_EQ(length, wcslen(kChinese) * 2);
    EXPECT_EQ(memcmp(raw + 4, kChinese, sizeof(kChinese)), 0);  // text and terminator
    EXPECT_STREQ(rtlGetString(s.get()), kChinese);

    EXPECT_EQ(rtlCreateString(nullptr), nullptr);
    EXPECT_EQ(rtlGetString(nullptr), nullptr);
    EXPECT_STREQ(rtlGetStringOrEmpty(nullptr), L"");
    EXPECT_STREQ(rtlGetStringOrDefault(nullptr, L"n/a"), L"n/a");
    EXPECT_STREQ(rtlGetStringOrDefault(s.get(), L"n/a"), kChinese);
}

TEST(MobrelixStrings, ChineseTextSurvivesCodePageRoundTrips) {
    struct Case {
        UINT codePage;
        const char* bytes;
    } cases[] = {
        {CP_UTF8, "Torvane\xE8\xBF\x9B\xE7\xA8\x8B\xE7\xAE\xA1\xE5\xAE\xB6"},
        {936, "Torvane\xBD\xF8\xB3\xCC\xB9\xDC\xBC\xD2"},  // GBK
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        Owned<MX_ANSI_STRING> narrow(rtlCreateAnsiStringFromUnicodeEx(kChinese, wcslen(kChinese) * 2, c.codePage));
        ASSERT_TRUE(narrow);
        EXPECT_EQ(narrow->Length, strlen(c.bytes));
        EXPECT_STREQ(narrow->Buffer, c.bytes);
        EXPECT_EQ(TakeText(rtlCreateStringFromAnsiEx(c.bytes, strlen(c.bytes), c.codePage)), kChinese);
    }
    // The ANSI code page forms: ASCII is the same in every code page.
    Owned<MX_ANSI_STRING> ansi(rtlCreateAnsiStringFromUnicode(L"config.xml"));
    ASSERT_TRUE(ansi);
    EXPECT_STREQ(ansi->Buffer, "config.xml");
    EXPECT_EQ(TakeText(rtlCreateStringFromAnsi("Theme")), L"Theme");
    EXPECT_EQ(TakeText(rtlCreateStringFromAnsi("")), L"");
    EXPECT_EQ(rtlCreateStringFromAnsi(nullptr), nullptr);
}

TEST(MobrelixStrings, SubstringFindAndCompare) {
    Owned<MX_STRING> s(rtlCreateString(L"C:\\Windows\\进程\\explorer.EXE"));
    EXPECT_EQ(TakeText(rtlSubstring(s.get(), 11, 2)), L"进程");
    EXPECT_EQ(TakeText(rtlSubstring(s.get(), 14, 1000)), L"explorer.EXE");  // clipped to the end
    EXPECT_EQ(TakeText(rtlSubstring(s.get(), 1000, 3)), L"");

    struct FindCase {
        SIZE_T start;
        PCWSTR sub;
        BOOLEAN ignoreCase;
        LONG_PTR expected;
    } finds[] = {
        {0, L"进程", FALSE, 11},  {0, L".exe", FALSE, -1}, {0, L".exe", TRUE, 22},
        {12, L"进程", FALSE, -1}, {0, L"", FALSE, 0},      {0, L"C:\\Windows\\进程\\explorer.EXE!", FALSE, -1},
    };
    for (const FindCase& f : finds)
        EXPECT_EQ(rtlFindStringInString(s.get(), f.start, f.sub, f.ignoreCase), f.expected) << f.sub;
    EXPECT_EQ(rtlFindStringInString(nullptr, 0, L"x", FALSE), -1);

    struct CompareCase {
        PCWSTR a, b;
        BOOLEAN ignoreCase;
        int sign;
    } compares[] = {
        {L"abc", L"abc", FALSE, 0},
        {L"abc", L"ABC", TRUE, 0},
        {L"abc", L"ABC", FALSE, 1},
        {L"ab", L"abc", FALSE, -1},
        {L"svchost.exe", L"System", TRUE, -1},
        {L"进程", L"进", FALSE, 1},
    };
    for (const CompareCase& c : compares) {
        Owned<MX_STRING> a(rtlCreateString(c.a)), b(rtlCreateString(c.b));
        LONG result = rtlCompareString(a.get(), b.get(), c.ignoreCase);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << L" vs " << c.b;
    }
    EXPECT_LT(rtlCompareString(nullptr, s.get(), FALSE), 0);
}

TEST(MobrelixStrings, StringToInteger64) {
    struct Case {
        PCWSTR text;
        ULONG base;
        BOOLEAN ok;
        LONG64 value;
    } cases[] = {
        {L"1000", 16, TRUE, 4096},
        {L"ffffffff", 16, TRUE, 0xFFFFFFFFLL},
        {L"FFFFFFFFFFFFFFFF", 16, TRUE, -1},
        {L"0x1A", 16, TRUE, 26},
        {L"-12", 10, TRUE, -12},
        {L"0x10", 0, TRUE, 16},
        {L"017", 0, TRUE, 15},
        {L"17", 0, TRUE, 17},
        {L"", 16, FALSE, 0},
        {L"yes", 16, FALSE, 0},
        {L"12 ", 10, FALSE, 0},
        {L" 12", 10, FALSE, 0},
        {L"19", 8, FALSE, 0},
        {L"10000000000000000", 16, FALSE, 0},  // 65 bits
        {L"-", 10, FALSE, 0},
    };
    for (const Case& c : cases) {
        LONG64 value = 77;
        EXPECT_EQ(rtlStringToInteger64(c.text, c.base, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 77) << c.text;
    }
    LONG64 value;
    EXPECT_FALSE(rtlStringToInteger64(nullptr, 10, &value));
    EXPECT_FALSE(rtlStringToInteger64(L"1", 10, nullptr));
}

TEST(MobrelixStrings, FormatStringUsesWideTextForPercentS) {
    EXPECT_EQ(TakeText(rtlFormatString(L"未能 %s %s (PID %u)", L"终止进程", L"notepad.exe", 1234u)),
              L"未能 终止进程 notepad.exe (PID 1234)");
    EXPECT_EQ(TakeText(rtlaFormatString(L"进程%s内存优化完成。\r\n", L"a.exe")), L"进程a.exe内存优化完成。\r\n");
    EXPECT_EQ(TakeText(rtlFormatString(L"%hs|%I64u|%2.2f%%", "ansi", 12345678901ULL, 12.345)),
              L"ansi|12345678901|12.35%");  // 12.345 is stored just above .345
    EXPECT_EQ(rtlFormatString(nullptr), nullptr);
}

TEST(MobrelixStrings, FormatPiecesAndHex) {
    Owned<MX_STRING> name(rtlCreateString(L"explorer.exe"));
    MX_FORMAT pieces[] = {
        MX_FORMAT_TEXT(L"Torvane.exe \nCPU当前占用: "),
        MX_FORMAT_DOUBLE(12.3456, 2),
        MX_FORMAT_CHAR(L'%'),
        MX_FORMAT_TEXT(L"\nCPU最高进程"),
        MX_FORMAT_STRING(name.get()),
        MX_FORMAT_TEXT(L": "),
        MX_FORMAT_DOUBLE(0.5, 2),
        MX_FORMAT_TEXT(nullptr),
        MX_FORMAT_STRING(nullptr),
    };
    EXPECT_EQ(TakeText(rtlFormat(pieces, ARRAYSIZE(pieces), 128)),
              L"Torvane.exe \nCPU当前占用: 12.35%\nCPU最高进程explorer.exe: 0.50");

    MX_FORMAT numbers[] = {
        MX_FORMAT_INT32(-42),
        MX_FORMAT_CHAR(L' '),
        MX_FORMAT_UINT64(1234567),
        MX_FORMAT_CHAR(L' '),
        {MxFormatUInt64, MX_FORMAT_GROUP_DIGITS, 0, 0, {.UInt64 = 1234567}},
        MX_FORMAT_CHAR(L' '),
        {MxFormatUInt32, MX_FORMAT_HEX, 0, 0, {.UInt32 = 0xBEEF}},
        MX_FORMAT_CHAR(L' '),
        {MxFormatInt32, MX_FORMAT_PAD_ZEROS, 0, 4, {.Int32 = -7}},
        MX_FORMAT_CHAR(L' '),
        MX_FORMAT_SIZE(1536),
        MX_FORMAT_CHAR(L' '),
        MX_FORMAT_INT64(LLONG_MIN),
    };
    EXPECT_EQ(TakeText(rtlFormat(numbers, ARRAYSIZE(numbers), 0)),
              L"-42 1234567 1,234,567 beef -007 1.5 KB -9223372036854775808");

    const UCHAR bytes[] = {0x00, 0x9f, 0xA0, 0xff};
    EXPECT_EQ(TakeText(rtlBufferToHexString(bytes, 4)), L"009fa0ff");
    EXPECT_EQ(TakeText(rtlBufferToHexString(bytes, 0)), L"");
    EXPECT_EQ(rtlBufferToHexString(nullptr, 4), nullptr);
}

}  // namespace
