// One typed, id-marked value of a trace-database record.
#pragma once
#include "streams.h"
#include <string>
#include <vector>

namespace brannock {

enum TagType : BYTE {
    TagHash = 1,     // 16 bytes
    TagText = 2,     // u16 byte count, UTF-16LE units
    TagUInt32 = 3,
    TagFloat = 4,    // 4 bytes, read only
    TagBlob = 7,     // u32 byte count, bytes
    TagUInt16 = 8,
    TagUInt8 = 9,
    TagNone = 10,    // no value
    TagUInt64 = 11,
};

class CTaggedValue {
public:
    CTaggedValue() = default;
    // An integer in the smallest type that holds it; 64-bit values only above 32 bits.
    static CTaggedValue Integer(BYTE id, ULONGLONG value, bool is64);
    static CTaggedValue Text(BYTE id, const wchar_t* text);
    static CTaggedValue Hash(BYTE id, const BYTE digest[16]);
    static CTaggedValue Blob(BYTE id, const BYTE* data, UINT length);

    bool WriteTo(CFileDataIO& io) const;
    // The same encodings written straight to a stream, without building a value first.
    static bool WriteInteger(CFileDataIO& io, BYTE id, ULONGLONG value, bool is64);
    static bool WriteText(CFileDataIO& io, BYTE id, const wchar_t* text, size_t units);
    static bool WriteHash(CFileDataIO& io, BYTE id, const BYTE digest[16]);
    static bool WriteBlob(CFileDataIO& io, BYTE id, const BYTE* data, UINT length);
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
    BYTE m_type = TagNone;
    BYTE m_id = 0;
    std::string m_name;
    ULONGLONG m_int = 0;
    BYTE m_hash[16] = {};
    std::vector<BYTE> m_blob;
    std::wstring m_text;
};

} // namespace brannock
