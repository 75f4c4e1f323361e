#include <gtest/gtest.h>

#include "net_internal.h"

namespace {

struct DecodeCase {
    std::vector<BYTE> bytes;
    UINT capacity;
    int expected;
    std::vector<WCHAR> units;
};

}  // namespace

TEST(KelbrynetText, DecoderTable) {
    const DecodeCase cases[] = {
        {{'a', 'b'}, 8, 2, {'a', 'b'}},
        {{0xC3, 0xA9}, 8, 1, {0xE9}},
        {{0xF0, 0x9F, 0x98, 0x80}, 8, 2, {0xD83D, 0xDE00}},  // one surrogate pair
        {{0xED, 0xA0, 0x80}, 8, 1, {0xD800}},                // encoded surrogates pass
        {{0xF4, 0x8F, 0xBF, 0xBF}, 8, 2, {0xDBFF, 0xDFFF}},  // U+10FFFF
        {{0xC0, 0x80}, 8, -1, {}},                           // overlong
        {{0xC1, 0xBF}, 8, -1, {}},
        {{0xE0, 0x80, 0x80}, 8, -1, {}},
        {{0xF0, 0x80, 0x80, 0x80}, 8, -1, {}},
        {{0xF4, 0x90, 0x80, 0x80}, 8, -1, {}},  // beyond U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, 8, -1, {}},
        {{0xF8, 0x80, 0x80, 0x80, 0x80}, 8, -1, {}},
        {{0x80}, 8, -1, {}},                   // a lone continuation byte
        {{'a', 0xE2, 0x82}, 8, -1, {}},        // cut short
        {{0xE2, 0x28, 0xA1}, 8, -1, {}},       // not a continuation byte
        {{0xF0, 0x9F, 0x98, 0x80}, 1, 0, {}},  // no room for the pair
        {{'a', 'b', 'c'}, 2, 2, {'a', 'b'}},   // stops when full
    };
    for (const DecodeCase& c : cases) {
        WCHAR out[8] = {};
        int n = net_utf8_decode(c.bytes.data(), static_cast<UINT>(c.bytes.size()), out, c.capacity);
        EXPECT_EQ(n, c.expected) << testing::PrintToString(c.bytes);
        if (n > 0) {
            EXPECT_EQ(std::vector<WCHAR>(out, out + n), c.units) << testing::PrintToString(c.bytes);
        }
    }
}

TEST(KelbrynetText, OutgoingTextsUpperCaseOnlyAsciiLetters) {
    const WCHAR text[] = {L'a', L'b', L'c', 0xE9, L'z', L'1', 0};
    EXPECT_EQ(net_wide_to_utf8(text, 260, true), "ABC\xC3\xA9Z1");
    EXPECT_EQ(net_wide_to_utf8(text, 260, false), "abc\xC3\xA9z1");
    EXPECT_EQ(net_wide_to_utf8(L"", 260, true), "");
    EXPECT_EQ(net_wide_to_utf8(nullptr, 260, true), "");
    // A field without a terminator ends at its size.
    WCHAR full[4] = {L'a', L'b', L'c', L'd'};
    EXPECT_EQ(net_wide_to_utf8(full, 4, true), "ABCD");
}

TEST(KelbrynetText, IncomingTextsFallBackToTheAnsiCodePageAndFitTheirField) {
    WCHAR field[260];
    net_utf8_to_wide("\xE4\xB8\xAD", 3, field, 260);  // valid UTF-8
    EXPECT_EQ(std::wstring(field), std::wstring(1, 0x4E2D));
    net_utf8_to_wide("ABC\xE9", 4, field, 260);  // not UTF-8: the ANSI reading of the bytes
    std::wstring ansi = field;
    ASSERT_EQ(ansi.size(), 4u);
    EXPECT_EQ(ansi.substr(0, 3), L"ABC");
    net_utf8_to_wide("", 0, field, 260);
    EXPECT_EQ(field[0], 0);
    std::string longText(400, 'x');
    net_utf8_to_wide(longText.data(), longText.size(), field, 260);
    EXPECT_EQ(std::wstring(field).size(), 259u);
    // A cut never splits a surrogate pair.
    std::string emoji;
    for (int k = 0; k < 200; ++k) emoji += "\xF0\x9F\x98\x80";
    net_utf8_to_wide(emoji.data(), emoji.size(), field, 260);
    std::wstring cut = field;
    EXPECT_EQ(cut.size(), 258u);
    EXPECT_TRUE(cut.back() >= 0xDC00 && cut.back() <= 0xDFFF);
}

TEST(KelbrynetLifecycle, ExportsBeforeTheStartQueueNothing) {
    EXPECT_EQ(net_send_diagnostics(), 0);
    NetSessionRecord session = {};
    EXPECT_EQ(net_keeplive(&session), 0);
    net_term_networklibrary();  // a stop without a start is harmless
}
