// The whole scheduling core with the real network and process-data libraries against the
// vendor stand-in: login, system-version statistics, the engine list and one file's verdicts.
#include "sched_internal.h"
#include <gtest/gtest.h>
#include <message_pump.h>
#include <mutex>
#include <set>

using namespace brannock;

namespace {

std::mutex g_lock;
// A multiset keeps one entry per event, so repeats of a kind can be counted; the test waits for
// two engine lists.
std::multiset<UINT_PTR> g_subKinds;
UINT_PTR g_engineCount;
UINT32 g_resultCount;

// The kind goes in before the counts are set, but all of it happens under one lock, so Count can't
// report an event whose numbers are still missing. The result list is taken with a reference of
// its own, given back once the count is read.
void OnCloud(ObserverEvent* e) {
    if (e->Category != SCHED_CATEGORY_CLOUDSEC) return;
    std::lock_guard<std::mutex> hold(g_lock);
    g_subKinds.insert(e->Param);
    if (e->Param == SCHED_CLOUD_ENGINE_LIST) g_engineCount = e->ItemOrCount;
    if (e->Param == SCHED_CLOUD_FILE_RESULTS) {
        PMX_LIST results = schedReferenceTrackItemResults((CloudsecTrackItem*)e->ListOrItem);
        g_resultCount = results ? results->Count : 0;
        ObrtlDereferenceObject(results);
    }
}

size_t Count(UINT_PTR subKind) {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_subKinds.count(subKind);
}

using message_pump::WaitFor;

// The steps build on each other: the queries start only once the server is reported live, and a
// failed ASSERT ends the test there.
TEST(BrannockVendor, LoginStatisticsEnginesAndAFileVerdict) {
    rtlInitializeBaseLibrary();
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, OnCloud);
    ASSERT_EQ(1, schedStartupLibrary(GetModuleHandleW(nullptr), 1));
    ASSERT_TRUE(WaitFor([] { return cloudsecIsServerLive(); }, 15000)) << "no login answer";
    LoginSnapshot login = cloudsecLoginSnapshot();
    EXPECT_EQ(3u, login.State);

    EXPECT_EQ(1, schedQueryCloudsecSysverstat());
    EXPECT_TRUE(WaitFor([] { return Count(SCHED_CLOUD_SYSVER_STATS) > 0; }, 10000));

    schedQueryCloudsecAntivirtusList();
    EXPECT_TRUE(WaitFor([] { return Count(SCHED_CLOUD_ENGINE_LIST) >= 2; }, 15000));
    EXPECT_GT(g_engineCount, 0u);

    WCHAR dir[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // With 0 as the number, GetTempFileNameW creates the empty file itself, hence CREATE_ALWAYS
    // below.
    GetTempFileNameW(dir, L"bvt", 0, file);
    HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    char content[4096];
    for (size_t i = 0; i < sizeof(content); ++i) content[i] = (char)(i * 7 + GetTickCount());
    DWORD put;
    WriteFile(h, content, sizeof(content), &put, nullptr);
    CloseHandle(h);
    ASSERT_EQ(1, schedQueryOrUploadCloudsecFileinfoSerialization(file));
    EXPECT_EQ(0, schedQueryOrUploadCloudsecFileinfo(file));  // the pair leaves one request
    EXPECT_TRUE(WaitFor([] { return Count(SCHED_CLOUD_FILE_RESULTS) > 0; }, 30000));
    EXPECT_GT(g_resultCount, 0u);
    // The query hands out a referenced item, which the test has to release after its checks.
    CloudsecTrackItem* item = nullptr;
    ASSERT_EQ(1, schedQueryFileCloudTraceInfo(file, &item));
    EXPECT_EQ(1u, item->HasResults);
    EXPECT_EQ(4096u, item->Size);
    ObrtlDereferenceObject(item);
    EXPECT_EQ(1, schedCleanupLibrary());
    DeleteFileW(file);
}

}  // namespace
