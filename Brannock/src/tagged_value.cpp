#include "tagged_value.h"

namespace brannock {

static BYTE IntegerType(ULONGLONG value);

CTaggedValue CTaggedValue::Integer(BYTE id, ULONGLONG value, bool is64) {
    CTaggedValue tag;
    tag.m_id = id;
    // Without is64 the upper half is dropped before the type is chosen, so 0x100000005 is stored
    // as the 8-bit value 5.
    if (!is64) value &= 0xFFFFFFFFull;
    tag.m_int = value;
    tag.m_type = IntegerType(value);
    return tag;
}

CTaggedValue CTaggedValue::Text(BYTE id, const wchar_t* text) {
    CTaggedValue tag;
    tag.m_id = id;
    tag.m_type = TagText;
    // A null text gives a tag with an empty text, not a missing value.
    if (text) tag.m_text = text;
    return tag;
}

CTaggedValue CTaggedValue::Hash(BYTE id, const BYTE digest[16]) {
    CTaggedValue tag;
    tag.m_id = id;
    tag.m_type = TagHash;
    memcpy(tag.m_hash, digest, 16);
    return tag;
}

CTaggedValue CTaggedValue::Blob(BYTE id, const BYTE* data, UINT length) {
    CTaggedValue tag;
    tag.m_id = id;
    tag.m_type = TagBlob;
    tag.m_blob.assign(data, data + length);
    return tag;
}

// Picks the narrowest type by value: 255 gives TagUInt8, 256 gives TagUInt16, and 0x100000000 is
// the first to need TagUInt64.
static BYTE IntegerType(ULONGLONG value) {
    return value <= 0xFF ? TagUInt8 : value <= 0xFFFF ? TagUInt16 : value <= 0xFFFFFFFFull ? TagUInt32 : TagUInt64;
}

BYTE* CTaggedValue::PutInteger(BYTE* out, BYTE id, ULONGLONG value, bool is64) {
    if (!is64) value &= 0xFFFFFFFFull;
    BYTE type = IntegerType(value);
    // The high bit says that a one-byte id follows instead of a counted name. Id 5 with value 300
    // becomes 88 05 2C 01.
    out[0] = (BYTE)(type | 0x80);
    out[1] = id;
    UINT width = type == TagUInt8 ? 1 : type == TagUInt16 ? 2 : type == TagUInt32 ? 4 : 8;
    // Copies the low bytes of the value, which come first in memory on a little-endian machine.
    memcpy(out + 2, &value, width);
    return out + 2 + width;
}

BYTE* CTaggedValue::PutText(BYTE* out, BYTE id, const wchar_t* text, size_t units) {
    // The same limit is used by TextRoom, so the room a caller reserves matches what is put here.
    // At 0x7FFF units the byte count is 0xFFFE and still fits 16 bits.
    if (units > kMaxTextUnits) units = kMaxTextUnits;
    out[0] = (BYTE)(TagText | 0x80);
    out[1] = id;
    out[2] = (BYTE)(units * 2);
    out[3] = (BYTE)((units * 2) >> 8);
    if (units) memcpy(out + 4, text, units * 2);
    return out + 4 + units * 2;
}

BYTE* CTaggedValue::PutHash(BYTE* out, BYTE id, const BYTE digest[16]) {
    out[0] = (BYTE)(TagHash | 0x80);
    out[1] = id;
    memcpy(out + 2, digest, 16);
    return out + 18;
}

BYTE* CTaggedValue::PutBlob(BYTE* out, BYTE id, const BYTE* data, UINT length) {
    out[0] = (BYTE)(TagBlob | 0x80);
    out[1] = id;
    memcpy(out + 2, &length, 4);
    if (length) memcpy(out + 6, data, length);
    return out + 6 + length;
}

bool CTaggedValue::WriteTo(CFileDataIO& io) const {
    if (!io.WriteUInt8((BYTE)(m_type | 0x80)) || !io.WriteUInt8(m_id)) return false;
    switch (m_type) {
        case TagHash:
            return io.WriteHash16(m_hash);
        case TagText: {
            // The count is a byte count of 16 bits: texts are cut at a whole unit below 64 KiB.
            size_t units = m_text.size() > 0x7FFF ? 0x7FFF : m_text.size();
            if (!io.WriteUInt16((WORD)(units * 2))) return false;
            return units == 0 || io.Write(m_text.data(), (UINT)(units * 2)) == units * 2;
        }
        case TagUInt32:
            return io.WriteUInt32((DWORD)m_int);
        case TagUInt16:
            return io.WriteUInt16((WORD)m_int);
        case TagUInt8:
            return io.WriteUInt8((BYTE)m_int);
        case TagUInt64:
            return io.WriteUInt64(m_int);
        case TagBlob:
            return io.WriteUInt32(BlobLength()) &&
                   (m_blob.empty() || io.Write(m_blob.data(), BlobLength()) == BlobLength());
        case TagNone:
            return true;
        default:
            return false;
    }
}

static bool ReadBytes(CFileDataIO& io, void* p, UINT n) { return n == 0 || io.Read(p, n) == n; }

// Gives 0 when the position is at or past the end, where the unsigned subtraction would wrap.
static ULONGLONG Remaining(CFileDataIO& io) {
    ULONGLONG length = io.GetLength(), position = io.GetPosition();
    return position < length ? length - position : 0;
}

bool CTaggedValue::ReadFrom(CFileDataIO& io) {
    BYTE head;
    if (!ReadBytes(io, &head, 1)) return false;
    m_name.clear();
    if (head & 0x80) {
        m_type = head & 0x7F;
        if (!ReadBytes(io, &m_id, 1)) return false;
    } else {
        m_type = head;
        WORD nameLength;
        if (!ReadBytes(io, &nameLength, 2)) return false;
        if (nameLength == 1) {
            if (!ReadBytes(io, &m_id, 1)) return false;
        } else {
            if (nameLength > Remaining(io)) return false;
            m_name.resize(nameLength);
            if (!ReadBytes(io, &m_name[0], nameLength)) return false;
            m_id = 0;
        }
    }
    m_int = 0;
    m_text.clear();
    m_blob.clear();
    switch (m_type) {
        case TagHash:
            return ReadBytes(io, m_hash, 16);
        case TagText: {
            WORD bytes;
            if (!ReadBytes(io, &bytes, 2)) return false;
            if (bytes > Remaining(io)) return false;
            m_text.resize(bytes / 2);
            if (!ReadBytes(io, m_text.empty() ? nullptr : &m_text[0], (bytes / 2) * 2)) return false;
            if (bytes & 1) {
                BYTE odd;
                if (!ReadBytes(io, &odd, 1)) return false;
            }
            return true;
        }
        case TagUInt32: {
            DWORD v;
            if (!ReadBytes(io, &v, 4)) return false;
            m_int = v;
            return true;
        }
        case TagFloat: {
            DWORD v;
            if (!ReadBytes(io, &v, 4)) return false;
            m_int = v;
            return true;
        }
        case TagUInt16: {
            WORD v;
            if (!ReadBytes(io, &v, 2)) return false;
            m_int = v;
            m_type = TagUInt32;
            return true;
        }
        case TagUInt8: {
            BYTE v;
            if (!ReadBytes(io, &v, 1)) return false;
            m_int = v;
            m_type = TagUInt32;
            return true;
        }
        case TagUInt64: {
            ULONGLONG v;
            if (!ReadBytes(io, &v, 8)) return false;
            m_int = v;
            return true;
        }
        case TagBlob: {
            DWORD length;
            if (!ReadBytes(io, &length, 4)) return false;
            if (length > Remaining(io)) return true;  // longer than the file: empty
            m_blob.resize(length);
            return ReadBytes(io, m_blob.data(), length);
        }
        case TagNone:
            return true;
        default:
            return false;  // unknown type: the value's size is unknown
    }
}

namespace {

template <class T>
bool Take(const BYTE*& p, const BYTE* end, T* value) {
    if ((size_t)(end - p) < sizeof(T)) return false;
    memcpy(value, p, sizeof(T));
    p += sizeof(T);
    return true;
}

}  // namespace

bool ReadTagView(const BYTE*& p, const BYTE* end, TagView& tag) {
    BYTE head;
    if (!Take(p, end, &head)) return false;
    tag = TagView();
    if (head & 0x80) {
        tag.type = head & 0x7F;
        if (!Take(p, end, &tag.id)) return false;
    } else {
        tag.type = head;
        WORD nameLength;
        if (!Take(p, end, &nameLength)) return false;
        if (nameLength == 1) {
            if (!Take(p, end, &tag.id)) return false;
        } else {
            if (nameLength > (size_t)(end - p)) return false;
            p += nameLength;
        }
    }
    switch (tag.type) {
        case TagHash:
            if ((size_t)(end - p) < 16) return false;
            tag.data = p;
            p += 16;
            return true;
        case TagText: {
            WORD bytes;
            if (!Take(p, end, &bytes) || bytes > (size_t)(end - p)) return false;
            tag.data = p;
            tag.bytes = bytes & ~1u;
            p += bytes;
            return true;
        }
        case TagUInt32:
        case TagFloat: {
            DWORD v;
            if (!Take(p, end, &v)) return false;
            tag.value = v;
            return true;
        }
        case TagUInt16: {
            WORD v;
            if (!Take(p, end, &v)) return false;
            tag.value = v;
            tag.type = TagUInt32;
            return true;
        }
        case TagUInt8: {
            BYTE v;
            if (!Take(p, end, &v)) return false;
            tag.value = v;
            tag.type = TagUInt32;
            return true;
        }
        case TagUInt64:
            return Take(p, end, &tag.value);
        case TagBlob: {
            DWORD length;
            if (!Take(p, end, &length)) return false;
            if (length > (size_t)(end - p)) return true;  // longer than the file: empty
            tag.data = p;
            tag.bytes = length;
            p += length;
            return true;
        }
        case TagNone:
            return true;
        default:
            return false;  // unknown type: the value's size is unknown
    }
}

}  // namespace brannock
