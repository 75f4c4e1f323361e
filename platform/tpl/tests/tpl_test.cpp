#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <tpl/tpl.h>

using tpl::Mode;
using tpl::Reader;
using tpl::Status;
using tpl::Writer;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Hex(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A file-query answer as the cloud service writes it: digests, texts, numbers and an array.
Bytes SampleImage() {
    uint8_t md5[16], sha[20];
    for (int k = 0; k < 16; ++k) md5[k] = uint8_t(k);
    for (int k = 0; k < 20; ++k) sha[k] = uint8_t(0xA0 + k);
    return Writer("c#c#ssUuA(ss)", {16, 20})
        .bytes(md5, 16)
        .bytes(sha, 20)
        .s("C:\\A.EXE")
        .s("A.EXE")
        .U(5000)
        .u(2)
        .count(2)
        .s("ENGINE1")
        .s("no found")
        .s("ENGINE2")
        .s("Trojan.X")
        .image();
}

// Rewrites a little-endian image of "sUj" into the big-endian byte order of another writer.
Bytes ToBigEndianSUj(const Bytes& le) {
    Bytes be = le;
    be[3] |= 1;
    auto swap = [&](size_t at, int width) { std::reverse(be.begin() + at, be.begin() + at + width); };
    swap(4, 4);          // total length
    size_t pos = 8 + 4;  // "sUj\0"
    uint32_t textLength;
    memcpy(&textLength, &le[pos], 4);
    swap(pos, 4);
    pos += 4 + textLength - 1;
    swap(pos, 8);
    swap(pos + 8, 2);
    return be;
}

}  // namespace

TEST(PlatformTpl, WritesTheWireBytesOfKeepAliveAndDiagnostics) {
    EXPECT_EQ(Writer("sU").s("1.0.0.1").U(100).image(),
              Hex({0x74, 0x70, 0x6c, 0x02, 0x1e, 0,    0,    0,    0x73, 0x55, 0, 0x08, 0, 0, 0,
                   0x31, 0x2e, 0x30, 0x2e, 0x30, 0x2e, 0x31, 0x64, 0,    0,    0, 0,    0, 0, 0}));
    EXPECT_EQ(Writer("U").U(0x00FF00FF).image(),
              Hex({0x74, 0x70, 0x6c, 0x00, 0x12, 0, 0, 0, 0x55, 0, 0xff, 0, 0xff, 0, 0, 0, 0, 0}));
    // An empty text is present: length 1 and no bytes.
    EXPECT_EQ(Writer("s").s("").image(), Hex({0x74, 0x70, 0x6c, 0x02, 0x0e, 0, 0, 0, 0x73, 0, 1, 0, 0, 0}));
}

TEST(PlatformTpl, RoundTripsEveryFieldKind) {
    uint8_t block[5] = {1, 2, 3, 4, 5};
    Bytes image = Writer("cjviuIUfsBu#S(vs)A(sU)", {3})
                      .c(0xFE)
                      .j(-2)
                      .v(0xBEEF)
                      .i(-70000)
                      .u(0xDEADBEEF)
                      .I(-5)
                      .U(0x0102030405060708ull)
                      .f(2.5)
                      .s("TEXT")
                      .B(block, 5)
                      .u(7)
                      .u(8)
                      .u(9)
                      .v(3)
                      .s("IN")
                      .count(2)
                      .s("X")
                      .U(1)
                      .absentText()
                      .U(2)
                      .image();
    Reader r;
    ASSERT_EQ(r.load(image.data(), image.size(), "cjviuIUfsBu#S(vs)A(sU)", {3}, Mode::Exact), Status::Ok);
    EXPECT_EQ(r.c(), 0xFE);
    EXPECT_EQ(r.j(), -2);
    EXPECT_EQ(r.v(), 0xBEEF);
    EXPECT_EQ(r.i(), -70000);
    EXPECT_EQ(r.u(), 0xDEADBEEFu);
    EXPECT_EQ(r.I(), -5);
    EXPECT_EQ(r.U(), 0x0102030405060708ull);
    EXPECT_EQ(r.f(), 2.5);
    EXPECT_EQ(r.s(), "TEXT");
    const uint8_t* b;
    uint32_t n;
    ASSERT_TRUE(r.B(&b, &n));
    EXPECT_EQ(Bytes(b, b + n), Bytes(block, block + 5));
    EXPECT_EQ(r.u() + r.u() + r.u(), 24u);
    EXPECT_EQ(r.v(), 3);
    EXPECT_EQ(r.s(), "IN");
    ASSERT_EQ(r.count(), 2u);
    EXPECT_EQ(r.s(), "X");
    EXPECT_EQ(r.U(), 1u);
    const char* text;
    bool present = true;
    ASSERT_TRUE(r.s(&text, &n, &present));
    EXPECT_FALSE(present);
    EXPECT_EQ(r.U(), 2u);
    EXPECT_TRUE(r.ok());
    // Reading past the image fails softly.
    EXPECT_EQ(r.U(), 0u);
    EXPECT_FALSE(r.ok());
}

TEST(PlatformTpl, ReadsImagesOfABigEndianWriter) {
    Bytes be = ToBigEndianSUj(Writer("sUj").s("ABC").U(0x1122334455667788ull).j(-3).image());
    Reader r;
    ASSERT_EQ(r.load(be.data(), be.size(), "sUj", {}, Mode::Exact), Status::Ok);
    EXPECT_TRUE(r.swapped());
    EXPECT_EQ(r.s(), "ABC");
    EXPECT_EQ(r.U(), 0x1122334455667788ull);
    EXPECT_EQ(r.j(), -3);
}

TEST(PlatformTpl, ReadsTheOlderTextForm) {
    // Flags 0: text lengths count the bytes alone, and there are no absent texts.
    Bytes old = Hex({'t', 'p', 'l', 0, 22, 0, 0, 0, 's', 'u', 0, 3, 0, 0, 0, 'A', 'B', 'C', 7, 0, 0, 0});
    Reader r;
    ASSERT_EQ(r.load(old.data(), old.size(), "su", {}, Mode::Exact), Status::Ok);
    EXPECT_TRUE(r.oldTextForm());
    EXPECT_EQ(r.s(), "ABC");
    EXPECT_EQ(r.u(), 7u);
}

TEST(PlatformTpl, LoaderAcceptsAndRejects) {
    const Bytes good = SampleImage();
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    Bytes extra = good;
    extra.push_back(0);
    Bytes longTotal = good;
    longTotal[4] += 1;  // claims one byte more than there is
    Bytes cut = good;
    cut.resize(good.size() - 1);
    cut[4] -= 1;  // consistent total, but the last text is short by one byte
    size_t countAt = 8 + strlen("c#c#ssUuA(ss)") + 1;

    struct Case {
        const char* name;
        Bytes image;
        Mode mode;
        const char* format;
        std::vector<uint32_t> counts;
        Status expected;
    } cases[] = {
        {"valid, exact", good, Mode::Exact, "c#c#ssUuA(ss)", {16, 20}, Status::Ok},
        {"one extra byte, exact", extra, Mode::Exact, "c#c#ssUuA(ss)", {16, 20}, Status::BadLength},
        {"one extra byte, tolerant", extra, Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::Ok},
        {"total longer than the data", longTotal, Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::BadLength},
        {"eight bytes",
         Bytes(good.begin(), good.begin() + 8),
         Mode::Tolerant,
         "c#c#ssUuA(ss)",
         {16, 20},
         Status::TooShort},
        {"no magic", with(0, 'x'), Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::TooShort},
        {"flags 4", with(3, 4), Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::BadFlags},
        {"flags above 3", with(3, 0x82), Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::BadFlags},
        {"character outside the alphabet", with(9, 'x'), Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::BadFormat},
        {"broken nesting", with(8 + 9, 'u'), Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::BadFormat},
        {"another format", good, Mode::Tolerant, "c#c#ssUuA(sss)", {16, 20}, Status::FormatMismatch},
        {"wrong '#' count", with(countAt, 15), Mode::Tolerant, "c#c#ssUuA(ss)", {16, 20}, Status::CountMismatch},
        {"truncated data", cut, Mode::Exact, "c#c#ssUuA(ss)", {16, 20}, Status::Truncated},
    };
    for (const Case& c : cases) {
        Reader r;
        EXPECT_EQ(r.load(c.image.data(), c.image.size(), c.format, c.counts, c.mode), c.expected) << c.name;
    }
}

TEST(PlatformTpl, NoPrefixOrCorruptionReadsOutsideTheImage) {
    const Bytes good = SampleImage();
    Reader r;
    // Every shorter buffer with a consistent total length is rejected.
    for (size_t n = 0; n < good.size(); ++n) {
        Bytes b(good.begin(), good.begin() + n);
        if (n >= 8) b[4] = static_cast<uint8_t>(n);
        EXPECT_NE(r.load(b.data(), b.size(), "c#c#ssUuA(ss)", {16, 20}, Mode::Exact), Status::Ok) << n;
    }
    // Huge counts and lengths in the data are caught without walking them.
    size_t arrayCountAt = good.size() - (4 + 8 + 4 + 9 + 4 + 8 + 4 + 9);
    for (size_t at : {size_t(8 + 14 + 8 + 36), arrayCountAt}) {
        Bytes b = good;
        b[at + 3] = 0x7F;
        EXPECT_EQ(r.load(b.data(), b.size(), "c#c#ssUuA(ss)", {16, 20}, Mode::Exact), Status::Truncated) << at;
    }
    // A huge '#' count declared and expected is still bounded by the data.
    Bytes big = Writer("u#", {0x40000000}).u(1).image();
    EXPECT_EQ(r.load(big.data(), big.size(), "u#", {0x40000000}, Mode::Exact), Status::Truncated);
}

TEST(PlatformTpl, ValidatesFormatsOnTheirOwn) {
    EXPECT_EQ(tpl::CountFixedArrays("c#c#ssUuA(ss)"), 2);
    EXPECT_EQ(tpl::CountFixedArrays("S(c#u)#"), 2);
    for (const char* bad : {"A", "A()", "A(s", "s)", "#", "A(s)#", "x", "S(", "(s)"}) {
        EXPECT_EQ(tpl::CountFixedArrays(bad), -1) << bad;
    }
    std::string deep;
    for (int k = 0; k < 40; ++k) deep += "A(";
    deep += "u";
    for (int k = 0; k < 40; ++k) deep += ")";
    EXPECT_EQ(tpl::CountFixedArrays(deep.c_str()), -1);
}
