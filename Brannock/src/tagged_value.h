// One typed, id-marked value of a trace-database record.
#pragma once
#include "streams.h"
#include <string>
#include <vector>

namespace brannock {

enum TagType : BYTE {
    TagHash = 1,  // 16 bytes
    TagText = 2,  // u16 byte count, UTF-16LE units
    TagUInt32 = 3,
    TagFloat = 4,  // 4 bytes, read only
    TagBlob = 7,   // u32 byte count, bytes
    TagUInt16 = 8,
    TagUInt8 = 9,
    TagNone = 10,  // no value
    TagUInt64 = 11,
};

// A tag read in place from bytes in memory, by the rules of CTaggedValue::ReadFrom: types 8 and 9
// widen to 3, a blob longer than what remains is empty, a named head has id 0 unless its name is
// one byte long. Texts and blobs point into the bytes (texts may be unaligned).
struct TagView {
    BYTE type = TagNone;
    BYTE id = 0;
    ULONGLONG value = 0;         // integers and floats
    const BYTE* data = nullptr;  // hash (16 bytes), text or blob bytes
    UINT bytes = 0;              // text or blob bytes (a text's odd last byte excluded)
    UINT TextUnits() const { return bytes / 2; }
};
// Reads one tag at p and moves p past it; false when the bytes end early or the type is unknown.
bool ReadTagView(const BYTE*& p, const BYTE* end, TagView& tag);

class CTaggedValue {
public:
    CTaggedValue() = default;
    // An integer in the smallest type that holds it; 64-bit values only above 32 bits.
    static CTaggedValue Integer(BYTE id, ULONGLONG value, bool is64);
    static CTaggedValue Text(BYTE id, const wchar_t* text);
    static CTaggedValue Hash(BYTE id, const BYTE digest[16]);
    static CTaggedValue Blob(BYTE id, const BYTE* data, UINT length);

    bool WriteTo(CFileDataIO& io) const;
    // The same encodings put straight into memory that has room for them (the Room values and
    // functions), without building a value first; each returns the end of what it put.
    static BYTE* PutInteger(BYTE* out, BYTE id, ULONGLONG value, bool is64);
    static BYTE* PutText(BYTE* out, BYTE id, const wchar_t* text, size_t units);
    static BYTE* PutHash(BYTE* out, BYTE id, const BYTE digest[16]);
    static BYTE* PutBlob(BYTE* out, BYTE id, const BYTE* data, UINT length);
    static constexpr size_t kIntegerRoom = 10;
    static constexpr size_t kHashRoom = 18;
    static size_t TextRoom(size_t units) { return 4 + 2 * (units > kMaxTextUnits ? kMaxTextUnits : units); }
    static size_t BlobRoom(UINT length) { return 6 + (size_t)length; }
    // Reads one tag; false when the stream ended early or the type is unknown.
    bool ReadFrom(CFileDataIO& io);

    BYTE Type() const { return m_type; }
    BYTE Id() const { return m_id; }
    const std::string& Name() const { return m_name; }
    ULONGLONG IntValue() const { return m_int; }
    const std::wstring& TextValue() const { return m_text; }
    const BYTE* HashValue() const { return m_hash; }
    const std::vector<BYTE>& BlobValue() const { return m_blob; }
    UINT BlobLength() const { return (UINT)m_blob.size(); }

private:
    // The count is a byte count of 16 bits: texts are cut at a whole unit below 64 KiB.
    static constexpr size_t kMaxTextUnits = 0x7FFF;
    BYTE m_type = TagNone;
    BYTE m_id = 0;
    std::string m_name;
    ULONGLONG m_int = 0;
    BYTE m_hash[16] = {};
    std::vector<BYTE> m_blob;
    std::wstring m_text;
};

}  // namespace brannock
