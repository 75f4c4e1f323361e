// Cloud-security tables, the query or upload of one file, the login and the receive callback,
// and file tracing, with a settable clock and a recording network library.
#include "fakes.h"
#include "streams.h"
#include <gtest/gtest.h>

using namespace brannock;
namespace fk = fakes;
using fakes::g_seen;

namespace {

// Each test begins with reset fakes and the shared recorder on channel 32, and ends by running
// what is still queued, so that work left over by one test is not carried into the next.
class BrannockCloudsec : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the registration because it also drops observers; Restart
        // registers the recorder again after its own reset for the same reason.
        fakes::ResetAll();
        schedObserverRegister(32, fakes::RecordChannel32);
    }
    void TearDown() override { schedRunQueuedForTest(); }
};

// Copies the records into a new buffer object. The caller owns the returned reference and has to
// release it, as Deliver does.
PMX_BUFFER Buffer(const void* records, size_t bytes) {
    PMX_BUFFER b = rtlCreateBuffer(bytes);
    memcpy(b->Data, records, bytes);
    return b;
}

// Hands records to the receive callback inside a buffer object, the form in which engine lists and
// file results arrive here; logins, ratings and upload progress are passed as plain structs
// instead. The reference is dropped as soon as the callback returns, so a handler that needs the
// records later must hold its own. The callback's return value is discarded, so a test that checks
// it calls the callback directly.
void Deliver(UINT32 channel, UINT32 type, const void* records, size_t bytes) {
    PMX_BUFFER b = Buffer(records, bytes);
    cloudsecOnNetMessage(channel, type, b, (UINT32)bytes);
    ObrtlDereferenceObject(b);
}

// Stores the engine list through the normal message path. A test has to do this before it delivers
// results, because results of engines that are not in the list are not kept.
void StoreEngines(std::initializer_list<const wchar_t*> names) {
    std::vector<CloudEngineRecord> records(names.size());
    size_t i = 0;
    for (auto n : names) {
        ZeroMemory(&records[i], sizeof(CloudEngineRecord));
        wcscpy_s(records[i++].engineName, n);
    }
    Deliver(3, NET_MSG_ENGINE_LIST, records.data(), records.size() * sizeof(CloudEngineRecord));
}

// Builds one record per engine, all for the same path; each pair is an engine name and its result
// text. The text "no found" stands for an engine that reports nothing, and other texts count
// towards the file's suspicion.
std::vector<CloudFileResultRecord> Results(const std::wstring& path,
                                           std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> r) {
    std::vector<CloudFileResultRecord> out(r.size());
    size_t i = 0;
    for (auto& e : r) {
        ZeroMemory(&out[i], sizeof(CloudFileResultRecord));
        wcscpy_s(out[i].fullPath, path.c_str());
        wcscpy_s(out[i].engineName, e.first);
        wcscpy_s(out[i].resultText, e.second);
        ++i;
    }
    return out;
}

// Picks the recorded cloud events of one sub-kind and returns copies, which stay usable after
// g_seen is cleared. Events are posted through the queue, so run schedRunQueuedForTest first or
// the result may be empty too early.
std::vector<fakes::Seen> CloudEvents(UINT_PTR subKind) {
    std::vector<fakes::Seen> out;
    for (auto& s : g_seen)
        if (s.event.Category == 12 && s.event.Param == subKind) out.push_back(s);
    return out;
}

// Plays the server's login answer on channel 0, which makes the server live. The delay is in
// seconds and holds back files other than executables: with 5 they wait that long after the login,
// with 0 they are not sent at all.
void LogIn(ULONGLONG delay = 0) {
    NetLoginAnswer answer = {};
    answer.value2 = delay;
    cloudsecOnNetMessage(0, NET_MSG_LOGIN, &answer, sizeof(answer));
}

// ------------------------------------------------------------------ query or upload

TEST_F(BrannockCloudsec, QueryOrUploadRefusesBadPathsAndThePendingOne) {
    // The name is in mixed case on purpose: the request must carry it unchanged, while the check
    // against the pending path must ignore case.
    std::wstring file = fakes::WriteTempFile(L"Query.EXE", "MZ content");
    std::wstring big = fakes::WriteTempFile(L"big.bin", "");
    {
        HANDLE h = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER size;
        // One byte more than 20 MiB (20 * 1024 * 1024 = 20971520). Moving the end of the file
        // gives it this size without writing any content.
        size.QuadPart = 20971521;
        SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
    }
    // 260 characters leave no room for the terminator in a MAX_PATH buffer; 259 characters plus
    // the terminator fill it exactly, so the first is refused and the second accepted.
    std::wstring tooLong(260, L'a');
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfoSerialization(nullptr));
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfoSerialization(tooLong.c_str()));
    EXPECT_EQ(1, schedQueryOrUploadCloudsecFileinfoSerialization(tooLong.substr(0, 259).c_str()));
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfoSerialization(big.c_str()));
    // Accepted although the 259-character path is still pending: there is one pending path, and a
    // new submission replaces it. What is refused is the same path again, as the upper-case
    // spelling shows.
    EXPECT_EQ(1, schedQueryOrUploadCloudsecFileinfoSerialization(file.c_str()));
    std::wstring upper = file;
    for (auto& c : upper) c = towupper(c);
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(upper.c_str()));
    // The requests go out from queued work. Two were accepted above, the long path and then this
    // file, so the file's request is at index 1.
    schedRunQueuedForTest();
    ASSERT_EQ(2u, fk::g_net.queries.size());

    const CloudQueryRequest& q = fk::g_net.queries[1];
    // The request is sent as raw bytes, so a changed field or packing must fail the build and not
    // just alter the message.
    static_assert(sizeof(CloudQueryRequest) == 1084, "the request is 1084 bytes");
    EXPECT_EQ(file, q.fullPath);
    EXPECT_EQ(std::wstring(L"Query.EXE"), q.fileName);
    EXPECT_EQ(10u, q.fileSize);
    BYTE md5[16];
    MiscRtlBuildMd5raw("MZ content", 10, md5);
    EXPECT_EQ(0, memcmp(md5, q.md5, 16));
    CloudsecTrackItem* item = cloudsecFindTrackItem(file.c_str());
    ASSERT_TRUE(item);
    // The item stays at the hashed state because no server answer has come yet; the query alone
    // does not move it further.
    EXPECT_EQ(CLOUDSEC_STATE_HASHED, item->State);
    EXPECT_EQ(1, item->Asked);
    // The time comes from the settable clock, so it can be compared exactly.
    EXPECT_EQ(fakes::g_clock.seconds, item->LastQueryTime);

    // Results clear the pending path; the same file then goes out from its stored digests.
    StoreEngines({L"Alpha"});
    // The result names a stored engine, so it is a full answer that frees the pending path;
    // without it the submission below would return 0.
    auto r = Results(file, {{L"Alpha", L"no found"}});
    Deliver(3, NET_MSG_FILE_QUERY, r.data(), r.size() * sizeof(r[0]));
    // Taken before the second submission: an unchanged count afterwards proves that the unchanged
    // file was not read again, while the request still carries the right digest.
    int md5Calls = fakes::g_core.md5Calls;
    EXPECT_EQ(1, schedQueryOrUploadCloudsecFileinfo(upper.c_str()));
    schedRunQueuedForTest();
    EXPECT_EQ(md5Calls, fakes::g_core.md5Calls);
    EXPECT_EQ(0, memcmp(md5, fk::g_net.queries.back().md5, 16));
}

// The item is found by path and must survive a change of content: the same object gets a new size,
// time and digest, and moves from the old digest's list to the new one.
TEST_F(BrannockCloudsec, AChangedFileIsHashedAgainAndFoundByItsNewDigest) {
    std::wstring file = fakes::WriteTempFile(L"change.dll", "one");
    cloudsecQueryOrUploadFile(file.c_str());
    CloudsecTrackItem* item = cloudsecFindTrackItem(file.c_str());
    ASSERT_TRUE(item);
    BYTE oldMd5[16];
    memcpy(oldMd5, item->Md5, 16);
    // Same name, so the same path, but four bytes in place of three.
    fakes::WriteTempFile(L"change.dll", "two!");
    HANDLE h = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The low half comes first in FILETIME. Setting the time explicitly makes the change visible
    // even when both writes fall within one step of the file system's clock.
    FILETIME later = {0x12345678, 0x01DA0000};
    SetFileTime(h, nullptr, nullptr, &later);
    CloseHandle(h);
    cloudsecQueryOrUploadFile(file.c_str());
    EXPECT_EQ(4u, item->Size);
    EXPECT_EQ(((ULONGLONG)later.dwHighDateTime << 32) | later.dwLowDateTime, item->LastWriteTime);
    // The old digest still yields a list, but an empty one; a digest under which nothing was ever
    // filed yields null, as the test of the unreadable file expects.
    EXPECT_FALSE(cloudsecSnapshotTrackItemsByMd5(oldMd5)->Count);
    PMX_LIST found = cloudsecSnapshotTrackItemsByMd5(item->Md5);
    ASSERT_EQ(1u, found->Count);
    EXPECT_EQ(item, found->Items[0]);
}

// The item exists and records the failure, but must stay out of the digest lookup. Otherwise all
// unreadable files would look like copies of one content and would share each other's server
// answers.
TEST_F(BrannockCloudsec, AnUnreadableFileIsNeverFiledUnderAZeroDigest) {
    std::wstring file = fakes::WriteTempFile(L"locked.exe", "x");
    fakes::g_core.unreadable.push_back(file);
    cloudsecQueryOrUploadFile(file.c_str());
    CloudsecTrackItem* item = cloudsecFindTrackItem(file.c_str());
    ASSERT_TRUE(item);
    EXPECT_EQ(CLOUDSEC_STATE_UNREADABLE, item->State);
    BYTE zero[16] = {};
    EXPECT_EQ(nullptr, cloudsecSnapshotTrackItemsByMd5(zero));
}

// Kind and IsExe come from the path, not from the content, since none of the files in the table is
// an image. The kinds are 0 for .exe, 1 for .dll, 2 for .sys and 3 for the rest.
TEST_F(BrannockCloudsec, KindAndImageFiguresFollowThePath) {
    struct Case {
        const wchar_t* name;
        BYTE isExe;
        UINT32 kind;
    };
    // In "setup.exe.bak" the .exe is not the last extension, and the file still counts as an
    // executable of kind 0.
    const Case cases[] = {{L"setup.exe.bak", 1, 0}, {L"driver.sys", 0, 2}, {L"readme.txt", 0, 3}, {L"a.dll", 0, 1}};
    for (const auto& c : cases) {
        std::wstring path = fakes::WriteTempFile(c.name, "not an image");
        CloudsecTrackItem* item = cloudsecCreateTrackItem(path.c_str());
        ASSERT_TRUE(item);
        EXPECT_EQ(c.isExe, item->IsExe) << c.name;
        EXPECT_EQ(c.kind, item->Kind) << c.name;
        EXPECT_EQ(nullptr, item->Machine);
        EXPECT_EQ(0u, item->Checksum);
        // cloudsecCreateTrackItem hands its caller a reference, which has to be released in each
        // round.
        ObrtlDereferenceObject(item);
    }
    // A real 64-bit image: the running test program.
    WCHAR self[MAX_PATH];
    // The two texts expected below hold for an x64 console build of the tests; a build for another
    // machine or subsystem needs other values here.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    CloudsecTrackItem* image = cloudsecCreateTrackItem(self);
    ASSERT_TRUE(image && image->Machine);
    EXPECT_EQ(std::wstring(L"AMD64"), image->Machine->Buffer);
    EXPECT_EQ(std::wstring(L"Windows CUI"), image->Subsystem->Buffer);
    ObrtlDereferenceObject(image);
}

// Items are kept per path, but a rating is addressed by digest, so one answer has to reach every
// item with that content.
TEST_F(BrannockCloudsec, TwoPathsWithOneContentAreTwoItemsAndShareTheServerRating) {
    std::wstring a = fakes::WriteTempFile(L"same1.exe", "same bytes");
    std::wstring b = fakes::WriteTempFile(L"same2.exe", "same bytes");
    cloudsecQueryOrUploadFile(a.c_str());
    cloudsecQueryOrUploadFile(b.c_str());
    CloudsecTrackItem* ia = cloudsecFindTrackItem(a.c_str());
    CloudsecTrackItem* ib = cloudsecFindTrackItem(b.c_str());
    ASSERT_TRUE(ia && ib);
    EXPECT_NE(ia, ib);
    NetTrackFileAnswer answer = {};
    memcpy(answer.md5, ia->Md5, 16);
    // With these counters ownership is 4 / 10 = 0.4 and the index is 2 / 8 = 0.25. The first two
    // counters are not checked here.
    UINT32 counts[6] = {1, 2, 10, 4, 8, 2};
    memcpy(answer.counters, counts, sizeof(counts));
    EXPECT_EQ(1, cloudsecOnNetMessage(0, NET_MSG_TRACKFILE, &answer, sizeof(answer)));
    // One byte short of the struct, so the answer is refused as a whole and the figures of the
    // first one stand.
    EXPECT_EQ(0, cloudsecOnNetMessage(0, NET_MSG_TRACKFILE, &answer, sizeof(answer) - 1));
    schedRunQueuedForTest();
    for (CloudsecTrackItem* item : {ia, ib}) {
        EXPECT_EQ(CLOUDSEC_STATE_ANSWERED, item->State);
        EXPECT_DOUBLE_EQ(0.25, item->VelloxIndex);
        EXPECT_DOUBLE_EQ(0.4, item->Ownership);
        // Named in the answer's order: ownership = 4th / 3rd, index = 6th / 5th.
        EXPECT_EQ(10u, item->Counts.TotalUsers);
        EXPECT_EQ(4u, item->Counts.SameFileUsers);
        EXPECT_EQ(8u, item->Counts.SameNameUsers);
        EXPECT_EQ(2u, item->Counts.SameNameSameFileUsers);
    }
    // One message, but one event for each of the two items.
    EXPECT_EQ(2u, CloudEvents(SCHED_CLOUD_SERVER_RATING).size());
}

// An exchange that ends without an answer leaves the path pending; a caller that gives up on
// it releases it, and only its own path.
TEST_F(BrannockCloudsec, AnUnansweredFileIsSentAgainOnceItsCallerReleasesIt) {
    std::wstring file = fakes::WriteTempFile(L"unanswered.exe", "MZ unanswered");
    std::wstring other = fakes::WriteTempFile(L"other.exe", "MZ other");
    ASSERT_EQ(1, schedQueryOrUploadCloudsecFileinfo(file.c_str()));
    schedRunQueuedForTest();
    cloudsecOnNetMessage(3, NET_MSG_FILE_QUERY, nullptr, 0);  // the exchange ends: no answer
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(file.c_str()));
    std::wstring upper = file;
    for (auto& c : upper) c = towupper(c);
    // Releasing a path that is not the pending one returns 0 and changes nothing, which the
    // refused submission two lines below confirms.
    EXPECT_EQ(0, schedReleaseCloudsecPendingPath(other.c_str()));
    EXPECT_EQ(0, schedReleaseCloudsecPendingPath(nullptr));
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(file.c_str()));
    // The release compares paths without regard to case, as the submission does.
    EXPECT_EQ(1, schedReleaseCloudsecPendingPath(upper.c_str()));
    EXPECT_EQ(0, schedReleaseCloudsecPendingPath(file.c_str()));  // nothing pending any more
    // Counted before the new submission, so that the check below sees just the request sent after
    // the release.
    const size_t sent = fk::g_net.queries.size();
    EXPECT_EQ(1, schedQueryOrUploadCloudsecFileinfo(file.c_str()));
    schedRunQueuedForTest();
    EXPECT_EQ(sent + 1, fk::g_net.queries.size());

    // Another file submitted since: releasing the first leaves the other's request pending.
    ASSERT_EQ(1, schedQueryOrUploadCloudsecFileinfo(other.c_str()));
    EXPECT_EQ(0, schedReleaseCloudsecPendingPath(file.c_str()));
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(other.c_str()));
    schedRunQueuedForTest();
}

// A cancellation silences progress but does not free the pending path; that takes the end of the
// upload. The end is reported even for a cancelled upload.
TEST_F(BrannockCloudsec, CancelledUploadsAreSilentUntilTheFileIsSubmittedAgain) {
    std::wstring file = fakes::WriteTempFile(L"upload.exe", std::string(5000, 'u'));
    ASSERT_EQ(1, schedQueryOrUploadCloudsecFileinfo(file.c_str()));
    schedRunQueuedForTest();
    CloudUploadProgress progress = {};
    wcscpy_s(progress.fullPath, file.c_str());
    progress.fileSize = 5000;
    progress.bytesUploaded = 1000;
    EXPECT_EQ(1, schedCancelUploadCloudsecFile(file.c_str()));
    EXPECT_EQ(0, schedCancelUploadCloudsecFile(nullptr));
    // The cancellation is made by queued work, so it has to run before the progress message
    // arrives.
    schedRunQueuedForTest();
    cloudsecOnNetMessage(3, NET_MSG_UPLOAD, &progress, sizeof(progress));
    schedRunQueuedForTest();
    EXPECT_TRUE(CloudEvents(SCHED_CLOUD_UPLOAD_PROGRESS).empty());
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(file.c_str()));  // still pending

    // The end of the upload clears the pending path and the cancellation.
    progress.bytesUploaded = 5000;
    cloudsecOnNetMessage(3, NET_MSG_UPLOAD, &progress, sizeof(progress));
    schedRunQueuedForTest();
    EXPECT_EQ(1u, CloudEvents(SCHED_CLOUD_UPLOAD_PROGRESS).size());
    EXPECT_FALSE(cloudsecIsUploadCancelled(file.c_str()));

    // Cancel again, then submit again: the cancellation is lifted.
    CloudsecTrackItem* item = cloudsecFindTrackItem(file.c_str());
    // Sets the item back to nothing uploaded, so that the second cancellation meets an upload that
    // is not finished.
    item->BytesUploaded = 0;
    schedCancelUploadCloudsecFile(file.c_str());
    schedRunQueuedForTest();
    EXPECT_TRUE(cloudsecIsUploadCancelled(file.c_str()));
    // Accepted because the end of the upload freed the pending path; the new submission is also
    // what lifts the cancellation, once its queued work has run.
    EXPECT_EQ(1, schedQueryOrUploadCloudsecFileinfo(file.c_str()));
    schedRunQueuedForTest();
    EXPECT_FALSE(cloudsecIsUploadCancelled(file.c_str()));
}

// ------------------------------------------------------------------ cloud answers

TEST_F(BrannockCloudsec, EngineResultsStoreKnownEnginesAndPostOnce) {
    StoreEngines({L"Alpha", L"Beta"});
    schedRunQueuedForTest();
    ASSERT_EQ(1u, CloudEvents(SCHED_CLOUD_ENGINE_LIST).size());
    // For list events ItemOrCount carries the number of entries, here the two engines.
    EXPECT_EQ(2u, CloudEvents(SCHED_CLOUD_ENGINE_LIST)[0].event.ItemOrCount);
    std::wstring path = L"c:\\nowhere\\r.exe";
    // Sets the pending path directly, since the file does not have to exist for its results to be
    // stored.
    ASSERT_TRUE(cloudsecSetPendingPath(path.c_str()));
    // "Unknown" is not in the engine list and is dropped; "beta" matches "Beta" because engine
    // names are compared without case. Two results remain and one of them is a finding, so the
    // suspicion is 1 / 2 = 0.5.
    auto r = Results(path, {{L"Alpha", L"no found"}, {L"Unknown", L"X"}, {L"beta", L"Trojan"}});
    Deliver(3, NET_MSG_FILE_QUERY, r.data(), r.size() * sizeof(r[0]));
    cloudsecOnNetMessage(3, NET_MSG_FILE_QUERY, nullptr, 0);  // the end of the exchange changes nothing
    schedRunQueuedForTest();
    EXPECT_FALSE(cloudsecPendingPathEquals(path.c_str()));
    ASSERT_EQ(1u, CloudEvents(SCHED_CLOUD_FILE_RESULTS).size());
    CloudsecTrackItem* item = cloudsecFindTrackItem(path.c_str());
    ASSERT_TRUE(item && item->Results);
    EXPECT_EQ(2u, item->Results->Count);
    EXPECT_DOUBLE_EQ(0.5, item->Suspicion);
    EXPECT_EQ(1u, item->HasResults);
    EXPECT_EQ(1, schedQueryCloudsecHistoryExists(path.c_str()));
}

// An empty buffer is an answer with no results and frees the pending path; a null pointer is just
// the end of an exchange and leaves the path pending. Neither an item nor an event may come of the
// empty answer.
TEST_F(BrannockCloudsec, ZeroResultsStoreNothingButClearThePendingPath) {
    std::wstring path = L"c:\\zero.exe";
    ASSERT_TRUE(cloudsecSetPendingPath(path.c_str()));
    PMX_BUFFER empty = rtlCreateBuffer(0);
    EXPECT_EQ(1, cloudsecOnNetMessage(3, NET_MSG_FILE_QUERY, empty, 0));
    ObrtlDereferenceObject(empty);
    EXPECT_FALSE(cloudsecPendingPathEquals(path.c_str()));
    EXPECT_EQ(nullptr, cloudsecFindTrackItem(path.c_str()));
    schedRunQueuedForTest();
    EXPECT_TRUE(g_seen.empty());
}

// New results replace the item's list with another one and do not edit it in place. A reader
// therefore has to take its own reference with schedReferenceTrackItemResults and release it when
// done.
TEST_F(BrannockCloudsec, NewResultsNeverFreeAListAReaderHolds) {
    StoreEngines({L"Alpha"});
    std::wstring path = L"c:\\held.exe";
    auto r = Results(path, {{L"Alpha", L"Worm"}});
    Deliver(3, NET_MSG_FILE_QUERY, r.data(), r.size() * sizeof(r[0]));
    CloudsecTrackItem* item = nullptr;
    // The item comes back with a reference for the caller, released at the end of the test; a null
    // output pointer is refused with 0.
    ASSERT_EQ(1, schedQueryFileCloudTraceInfo(path.c_str(), &item));
    EXPECT_EQ(0, schedQueryFileCloudTraceInfo(path.c_str(), nullptr));
    PMX_LIST held = schedReferenceTrackItemResults(item);
    ASSERT_TRUE(held);
    auto second = Results(path, {{L"Alpha", L"no found"}});
    Deliver(3, NET_MSG_FILE_QUERY, second.data(), second.size() * sizeof(second[0]));
    // The comparison of addresses is meaningful because the held reference keeps the old list
    // alive, so its memory cannot be reused for the new one.
    EXPECT_NE(held, item->Results);
    ASSERT_EQ(1u, held->Count);  // the old list and its result are still whole
    EXPECT_EQ(std::wstring(L"Worm"), static_cast<CloudsecResultItem*>(held->Items[0])->ResultText->Buffer);
    ObrtlDereferenceObject(held);
    ObrtlDereferenceObject(item);
}

TEST_F(BrannockCloudsec, ListBuildersAnswerHistoryAllFilesAndOneFile) {
    StoreEngines({L"Alpha"});
    auto r = Results(L"c:\\h.exe", {{L"Alpha", L"no found"}});
    Deliver(3, NET_MSG_FILE_QUERY, r.data(), r.size() * sizeof(r[0]));
    // The reference is released at once, yet the item stays in the table, where the count of all
    // files finds it below.
    ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(L"c:\\plain.exe"));
    schedRunQueuedForTest();
    // Drops the events caused by the preparation, so that those counted below come from the five
    // queries.
    g_seen.clear();
    schedQueryCloudsecHistory();
    schedQueryGlobalModules();
    // The other spelling must still find the item stored as c:\h.exe.
    schedQueryCloudsecHistoryFileAntiResult(L"C:\\H.EXE");
    schedQueryCloudsecHistoryFileAntiResult(L"c:\\plain.exe");  // no results: no answer
    schedQueryCloudsecAntivirtusList();
    schedRunQueuedForTest();
    schedRunQueuedForTest();
    // The history holds just the file with results, while the list of all files also has
    // plain.exe.
    EXPECT_EQ(1u, CloudEvents(SCHED_CLOUD_HISTORY)[0].event.ItemOrCount);
    EXPECT_EQ(2u, CloudEvents(SCHED_CLOUD_ALL_FILES)[0].event.ItemOrCount);
    EXPECT_EQ(1u, CloudEvents(SCHED_CLOUD_FILE_RESULTS).size());
    EXPECT_EQ(1u, CloudEvents(SCHED_CLOUD_ENGINE_LIST).size());
    // The engine query is answered from the stored list and also asks the server once for a newer
    // one.
    EXPECT_EQ(1, fk::g_net.engineQueries);
}

// ------------------------------------------------------------------ login

TEST_F(BrannockCloudsec, LoginFollowsResolutionRetriesAndKeepsAlive) {
    cloudsecServerTick();  // first check: not resolved
    EXPECT_EQ(0, fk::g_net.logins);
    fk::g_net.resolveOk = 1;
    fakes::g_clock.Advance(1);
    cloudsecServerTick();  // wait of 1 s not yet over
    fakes::g_clock.Advance(2);
    cloudsecServerTick();  // resolves
    EXPECT_EQ(0, fk::g_net.logins);
    fakes::g_clock.Advance(1);
    cloudsecServerTick();  // the next tick logs in
    EXPECT_EQ(1, fk::g_net.logins);
    for (int i = 0; i < 10; ++i) {
        fakes::g_clock.Advance(1);
        cloudsecServerTick();
    }
    EXPECT_EQ(1, fk::g_net.logins);  // 10 s are not more than 10 s
    fakes::g_clock.Advance(1);
    cloudsecServerTick();
    EXPECT_EQ(2, fk::g_net.logins);
    // Two logins have been sent but no message has come back, and it is the answer that makes the
    // server live.
    EXPECT_FALSE(cloudsecIsServerLive());

    // The answer moves the login to state 3 and stops the repeated logins: the count is still 2
    // after the 181 ticks below.
    LogIn();
    EXPECT_EQ(3u, cloudsecLoginSnapshot().State);
    EXPECT_TRUE(cloudsecIsServerLive());
    NetTimingAnswer timing = {};
    timing.keepAliveSeconds = 60;
    cloudsecOnNetMessage(0, NET_MSG_KEEPALIVE, &timing, sizeof(timing));
    // 181 ticks are enough for two keep-alives, as the third would be due at 183 s.
    for (int i = 0; i < 181; ++i) {
        fakes::g_clock.Advance(1);
        cloudsecServerTick();
    }
    EXPECT_EQ(2, fk::g_net.keepAlives);  // at 61 and 122 s: more than 60 s after the last one
    EXPECT_EQ(2, fk::g_net.logins);

    // Live while the last server message is under 300 s old; keep-alives go on regardless.
    fakes::g_clock.Advance(300 - 181 - 1);
    EXPECT_TRUE(cloudsecIsServerLive());
    EXPECT_EQ(1, schedQueryCloudsecSysverstat());
    fakes::g_clock.Advance(1);
    EXPECT_FALSE(cloudsecIsServerLive());
    EXPECT_EQ(0, schedQueryCloudsecSysverstat());
    // Any valid server message renews the liveness; no new login is needed.
    cloudsecOnNetMessage(0, NET_MSG_KEEPALIVE, &timing, sizeof(timing));
    EXPECT_TRUE(cloudsecIsServerLive());

    cloudsecLogoutOnCleanup();
    EXPECT_EQ(1, fk::g_net.logouts);
    EXPECT_EQ(6u, cloudsecLoginSnapshot().State);
}

// The statistics as the observers saw them during their calls; the first call may bring the
// next answer meanwhile, as Kelbrynet's worker does.
std::vector<CloudSysverStats> g_sysverSeen;
// Left all zero, it brings no second answer: the observer checks count1 before it uses it.
NetSysverAnswer g_answerDuringCall = {};

// Copies the statistics during the call, as the event carries just a pointer to them.
void RecordSysverStats(ObserverEvent* e) {
    if (e->Category != SCHED_CATEGORY_CLOUDSEC || e->Param != SCHED_CLOUD_SYSVER_STATS) return;
    const auto* stats = reinterpret_cast<const CloudSysverStats*>(e->ListOrItem);
    // The next answer arrives before the current statistics are copied, so an answer that
    // overwrote them in place would show up in the copy. The check for an empty list keeps this to
    // the first event; otherwise each answer would bring another.
    if (g_sysverSeen.empty() && g_answerDuringCall.count1)
        cloudsecOnNetMessage(0, NET_MSG_SYSVERSTAT, &g_answerDuringCall, sizeof(g_answerDuringCall));
    g_sysverSeen.push_back(*stats);
}

class BrannockSysverStats : public BrannockCloudsec {
protected:
    void SetUp() override {
        // The base setup goes first, since its reset would remove an observer registered earlier.
        BrannockCloudsec::SetUp();
        g_sysverSeen.clear();
        g_answerDuringCall = {};
        schedObserverRegister(32, RecordSysverStats);
    }
    void TearDown() override {
        // Removed before the base class runs the remaining queue, so that leftover events no
        // longer reach this observer.
        schedObserverRemove(32, RecordSysverStats);
        BrannockCloudsec::TearDown();
    }
};

// Without a live server the query returns 0 and sends nothing. The first query after the login
// asks the server; later ones post the stored answer as an event and send nothing.
TEST_F(BrannockSysverStats, AreAskedOnceThenAnsweredFromStore) {
    EXPECT_EQ(0, schedQueryCloudsecSysverstat());
    EXPECT_EQ(0, fk::g_net.sysverQueries);
    LogIn();
    EXPECT_EQ(1, schedQueryCloudsecSysverstat());
    EXPECT_EQ(1, fk::g_net.sysverQueries);
    // The shares are taken of the known machines: 50 / 200 = 0.25 the same and 100 / 200 = 0.5
    // newer.
    NetSysverAnswer answer = {200, 50, 100, 30};  // known, same, newer, older
    cloudsecOnNetMessage(0, NET_MSG_SYSVERSTAT, &answer, sizeof(answer));
    EXPECT_EQ(1, schedQueryCloudsecSysverstat());
    EXPECT_EQ(1, fk::g_net.sysverQueries);
    schedRunQueuedForTest();
    // One event came from the answer itself, the other from the query that was served from the
    // store.
    EXPECT_EQ(2u, CloudEvents(SCHED_CLOUD_SYSVER_STATS).size());
    ASSERT_EQ(2u, g_sysverSeen.size());
    const CloudSysverStats& stats = g_sysverSeen[1];
    EXPECT_DOUBLE_EQ(0.25, stats.SameShare);
    EXPECT_DOUBLE_EQ(0.5, stats.NewerShare);
    EXPECT_EQ(100u, stats.MachinesNewer);
    EXPECT_EQ(30u, stats.MachinesOlder);
}

TEST_F(BrannockSysverStats, AnObserverReadsTheAnswerItWasToldOfWhileTheNextOneArrives) {
    LogIn();
    NetSysverAnswer first = {10, 5, 2, 3};
    // Its newer share is 3 / 4 = 0.75 against 2 / 10 = 0.2 in the first answer, so a mix-up of the
    // two would be seen at once.
    g_answerDuringCall = {4, 1, 3, 0};
    cloudsecOnNetMessage(0, NET_MSG_SYSVERSTAT, &first, sizeof(first));
    // One run delivers both events: the second is queued while the first is being handled, and the
    // same run still picks it up.
    schedRunQueuedForTest();
    ASSERT_EQ(2u, g_sysverSeen.size());
    EXPECT_EQ(10u, g_sysverSeen[0].MachinesKnown);
    EXPECT_DOUBLE_EQ(0.5, g_sysverSeen[0].SameShare);
    EXPECT_DOUBLE_EQ(0.2, g_sysverSeen[0].NewerShare);
    EXPECT_EQ(4u, g_sysverSeen[1].MachinesKnown);  // the second answer is told of in its turn
    EXPECT_DOUBLE_EQ(0.75, g_sysverSeen[1].NewerShare);
}

TEST_F(BrannockCloudsec, AnswersOfWrongSizeOrTypeAreIgnored) {
    NetLoginAnswer answer = {};
    EXPECT_EQ(0, cloudsecOnNetMessage(0, NET_MSG_LOGIN, &answer, 89));
    EXPECT_EQ(0, cloudsecOnNetMessage(0, 3, &answer, 90));
    // The one accepted call of the five; like the refused ones it leaves the login state at 0.
    EXPECT_EQ(1, cloudsecOnNetMessage(0, 0x2000, &answer, 4));
    EXPECT_EQ(0, cloudsecOnNetMessage(0, NET_MSG_LOGIN, nullptr, 0));
    EXPECT_EQ(0, cloudsecOnNetMessage(7, NET_MSG_LOGIN, &answer, 90));
    EXPECT_EQ(0u, cloudsecLoginSnapshot().State);
}

// ------------------------------------------------------------------ tracing

class BrannockTrace : public BrannockCloudsec {
protected:
    // Puts one executable and eight libraries into the table. The totals in the tests below, such
    // as 1 + 6 and 1 + 8, depend on these numbers.
    void SetUp() override {
        BrannockCloudsec::SetUp();
        exe = fakes::WriteTempFile(L"traced.exe", "exe bytes");
        fakes::g_core.databasePath = fakes::TempDir() + L"\\trace\\filetrace.db";
        // A database left by an earlier run would be loaded at the first tick and add its items to
        // the table.
        DeleteFileW(fakes::g_core.databasePath.c_str());
        ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(exe.c_str()));
        for (int i = 0; i < 8; ++i) {
            std::wstring dll = fakes::WriteTempFile(L"lib" + std::to_wstring(i) + L".dll", "dll " + std::to_string(i));
            ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(dll.c_str()));
        }
    }
    // One pass of the periodic work per second. The clock moves first, so the first pass already
    // sees a time one second after the setup.
    void Tick() {
        fakes::g_clock.Advance(1);
        cloudsecPeriodicWork();
    }
    // Counts by file name, because a file that is sent again adds another record and libraries may
    // be among the records too.
    int SentExe() {
        int n = 0;
        for (auto& r : fk::g_net.tracked) n += std::wstring(r.fileName) == L"traced.exe";
        return n;
    }
    std::wstring exe;
};

TEST_F(BrannockTrace, ExecutablesGoOutOnceReadyAndLiveAndAgainOnSchedule) {
    LogIn(0);  // a delay of 0 keeps other files back for good
    Tick();    // load
    Tick();    // trace start
    Tick();    // one second old: not ready
    EXPECT_TRUE(fk::g_net.tracked.empty());
    Tick();
    ASSERT_EQ(1, SentExe());
    CloudsecTrackItem* item = cloudsecFindTrackItem(exe.c_str());
    EXPECT_EQ(1u, item->Sends);
    EXPECT_EQ(CLOUDSEC_STATE_SENT, item->State);
    EXPECT_EQ(std::wstring(L"traced.exe"), fk::g_net.tracked[0].fileName);
    // These ticks bring the age of the first send to exactly 30 s, which is not yet enough to
    // repeat it.
    for (int i = 0; i < 30; ++i) Tick();
    EXPECT_EQ(1, SentExe());
    Tick();  // more than 30 s without an answer
    EXPECT_EQ(2, SentExe());
    NetTrackFileAnswer answer = {};
    memcpy(answer.md5, item->Md5, 16);
    cloudsecOnNetMessage(0, NET_MSG_TRACKFILE, &answer, sizeof(answer));
    EXPECT_EQ(CLOUDSEC_STATE_ANSWERED, item->State);
    // An answered file is sent again after more than 172800 s, which is two days. The next tick
    // comes 172761 s after the answer, too early; the jump of 40 s and one more tick make it
    // 172802 s.
    fakes::g_clock.Advance(172800 - 40);
    // The long jump has ended the liveness, and without a new login nothing would be sent whatever
    // the file's age.
    LogIn(0);
    Tick();
    EXPECT_EQ(2, SentExe());
    fakes::g_clock.Advance(40);
    Tick();
    EXPECT_EQ(3, SentExe());
    EXPECT_EQ(3, (int)fk::g_net.tracked.size());  // never a library
}

TEST_F(BrannockTrace, OtherFilesGoOutSixPerPassAfterTheDelay) {
    LogIn(5);
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(1u, fk::g_net.tracked.size());  // 4 s after the login: only the executable
    Tick();
    Tick();
    // Six seconds after the login six of the eight libraries have gone out; the next pass takes
    // the remaining two.
    EXPECT_EQ(1u + 6u, fk::g_net.tracked.size());
    Tick();
    EXPECT_EQ(1u + 8u, fk::g_net.tracked.size());
}

// Five ticks are one more than an executable needs after a login, so the empty list is due to the
// missing login and not to too short a wait.
TEST_F(BrannockTrace, NothingIsSentWhileTheLoginIsNotLive) {
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_TRUE(fk::g_net.tracked.empty());
}

TEST_F(BrannockTrace, UnreadableFilesReachState4OnceAndStay) {
    fakes::g_core.unreadable.push_back(exe);
    LogIn(0);
    for (int i = 0; i < 4; ++i) Tick();
    CloudsecTrackItem* item = cloudsecFindTrackItem(exe.c_str());
    EXPECT_EQ(CLOUDSEC_STATE_UNREADABLE, item->State);
    // Taken once the state is reached: the same count after five more passes shows that a file
    // that failed is not hashed again in each pass.
    int calls = fakes::g_core.md5Calls;
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(calls, fakes::g_core.md5Calls);
    EXPECT_TRUE(fk::g_net.tracked.empty());
}

TEST_F(BrannockTrace, MarkingFindsModulesOfRunningProcessesAndDrivers) {
    fakes::g_core.modules = {{4, L"c:\\m\\mod.dll"}};
    fakes::g_core.drivers = {L"c:\\d\\drv.sys"};
    // Neither path was put into the table by the setup, so the marking has to create the items
    // itself. It does so without a login.
    for (int i = 0; i < 4; ++i) Tick();
    CloudsecTrackItem* mod = cloudsecFindTrackItem(L"c:\\m\\mod.dll");
    CloudsecTrackItem* drv = cloudsecFindTrackItem(L"c:\\d\\drv.sys");
    ASSERT_TRUE(mod && drv);
    EXPECT_EQ(1, mod->InUse);
    EXPECT_EQ(1, drv->InUse);
    EXPECT_EQ(CLOUDSEC_KIND_SYS, drv->Kind);
}

TEST_F(BrannockTrace, TheDatabaseIsLoadedAtTheFirstTickAndSavedAfterFiveMinutes) {
    LogIn(0);
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_FALSE(CFileBase::FileExists(fakes::g_core.databasePath.c_str()));
    // Moves the clock past the save interval in one step; the single tick after it writes the
    // file.
    fakes::g_clock.Advance(300);
    Tick();
    ASSERT_TRUE(CFileBase::FileExists(fakes::g_core.databasePath.c_str()));
    // A later run loads what was saved, states included.
    ULONG count = cloudsecTrackItemCount();
    // Copied first, because the reset also clears the path in the fakes.
    std::wstring db = fakes::g_core.databasePath;
    fakes::ResetAll();
    fakes::g_core.databasePath = db;
    // The first periodic call after the reset loads the database, so the items found below come
    // from the file alone.
    cloudsecPeriodicWork();
    EXPECT_EQ(count, cloudsecTrackItemCount());
    CloudsecTrackItem* item = cloudsecFindTrackItem(exe.c_str());
    ASSERT_TRUE(item);
    EXPECT_EQ(CLOUDSEC_STATE_SENT, item->State);
}

// A later run: the tables empty, the database where this run saved it, the cloud observer back.
void Restart() {
    // The reset clears the path as well, so it is carried across; the database itself stays on
    // disk.
    std::wstring db = fakes::g_core.databasePath;
    fakes::ResetAll();
    fakes::g_core.databasePath = db;
    schedObserverRegister(32, fakes::RecordChannel32);
}

TEST_F(BrannockTrace, VersionTextsOfLoadedFilesAreReadWhenTheirRecordIsSent) {
    // An executable with version texts: a copy of a system library.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    // The copy is named .exe so that it is sent as an executable; as a library it would be held
    // back by the login delay of 0.
    std::wstring versioned = fakes::TempDir() + L"\\versioned.exe";
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\kernel32.dll").c_str(), versioned.c_str(), FALSE));
    // Read straight from the file as the reference for the comparison. It owns its strings until
    // rtlDeleteImageVersionInfo at the end.
    MX_IMAGE_VERSION_INFO expected = {};
    ASSERT_TRUE(rtlInitializeImageVersionInfo(&expected, versioned.c_str()));
    ASSERT_TRUE(expected.FileVersion);
    ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(versioned.c_str()));
    // Saved directly, without waiting for the periodic save.
    ASSERT_TRUE(filetraceSave(fakes::g_core.databasePath.c_str()));
    Restart();
    LogIn(0);
    Tick();  // load
    CloudsecTrackItem* item = cloudsecFindTrackItem(versioned.c_str());
    ASSERT_TRUE(item);
    EXPECT_EQ(nullptr, item->VersionInfo.FileVersion);  // the load does not open the file
    // Together with the load these make four ticks, the number after which an executable is first
    // sent.
    for (int i = 0; i < 3; ++i) Tick();
    const NetTrackFileRecord* sent = nullptr;
    // The executable from the setup is sent as well, so the record is looked up by name. The
    // pointer into the list stays valid because no further tick adds to it.
    for (auto& r : fk::g_net.tracked)
        if (std::wstring(r.fileName) == L"versioned.exe") sent = &r;
    ASSERT_TRUE(sent);
    EXPECT_EQ(std::wstring(expected.FileVersion->Buffer), sent->versionText1);
    // Company and description may be missing from a file and are then expected as empty texts.
    EXPECT_EQ(std::wstring(rtlGetStringOrEmpty(expected.CompanyName)), sent->versionText2);
    EXPECT_EQ(std::wstring(rtlGetStringOrEmpty(expected.FileDescription)), sent->versionText3);
    ASSERT_TRUE(item->VersionInfo.FileVersion);
    EXPECT_EQ(std::wstring(expected.FileVersion->Buffer), item->VersionInfo.FileVersion->Buffer);
    rtlDeleteImageVersionInfo(&expected);
}

// The loaded history is announced when at least one loaded file has engine results; a database
// without results, or no database, posts nothing.
TEST_F(BrannockTrace, ALoadThatBringsResultsIsAnnouncedAsTheHistory) {
    struct Case {
        const char* name;
        bool results;  // the saved file has engine results
        bool file;     // a database is there at all
        size_t announcements;
    };
    const Case cases[] = {
        {"results", true, true, 1},
        {"no results", false, true, 0},
        {"no database", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the tables, so that items of the previous case are not saved again with this
        // one.
        Restart();
        ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(exe.c_str()));
        // A second file without results, so that a count of 1 shows that files are counted by
        // their results and not by their presence.
        ObrtlDereferenceObject(cloudsecGetOrCreateTrackItem(L"c:\\other\\plain.dll"));
        if (c.results) {
            StoreEngines({L"Alpha", L"Beta"});
            auto r = Results(exe, {{L"Alpha", L"Virus"}, {L"Beta", L"no found"}});
            Deliver(3, NET_MSG_FILE_QUERY, r.data(), r.size() * sizeof(r[0]));
        }
        // Removes what the previous case saved; otherwise the case without a database would load
        // it.
        DeleteFileW(fakes::g_core.databasePath.c_str());
        if (c.file) {
            ASSERT_TRUE(filetraceSave(fakes::g_core.databasePath.c_str()));
        }
        // Clears the items just saved, so that the history event can come from the load alone.
        Restart();
        Tick();  // load
        schedRunQueuedForTest();
        auto history = CloudEvents(SCHED_CLOUD_HISTORY);
        ASSERT_EQ(c.announcements, history.size());
        // Cases that expect no announcement have nothing more to check, and the first element
        // below would not exist.
        if (history.empty()) continue;
        EXPECT_EQ(1u, history[0].event.ItemOrCount);  // the one file with results
        Tick();                                       // trace start: announced once
        schedRunQueuedForTest();
        EXPECT_EQ(1u, CloudEvents(SCHED_CLOUD_HISTORY).size());
    }
}

}  // namespace
