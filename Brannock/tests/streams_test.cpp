#include "streams.h"
#include "tagged_value.h"
#include "fakes.h"
#include <gtest/gtest.h>

using namespace brannock;

namespace {

// Fills the caller's stream and rewinds it, so that the next read starts at the first byte. An
// empty list skips the write, and the returned pointer is the caller's own stream, not a new one.
CSafeMemFile* StreamOf(std::initializer_list<BYTE> bytes, CSafeMemFile& f) {
    std::vector<BYTE> v(bytes);
    if (!v.empty()) f.Write(v.data(), (UINT)v.size());
    f.Seek(0, SeekBegin);
    return &f;
}

TEST(BrannockStreams, TypedReadsPastTheEndGiveSentinelsAndKeepThePosition) {
    struct Case {
        const char* what;
        ULONGLONG expected;
        ULONGLONG (*read)(CFileDataIO&);
    };
    const Case cases[] = {
        {"u8", 0xFF, [](CFileDataIO& f) -> ULONGLONG { return f.ReadUInt8(); }},
        {"u16", 0, [](CFileDataIO& f) -> ULONGLONG { return f.ReadUInt16(); }},
        {"u32", 0xFFFFFFFFull, [](CFileDataIO& f) -> ULONGLONG { return f.ReadUInt32(); }},
        {"u64", ~0ull, [](CFileDataIO& f) -> ULONGLONG { return f.ReadUInt64(); }},
    };
    for (const auto& c : cases) {
        CSafeMemFile f;
        if (strcmp(c.what, "u8") != 0) StreamOf({1}, f);  // one byte is too short for the wider reads
        EXPECT_EQ(c.expected, c.read(f)) << c.what;
        EXPECT_EQ(0u, f.GetPosition()) << c.what;
    }
    CSafeMemFile three;
    StreamOf({1, 2, 3}, three);
    EXPECT_EQ(0xFFFFFFFFu, three.ReadUInt32());
    EXPECT_EQ(0u, three.GetPosition());
    BYTE out[4];
    EXPECT_EQ(0u, three.Read(out, 4));
    BYTE hash[16];
    EXPECT_FALSE(three.ReadHash16(hash));
    EXPECT_EQ(0x0201u, three.ReadUInt16());
    EXPECT_EQ(2u, three.GetPosition());
}

TEST(BrannockStreams, ValuesRoundTripLittleEndian) {
    CSafeMemFile f;
    f.WriteUInt8(0xAB);
    f.WriteUInt16(0x1234);
    f.WriteUInt32(0xDEADBEEF);
    f.WriteUInt64(0x0102030405060708ull);
    // 1 + 2 + 4 + 8 = 15 bytes with no padding between the values, each with its low byte first.
    const BYTE expected[] = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 8, 7, 6, 5, 4, 3, 2, 1};
    ASSERT_EQ(sizeof(expected), f.GetLength());
    EXPECT_EQ(0, memcmp(expected, f.Buffer(), sizeof(expected)));
    f.Seek(0, SeekBegin);
    EXPECT_EQ(0xAB, f.ReadUInt8());
    EXPECT_EQ(0x1234, f.ReadUInt16());
    EXPECT_EQ(0xDEADBEEFu, f.ReadUInt32());
    EXPECT_EQ(0x0102030405060708ull, f.ReadUInt64());
}

TEST(BrannockStreams, SeekTable) {
    struct Case {
        LONGLONG offset;
        UINT origin;
        ULONGLONG result;
        UINT position;
    };
    // A 10-byte owned stream with grow step 1024, positioned at 4 before each seek.
    const Case cases[] = {
        {2, SeekEnd, 0, 4},  // past the end from the end: refused
        {-3, SeekEnd, 7, 7},    {0, SeekEnd, 10, 10},       {-5, SeekCurrent, 0, 4},  // negative result: refused
        {3, SeekCurrent, 7, 7}, {100, SeekBegin, 100, 100}, {-1, SeekBegin, 0, 4},   {1, 9, 0, 4},  // unknown origin
    };
    for (const auto& c : cases) {
        CSafeMemFile f(1024);
        BYTE ten[10] = {};
        f.Write(ten, 10);
        f.Seek(4, SeekBegin);
        EXPECT_EQ(c.result, f.Seek(c.offset, c.origin)) << c.offset << "/" << c.origin;
        EXPECT_EQ(c.position, f.GetPosition()) << c.offset << "/" << c.origin;
        if (c.position == 100) {
            EXPECT_EQ(1024u, f.Capacity());
        }
    }
}

TEST(BrannockStreams, AttachedBufferWithoutGrowthNeverWritesPastIt) {
    BYTE buffer[8] = {};
    BYTE guard[4] = {0x55, 0x55, 0x55, 0x55};
    CSafeMemFile f(0);
    // Only 6 of the 8 bytes are attached, so a write that ran over the limit would show in
    // buffer[6].
    f.Attach(buffer, 6, 0);
    EXPECT_EQ(6u, f.GetLength());
    const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    f.Seek(4, SeekBegin);
    EXPECT_EQ(0u, f.Write(data, 4));  // would end at 8 > 6: refused whole
    EXPECT_FALSE(f.WriteUInt32(1));
    // The two refused writes left the position at 4, so these two bytes end exactly at 6 and fit.
    EXPECT_EQ(2u, f.Write(data, 2));
    EXPECT_EQ(0, buffer[6]);
    EXPECT_EQ(0x55, guard[0]);
    EXPECT_EQ(0u, f.Seek(7, SeekBegin));  // beyond what the buffer holds
    // Detach gives back the very pointer that was attached and leaves the stream with length 0.
    EXPECT_EQ(buffer, f.Detach());
    EXPECT_EQ(0u, f.GetLength());
}

// 1000 values of 4 bytes make 4000, far more than one 16-byte step, so the buffer has to grow
// while it is being filled. The capacity must stay a whole number of steps.
TEST(BrannockStreams, GrowthKeepsContent) {
    CSafeMemFile f(16);
    for (DWORD i = 0; i < 1000; ++i) ASSERT_TRUE(f.WriteUInt32(i));
    EXPECT_EQ(4000u, f.GetLength());
    EXPECT_GE(f.Capacity(), 4000u);
    EXPECT_EQ(0u, f.Capacity() % 16);
    // The last value starts at byte 3996; reading it back shows that the end of the content is in
    // place after the growth.
    f.Seek(4 * 999, SeekBegin);
    EXPECT_EQ(999u, f.ReadUInt32());
}

TEST(BrannockStreams, TextReadTable) {
    struct Case {
        std::vector<BYTE> bytes;
        bool utf8;
        std::wstring expected;
    };
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x41}, false, L"A"},
        {{0x41, 0x42}, true, L"AB"},
        {{0xE4, 0xB8, 0xAD}, true, L"\x4E2D"},
        {{0xEF, 0xBB, 0xBF, 0xC0, 0x41},
         false,
         L"\xC0"
         L"A"},  // rejected UTF-8: one unit per byte
        {{0xEF, 0xBB, 0xBF, 0xC0, 0x41, 0x00, 0x42},
         false,
         L"\xC0"
         L"A"},  // ...up to the first zero byte
        {{0x41, 0x42, 0x43}, false, L"ABC"},
        {{}, true, L""},
    };
    for (const auto& c : cases) {
        CSafeMemFile f;
        if (!c.bytes.empty()) f.Write(c.bytes.data(), (UINT)c.bytes.size());
        f.Seek(0, SeekBegin);
        EXPECT_EQ(c.expected, f.ReadString((UINT)c.bytes.size(), c.utf8));
    }
}

// The count in front of the text is in bytes, not characters, and includes the mark: one character
// of three UTF-8 bytes is stored with count 3, or with count 6 when the mark is added. Plain ASCII
// gets no mark even in the mode that allows one.
TEST(BrannockStreams, TextWriteTable) {
    struct Case {
        const wchar_t* text;
        int encoding;
        std::vector<BYTE> expected;  // count (u16) and bytes
    };
    const Case cases[] = {
        {L"Abc", TextUtf8WithMarkWhenWide, {3, 0, 'A', 'b', 'c'}},
        {L"\x4E2D", TextUtf8WithMarkWhenWide, {6, 0, 0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD}},
        {L"\x4E2D", TextUtf8, {3, 0, 0xE4, 0xB8, 0xAD}},
        {L"", TextUtf8, {0, 0}},
    };
    for (const auto& c : cases) {
        CSafeMemFile f;
        ASSERT_TRUE(f.WriteStringU16(c.text, c.encoding));
        ASSERT_EQ(c.expected.size(), f.GetLength());
        EXPECT_EQ(0, memcmp(c.expected.data(), f.Buffer(), c.expected.size()));
        f.Seek(0, SeekBegin);
        EXPECT_EQ(std::wstring(c.text), f.ReadStringU16(true));
    }
    CSafeMemFile wide;
    wide.WriteStringU32(L"\x4E2D", TextUtf8);
    // The U32 variant differs in the width of its count: four bytes holding 3, for the three UTF-8
    // bytes that follow.
    EXPECT_EQ(3u, *reinterpret_cast<const DWORD*>(wide.Buffer()));
}

TEST(BrannockStreams, FileStreamReadsWritesAndSizes) {
    std::wstring path = fakes::TempDir() + L"\\stream.bin";
    // CreateOrOpen keeps the content of an existing file, so a longer one left by an earlier run
    // would break the length check of 12.
    DeleteFileW(path.c_str());
    {
        CSafeFile f;
        ASSERT_TRUE(f.CreateOrOpen(path.c_str()));
        EXPECT_TRUE(f.WriteUInt32(0x11223344));
        EXPECT_TRUE(f.WriteUInt64(5));
        EXPECT_EQ(12u, f.GetLength());
        // Cutting at 6 keeps the four bytes of the first value and two of the second, which sets
        // up the short read below.
        EXPECT_TRUE(f.SetLength(6));
        EXPECT_EQ(6u, f.GetLength());
        f.Seek(0, SeekBegin);
        EXPECT_EQ(0x11223344u, f.ReadUInt32());
        EXPECT_EQ(~0ull, f.ReadUInt64());  // only two bytes are left
        f.Close();
        // A closed file reports its length as all ones, not as 0, so a caller can tell it from an
        // empty file. Reading from it gives 0 bytes.
        EXPECT_EQ(~0ull, f.GetFileLength());
        EXPECT_EQ(0u, f.Read(nullptr, 1));
    }
    CSafeFile again;
    ASSERT_TRUE(again.CreateOrOpen(path.c_str()));  // opens the existing file, keeps its content
    EXPECT_EQ(6u, again.GetLength());
}

// ------------------------------------------------------------------ tagged values

TEST(BrannockTaggedValue, IntegersTakeTheSmallestWidth) {
    struct Case {
        ULONGLONG value;
        bool is64;
        BYTE type;
        size_t bytes;  // head included
    };
    const Case cases[] = {
        {100, true, TagUInt8, 3},
        {255, false, TagUInt8, 3},
        {256, false, TagUInt16, 4},
        {70000, true, TagUInt32, 6},
        {5000000000ull, true, TagUInt64, 10},
        {5000000000ull, false, TagUInt32, 6},  // a 32-bit field never takes 8 bytes
    };
    for (const auto& c : cases) {
        CSafeMemFile f;
        ASSERT_TRUE(CTaggedValue::Integer(9, c.value, c.is64).WriteTo(f));
        ASSERT_EQ(c.bytes, f.GetLength()) << c.value;
        // The high bit of the type byte marks the short head: one byte of id follows. Without it
        // come a 16-bit name length and the name. The short head is 2 bytes, so 70000, which needs
        // 32 bits, takes 2 + 4 = 6.
        EXPECT_EQ(c.type | 0x80, f.Buffer()[0]);
        EXPECT_EQ(9, f.Buffer()[1]);
        f.Seek(0, SeekBegin);
        CTaggedValue back;
        ASSERT_TRUE(back.ReadFrom(f));
        // A 32-bit field keeps the low half of a larger value: 5000000000 comes back as 705032704.
        EXPECT_EQ(c.is64 ? c.value : (c.value & 0xFFFFFFFF), back.IntValue());
        EXPECT_EQ(c.type == TagUInt64 ? TagUInt64 : TagUInt32, back.Type());  // 8 and 9 widen to 3
    }
}

TEST(BrannockTaggedValue, TextHashBlobAndNamedHeads) {
    CSafeMemFile f;
    BYTE md5[16];
    for (int i = 0; i < 16; ++i) md5[i] = (BYTE)i;
    BYTE blob[20] = {9, 8, 7};
    ASSERT_TRUE(CTaggedValue::Text(1, L"c:\\a\x4E2D.exe").WriteTo(f));
    ASSERT_TRUE(CTaggedValue::Hash(2, md5).WriteTo(f));
    ASSERT_TRUE(CTaggedValue::Blob(3, blob, 20).WriteTo(f));
    // A head with a one-byte name length of 1 carries the id; other names are read and kept.
    const BYTE named[] = {3, 1, 0, 7, 0x2A, 0, 0, 0, 3, 2, 0, 'n', 'm', 5, 0, 0, 0};
    // The first value is type 3, name length 1, name byte 7, then 42 in four bytes; the second has
    // the two-byte name "nm" and the value 5.
    f.Write(named, sizeof(named));
    f.Seek(0, SeekBegin);
    // One object is read into again and again, so each ReadFrom has to replace what the previous
    // one left. The reads follow the order of the writes, since a stream has nothing to look a tag
    // up by.
    CTaggedValue t;
    ASSERT_TRUE(t.ReadFrom(f));
    EXPECT_EQ(L"c:\\a\x4E2D.exe", t.TextValue());
    ASSERT_TRUE(t.ReadFrom(f));
    EXPECT_EQ(0, memcmp(md5, t.HashValue(), 16));
    ASSERT_TRUE(t.ReadFrom(f));
    EXPECT_EQ(20u, t.BlobLength());
    ASSERT_TRUE(t.ReadFrom(f));
    EXPECT_EQ(7, t.Id());
    EXPECT_EQ(42u, t.IntValue());
    ASSERT_TRUE(t.ReadFrom(f));
    EXPECT_EQ("nm", t.Name());
    EXPECT_EQ(5u, t.IntValue());
}

TEST(BrannockTaggedValue, DamagedTagsFailWithoutReadingPastTheEnd) {
    const std::vector<std::vector<BYTE>> damaged = {
        {0x82, 1, 0xFF, 0xFF, 'a'},  // text longer than what is left
        {0x85, 1, 0, 0},             // unknown type
        {0x83, 1, 1},                // short integer
        {0x81, 1, 1, 2, 3},          // short hash
        {0x02, 0xFF, 0xFF},          // name longer than what is left
    };
    for (const auto& bytes : damaged) {
        CSafeMemFile f;
        f.Write(bytes.data(), (UINT)bytes.size());
        f.Seek(0, SeekBegin);
        CTaggedValue t;
        EXPECT_FALSE(t.ReadFrom(f));
    }
    // A blob longer than the file reads as empty.
    const BYTE blob[] = {0x87, 3, 0xFF, 0xFF, 0, 0, 1, 2};
    CSafeMemFile f;
    f.Write(blob, sizeof(blob));
    f.Seek(0, SeekBegin);
    CTaggedValue t;
    // The length field says 65535 and two bytes are left. Unlike text or a hash, this succeeds
    // with length 0, so the caller sees the same as for a blob stored empty.
    EXPECT_TRUE(t.ReadFrom(f));
    EXPECT_EQ(0u, t.BlobLength());
}

// The trace database reads its records in place; whatever a stream read makes of some bytes,
// the in-place read must make the same, and move by as many bytes.
TEST(BrannockTaggedValue, InPlaceReadsAgreeWithStreamReads) {
    const std::vector<std::vector<BYTE>> cases = {
        {0x89, 5, 200},         // byte, widened
        {0x88, 6, 0x34, 0x12},  // 16 bits, widened
        {0x83, 7, 1, 2, 3, 4},
        {0x8B, 8, 1, 2, 3, 4, 5, 6, 7, 8},
        {0x84, 9, 0, 0, 0x80, 0x3F},         // float: kept apart
        {0x8A, 10, 0xEE},                    // no value
        {0x82, 1, 3, 0, 'A', 0, 'x', 0xEE},  // odd byte count: the last byte skipped
        {0x82, 1, 4, 0, 'A', 0, 0, 0},       // a NUL inside
        {0x82, 1, 10, 0, 'A', 0},            // longer than what is left
        {0x81, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {0x81, 2, 0, 1, 2},  // short hash
        {0x87, 3, 2, 0, 0, 0, 0xAA, 0xBB},
        {0x87, 3, 100, 0, 0, 0, 1},      // blob longer than the file: empty
        {0x03, 1, 0, 42, 1, 0, 0, 0},    // named head of length 1: the id
        {0x09, 3, 0, 'a', 'b', 'c', 7},  // other names: id 0
        {0x09, 9, 0, 'a'},               // name longer than what is left
        {0x85, 1, 0, 0},                 // unknown type
        {0x83, 1, 1},                    // short integer
        {0x82},                          // head cut
        {},
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        CSafeMemFile f;
        if (!bytes.empty()) f.Write(bytes.data(), (UINT)bytes.size());
        f.Seek(0, SeekBegin);
        CTaggedValue stream;
        bool streamOk = stream.ReadFrom(f);
        const BYTE* p = bytes.data();
        TagView view;
        bool viewOk = ReadTagView(p, bytes.data() + bytes.size(), view);
        ASSERT_EQ(streamOk, viewOk);
        if (!streamOk) continue;
        EXPECT_EQ(f.GetPosition(), (ULONGLONG)(p - bytes.data()));
        EXPECT_EQ(stream.Type(), view.type);
        EXPECT_EQ(stream.Id(), view.id);
        switch (view.type) {
            case TagText:
                EXPECT_EQ(stream.TextValue(),
                          std::wstring(reinterpret_cast<const wchar_t*>(view.data), view.TextUnits()));
                break;
            case TagBlob:
                EXPECT_EQ(stream.BlobValue(), std::vector<BYTE>(view.data, view.data + view.bytes));
                break;
            case TagHash:
                EXPECT_EQ(0, memcmp(stream.HashValue(), view.data, 16));
                break;
            default:
                EXPECT_EQ(stream.IntValue(), view.value);
        }
    }
}

}  // namespace
