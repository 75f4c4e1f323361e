// filetrace.db: the engines and traced files with their results, as lists of tagged values
// behind a format mark and an MD5 over the body.
//
//   0   mark 14          1  MD5 of bytes 17..end     17  header (29 bytes, version 2)
//   46  "antieng" descriptor                         71  "cloudtk" descriptor
//   96  engine records, then the track-item records
#include "sched_internal.h"
#include "tagged_value.h"
#include <new>
#include <array>
#include <vector>

namespace brannock {
namespace {

const BYTE kFormatMark = 14;
const UINT kBodyOffset = 17;
const UINT kHeaderSize = 29;
const UINT kVersionOffset = kBodyOffset + 12;
const BYTE kFormatVersion = 2;
const UINT kEngineDescriptorOffset = 46;
const UINT kTrackDescriptorOffset = 71;
const UINT kDescriptorSize = 25;
const UINT kFirstRecordOffset = 96;
const UINT kMapStep = 10 * 1024 * 1024;  // the view starts at 10 MiB and grows in such steps
const UINT kEngineTags = 10;
const UINT kTrackTags = 30;
const UINT kResultTags = 3;
const ULONG kMaxResultsPerFile = 100;
// The smallest records the format allows (every tag has at least a 2-byte head).
const UINT kMinEngineRecord = 4 + kEngineTags * 2;
const UINT kMinTrackRecord = 12 + kTrackTags * 2;
const UINT kMinResultRecord = 4 + kResultTags * 2;

// A memory stream laid over a read-write mapping of a file, growing the mapping as needed.
class CMappedFileStream : public CSafeMemFile {
public:
    explicit CMappedFileStream(HANDLE file) : CSafeMemFile(kMapStep), m_file(file) {}
    ~CMappedFileStream() override { Unmap(); }
    bool Start(ULONGLONG estimate) { return Grow(estimate > kMapStep && estimate < 0xF0000000ull ? (UINT)estimate : kMapStep); }
    void Unmap() {
        if (m_buffer) UnmapViewOfFile(m_buffer);
        if (m_mapping) CloseHandle(m_mapping);
        m_buffer = nullptr;
        m_mapping = nullptr;
    }

protected:
    BYTE* Allocate(SIZE_T) override { return nullptr; }
    BYTE* Reallocate(BYTE*, SIZE_T) override { return nullptr; }
    void Free(BYTE*) override {}
    bool Grow(UINT needed) override {
        if (m_buffer && m_capacity >= needed) return true;
        ULONGLONG capacity = m_capacity;
        while (capacity < needed) capacity += kMapStep;
        if (capacity > 0xFFFFFFFFull) return false;
        Unmap();
        m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READWRITE, 0, (DWORD)capacity, nullptr);
        if (m_mapping) m_buffer = static_cast<BYTE*>(MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!m_buffer) {
            Unmap();
            m_capacity = 0;
            return false;
        }
        m_capacity = (UINT)capacity;
        m_ownsBuffer = false;
        return true;
    }

private:
    HANDLE m_file;
    HANDLE m_mapping = nullptr;
};

// ---------------------------------------------------------------- writing

struct Writer {
    CFileDataIO& io;
    bool ok = true;
    void Text(BYTE id, PMX_STRING s) { ok = ok && CTaggedValue::WriteText(io, id, s ? s->Buffer : L"", MX_STRING_CCH(s)); }
    void Int(BYTE id, ULONGLONG v) { ok = ok && CTaggedValue::WriteInteger(io, id, v, false); }
    void Int64(BYTE id, ULONGLONG v) { ok = ok && CTaggedValue::WriteInteger(io, id, v, true); }
    void Hash(BYTE id, const BYTE* md5) { ok = ok && CTaggedValue::WriteHash(io, id, md5); }
    void Blob(BYTE id, const BYTE* data, UINT n) { ok = ok && CTaggedValue::WriteBlob(io, id, data, n); }
    void U32(DWORD v) { ok = ok && io.WriteUInt32(v); }
};

void WriteDescriptor(CFileDataIO& io, bool& ok, UINT at, const char* name, DWORD dataOffset, DWORD count) {
    char padded[9] = {};
    strncpy(padded, name, sizeof(padded) - 1);
    ok = ok && io.Seek(at, SeekBegin) == at && io.WriteUInt32(kDescriptorSize) && io.Write(padded, 9) == 9 &&
         io.WriteUInt32(dataOffset) && io.WriteUInt32(0) && io.WriteUInt32(count);
}

void WriteEngine(Writer& w, CloudsecAntiItem* e) {
    w.U32(kEngineTags);
    w.Text(1, e->EngineName);
    w.Text(2, e->Text2);
    w.Text(3, e->Country);
    w.Text(4, e->Text4);
    w.Text(5, e->EngineVersion);
    w.Text(6, e->DatabaseVersion);
    w.Int(7, e->Value);
    w.Int64(8, e->DatabaseTime);
    w.Int64(9, e->LastUpdateTime);
    w.Int64(10, e->Value3);
}

void WriteTrackItem(Writer& w, CloudsecTrackItem* t) {
    // Fields change on the network thread: read them, and the result list, under the item lock.
    cloudsecLockItemsShared();
    CloudsecTrackItem copy = *t;
    PMX_LIST results = t->Results ? (PMX_LIST)ObrtlReferenceObject(t->Results) : nullptr;
    cloudsecUnlockItemsShared();

    w.U32(0);
    w.U32(0);
    w.U32(kTrackTags);
    w.Text(1, copy.Path);
    w.Hash(2, copy.Md5);
    w.Blob(3, copy.Digest2, 20);
    w.Int(4, copy.IsExe);
    w.Int(5, copy.InUse);
    w.Int(6, copy.Asked);
    w.Text(7, copy.BaseName);
    w.Int(8, copy.Kind);
    w.Int64(9, copy.Size);
    w.Text(10, copy.Machine);
    w.Text(11, copy.Subsystem);
    w.Int64(12, copy.Checksum);
    w.Int(13, 0);
    w.Int64(14, copy.LastWriteTime);
    w.Int64(15, copy.ImageTimeStamp);
    w.Int(16, copy.State);
    w.Int64(17, copy.LastSendTime);
    w.Int(18, copy.Sends);
    w.Int(19, (DWORD)copy.VelloxIndex);
    w.Int(20, (DWORD)copy.Ownership);
    const CloudsecServerCounts& counts = copy.Counts;
    w.Int(21, counts.Md5Reports);
    w.Int(22, counts.Md5ReportsHere);
    w.Int(23, counts.TotalUsers);
    w.Int(24, counts.SameFileUsers);
    w.Int(25, counts.SameNameUsers);
    w.Int(26, counts.SameNameSameFileUsers);
    w.Int(27, copy.HasResults);
    w.Int64(28, copy.LastQueryTime);
    w.Int(29, (DWORD)copy.Suspicion);
    ULONG count = results ? results->Count : 0;
    w.Int(30, count);
    for (ULONG i = 0; i < count; ++i) {
        auto r = static_cast<CloudsecResultItem*>(results->Items[i]);
        w.U32(kResultTags);
        w.Text(1, r->Engine ? r->Engine->EngineName : nullptr);
        w.Text(2, r->ResultText);
        w.Int64(3, r->Time);
    }
    if (results) ObrtlDereferenceObject(results);
}

void ReleaseAll(PMX_LIST list) {
    if (!list) return;
    for (ULONG i = 0; i < list->Count; ++i) ObrtlDereferenceObject(list->Items[i]);
    ObrtlDereferenceObject(list);
}

bool WriteDatabase(CMappedFileStream& io, PMX_LIST engines, PMX_LIST items, UINT* end) {
    Writer w{io};
    BYTE header[kHeaderSize] = {};
    header[12] = kFormatVersion;
    header[25] = 2;
    w.ok = io.Seek(kBodyOffset, SeekBegin) == kBodyOffset && io.Write(header, kHeaderSize) == kHeaderSize &&
           io.Seek(kFirstRecordOffset, SeekBegin) == kFirstRecordOffset;
    for (ULONG i = 0; w.ok && i < engines->Count; ++i) WriteEngine(w, static_cast<CloudsecAntiItem*>(engines->Items[i]));
    UINT trackOffset = (UINT)io.GetPosition();
    for (ULONG i = 0; w.ok && i < items->Count; ++i) WriteTrackItem(w, static_cast<CloudsecTrackItem*>(items->Items[i]));
    *end = (UINT)io.GetPosition();
    // Descriptors last, so their counts are the records really written.
    WriteDescriptor(io, w.ok, kEngineDescriptorOffset, "antieng", kFirstRecordOffset, engines->Count);
    WriteDescriptor(io, w.ok, kTrackDescriptorOffset, "cloudtk", trackOffset, items->Count);
    if (!w.ok) return false;
    BYTE digest[16];
    if (!MiscRtlBuildMd5raw(io.Buffer() + kBodyOffset, *end - kBodyOffset, digest)) return false;
    return io.Seek(0, SeekBegin) == 0 && io.WriteUInt8(kFormatMark) && io.WriteHash16(digest);
}

// About what the records will take, so that the view rarely has to grow.
ULONGLONG EstimateSize(PMX_LIST items) {
    ULONGLONG bytes = kFirstRecordOffset + 64 * 1024;
    for (ULONG i = 0; i < items->Count; ++i) {
        auto t = static_cast<CloudsecTrackItem*>(items->Items[i]);
        bytes += 400 + 2 * (ULONGLONG)MX_STRING_CCH(t->Path);
        if (PMX_LIST r = t->Results) bytes += 96 * (ULONGLONG)r->Count;
    }
    return bytes;
}

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// ---------------------------------------------------------------- reading

template <UINT Ids> struct RecordTags {
    std::array<CTaggedValue, Ids + 1> byId;
    const CTaggedValue* Get(UINT id, BYTE type) const {
        if (id >= byId.size() || byId[id].Id() != id || byId[id].Type() != type) return nullptr;
        return &byId[id];
    }
    PMX_STRING Text(UINT id) const {
        const CTaggedValue* t = Get(id, TagText);
        return t ? rtlCreateString(t->TextValue().c_str()) : nullptr;
    }
    DWORD U32(UINT id) const {
        const CTaggedValue* t = Get(id, TagUInt32);
        return t ? (DWORD)t->IntValue() : 0;
    }
    ULONGLONG U64(UINT id) const {
        if (const CTaggedValue* t = Get(id, TagUInt64)) return t->IntValue();
        return U32(id);
    }
};

ULONGLONG Remaining(CFileDataIO& io) {
    ULONGLONG length = io.GetLength(), position = io.GetPosition();
    return position < length ? length - position : 0;
}

// Reads count tags into the record; false when the stream ends or a tag cannot be read.
template <UINT Ids> bool ReadTags(CFileDataIO& io, DWORD count, RecordTags<Ids>& tags) {
    if (count > Remaining(io) / 2) return false;
    for (DWORD i = 0; i < count; ++i) {
        CTaggedValue tag;
        if (!tag.ReadFrom(io)) return false;
        if (tag.Id() != 0 && tag.Id() < tags.byId.size()) tags.byId[tag.Id()] = std::move(tag);
    }
    return true;
}

bool ReadCount(CFileDataIO& io, DWORD* count) {
    if (Remaining(io) < 4) return false;
    *count = io.ReadUInt32();
    return true;
}

bool LoadEngine(CFileDataIO& io) {
    DWORD count;
    RecordTags<kEngineTags> tags;
    if (!ReadCount(io, &count) || !ReadTags(io, count, tags)) return false;
    CloudsecAntiItem* e = cloudsecNewEngine();
    if (!e) return false;
    e->EngineName = tags.Text(1);
    e->Text2 = tags.Text(2);
    e->Country = tags.Text(3);
    e->Text4 = tags.Text(4);
    e->EngineVersion = tags.Text(5);
    e->DatabaseVersion = tags.Text(6);
    e->Value = tags.U32(7);
    e->DatabaseTime = tags.U64(8);
    e->LastUpdateTime = tags.U64(9);
    e->Value3 = tags.U64(10);
    if (e->EngineName && e->EngineName->Length) cloudsecAddEngine(e);
    ObrtlDereferenceObject(e);
    return true;
}

// The engines by folded name while a load runs (the load runs on one thread).
PMX_LIST g_loadEngines;

CloudsecAntiItem* LoadedEngine(const std::wstring& name) {
    if (!g_loadEngines) return cloudsecFindEngine(name.c_str());
    for (ULONG i = 0; i < g_loadEngines->Count; ++i) {
        auto e = static_cast<CloudsecAntiItem*>(g_loadEngines->Items[i]);
        if (cloudsecFoldedEquals(rtlGetStringOrEmpty(e->EngineName), name.c_str())) return (CloudsecAntiItem*)ObrtlReferenceObject(e);
    }
    return nullptr;
}

bool LoadTrackItem(CFileDataIO& io) {
    DWORD skip1, skip2, count;
    RecordTags<kTrackTags> tags;
    if (!ReadCount(io, &skip1) || !ReadCount(io, &skip2) || !ReadCount(io, &count) || !ReadTags(io, count, tags)) return false;
    DWORD resultCount = tags.U32(30);
    if (resultCount > Remaining(io) / kMinResultRecord) return false;

    CloudsecTrackItem* t = cloudsecNewTrackItem();
    if (!t) return false;
    t->Path = tags.Text(1);
    if (const CTaggedValue* md5 = tags.Get(2, TagHash)) memcpy(t->Md5, md5->HashValue(), 16);
    if (const CTaggedValue* d = tags.Get(3, TagBlob)) {
        if (d->BlobLength() == 20) memcpy(t->Digest2, d->BlobValue().data(), 20);
    }
    t->IsExe = (BYTE)tags.U32(4);
    t->InUse = (BYTE)tags.U32(5);
    t->Asked = (BYTE)tags.U32(6);
    t->BaseName = tags.Text(7);
    t->Kind = tags.U32(8);
    t->Size = tags.U64(9);
    t->Machine = tags.Text(10);
    t->Subsystem = tags.Text(11);
    t->Checksum = tags.U64(12);
    t->LastWriteTime = tags.U64(14);
    t->ImageTimeStamp = tags.U64(15);
    t->State = tags.U32(16);
    if (t->State > CLOUDSEC_STATE_UNREADABLE) t->State = CLOUDSEC_STATE_NEW;
    t->LastSendTime = tags.U64(17);
    t->Sends = tags.U32(18);
    UINT32 counters[6];
    for (int i = 0; i < 6; ++i) counters[i] = tags.U32((BYTE)(21 + i));
    cloudsecSetServerCountsLocked(t, counters);
    t->HasResults = tags.U32(27);
    t->LastQueryTime = tags.U64(28);

    bool ok = true;
    PMX_LIST results = resultCount || t->HasResults ? cloudsecNewResultList(resultCount < kMaxResultsPerFile ? resultCount : kMaxResultsPerFile) : nullptr;
    for (DWORD i = 0; i < resultCount; ++i) {
        DWORD n;
        RecordTags<kResultTags> r;
        if (!ReadCount(io, &n) || !ReadTags(io, n, r)) { ok = false; break; }
        if (!results || results->Count >= kMaxResultsPerFile) continue;
        const CTaggedValue* name = r.Get(1, TagText);
        const CTaggedValue* text = r.Get(2, TagText);
        CloudsecAntiItem* engine = name ? LoadedEngine(name->TextValue()) : nullptr;
        if (!engine) continue;  // results of engines no longer known are dropped
        CloudsecResultItem* result = cloudsecNewResult(engine, text ? text->TextValue().c_str() : L"", r.U64(3));
        ObrtlDereferenceObject(engine);
        if (result && !cloudsecAppendResult(results, result)) ObrtlDereferenceObject(result);
    }
    t->Results = results;
    if (ok && t->Path && t->Path->Length) {
        // Version texts come from the file itself, when it is still there.
        if (GetFileAttributesW(t->Path->Buffer) != INVALID_FILE_ATTRIBUTES)
            rtlInitializeImageVersionInfo(&t->VersionInfo, t->Path->Buffer);
        cloudsecInsertLoadedTrackItem(t);
    }
    ObrtlDereferenceObject(t);
    return ok;
}

struct Descriptor {
    DWORD dataOffset = 0;
    DWORD count = 0;
};

Descriptor ReadDescriptor(CSafeMemFile& io, UINT at) {
    Descriptor d;
    BYTE name[9];
    io.Seek(at, SeekBegin);
    io.ReadUInt32();
    io.Read(name, sizeof(name));
    d.dataOffset = io.ReadUInt32();
    io.ReadUInt32();
    d.count = io.ReadUInt32();
    return d;
}

// Loads count records of one set; a record that cannot be read ends the set.
void LoadSet(CSafeMemFile& io, const Descriptor& d, UINT minRecord, bool (*load)(CFileDataIO&)) {
    if (d.dataOffset < kFirstRecordOffset || d.dataOffset > io.GetLength()) return;
    if (io.Seek(d.dataOffset, SeekBegin) != d.dataOffset) return;
    if (d.count > Remaining(io) / minRecord) return;
    for (DWORD i = 0; i < d.count; ++i)
        if (!load(io)) return;
}

bool LoadView(const BYTE* view, ULONGLONG size) {
    if (size < kFirstRecordOffset || size > 0xFFFFFFFFull) return false;
    if (view[0] != kFormatMark || view[kVersionOffset] != kFormatVersion) return false;
    BYTE digest[16];
    if (!MiscRtlBuildMd5raw(view + kBodyOffset, (SIZE_T)size - kBodyOffset, digest) || memcmp(digest, view + 1, 16) != 0) return false;
    CSafeMemFile io(0);
    io.Attach(const_cast<BYTE*>(view), (UINT)size, 0);
    Descriptor engines = ReadDescriptor(io, kEngineDescriptorOffset);
    Descriptor items = ReadDescriptor(io, kTrackDescriptorOffset);
    LoadSet(io, engines, kMinEngineRecord, LoadEngine);
    PMX_LIST known = cloudsecSnapshotEngines();
    g_loadEngines = known;
    struct Restore {
        PMX_LIST known;
        ~Restore() {
            g_loadEngines = nullptr;
            ReleaseAll(known);
        }
    } restore{known};
    LoadSet(io, items, kMinTrackRecord, LoadTrackItem);
    io.Detach();
    return true;
}

} // namespace

bool filetraceSave(PCWSTR path) {
    if (!path || !cloudsecTablesReady()) return false;
    std::wstring target = path;
    std::wstring folder = FolderOf(target);
    if (!folder.empty()) CreateDirectoryW(folder.c_str(), nullptr);
    std::wstring temporary = target + L".tmp";
    PMX_LIST engines = cloudsecSnapshotEngines();
    PMX_LIST items = cloudsecSnapshotTrackItems();
    bool saved = false;
    try {
        CFileBase file;
        if (engines && items && file.Open(temporary.c_str(), CREATE_ALWAYS, 0, GENERIC_READ | GENERIC_WRITE)) {
            UINT end = 0;
            bool written;
            {
                CMappedFileStream io(file.Handle());
                written = io.Start(EstimateSize(items)) && WriteDatabase(io, engines, items, &end);
            }
            written = written && file.SetLength(end) && file.Flush();
            file.Close();
            saved = written && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            if (!saved) DeleteFileW(temporary.c_str());
        }
    } catch (const CFileException&) {
        DeleteFileW(temporary.c_str());
    } catch (const std::bad_alloc&) {
        DeleteFileW(temporary.c_str());
    }
    ReleaseAll(engines);
    ReleaseAll(items);
    return saved;
}

bool filetraceLoad(PCWSTR path) {
    if (!path || !cloudsecTablesReady()) return false;
    CFileBase file;
    if (!file.Open(path, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ)) return false;
    ULONGLONG size = file.GetFileLength();
    if (size < kBodyOffset || size == ~0ull) return false;
    HANDLE mapping = CreateFileMappingW(file.Handle(), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return false;
    const BYTE* view = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    bool loaded = false;
    if (view) {
        try {
            loaded = LoadView(view, size);
        } catch (const CFileException&) {
        } catch (const std::bad_alloc&) {
        }
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return loaded;
}

} // namespace brannock
