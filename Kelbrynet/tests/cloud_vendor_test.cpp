// Usage statistics, engine list, file queries and uploads against the running vendor stand-in.
#include <random>

#include "vendor_fixture.h"

namespace {

// The standard EICAR antivirus test string. The doubled backslash is a single character in the
// file.
constexpr char kEicar[] = "X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";

// An end event has the right type but no data; a record event of the same type does not count.
bool IsEnd(const RecordedEvent& e, UINT32 type) { return e.channel == 3 && e.type == type && !e.hasData; }

class KelbrynetCloudVendor : public VendorTest {
protected:
    void TearDown() override {
        if (running_) net_term_networklibrary();
        net_set_upload_goahead_limit(60000);
        VendorTest::TearDown();
        for (const std::wstring& path : files_) DeleteFileW(path.c_str());
    }
    void Start(NetEventCallback callback = EventRecorder::Callback) {
        ASSERT_EQ(net_init_networklibrary(callback), 1);
        running_ = true;
    }
    void Stop() {
        net_term_networklibrary();
        running_ = false;
    }

    // A file of the given content in the temp folder, and the query that names it.
    CloudQueryRequest MakeFile(const std::string& content, const wchar_t* name) {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        std::wstring path = std::wstring(folder) + name;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(h);
        files_.push_back(path);
        CloudQueryRequest q = {};
        MX_MD5_SHA1_CONTEXT context;
        rtlMd5Sha1Init(&context);
        rtlMd5Sha1Update(&context, content.data(), content.size());
        rtlMd5Sha1Final(&context, q.md5, q.digest2);
        wcsncpy(q.fullPath, path.c_str(), 259);
        wcsncpy(q.fileName, name, 259);
        q.fileSize = content.size();
        return q;
    }
    static std::string RandomContent(size_t size) {
        std::mt19937 rng(GetTickCount() ^ GetCurrentProcessId());
        std::string s(size, '\0');
        for (char& c : s) c = static_cast<char>(rng());
        return s;
    }
    // Waits for a whole upload: the end of its results followed by the end of its socket.
    std::vector<RecordedEvent> WaitForUploadedResults(DWORD ms = 60000) {
        WaitFor(
            [&] {
                bool resultsEnded = false;
                for (const auto& e : EventRecorder::Instance().Peek()) {
                    if (IsEnd(e, NET_MSG_FILE_QUERY)) resultsEnded = true;
                    if (resultsEnded && IsEnd(e, NET_MSG_UPLOAD)) return true;
                }
                return false;
            },
            ms);
        return EventRecorder::Instance().Take();
    }
    // Waits until the upload sockets have ended endsWanted times (or time runs out).
    std::vector<RecordedEvent> WaitForUploadEnd(size_t endsWanted, DWORD ms = 20000) {
        WaitFor(
            [&] {
                size_t ends = 0;
                for (const auto& e : EventRecorder::Instance().Peek()) ends += IsEnd(e, NET_MSG_UPLOAD);
                return ends >= endsWanted;
            },
            ms);
        return EventRecorder::Instance().Take();
    }
    static std::vector<std::wstring> Verdicts(const RecordedEvent& e) {
        std::vector<std::wstring> out;
        const auto* r = reinterpret_cast<const CloudFileResultRecord*>(e.data.data());
        for (size_t k = 0; k < e.data.size() / sizeof(CloudFileResultRecord); ++k) out.push_back(r[k].resultText);
        return out;
    }

    bool running_ = false;
    std::vector<std::wstring> files_;
};

}  // namespace

TEST_F(KelbrynetCloudVendor, UsageReportArrivesByteForByteWithoutACallback) {
    Start(nullptr);  // statistics mode
    InstallBehaviorRecord report = {};
    wcscpy(report.identifier, L"7f3e-install");
    report.action = 1;
    report.time = 1766102400;
    wcscpy(report.versionText, L"1.0.0.1");
    report.launchMode = 0;
    long before = VendorControl::Count("tcp 0x1000");
    ASSERT_EQ(net_statistics_installbehavior(&report), 1);
    ASSERT_TRUE(WaitFor([&] { return VendorControl::Count("tcp 0x1000") == before + 1; }));
    Bytes expected;
    ASSERT_TRUE(net_build_tcp_message(NET_REQ_INSTALLBEHAVIOR, reinterpret_cast<BYTE*>(&report), &expected));
    EXPECT_EQ(VendorControl::Fields("last tcp 0x1000")["hex"], VendorControl::Hex(expected.data(), expected.size()));
}

TEST_F(KelbrynetCloudVendor, EngineListArrivesAs14RecordsAndTheSocketGoesAtTheNextIdleTick) {
    Start();
    ASSERT_EQ(net_cloudsec_queryantivirtus(), 1);
    ASSERT_TRUE(WaitFor([] { return EventRecorder::Instance().Count() >= 1; }));
    auto events = EventRecorder::Instance().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, NET_MSG_ENGINE_LIST);
    ASSERT_EQ(events[0].data.size(), 14 * sizeof(CloudEngineRecord));
    const auto* r = reinterpret_cast<const CloudEngineRecord*>(events[0].data.data());
    EXPECT_EQ(std::wstring(r[0].engineName), L"Aldmere");
    EXPECT_EQ(std::wstring(r[13].engineName), L"Norhold");
    EXPECT_NE(r[0].country[0], 0);
    EXPECT_TRUE(WaitFor([] { return net_transfer_socket_count() == 1; }));  // only the UDP socket stays
}

TEST_F(KelbrynetCloudVendor, UnknownFileIsUploadedOnceThenAnsweredFromStoredResults) {
    // What the stand-in has of the upload at the moment the whole file is reported as uploaded.
    static std::string g_whole;
    g_whole.clear();
    Start([](UINT32 channel, UINT32 type, void* data, UINT32 size) {
        auto* p = static_cast<const CloudUploadProgress*>(data);
        if (type == NET_MSG_UPLOAD && p && size == sizeof(*p) && p->bytesUploaded == p->fileSize) {
            auto last = VendorControl::Fields("last upload");
            g_whole += last["status"] + "/" + last["size"] + " ";
        }
        return EventRecorder::Callback(channel, type, data, size);
    });
    const size_t size = 1 << 20;
    CloudQueryRequest query = MakeFile(RandomContent(size), L"kelbrynet-upload.bin");
    long uploadsBefore = VendorControl::Count("uploads");
    // Read slowly, so that the socket holds most of the file long after it has taken it.
    ASSERT_EQ(VendorControl::Run("fault pace 1 1048576 on=upload"), "ok");
    ASSERT_EQ(net_cloudsec_query_upload_file(&query), 1);
    auto events = WaitForUploadedResults();
    // The query socket ends; progress rises short of the size while the file goes out; the whole
    // file once the service has read it and answered; the results and their end; the upload
    // socket ends.
    ASSERT_GE(events.size(), 6u);
    EXPECT_TRUE(IsEnd(events[0], NET_MSG_UPLOAD));
    size_t k = 1;
    UINT64 last = 0;
    for (; k < events.size() && events[k].type == NET_MSG_UPLOAD && events[k].hasData; ++k) {
        CloudUploadProgress p = As<CloudUploadProgress>(events[k]);
        EXPECT_GE(p.bytesUploaded, last);
        EXPECT_EQ(p.fileSize, size);
        last = p.bytesUploaded;
    }
    EXPECT_GE(k, 3u);
    EXPECT_EQ(last, size);
    EXPECT_EQ(g_whole, "scanned/" + std::to_string(size) + " ")
        << "the whole file was reported as uploaded while the service was still reading it";
    ASSERT_EQ(events.size(), k + 3);
    EXPECT_EQ(events[k].type, NET_MSG_FILE_QUERY);
    EXPECT_EQ(events[k].data.size(), 14 * sizeof(CloudFileResultRecord));
    EXPECT_TRUE(IsEnd(events[k + 1], NET_MSG_FILE_QUERY));
    EXPECT_TRUE(IsEnd(events[k + 2], NET_MSG_UPLOAD));
    auto upload = VendorControl::Fields("last upload");
    EXPECT_EQ(upload["size"], std::to_string(size));
    EXPECT_EQ(upload["match"], "1");  // the stand-in got the file's exact bytes
    EXPECT_EQ(VendorControl::Count("uploads"), uploadsBefore + 1);
    for (const std::wstring& verdict : Verdicts(events[k])) EXPECT_EQ(verdict, L"no found");

    ASSERT_EQ(net_cloudsec_query_upload_file(&query), 1);
    ASSERT_TRUE(WaitFor(
        [] {
            auto seen = EventRecorder::Instance().Peek();
            return !seen.empty() && IsEnd(seen.back(), NET_MSG_FILE_QUERY);
        },
        30000));
    events = EventRecorder::Instance().Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data.size(), 14 * sizeof(CloudFileResultRecord));
    EXPECT_EQ(VendorControl::Count("uploads"), uploadsBefore + 1);
}

TEST_F(KelbrynetCloudVendor, EicarIsAVirusForEveryEngine) {
    Start();
    CloudQueryRequest query = MakeFile(kEicar, L"kelbrynet-eicar.com");
    VendorControl::Run("forget " + VendorControl::Hex(query.md5, 16));
    ASSERT_EQ(net_cloudsec_query_upload_file(&query), 1);
    auto events = WaitForUploadedResults();
    const RecordedEvent* results = nullptr;
    for (const auto& e : events) {
        if (e.type == NET_MSG_FILE_QUERY && e.hasData) results = &e;
    }
    ASSERT_NE(results, nullptr);
    auto verdicts = Verdicts(*results);
    EXPECT_EQ(verdicts.size(), 14u);
    for (const std::wstring& verdict : verdicts) EXPECT_NE(verdict, L"no found");
}

TEST_F(KelbrynetCloudVendor, AnswerSplitIntoSmallSegmentsArrivesWhole) {
    Start();
    ASSERT_EQ(VendorControl::Run("fault split 1 100 on=cloud"), "ok");
    ASSERT_EQ(net_cloudsec_queryantivirtus(), 1);
    ASSERT_TRUE(WaitFor([] { return EventRecorder::Instance().Count() >= 1; }, 15000));
    auto events = EventRecorder::Instance().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data.size(), 14 * sizeof(CloudEngineRecord));
}

TEST_F(KelbrynetCloudVendor, StalledUploadEndsAfterTheGoAheadLimit) {
    net_set_upload_goahead_limit(1500);
    Start();
    CloudQueryRequest query = MakeFile(RandomContent(4096), L"kelbrynet-stall.bin");
    ASSERT_EQ(VendorControl::Run("fault upload-stall"), "ok");
    ULONGLONG started = GetTickCount64();
    ASSERT_EQ(net_cloudsec_query_upload_file(&query), 1);
    auto events = WaitForUploadEnd(2, 15000);
    ULONGLONG took = GetTickCount64() - started;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(IsEnd(events[0], NET_MSG_UPLOAD));
    EXPECT_TRUE(IsEnd(events[1], NET_MSG_UPLOAD));
    EXPECT_GE(took, 1500u);
    EXPECT_LT(took, 20000u);
}

TEST_F(KelbrynetCloudVendor, RefusedQueryReportsNothing) {
    Start();
    ASSERT_EQ(VendorControl::Run("fault refuse on=cloud"), "ok");
    Sleep(100);
    ASSERT_EQ(net_cloudsec_queryantivirtus(), 1);
    EXPECT_TRUE(WaitFor([] { return net_transfer_socket_count() == 1; }));
    EXPECT_EQ(EventRecorder::Instance().Count(), 0u);
}

TEST_F(KelbrynetCloudVendor, ExitReportLeavesAtStopWhileQueriesAreAbandoned) {
    Start();
    // The cloud holds its answer, so that the query is still open when the library stops.
    ASSERT_EQ(VendorControl::Run("fault stall 0 on=cloud"), "ok");
    InstallBehaviorRecord report = {};
    wcscpy(report.identifier, L"exit-report");
    report.action = 32;
    long before = VendorControl::Count("tcp 0x1000");
    // The cloud holds back the engine list, however soon the query goes out: it is still open at the stop.
    ASSERT_EQ(VendorControl::Run("fault stall 0 on=cloud"), "ok");
    ASSERT_EQ(net_statistics_installbehavior(&report), 1);
    ASSERT_EQ(net_cloudsec_queryantivirtus(), 1);
    Stop();
    size_t seen = EventRecorder::Instance().Count();
    EXPECT_TRUE(WaitFor([&] { return VendorControl::Count("tcp 0x1000") == before + 1; }));
    Sleep(300);
    EXPECT_EQ(EventRecorder::Instance().Count(), seen);
    EXPECT_EQ(seen, 0u);
}

TEST_F(KelbrynetCloudVendor, EmptyFileIsUploadedAsZeroOfZeroBytes) {
    Start();
    CloudQueryRequest query = MakeFile("", L"kelbrynet-empty.bin");
    VendorControl::Run("forget " + VendorControl::Hex(query.md5, 16));
    ASSERT_EQ(net_cloudsec_query_upload_file(&query), 1);
    auto events = WaitForUploadedResults();
    ASSERT_GE(events.size(), 4u);
    bool sawProgress = false;
    for (const auto& e : events) {
        if (e.type == NET_MSG_UPLOAD && e.hasData) {
            sawProgress = true;
            EXPECT_EQ(As<CloudUploadProgress>(e).bytesUploaded, 0u);
        }
    }
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(VendorControl::Fields("last upload")["size"], "0");
}

TEST_F(KelbrynetCloudVendor, UploadOfAFileThatCannotBeOpenedEndsWithTheQuerySocket) {
    Start();
    CloudQueryRequest query = {};
    for (int k = 0; k < 16; ++k) query.md5[k] = static_cast<BYTE>(GetTickCount() >> k);
    wcscpy(query.fullPath, L"C:\\no\\such\\folder\\gone.exe");
    wcscpy(query.fileName, L"gone.exe");
    query.fileSize = 10;
    ASSERT_EQ(net_cloudsec_query_upload_file(&query), 1);
    ASSERT_TRUE(WaitFor([] { return EventRecorder::Instance().Count() >= 1; }));
    Sleep(500);
    auto events = EventRecorder::Instance().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(IsEnd(events[0], NET_MSG_UPLOAD));
}
