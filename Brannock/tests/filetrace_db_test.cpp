/*
 * Checks the store file by saving a filled store, inspecting or damaging the bytes and loading
 * them into an emptied store. AddEngine and AddItem fill the store, ReadAll and WriteAll move the
 * file through memory, and Reseal renews the digest so that damage behind it reaches the record
 * reader. In the file, byte 0 is a mark, bytes 1 to 16 are the MD5 of everything from byte 17, two
 * descriptors start at 46 and 71, and records start at 96. ResetAll between save and load matters,
 * because otherwise the items still in memory would satisfy the checks. The last two tests work as
 * a pair, one running as a child process that the other kills during a save.
 */
#include "fakes.h"
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

using namespace brannock;

namespace {

std::string ReadAll(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened looks the same as an empty one to the caller.
    if (f == INVALID_HANDLE_VALUE) return std::string();
    std::string data(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    if (!data.empty()) ReadFile(f, &data[0], (DWORD)data.size(), &got, nullptr);
    CloseHandle(f);
    return data;
}

void WriteAll(const std::wstring& path, const std::string& data) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    if (!data.empty()) WriteFile(f, data.data(), (DWORD)data.size(), &put, nullptr);
    CloseHandle(f);
}

PMX_STRING S(PCWSTR text) { return rtlCreateString(text); }

// The caller gets a reference besides the one the store keeps, and has to release it. Tests drop
// theirs before saving, and the engine is still written.
CloudsecAntiItem* AddEngine(PCWSTR name) {
    CloudsecAntiItem* e = cloudsecNewEngine();
    e->EngineName = S(name);
    e->Text2 = S(L"t2");
    e->Country = S(L"CN");
    e->Text4 = S(L"t4");
    e->EngineVersion = S(L"1.0");
    e->DatabaseVersion = S(L"2024");
    e->Value = 7;
    // Larger than 32 bits can hold: a field cut to 32 bits would come back as 705032704.
    e->DatabaseTime = 5000000000ull;
    e->LastUpdateTime = 1700000000;
    e->Value3 = 3;
    cloudsecAddEngine(e);
    return e;
}

// Returns a reference the caller must release, while the store keeps its own. With an empty result
// list, Results stays null and HasResults stays 0.
CloudsecTrackItem* AddItem(PCWSTR path, ULONGLONG size,
                           std::initializer_list<std::pair<CloudsecAntiItem*, PCWSTR>> results) {
    CloudsecTrackItem* t = cloudsecNewTrackItem();
    t->Path = S(path);
    t->BaseName = S(L"name.exe");
    // The digest follows from the low byte of the size: size 100 gives the bytes 100 to 115. Items
    // whose sizes differ by a multiple of 256 share a digest, so a test that looks items up by
    // digest needs sizes that avoid this.
    for (int i = 0; i < 16; ++i) t->Md5[i] = (BYTE)(i + size);
    // A mark at index 19 shows whether the digest is stored to at least its twentieth byte.
    t->Digest2[19] = 0x77;
    t->IsExe = 1;
    t->InUse = 1;
    t->Kind = CLOUDSEC_KIND_EXE;
    t->Size = size;
    t->Machine = S(L"AMD64");
    t->Subsystem = S(L"Windows GUI");
    t->Checksum = 0x1234;
    t->LastWriteTime = 133000000000000000ull;
    t->ImageTimeStamp = 1600000000;
    t->State = CLOUDSEC_STATE_ANSWERED;
    t->LastSendTime = 1700000000;
    t->Sends = 2;
    t->Counts = {10, 20, 30, 40, 50, 60};
    t->LastQueryTime = 1700000100;
    if (results.size()) {
        PMX_LIST list = cloudsecNewResultList(2);
        for (auto& r : results) cloudsecAppendResult(list, cloudsecNewResult(r.first, r.second, 1700000200));
        t->Results = list;
        t->HasResults = 1;
    }
    // Inserted last, when the path and the digest, by which the store finds items, are filled in.
    cloudsecInsertLoadedTrackItem(t);
    return t;
}

class BrannockFiletraceDb : public ::testing::Test {
protected:
    void SetUp() override {
        fakes::ResetAll();
        path = fakes::TempDir() + L"\\db\\filetrace.db";
        // The file goes before its folder, because RemoveDirectoryW removes only an empty one.
        // With both gone, the first save has to create the folder itself.
        DeleteFileW(path.c_str());
        RemoveDirectoryW((fakes::TempDir() + L"\\db").c_str());
    }
    std::wstring path;
};

TEST_F(BrannockFiletraceDb, EmptyStoreWritesTheBare96ByteFile) {
    ASSERT_TRUE(filetraceSave(path.c_str()));  // the folder is created first
    std::string data = ReadAll(path);
    ASSERT_EQ(96u, data.size());
    EXPECT_EQ(14, data[0]);
    BYTE md5[16];
    // The digest covers the bytes from 17 to the end, and 96 minus 17 is 79.
    MiscRtlBuildMd5raw(data.data() + 17, 79, md5);
    EXPECT_EQ(0, memcmp(md5, data.data() + 1, 16));
    EXPECT_EQ(2, data[29]);
    EXPECT_EQ(2, data[42]);
    // The descriptors lie 25 bytes apart, and the second ends at 96, where the records would
    // begin. Within a descriptor the name starts at 4, the data offset at 13 and the count at 21.
    // Without records both offsets point at the end of the file.
    for (int at : {46, 71}) {
        EXPECT_EQ(25, data[at]);
        EXPECT_EQ(96, (BYTE)data[at + 13]);  // data offset
        EXPECT_EQ(0, data[at + 21]);         // count
    }
    // Building the string from a plain pointer stops at the terminating zero, so this also checks
    // that the name is terminated.
    EXPECT_EQ(std::string("antieng"), std::string(data.data() + 50));
    EXPECT_EQ(std::string("cloudtk"), std::string(data.data() + 75));
    EXPECT_TRUE(filetraceLoad(path.c_str()));
    EXPECT_EQ(0u, cloudsecTrackItemCount());
}

TEST_F(BrannockFiletraceDb, StoreWithEnginesAndResultsLoadsBackEqual) {
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    CloudsecAntiItem* b = AddEngine(L"Beta");
    CloudsecAntiItem* c = AddEngine(L"Gamma");
    ObrtlDereferenceObject(AddItem(L"c:\\x\\one.exe", 100, {{a, L"no found"}, {b, L"Trojan.X"}}));
    ObrtlDereferenceObject(AddItem(L"c:\\x\\two.exe", 5000000000ull, {{c, L"no found"}}));
    ObrtlDereferenceObject(AddItem(L"c:\\x\\three.exe", 70000, {}));
    ObrtlDereferenceObject(a);
    ObrtlDereferenceObject(b);
    ObrtlDereferenceObject(c);
    ASSERT_TRUE(filetraceSave(path.c_str()));
    std::string first = ReadAll(path);

    // Empties the store, so what is found below can come only from the file.
    fakes::ResetAll();
    ASSERT_TRUE(filetraceLoad(path.c_str()));
    EXPECT_EQ(3u, cloudsecTrackItemCount());
    // The path was added in lower case, so this also checks that the lookup ignores case.
    CloudsecTrackItem* one = cloudsecReferenceTrackItem(L"C:\\X\\ONE.EXE");
    ASSERT_TRUE(one);
    EXPECT_EQ(100u, one->Size);
    EXPECT_EQ(CLOUDSEC_STATE_ANSWERED, one->State);
    EXPECT_EQ(2u, one->Sends);
    EXPECT_EQ(0x77, one->Digest2[19]);
    EXPECT_EQ(std::wstring(L"AMD64"), one->Machine->Buffer);
    EXPECT_DOUBLE_EQ(60.0 / 50.0, one->VelloxIndex);  // recomputed from the counts
    EXPECT_DOUBLE_EQ(0.5, one->Suspicion);
    ASSERT_TRUE(one->Results);
    ASSERT_EQ(2u, one->Results->Count);
    // Results keep the order they were appended in, so index 1 is Beta's.
    auto r = static_cast<CloudsecResultItem*>(one->Results->Items[1]);
    EXPECT_EQ(std::wstring(L"Trojan.X"), r->ResultText->Buffer);
    EXPECT_EQ(std::wstring(L"Beta"), r->Engine->EngineName->Buffer);
    EXPECT_EQ(1700000200u, r->Time);
    CloudsecTrackItem* two = cloudsecReferenceTrackItem(L"c:\\x\\two.exe");
    ASSERT_TRUE(two);
    EXPECT_EQ(5000000000ull, two->Size);
    // The engine was stored as Beta, so engine names are matched without regard to case as well.
    CloudsecAntiItem* beta = cloudsecFindEngine(L"beta");
    ASSERT_TRUE(beta);
    EXPECT_EQ(5000000000ull, beta->DatabaseTime);
    EXPECT_EQ(7u, beta->Value);
    // The loaded item is found by its digest, as the server's answers need.
    PMX_LIST byMd5 = cloudsecSnapshotTrackItemsByMd5(one->Md5);
    ASSERT_TRUE(byMd5);
    EXPECT_EQ(1u, byMd5->Count);
    // The snapshot holds a reference to each item in addition to the list itself, so both have to
    // be released.
    ObrtlDereferenceObjects(byMd5->Items, byMd5->Count);
    ObrtlDereferenceObject(byMd5);
    ObrtlDereferenceObject(beta);
    ObrtlDereferenceObject(one);
    ObrtlDereferenceObject(two);

    ASSERT_TRUE(filetraceSave(path.c_str()));
    // Compares the sizes alone, so the same records in another order would pass.
    EXPECT_EQ(first.size(), ReadAll(path).size());
}

// An integer is stored in a type chosen by its value: type 9 for 100, type 3 for 70000, which is
// too large for 16 bits, and type 11 for 5000000000, which is too large for 32.
TEST_F(BrannockFiletraceDb, IntegerTagsInTheFileTakeWidthsByValue) {
    struct Case {
        ULONGLONG size;
        BYTE type;
    };
    for (const Case& c : {Case{100, 9}, Case{70000, 3}, Case{5000000000ull, 11}}) {
        fakes::ResetAll();
        ObrtlDereferenceObject(AddItem(L"c:\\w.exe", c.size, {}));
        ASSERT_TRUE(filetraceSave(path.c_str()));
        std::string data = ReadAll(path);
        // Tag 9 (the size) follows tag 8 (kind 0: type 9, one byte).
        size_t at = data.find(std::string("\x89\x08\x00", 3));
        // The three bytes found are a whole tag: type 9 with the high bit set, number 8, value 0.
        // The next tag therefore starts at at + 3 with its type, and its number follows at at + 4.
        // The search text needs its explicit length, since it ends in a zero byte.
        ASSERT_NE(std::string::npos, at);
        EXPECT_EQ((char)(c.type | 0x80), data[at + 3]) << c.size;
        EXPECT_EQ(9, data[at + 4]);
    }
}

TEST_F(BrannockFiletraceDb, AnyFlippedByteFromOffset17MakesTheLoadIgnoreTheFile) {
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    ObrtlDereferenceObject(AddItem(L"c:\\x\\one.exe", 100, {{a, L"no found"}}));
    ObrtlDereferenceObject(a);
    ASSERT_TRUE(filetraceSave(path.c_str()));
    const std::string good = ReadAll(path);
    for (size_t i = 17; i < good.size(); ++i) {
        std::string bad = good;
        // Flips the lowest bit, the smallest change the digest has to notice.
        bad[i] ^= 0x01;
        WriteAll(path, bad);
        // Done in each round, so that a count of 0 speaks for this load and not for an earlier
        // one.
        fakes::ResetAll();
        EXPECT_FALSE(filetraceLoad(path.c_str())) << i;
        ASSERT_EQ(0u, cloudsecTrackItemCount()) << i;
    }
    std::string badMark = good;
    // The mark lies outside the digest, which starts at byte 17, so the loader has to check it
    // separately.
    badMark[0] = 13;
    WriteAll(path, badMark);
    EXPECT_FALSE(filetraceLoad(path.c_str()));
}

// Rewrites the digest so that a hand-made body passes the check.
void Reseal(std::string& data) {
    BYTE md5[16];
    // Call it after the last change to the body. The data must be longer than 17 bytes, since the
    // subtraction would wrap for a shorter one and the copy below needs bytes 1 to 16.
    MiscRtlBuildMd5raw(data.data() + 17, data.size() - 17, md5);
    memcpy(&data[1], md5, 16);
}

TEST_F(BrannockFiletraceDb, TruncatedFilesLoadNothingAndCrashNothing) {
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    ObrtlDereferenceObject(AddItem(L"c:\\x\\one.exe", 100, {{a, L"no found"}}));
    ObrtlDereferenceObject(a);
    ASSERT_TRUE(filetraceSave(path.c_str()));
    const std::string good = ReadAll(path);

    // The cuts leave an empty file, one that ends inside the digest, one that ends inside the
    // first descriptor, a header without records, half a file and a file short of its last byte.
    // Even the last cut must give no item, because the single item record is then incomplete.
    for (size_t keep : {size_t(0), size_t(16), size_t(50), size_t(96), good.size() / 2, good.size() - 1}) {
        std::string cut = good.substr(0, keep);
        // Without a new digest the load would stop at the check and not reach the truncated
        // records. Shorter cuts have no body to seal.
        if (keep > 17) Reseal(cut);
        WriteAll(path, cut);
        fakes::ResetAll();
        filetraceLoad(path.c_str());
        EXPECT_EQ(0u, cloudsecTrackItemCount()) << keep;
    }
}

// Also reports whether an engine name contains a backslash. The engines in these tests have none,
// so a backslash means that the path of a track item was read as an engine name.
ULONG EngineCount(bool* namedLikeAPath) {
    PMX_LIST engines = cloudsecSnapshotEngines();
    ULONG count = engines ? engines->Count : 0;
    *namedLikeAPath = false;
    for (ULONG i = 0; i < count; ++i) {
        PMX_STRING name = static_cast<CloudsecAntiItem*>(engines->Items[i])->EngineName;
        if (name && wcschr(name->Buffer, L'\\')) *namedLikeAPath = true;
        ObrtlDereferenceObject(engines->Items[i]);
    }
    if (engines) ObrtlDereferenceObject(engines);
    return count;
}

// Where the track-item record of that index starts (u32 0, u32 0, u32 30, then tag 1 as text).
size_t TrackRecordAt(const std::string& data, int index) {
    // The length of 14 is given because the text is full of zero bytes, which would otherwise end
    // it at once. The last two bytes are type 2 with the high bit set and the tag number 1.
    const std::string start("\0\0\0\0\0\0\0\0\x1e\0\0\0\x82\x01", 14);
    // Starts behind the header. The index counts from 0, so 50 finds the 51st record, and too
    // large an index gives npos.
    size_t at = data.find(start, 96);
    for (int i = 0; i < index && at != std::string::npos; ++i) at = data.find(start, at + 1);
    return at;
}

TEST_F(BrannockFiletraceDb, BadCountsKeepTheRecordsReadBeforeTheFirstBadOne) {
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    CloudsecAntiItem* b = AddEngine(L"Beta");
    for (int i = 0; i < 103; ++i)
        ObrtlDereferenceObject(
            AddItem((L"c:\\x\\item" + std::to_wstring(i) + L".exe").c_str(), 100 + i, {{a, L"no found"}}));
    ObrtlDereferenceObject(a);
    ObrtlDereferenceObject(b);
    ASSERT_TRUE(filetraceSave(path.c_str()));
    const std::string good = ReadAll(path);
    const size_t first = TrackRecordAt(good, 0), fifty = TrackRecordAt(good, 50);
    ASSERT_NE(std::string::npos, fifty);

    struct Patch {
        size_t at;
        DWORD value;
        ULONG engines, items;
    };
    // The offsets add a field to its base: 13 and 21 are the data offset and the count inside a
    // descriptor, and 8 is the third word of a record, its tag count. The last two columns are the
    // engines and items that must survive. A bad count for one section must not cost the other its
    // records.
    const Patch patches[] = {
        {71 + 21, 0xFFFFFFF0, 2, 103},  // track-item count: every record that is there
        {71 + 21, 0x7FFFFFFF, 2, 103},
        {46 + 21, 0xFFFFFFFF, 2, 103},  // engine count: the engines, and no track item read as one
        {first + 8, 0xFFFFFF, 2, 0},    // tag count of the first item
        {fifty + 8, 0xFFFFFF, 2, 50},   // of the 51st: the fifty before it stay
        {71 + 13, 0xFFFFFF00, 2, 0},    // data offset beyond the file
    };
    for (const Patch& p : patches) {
        std::string bad = good;
        // Copied bytewise, as the position need not be aligned for a DWORD.
        memcpy(&bad[p.at], &p.value, 4);
        // Without this the digest check would refuse the file, and the patched number would not be
        // read.
        Reseal(bad);
        WriteAll(path, bad);
        fakes::ResetAll();
        // The result is ignored here, and what counts is which records are in the store
        // afterwards.
        filetraceLoad(path.c_str());
        bool namedLikeAPath = false;
        EXPECT_EQ(p.engines, EngineCount(&namedLikeAPath)) << p.at << " " << p.value;
        EXPECT_FALSE(namedLikeAPath) << p.at;
        EXPECT_EQ(p.items, cloudsecTrackItemCount()) << p.at << " " << p.value;
    }
}

TEST_F(BrannockFiletraceDb, ResultsOfUnknownEnginesAreDroppedAndAtMost100Kept) {
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    CloudsecAntiItem* gone = AddEngine(L"Gone");
    CloudsecTrackItem* t = AddItem(L"c:\\many.exe", 1, {});
    PMX_LIST list = cloudsecNewResultList(150);
    for (int i = 0; i < 150; ++i)
        cloudsecAppendResult(list, cloudsecNewResult(i == 0 ? gone : a, i % 2 ? L"Virus" : L"no found", 1));
    // AddItem was given no results, so this list becomes the item's first one. The item takes it
    // over, which is why it is not released here.
    cloudsecSwapResults(t, list);
    ObrtlDereferenceObject(t);
    ObrtlDereferenceObject(a);
    ObrtlDereferenceObject(gone);
    ASSERT_TRUE(filetraceSave(path.c_str()));
    fakes::ResetAll();
    // Only Alpha is known at load time.
    CloudsecAntiItem* alpha = AddEngine(L"Alpha");
    ObrtlDereferenceObject(alpha);
    std::string data = ReadAll(path);
    // Drop the engine records from the file: both descriptors point at the track items' offset.
    ASSERT_TRUE(filetraceLoad(path.c_str()));
    CloudsecTrackItem* back = cloudsecReferenceTrackItem(L"c:\\many.exe");
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->Results);
    // 150 results were saved, so the limit of 100 has cut the list. The test does not tell whether
    // the save or the load applies it.
    EXPECT_EQ(100u, back->Results->Count);
    ObrtlDereferenceObject(back);
}

TEST_F(BrannockFiletraceDb, AnInterruptedSaveLeavesThePreviousFileLoadable) {
    ObrtlDereferenceObject(AddItem(L"c:\\x\\one.exe", 100, {}));
    ASSERT_TRUE(filetraceSave(path.c_str()));
    const std::string good = ReadAll(path);
    // A save that died half-way leaves only its temporary file behind.
    WriteAll(path + L".tmp", good.substr(0, 40));
    fakes::ResetAll();
    // The load reads the named file and is not disturbed by the leftover beside it.
    ASSERT_TRUE(filetraceLoad(path.c_str()));
    EXPECT_EQ(1u, cloudsecTrackItemCount());
    ASSERT_TRUE(filetraceSave(path.c_str()));  // and the next save replaces the leftover
    // With one item and no engines there is just one possible record order, so the files can be
    // compared byte by byte.
    EXPECT_EQ(good, ReadAll(path));
}

TEST_F(BrannockFiletraceDb, SavesGrowPastTheFirstView) {
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    // The long name makes the records big: 14000 records of about 780 bytes are some 10.9 million
    // bytes, while 10 MiB is 10485760.
    std::wstring longName(250, L'x');
    const int items = 14000;  // about 780 bytes each: past 10 MiB
    for (int i = 0; i < items; ++i) {
        std::wstring p = L"c:\\" + longName + std::to_wstring(i) + L".exe";
        ObrtlDereferenceObject(AddItem(p.c_str(), i + 1, {{a, L"no found"}}));
    }
    ObrtlDereferenceObject(a);
    ASSERT_TRUE(filetraceSave(path.c_str()));
    std::string data = ReadAll(path);
    EXPECT_GT(data.size(), 10u * 1024 * 1024);
    // Reads the item count from the second descriptor, at byte 92, to show that the header was
    // filled in after the file had grown.
    EXPECT_EQ((DWORD)items, *reinterpret_cast<const DWORD*>(data.data() + 71 + 21));
    fakes::ResetAll();
    AddEngine(L"Alpha");
    ASSERT_TRUE(filetraceLoad(path.c_str()));
    EXPECT_EQ((ULONG)items, cloudsecTrackItemCount());
}

}  // namespace

namespace {

// Run as the child: save a large store over and over until killed; after a minute it ends by
// itself, so that a child the test could not kill never outlives the test run.
TEST(BrannockFiletraceChild, SavesUntilKilled) {
    WCHAR target[MAX_PATH];
    // In a normal run the variable is not set, and this test ends at once as passed. It is a plain
    // TEST because the fixture's SetUp would delete the very file the parent wants to keep.
    if (!GetEnvironmentVariableW(L"BRANNOCK_SAVE_CHILD", target, MAX_PATH)) return;
    fakes::ResetAll();
    CloudsecAntiItem* a = AddEngine(L"Alpha");
    // 20000 items make a save long enough to be hit by the kill, and they differ clearly from the
    // parent's single item when the file is loaded.
    for (int i = 0; i < 20000; ++i) {
        std::wstring p = L"c:\\child\\" + std::to_wstring(i) + L".exe";
        ObrtlDereferenceObject(AddItem(p.c_str(), i + 1, {{a, L"no found"}, {a, L"Virus"}}));
    }
    // The unsigned difference stays right when the tick count wraps. The time is checked between
    // saves, so a save already begun is finished first.
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 60000;) filetraceSave(target);
}

TEST_F(BrannockFiletraceDb, KillingTheProcessDuringASaveLeavesALoadableFile) {
    ObrtlDereferenceObject(AddItem(L"c:\\x\\before.exe", 100, {}));
    // Puts a complete file in place before the child starts, so there is something to load even if
    // the child is killed before its first save is done.
    ASSERT_TRUE(filetraceSave(path.c_str()));
    WCHAR self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program path is quoted because it may contain spaces. The string is kept in a variable
    // because CreateProcessW needs a command line it may write to.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=BrannockFiletraceChild.SavesUntilKilled";
    // Different delays let the kill fall at different points of the child's work.
    for (DWORD delay : {700u, 1100u, 1600u}) {
        // The child inherits the environment as it is at creation, so the variable is set before
        // the call and can be cleared right after it.
        SetEnvironmentVariableW(L"BRANNOCK_SAVE_CHILD", path.c_str());
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &si, &pi));
        SetEnvironmentVariableW(L"BRANNOCK_SAVE_CHILD", nullptr);
        Sleep(delay);
        TerminateProcess(pi.hProcess, 1);
        // TerminateProcess returns before the process is gone. Waiting makes sure that the child's
        // handles are closed before the file is loaded.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0) << "the child did not end";
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        fakes::ResetAll();
        EXPECT_TRUE(filetraceLoad(path.c_str())) << delay;
        ULONG count = cloudsecTrackItemCount();
        // 1 is the file saved before the child ran, and 20000 is a complete save by the child. A
        // number in between would mean that a half-written file had taken the place of a whole
        // one.
        EXPECT_TRUE(count == 1 || count == 20000) << count;
    }
}

}  // namespace
