#include "streams.h"
#include "seams.h"
#include <mobrelix/mobrelix.h>
#include <vector>
#include <climits>

namespace brannock {

// ---------------------------------------------------------------- text helpers

static std::wstring AnsiToWide(const BYTE* bytes, UINT count) {
    if (count == 0) return std::wstring();
    // The first call only measures. Because an explicit length is passed, the result counts no
    // terminator and the second call fills the string exactly.
    int units = MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(bytes), (int)count, nullptr, 0);
    if (units <= 0) return std::wstring();
    std::wstring text((size_t)units, L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, reinterpret_cast<const char*>(bytes), (int)count, &text[0], units);
    return text;
}

// UTF-8 through the shared decoder; false when it rejects the bytes.
static bool Utf8ToWide(const BYTE* bytes, UINT count, std::wstring& out) {
    // UTF-8 yields at most one UTF-16 unit per byte, so count units are enough. The extra element
    // keeps the vector from being empty when count is 0.
    std::vector<WCHAR> units(count + 1);
    int n = Utf8Decode(bytes, count, units.data(), count);
    if (n < 0) return false;
    out.assign(units.data(), (size_t)n);
    return true;
}

// Last resort for bytes the UTF-8 decoder rejects: each byte becomes the unit of the same value,
// up to the first zero byte.
static std::wstring BytesAsUnits(const BYTE* bytes, UINT count) {
    std::wstring text;
    for (UINT i = 0; i < count && bytes[i] != 0; ++i) text.push_back((wchar_t)bytes[i]);
    return text;
}

std::wstring DecodeTextBytes(const BYTE* bytes, UINT count, bool utf8) {
    std::wstring text;
    // The mark wins over the utf8 flag and is not part of the result. Rejected bytes after a mark
    // go to BytesAsUnits, while rejected bytes without one are read as ANSI below.
    if (count > 2 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        if (!Utf8ToWide(bytes + 3, count - 3, text)) text = BytesAsUnits(bytes + 3, count - 3);
        return text;
    }
    if (utf8 && Utf8ToWide(bytes, count, text)) return text;
    return AnsiToWide(bytes, count);
}

static std::string WideTo(UINT codePage, const wchar_t* text, size_t units) {
    if (units == 0) return std::string();
    // The Win32 call takes its length as an int, so a larger count would turn negative or be cut
    // by the cast.
    if (units > INT_MAX) throw CFileException(E_INVALIDARG);
    int bytes = WideCharToMultiByte(codePage, 0, text, (int)units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) throw CFileException(E_INVALIDARG);
    std::string out((size_t)bytes, '\0');
    WideCharToMultiByte(codePage, 0, text, (int)units, &out[0], bytes, nullptr, nullptr);
    return out;
}

// A null text encodes as an empty string, which the counted writers store as a zero count with no
// bytes after it.
std::string EncodeText(const wchar_t* text, int encoding) {
    if (!text) return std::string();
    size_t units = wcslen(text);
    if (encoding == TextUtf8) return WideTo(CP_UTF8, text, units);
    if (encoding == TextUtf8WithMarkWhenWide) {
        bool wide = false;
        // One unit of 256 or more decides for the whole text: 0x00E9 alone stays ANSI, but adding
        // 0x0416 switches everything to marked UTF-8.
        for (size_t i = 0; i < units && !wide; ++i) wide = text[i] >= 256;
        if (wide) return std::string("\xEF\xBB\xBF") + WideTo(CP_UTF8, text, units);
    }
    return WideTo(CP_THREAD_ACP, text, units);
}

// ---------------------------------------------------------------- CFileDataIO

bool CFileDataIO::ReadExact(void* buffer, UINT count) { return Read(buffer, count) == count; }

BYTE CFileDataIO::ReadUInt8() {
    BYTE v = 0;
    // The failure value can also be a stored value, so a caller that must tell them apart has to
    // check position and length. The 16-bit reader fails with 0, the other widths with all bits
    // set.
    return ReadExact(&v, 1) ? v : 0xFF;
}
WORD CFileDataIO::ReadUInt16() {
    WORD v = 0;
    return ReadExact(&v, 2) ? v : 0;
}
DWORD CFileDataIO::ReadUInt32() {
    DWORD v = 0;
    return ReadExact(&v, 4) ? v : 0xFFFFFFFFu;
}
ULONGLONG CFileDataIO::ReadUInt64() {
    ULONGLONG v = 0;
    return ReadExact(&v, 8) ? v : ~0ull;
}
bool CFileDataIO::ReadHash20(BYTE* digest) { return ReadExact(digest, 20); }
bool CFileDataIO::ReadHash16(BYTE* digest) { return ReadExact(digest, 16); }

// Up to 1024 bytes go through the stack buffer and longer texts through the heap. Whatever Read
// delivers is decoded, so a short read from a file gives a shortened text rather than an error.
std::wstring CFileDataIO::ReadString(UINT byteCount, bool utf8) {
    BYTE small[1024];
    std::vector<BYTE> large;
    BYTE* bytes = small;
    if (byteCount > sizeof(small)) {
        try {
            large.resize(byteCount);
        } catch (const std::bad_alloc&) {
            throw CFileException(E_OUTOFMEMORY);
        }
        bytes = large.data();
    }
    UINT got = Read(bytes, byteCount);
    return DecodeTextBytes(bytes, got, utf8);
}

std::wstring CFileDataIO::ReadStringU16(bool utf8) {
    WORD count = 0;
    if (!ReadExact(&count, 2)) return std::wstring();
    return ReadString(count, utf8);
}

std::wstring CFileDataIO::ReadUtf8StringU16() {
    WORD count = 0;
    if (!ReadExact(&count, 2)) return std::wstring();
    std::vector<BYTE> bytes(count);
    UINT got = Read(bytes.data(), count);
    const BYTE* p = bytes.data();
    if (got > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        p += 3;
        got -= 3;
    }
    std::wstring text;
    if (!Utf8ToWide(p, got, text)) text = BytesAsUnits(p, got);
    return text;
}

bool CFileDataIO::WriteUInt8(BYTE value) { return WriteAll(&value, 1); }
bool CFileDataIO::WriteUInt16(WORD value) { return WriteAll(&value, 2); }
bool CFileDataIO::WriteUInt32(DWORD value) { return WriteAll(&value, 4); }
bool CFileDataIO::WriteUInt64(ULONGLONG value) { return WriteAll(&value, 8); }
bool CFileDataIO::WriteHash16(const BYTE* digest) { return WriteAll(digest, 16); }
bool CFileDataIO::WriteHash20(const BYTE* digest) { return WriteAll(digest, 20); }

// Texts too long for a 16-bit count are cut to what the count can say.
static bool WriteCounted16(CFileDataIO& io, const std::string& bytes) {
    WORD count = bytes.size() > 0xFFFF ? 0xFFFF : (WORD)bytes.size();
    // A zero count skips Write, and a short write of the bytes makes the whole call false although
    // the count is already in the stream.
    return io.WriteUInt16(count) && (count == 0 || io.Write(bytes.data(), count) == count);
}
static bool WriteCounted32(CFileDataIO& io, const std::string& bytes) {
    if (bytes.size() > 0xFFFFFFFFu) throw CFileException(E_INVALIDARG);
    DWORD count = (DWORD)bytes.size();
    return io.WriteUInt32(count) && (count == 0 || io.Write(bytes.data(), count) == count);
}

bool CFileDataIO::WriteStringU16(const char* text) {
    return WriteCounted16(*this, text ? std::string(text) : std::string());
}
bool CFileDataIO::WriteStringU16(const wchar_t* text, int encoding) {
    return WriteCounted16(*this, EncodeText(text, encoding));
}
bool CFileDataIO::WriteStringU32(const char* text) {
    return WriteCounted32(*this, text ? std::string(text) : std::string());
}
bool CFileDataIO::WriteStringU32(const wchar_t* text, int encoding) {
    return WriteCounted32(*this, EncodeText(text, encoding));
}

// ---------------------------------------------------------------- CFileBase

CFileBase::~CFileBase() { Close(); }

bool CFileBase::Open(const wchar_t* name, DWORD disposition, DWORD share, DWORD access) {
    // The previous file is closed before anything can fail, so after a false result the object is
    // closed and has no name.
    Close();
    if (!name) return false;
    m_file = CreateFileW(name, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE) return false;
    m_name = name;
    return true;
}

bool CFileBase::CreateOrOpen(const wchar_t* name) {
    // An existing file keeps its contents and may be shared with other readers and writers. A new
    // one is opened with share mode 0, which keeps others out until it is closed.
    if (FileExists(name))
        return Open(name, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ | GENERIC_WRITE);
    return Open(name, CREATE_ALWAYS, 0, GENERIC_READ | GENERIC_WRITE);
}

void CFileBase::Close() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    // Resetting the handle makes a second Close harmless, which matters because both Open and the
    // destructor call it.
    m_file = INVALID_HANDLE_VALUE;
    m_name.clear();
}

ULONGLONG CFileBase::GetFileLength() const {
    LARGE_INTEGER size;
    // All bits set reports a closed file or a failed query, since 0 is a valid length.
    if (m_file == INVALID_HANDLE_VALUE || !GetFileSizeEx(m_file, &size)) return ~0ull;
    return (ULONGLONG)size.QuadPart;
}

bool CFileBase::SetLength(ULONGLONG length) {
    if (m_file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER to;
    to.QuadPart = (LONGLONG)length;
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to move first and stays
    // at the new end afterwards.
    return SetFilePointerEx(m_file, to, nullptr, FILE_BEGIN) && SetEndOfFile(m_file);
}

bool CFileBase::Flush() { return m_file != INVALID_HANDLE_VALUE && FlushFileBuffers(m_file); }

bool CFileBase::FileExists(const wchar_t* name) { return name && GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES; }

// ---------------------------------------------------------------- CMemFileBase

CMemFileBase::~CMemFileBase() {
    if (m_ownsBuffer && m_buffer) Free(m_buffer);
}

// Uses the caller's block without taking ownership. With growStep 0 the block counts as finished
// data of size bytes; otherwise it is empty room, so size 100 gives length 0 and capacity 100. A
// null block with a nonzero size leaves the stream unchanged.
void CMemFileBase::Attach(BYTE* buffer, UINT size, UINT growStep) {
    if (!buffer && size != 0) return;
    if (m_ownsBuffer && m_buffer) Free(m_buffer);
    m_buffer = buffer;
    m_position = 0;
    m_capacity = size;
    m_length = growStep == 0 ? size : 0;
    m_growStep = growStep;
    m_ownsBuffer = false;
}

// Hands the block to the caller and leaves an empty stream, so the destructor has nothing to free.
BYTE* CMemFileBase::Detach() {
    BYTE* buffer = m_buffer;
    m_buffer = nullptr;
    m_position = m_capacity = m_length = 0;
    return buffer;
}

UINT CMemFileBase::ReadBytes(void* p, UINT n) {
    if (n == 0 || !p || m_position >= m_length) return 0;
    // Delivers what is left when n asks for more: at position 8 of length 10, a request for 5
    // returns 2.
    UINT count = m_length - m_position < n ? m_length - m_position : n;
    Copy(p, m_buffer + m_position, count);
    m_position += count;
    return count;
}

UINT CMemFileBase::WriteBytes(const void* p, UINT n) {
    if (n == 0 || !p || m_position > UINT_MAX - n) return 0;
    UINT end = m_position + n;
    if (end > m_capacity && !Grow(end)) return 0;  // never past the buffer
    Copy(m_buffer + m_position, p, n);
    m_position = end;
    if (end > m_length) m_length = end;
    return n;
}

BYTE* CMemFileBase::Allocate(SIZE_T size) { return static_cast<BYTE*>(rtlAllocate(size)); }
BYTE* CMemFileBase::Reallocate(BYTE* buffer, SIZE_T size) {
    return static_cast<BYTE*>(buffer ? rtlReAllocate(buffer, size) : rtlAllocate(size));
}
void CMemFileBase::Copy(void* destination, const void* source, SIZE_T count) { memmove(destination, source, count); }
void CMemFileBase::Free(BYTE* buffer) { rtlFree(buffer); }

bool CMemFileBase::Grow(UINT needed) {
    if (m_capacity >= needed) return true;
    // An attached block belongs to the caller and is not reallocated, and a step of 0 means a
    // fixed size.
    if (m_growStep == 0 || (!m_ownsBuffer && m_buffer)) return false;
    // A 64-bit sum cannot wrap while whole steps are added. From 1024 with a step of 1024, a need
    // of 2500 gives 3072.
    ULONGLONG capacity = m_capacity;
    while (capacity < needed) capacity += m_growStep;
    if (capacity > UINT_MAX) capacity = UINT_MAX;
    BYTE* grown = Reallocate(m_buffer, (SIZE_T)capacity);
    // The members change only after success, so a failed growth leaves buffer and capacity as they
    // were.
    if (!grown) return false;
    m_buffer = grown;
    m_capacity = (UINT)capacity;
    m_ownsBuffer = true;
    return true;
}

// ---------------------------------------------------------------- CSafeFile

UINT CSafeFile::Read(void* buffer, UINT count) {
    DWORD got = 0;
    if (!IsOpen() || !ReadFile(m_file, buffer, count, &got, nullptr)) return 0;
    return got;
}

UINT CSafeFile::Write(const void* buffer, UINT count) {
    DWORD put = 0;
    if (!IsOpen() || !WriteFile(m_file, buffer, count, &put, nullptr)) return 0;
    return put;
}

// Returns the new absolute position, or 0 on failure, which looks the same as a seek to the start.
// An unknown origin counts as the start.
ULONGLONG CSafeFile::Seek(LONGLONG offset, UINT origin) {
    LARGE_INTEGER to, now;
    to.QuadPart = offset;
    DWORD method = origin == SeekCurrent ? FILE_CURRENT : origin == SeekEnd ? FILE_END : FILE_BEGIN;
    if (!IsOpen() || !SetFilePointerEx(m_file, to, &now, method)) return 0;
    return (ULONGLONG)now.QuadPart;
}

ULONGLONG CSafeFile::GetPosition() { return Seek(0, SeekCurrent); }

// ---------------------------------------------------------------- CSafeMemFile

UINT CSafeMemFile::Read(void* buffer, UINT count) {
    // All or nothing, unlike ReadBytes: a request beyond the end returns 0 and does not move the
    // position. The first test guards the unsigned subtraction, since Seek can put the position
    // past the length.
    if (m_position > m_length || m_length - m_position < count) return 0;
    return ReadBytes(buffer, count);
}

UINT CSafeMemFile::Write(const void* buffer, UINT count) { return WriteBytes(buffer, count); }

ULONGLONG CSafeMemFile::Seek(LONGLONG offset, UINT origin) {
    LONGLONG target;
    switch (origin) {
        case SeekBegin:
            target = offset;
            break;
        case SeekCurrent:
            target = (LONGLONG)m_position + offset;
            break;
        case SeekEnd:
            if (offset > 0) return 0;
            target = (LONGLONG)m_length + offset;
            break;
        default:
            return 0;
    }
    if (target < 0 || target > (LONGLONG)UINT_MAX) return 0;
    if ((ULONGLONG)target > m_capacity && !Grow((UINT)target)) return 0;
    m_position = (UINT)target;
    return m_position;
}

template <typename T>
static bool PeekValue(CSafeMemFile& f, UINT pos, UINT len, const BYTE* buf, T& v) {
    if (pos > len || len - pos < sizeof(T)) return false;
    memcpy(&v, buf + pos, sizeof(T));
    return true;
}

// This and the next readers override the base versions for speed of access only in path, not in
// result: they return the same failure values and leave the position alone on failure.
BYTE CSafeMemFile::ReadUInt8() {
    BYTE v;
    if (!PeekValue(*this, m_position, m_length, m_buffer, v)) return 0xFF;
    m_position += 1;
    return v;
}
WORD CSafeMemFile::ReadUInt16() {
    WORD v;
    if (!PeekValue(*this, m_position, m_length, m_buffer, v)) return 0;
    m_position += 2;
    return v;
}
DWORD CSafeMemFile::ReadUInt32() {
    DWORD v;
    if (!PeekValue(*this, m_position, m_length, m_buffer, v)) return 0xFFFFFFFFu;
    m_position += 4;
    return v;
}
ULONGLONG CSafeMemFile::ReadUInt64() {
    ULONGLONG v;
    if (!PeekValue(*this, m_position, m_length, m_buffer, v)) return ~0ull;
    m_position += 8;
    return v;
}
bool CSafeMemFile::ReadHash16(BYTE* digest) {
    if (m_position > m_length || m_length - m_position < 16) return false;
    memcpy(digest, m_buffer + m_position, 16);
    m_position += 16;
    return true;
}

}  // namespace brannock
