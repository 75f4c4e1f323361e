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
const UINT kGrowStep = 1024 * 1024;
const UINT kEngineTags = 10;
const UINT kTrackTags = 30;
const UINT kResultTags = 3;
const ULONG kMaxResultsPerFile = 100;
// The smallest result record the format allows (every tag has at least a 2-byte head).
const UINT kMinResultRecord = 4 + kResultTags * 2;

// The file is built whole in memory, then written at once.
class CImageStream : public CSafeMemFile {
public:
    CImageStream() : CSafeMemFile(kGrowStep) {}
    bool Reserve(ULONGLONG bytes) { return bytes < 0xF0000000ull && Grow((UINT)bytes); }
    // Room for n bytes at the position (the buffer grows as needed); NULL when it cannot grow.
    BYTE* Room(size_t n) {
        if (n > 0xF0000000ull - m_position || !Grow((UINT)(m_position + n))) return nullptr;
        return m_buffer + m_position;
    }
    // What was put into the room, up to end, becomes part of the stream.
    void Commit(const BYTE* end) {
        m_position = (UINT)(end - m_buffer);
        if (m_position > m_length) m_length = m_position;
    }
};

// ---------------------------------------------------------------- writing

// Puts each record straight into the image, in room reserved for the whole record.
class Writer {
public:
    explicit Writer(CImageStream& io) : m_io(io) {}
    bool ok = true;
    static size_t TextRoom(PMX_STRING s) { return CTaggedValue::TextRoom(MX_STRING_CCH(s)); }
    bool Begin(size_t room) {
        m_p = ok ? m_io.Room(room) : nullptr;
        ok = m_p != nullptr;
        return ok;
    }
    void End() { m_io.Commit(m_p); }
    void Text(BYTE id, PMX_STRING s) { m_p = CTaggedValue::PutText(m_p, id, s ? s->Buffer : L"", MX_STRING_CCH(s)); }
    void Int(BYTE id, ULONGLONG v) { m_p = CTaggedValue::PutInteger(m_p, id, v, false); }
    void Int64(BYTE id, ULONGLONG v) { m_p = CTaggedValue::PutInteger(m_p, id, v, true); }
    void Hash(BYTE id, const BYTE* md5) { m_p = CTaggedValue::PutHash(m_p, id, md5); }
    void Blob(BYTE id, const BYTE* data, UINT n) { m_p = CTaggedValue::PutBlob(m_p, id, data, n); }
    void U32(DWORD v) {
        memcpy(m_p, &v, 4);
        m_p += 4;
    }

private:
    CImageStream& m_io;
    BYTE* m_p = nullptr;
};

void WriteDescriptor(CFileDataIO& io, bool& ok, UINT at, const char* name, DWORD dataOffset, DWORD count) {
    char padded[9] = {};
    strncpy(padded, name, sizeof(padded) - 1);
    ok = ok && io.Seek(at, SeekBegin) == at && io.WriteUInt32(kDescriptorSize) && io.Write(padded, 9) == 9 &&
         io.WriteUInt32(dataOffset) && io.WriteUInt32(0) && io.WriteUInt32(count);
}

void WriteEngine(Writer& w, CloudsecAntiItem* e) {
    PMX_STRING texts[] = {e->EngineName, e->Text2, e->Country, e->Text4, e->EngineVersion, e->DatabaseVersion};
    size_t room = 4 + 4 * CTaggedValue::kIntegerRoom;
    for (PMX_STRING t : texts) room += Writer::TextRoom(t);
    if (!w.Begin(room)) return;
    w.U32(kEngineTags);
    for (BYTE id = 1; id <= 6; ++id) w.Text(id, texts[id - 1]);
    w.Int(7, e->Value);
    w.Int64(8, e->DatabaseTime);
    w.Int64(9, e->LastUpdateTime);
    w.Int64(10, e->Value3);
    w.End();
}

void WriteTrackItem(Writer& w, CloudsecTrackItem* t) {
    // Fields change on the network thread: read them, and the result list, under the item lock.
    cloudsecLockItemsShared();
    CloudsecTrackItem copy = *t;
    PMX_LIST results = t->Results ? (PMX_LIST)ObrtlReferenceObject(t->Results) : nullptr;
    cloudsecUnlockItemsShared();

    ULONG count = results ? results->Count : 0;
    size_t room = 12 + Writer::TextRoom(copy.Path) + CTaggedValue::kHashRoom + CTaggedValue::BlobRoom(20) +
                  Writer::TextRoom(copy.BaseName) + Writer::TextRoom(copy.Machine) + Writer::TextRoom(copy.Subsystem) +
                  kTrackTags * CTaggedValue::kIntegerRoom;
    for (ULONG i = 0; i < count; ++i) {
        auto r = static_cast<CloudsecResultItem*>(results->Items[i]);
        room += 4 + Writer::TextRoom(r->Engine ? r->Engine->EngineName : nullptr) + Writer::TextRoom(r->ResultText) +
                CTaggedValue::kIntegerRoom;
    }
    if (w.Begin(room)) {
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
        w.Int(30, count);
        for (ULONG i = 0; i < count; ++i) {
            auto r = static_cast<CloudsecResultItem*>(results->Items[i]);
            w.U32(kResultTags);
            w.Text(1, r->Engine ? r->Engine->EngineName : nullptr);
            w.Text(2, r->ResultText);
            w.Int64(3, r->Time);
        }
        w.End();
    }
    if (results) ObrtlDereferenceObject(results);
}

void ReleaseAll(PMX_LIST list) {
    if (!list) return;
    for (ULONG i = 0; i < list->Count; ++i) ObrtlDereferenceObject(list->Items[i]);
    ObrtlDereferenceObject(list);
}

// Everything from offset 17 on; *end is the size of the file.
bool WriteDatabase(CImageStream& io, PMX_LIST engines, PMX_LIST items, UINT* end) {
    Writer w(io);
    BYTE header[kHeaderSize] = {};
    header[12] = kFormatVersion;
    header[25] = 2;
    w.ok = io.Seek(kBodyOffset, SeekBegin) == kBodyOffset && io.Write(header, kHeaderSize) == kHeaderSize &&
           io.Seek(kFirstRecordOffset, SeekBegin) == kFirstRecordOffset;
    for (ULONG i = 0; w.ok && i < engines->Count; ++i)
        WriteEngine(w, static_cast<CloudsecAntiItem*>(engines->Items[i]));
    UINT trackOffset = (UINT)io.GetPosition();
    for (ULONG i = 0; w.ok && i < items->Count; ++i)
        WriteTrackItem(w, static_cast<CloudsecTrackItem*>(items->Items[i]));
    *end = (UINT)io.GetPosition();
    // Descriptors last, so their counts are the records really written.
    WriteDescriptor(io, w.ok, kEngineDescriptorOffset, "antieng", kFirstRecordOffset, engines->Count);
    WriteDescriptor(io, w.ok, kTrackDescriptorOffset, "cloudtk", trackOffset, items->Count);
    return w.ok;  // the mark and the digest are put in front when the file is written
}

// About what the records will take, so that the image rarely has to grow.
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

// Records are read in place from the mapped file, tag by tag, without copies.
struct Cursor {
    const BYTE* p;
    const BYTE* end;
    size_t Remaining() const { return (size_t)(end - p); }
    bool Count(DWORD* count) {
        if (Remaining() < 4) return false;
        memcpy(count, p, 4);
        p += 4;
        return true;
    }
};

// The tags of one record by id; a slot counts only when the current record set it.
template <UINT Ids>
struct RecordTags {
    std::array<TagView, Ids + 1> byId;
    std::array<bool, Ids + 1> present;
    // Reads count tags; false when the bytes end early or a tag cannot be read.
    bool Read(Cursor& c, DWORD count) {
        present.fill(false);
        if (count > c.Remaining() / 2) return false;
        TagView tag;
        for (DWORD i = 0; i < count; ++i) {
            if (!ReadTagView(c.p, c.end, tag)) return false;
            if (tag.id != 0 && tag.id < byId.size()) {
                byId[tag.id] = tag;
                present[tag.id] = true;
            }
        }
        return true;
    }
    const TagView* Get(UINT id, BYTE type) const {
        if (id >= byId.size() || !present[id] || byId[id].type != type) return nullptr;
        return &byId[id];
    }
    DWORD U32(UINT id) const {
        const TagView* t = Get(id, TagUInt32);
        return t ? (DWORD)t->value : 0;
    }
    ULONGLONG U64(UINT id) const {
        if (const TagView* t = Get(id, TagUInt64)) return t->value;
        return U32(id);
    }
};

// The units of a text tag up to its first NUL.
UINT TextUnits(const TagView& t) {
    UINT units = t.TextUnits();
    for (UINT i = 0; i < units; ++i)
        if (t.data[2 * i] == 0 && t.data[2 * i + 1] == 0) return i;
    return units;
}

wchar_t UnitAt(const TagView& t, UINT i) { return (wchar_t)(t.data[2 * i] | (t.data[2 * i + 1] << 8)); }
wchar_t Folded(wchar_t c) { return c >= L'A' && c <= L'Z' ? (wchar_t)(c + (L'a' - L'A')) : c; }

bool FoldedEqualsTag(PMX_STRING s, const TagView& t, UINT units) {
    if (MX_STRING_CCH(s) != units) return false;
    for (UINT i = 0; i < units; ++i)
        if (Folded(s->Buffer[i]) != Folded(UnitAt(t, i))) return false;
    return true;
}

// What one load shares between its records.
class LoadContext {
public:
    LoadContext() : m_engines(cloudsecSnapshotEngines()) {}
    ~LoadContext() {
        ReleaseAll(m_engines);
        for (PMX_STRING s : m_shared) ObrtlDereferenceObject(s);
    }
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    template <UINT Ids>
    static PMX_STRING Text(const RecordTags<Ids>& tags, UINT id) {
        const TagView* t = tags.Get(id, TagText);
        return t ? rtlCreateStringEx(reinterpret_cast<PCWCH>(t->data), TextUnits(*t) * sizeof(WCHAR)) : nullptr;
    }
    // A text that many records repeat (result texts, machine and subsystem names): one string
    // object for each, referenced by every record that holds it (string objects never change).
    template <UINT Ids>
    PMX_STRING SharedText(const RecordTags<Ids>& tags, UINT id) {
        const TagView* t = tags.Get(id, TagText);
        if (!t) return nullptr;
        ULONG length = TextUnits(*t) * sizeof(WCHAR);
        for (PMX_STRING s : m_shared)
            if (s->Length == length && memcmp(s->Buffer, t->data, length) == 0)
                return (PMX_STRING)ObrtlReferenceObject(s);
        PMX_STRING s = rtlCreateStringEx(reinterpret_cast<PCWCH>(t->data), length);
        if (s && m_shared.size() < kMaxShared) m_shared.push_back((PMX_STRING)ObrtlReferenceObject(s));
        return s;
    }
    // The engine named by a text tag, referenced, or none. Results mostly list the engines in
    // the same order from one file to the next, so the search starts after the last match.
    CloudsecAntiItem* Engine(const TagView& name) {
        ULONG count = m_engines ? m_engines->Count : 0;
        UINT units = TextUnits(name);
        for (ULONG k = 0; k < count; ++k) {
            ULONG at = (m_nextEngine + k) % count;
            auto e = static_cast<CloudsecAntiItem*>(m_engines->Items[at]);
            if (FoldedEqualsTag(e->EngineName, name, units)) {
                m_nextEngine = (at + 1) % count;
                return (CloudsecAntiItem*)ObrtlReferenceObject(e);
            }
        }
        return nullptr;
    }
    void RestartEngineOrder() { m_nextEngine = 0; }

    RecordTags<kEngineTags> engine;
    RecordTags<kTrackTags> track;
    RecordTags<kResultTags> result;
    ULONG* withResults = nullptr;  // counts the items loaded with has-results set

private:
    static const size_t kMaxShared = 64;
    PMX_LIST m_engines;
    std::vector<PMX_STRING> m_shared;
    ULONG m_nextEngine = 0;
};

bool LoadEngine(Cursor& c, LoadContext& context) {
    DWORD count;
    RecordTags<kEngineTags>& tags = context.engine;
    if (!c.Count(&count) || !tags.Read(c, count)) return false;
    CloudsecAntiItem* e = cloudsecNewEngine();
    if (!e) return false;
    e->EngineName = context.Text(tags, 1);
    e->Text2 = context.Text(tags, 2);
    e->Country = context.Text(tags, 3);
    e->Text4 = context.Text(tags, 4);
    e->EngineVersion = context.Text(tags, 5);
    e->DatabaseVersion = context.Text(tags, 6);
    e->Value = tags.U32(7);
    e->DatabaseTime = tags.U64(8);
    e->LastUpdateTime = tags.U64(9);
    e->Value3 = tags.U64(10);
    if (e->EngineName && e->EngineName->Length) cloudsecAddEngine(e);
    ObrtlDereferenceObject(e);
    return true;
}

// Reads resultCount result records into results (when there is a list); false when one cannot be read.
bool LoadResults(Cursor& c, LoadContext& context, DWORD resultCount, PMX_LIST results) {
    RecordTags<kResultTags>& r = context.result;
    context.RestartEngineOrder();
    for (DWORD i = 0; i < resultCount; ++i) {
        DWORD n;
        if (!c.Count(&n) || !r.Read(c, n)) return false;
        if (!results || results->Count >= kMaxResultsPerFile) continue;
        const TagView* name = r.Get(1, TagText);
        CloudsecAntiItem* engine = name ? context.Engine(*name) : nullptr;
        if (!engine) continue;  // results of engines no longer known are dropped
        PMX_STRING text = context.SharedText(r, 2);
        CloudsecResultItem* result = cloudsecNewResultWithText(engine, text, r.U64(3));
        ObrtlDereferenceObject(engine);
        if (text) ObrtlDereferenceObject(text);
        if (result && !cloudsecAppendResult(results, result)) ObrtlDereferenceObject(result);
    }
    return true;
}

bool LoadTrackItem(Cursor& c, LoadContext& context) {
    DWORD skip1, skip2, count;
    RecordTags<kTrackTags>& tags = context.track;
    if (!c.Count(&skip1) || !c.Count(&skip2) || !c.Count(&count) || !tags.Read(c, count)) return false;
    DWORD resultCount = tags.U32(30);
    if (resultCount > c.Remaining() / kMinResultRecord) return false;

    CloudsecTrackItem* t = cloudsecNewTrackItem();
    if (!t) return false;
    t->Path = context.Text(tags, 1);
    if (const TagView* md5 = tags.Get(2, TagHash)) memcpy(t->Md5, md5->data, 16);
    if (const TagView* d = tags.Get(3, TagBlob)) {
        if (d->bytes == 20) memcpy(t->Digest2, d->data, 20);
    }
    t->IsExe = (BYTE)tags.U32(4);
    t->InUse = (BYTE)tags.U32(5);
    t->Asked = (BYTE)tags.U32(6);
    t->BaseName = context.Text(tags, 7);
    t->Kind = tags.U32(8);
    t->Size = tags.U64(9);
    t->Machine = context.SharedText(tags, 10);
    t->Subsystem = context.SharedText(tags, 11);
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

    PMX_LIST results = resultCount || t->HasResults
                           ? cloudsecNewResultList(resultCount < kMaxResultsPerFile ? resultCount : kMaxResultsPerFile)
                           : nullptr;
    bool ok = LoadResults(c, context, resultCount, results);
    t->Results = results;
    if (ok && t->Path && t->Path->Length) {
        // Version texts are not stored: they come from the file itself, when they are first needed.
        cloudsecDeferVersionInfo(t);
        cloudsecInsertLoadedTrackItem(t);
        if (t->HasResults && context.withResults) ++*context.withResults;
    }
    ObrtlDereferenceObject(t);
    return ok;
}

struct Descriptor {
    DWORD dataOffset = 0;
    DWORD count = 0;
};

Descriptor ReadDescriptor(const BYTE* view, UINT at) {
    // size (4), name (9), data offset (4), reserved (4), count (4)
    Descriptor d;
    memcpy(&d.dataOffset, view + at + 13, 4);
    memcpy(&d.count, view + at + 21, 4);
    return d;
}

// Loads up to count records of one set, which ends at `end`; the first record that cannot be
// read ends the set, and the records read before it stay loaded. The count is not trusted to
// fit the bytes: every record read takes bytes of the set, so they bound the loop.
template <class Load>
void LoadSet(const BYTE* view, size_t end, const Descriptor& d, Load load) {
    if (d.dataOffset < kFirstRecordOffset || d.dataOffset > end) return;
    Cursor c{view + d.dataOffset, view + end};
    for (DWORD i = 0; i < d.count; ++i)
        if (!load(c)) return;
}

bool LoadView(const BYTE* view, ULONGLONG size, ULONG* withResults) {
    if (size < kFirstRecordOffset || size > 0xFFFFFFFFull) return false;
    if (view[0] != kFormatMark || view[kVersionOffset] != kFormatVersion) return false;
    BYTE digest[16];
    if (!MiscRtlBuildMd5raw(view + kBodyOffset, (SIZE_T)size - kBodyOffset, digest) ||
        memcmp(digest, view + 1, 16) != 0)
        return false;
    Descriptor engines = ReadDescriptor(view, kEngineDescriptorOffset);
    Descriptor items = ReadDescriptor(view, kTrackDescriptorOffset);
    // The engine records end where the track items begin: a count too large for them must not
    // read track items as engines.
    const size_t engineEnd =
        items.dataOffset >= engines.dataOffset && items.dataOffset <= size ? items.dataOffset : (size_t)size;
    {
        LoadContext before;  // the engines as they were: not needed by the engine records
        LoadSet(view, engineEnd, engines, [&](Cursor& c) { return LoadEngine(c, before); });
    }
    // Records read before a failure stay loaded, and counted.
    LoadContext context;  // with the engines just loaded
    context.withResults = withResults;
    LoadSet(view, (size_t)size, items, [&](Cursor& c) { return LoadTrackItem(c, context); });
    return true;
}

bool WriteAt(HANDLE file, ULONGLONG offset, const BYTE* data, DWORD size) {
    OVERLAPPED at = {};
    at.Offset = (DWORD)offset;
    at.OffsetHigh = (DWORD)(offset >> 32);
    DWORD put = 0;
    return WriteFile(file, data, size, &put, &at) && put == size;
}

// Writes bytes at an offset of a file, on a thread of its own while the caller goes on.
class BackgroundWrite {
public:
    BackgroundWrite(HANDLE file, ULONGLONG offset, const BYTE* data, DWORD size)
        : m_file(file), m_offset(offset), m_data(data), m_size(size) {
        m_thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        if (!m_thread) Run(this);  // no thread: write now
    }
    ~BackgroundWrite() { Wait(); }
    bool Wait() {
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
            m_thread = nullptr;
        }
        return m_ok;
    }

private:
    static DWORD WINAPI Run(LPVOID self) {
        auto w = static_cast<BackgroundWrite*>(self);
        w->m_ok = WriteAt(w->m_file, w->m_offset, w->m_data, w->m_size);
        return 0;
    }
    HANDLE m_file;
    ULONGLONG m_offset;
    const BYTE* m_data;
    DWORD m_size;
    HANDLE m_thread = nullptr;
    bool m_ok = false;
};

// The body goes to the file while its digest is computed; the head, which holds the digest, last.
bool WriteImage(HANDLE file, const BYTE* image, UINT end) {
    BackgroundWrite body(file, kBodyOffset, image + kBodyOffset, end - kBodyOffset);
    BYTE head[kBodyOffset];
    head[0] = kFormatMark;
    bool digested = MiscRtlBuildMd5raw(image + kBodyOffset, end - kBodyOffset, head + 1);
    return body.Wait() && digested && WriteAt(file, 0, head, kBodyOffset);
}

}  // namespace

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
        CImageStream image;
        UINT end = 0;
        CFileBase file;
        if (engines && items && image.Reserve(EstimateSize(items)) && WriteDatabase(image, engines, items, &end) &&
            file.Open(temporary.c_str(), CREATE_ALWAYS, 0, GENERIC_READ | GENERIC_WRITE)) {
            bool written = WriteImage(file.Handle(), image.Buffer(), end) && file.Flush();
            file.Close();
            saved = written &&
                    MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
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

bool filetraceLoad(PCWSTR path, ULONG* withResults) {
    ULONG counted = 0;
    if (withResults) *withResults = 0;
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
            loaded = LoadView(view, size, &counted);
        } catch (const CFileException&) {
        } catch (const std::bad_alloc&) {
        }
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    if (withResults) *withResults = counted;
    return loaded;
}

}  // namespace brannock
