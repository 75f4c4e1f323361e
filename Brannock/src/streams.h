// Typed little-endian streams over Win32 files and memory blocks.
#pragma once
#include <windows.h>
#include <string>

namespace brannock {

// Raised for failed text conversions and allocations.
class CFileException {
public:
    // Carries the HRESULT to the catcher; the class does not derive from std::exception, so a
    // handler for that type will not catch it.
    explicit CFileException(HRESULT hr) : m_hr(hr) {}
    HRESULT Error() const { return m_hr; }

private:
    HRESULT m_hr;
};

// These values match FILE_BEGIN, FILE_CURRENT and FILE_END, but CSafeFile still maps them one by
// one, and CSafeMemFile rejects others.
enum SeekOrigin : UINT { SeekBegin = 0, SeekCurrent = 1, SeekEnd = 2 };

// Text encodings accepted by the writers of length-prefixed UTF-16 texts.
enum TextEncoding : int {
    TextAnsi = 0,
    TextUtf8WithMarkWhenWide = 1,  // mark + UTF-8 when a unit is 256 or more, ANSI otherwise
    TextUtf8 = 2,                  // UTF-8 without a mark
};

// Typed reads and writes on top of five raw operations.
class CFileDataIO {
public:
    virtual ~CFileDataIO() = default;
    // Returns the number of bytes delivered. CSafeFile may return fewer than asked, while
    // CSafeMemFile returns count or 0.
    virtual UINT Read(void* buffer, UINT count) = 0;
    virtual UINT Write(const void* buffer, UINT count) = 0;
    virtual ULONGLONG Seek(LONGLONG offset, UINT origin) = 0;
    virtual ULONGLONG GetPosition() = 0;
    virtual ULONGLONG GetLength() = 0;

    // The integer readers have no separate error result: 8, 32 and 64 bits fail with all bits set,
    // 16 bits with 0.
    virtual BYTE ReadUInt8();
    virtual WORD ReadUInt16();
    virtual DWORD ReadUInt32();
    virtual ULONGLONG ReadUInt64();
    virtual bool ReadHash20(BYTE* digest);
    virtual bool ReadHash16(BYTE* digest);
    // byteCount is in bytes as stored, not in characters.
    virtual std::wstring ReadString(UINT byteCount, bool utf8);
    virtual std::wstring ReadStringU16(bool utf8);
    virtual std::wstring ReadUtf8StringU16();

    virtual bool WriteUInt8(BYTE value);
    virtual bool WriteUInt16(WORD value);
    virtual bool WriteUInt32(DWORD value);
    virtual bool WriteUInt64(ULONGLONG value);
    virtual bool WriteHash16(const BYTE* digest);
    virtual bool WriteHash20(const BYTE* digest);
    // Narrow text is stored byte for byte with no conversion; the wide overload encodes first.
    virtual bool WriteStringU16(const char* text);
    virtual bool WriteStringU16(const wchar_t* text, int encoding);
    virtual bool WriteStringU32(const char* text);
    virtual bool WriteStringU32(const wchar_t* text, int encoding);

protected:
    // Reads exactly count bytes or reports false; used by the typed readers.
    virtual bool ReadExact(void* buffer, UINT count);
    // Treats a partial write as failure, but the bytes already written stay in the stream.
    bool WriteAll(const void* buffer, UINT count) { return Write(buffer, count) == count; }
};

// Decodes text bytes: a leading EF BB BF, or utf8 set, selects UTF-8; otherwise ANSI.
std::wstring DecodeTextBytes(const BYTE* bytes, UINT count, bool utf8);
// Encodes text for the length-prefixed writers.
std::string EncodeText(const wchar_t* text, int encoding);

// Owns one Win32 file handle and closes it on destruction. Copying is disabled because two objects
// would close the same handle.
class CFileBase {
public:
    CFileBase() = default;
    virtual ~CFileBase();
    CFileBase(const CFileBase&) = delete;
    CFileBase& operator=(const CFileBase&) = delete;

    bool Open(const wchar_t* name, DWORD disposition, DWORD share, DWORD access);
    bool CreateOrOpen(const wchar_t* name);
    void Close();
    ULONGLONG GetFileLength() const;
    bool SetLength(ULONGLONG length);
    bool Flush();
    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }
    // The handle stays owned by this object and is invalid after Close or the next Open.
    HANDLE Handle() const { return m_file; }
    const std::wstring& Name() const { return m_name; }
    static bool FileExists(const wchar_t* name);

protected:
    // INVALID_HANDLE_VALUE is the one sign of a closed file, and IsOpen and Close rely on it.
    HANDLE m_file = INVALID_HANDLE_VALUE;
    std::wstring m_name;
};

// Keeps a memory block with a position, a length of valid data and a capacity. The length does not
// exceed the capacity, but the position may lie beyond the length after a seek.
class CMemFileBase {
public:
    explicit CMemFileBase(UINT growStep = 1024) : m_growStep(growStep) {}
    virtual ~CMemFileBase();
    CMemFileBase(const CMemFileBase&) = delete;
    CMemFileBase& operator=(const CMemFileBase&) = delete;

    // The caller keeps ownership and must keep the block alive while it is attached.
    void Attach(BYTE* buffer, UINT size, UINT growStep);
    // After this the caller is responsible for the returned block, which is null if nothing was
    // stored.
    BYTE* Detach();
    UINT ReadBytes(void* p, UINT n);
    UINT WriteBytes(const void* p, UINT n);

    UINT Position() const { return m_position; }
    UINT Capacity() const { return m_capacity; }
    UINT Length() const { return m_length; }
    const BYTE* Buffer() const { return m_buffer; }

protected:
    virtual BYTE* Allocate(SIZE_T size);
    virtual BYTE* Reallocate(BYTE* buffer, SIZE_T size);
    virtual void Copy(void* destination, const void* source, SIZE_T count);
    virtual void Free(BYTE* buffer);
    virtual bool Grow(UINT needed);

    // Bytes added per growth step; 0 forbids growth.
    UINT m_growStep;
    UINT m_position = 0;
    UINT m_capacity = 0;
    UINT m_length = 0;
    BYTE* m_buffer = nullptr;
    // Decides whether the destructor and Attach free the block. Attach clears it and a successful
    // Grow sets it.
    bool m_ownsBuffer = true;
};

// File stream: CFileBase supplies the handle and its lifetime, CFileDataIO the typed layer.
// Opening comes first, since reads and writes on a closed file return 0.
class CSafeFile : public CFileBase, public CFileDataIO {
public:
    UINT Read(void* buffer, UINT count) override;
    UINT Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT origin) override;
    ULONGLONG GetPosition() override;
    ULONGLONG GetLength() override { return GetFileLength(); }
};

// Memory stream that needs no opening: the first write allocates the block through Grow.
class CSafeMemFile : public CMemFileBase, public CFileDataIO {
public:
    explicit CSafeMemFile(UINT growStep = 1024) : CMemFileBase(growStep) {}
    UINT Read(void* buffer, UINT count) override;
    UINT Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT origin) override;
    ULONGLONG GetPosition() override { return m_position; }
    ULONGLONG GetLength() override { return m_length; }

    // Only these readers bypass Read; strings and 20-byte hashes still go through the base class.
    BYTE ReadUInt8() override;
    WORD ReadUInt16() override;
    DWORD ReadUInt32() override;
    ULONGLONG ReadUInt64() override;
    bool ReadHash16(BYTE* digest) override;
};

}  // namespace brannock
