#include "net_test_support.h"

namespace {

class KelbrynetCloudMessages : public testing::Test {
protected:
    void SetUp() override {
        saved_ = g_net;
        UseTestMachineIdentity();
        g_net.callback = EventRecorder::Callback;
        EventRecorder::Instance().Take();
        request_ = {};
        request_.code = NET_REQ_FILE_QUERY;
        CloudQueryRequest* q = reinterpret_cast<CloudQueryRequest*>(request_.payload);
        memset(q->md5, 0x11, 16);
        memset(q->digest2, 0x22, 20);
        wcscpy(q->fullPath, L"C:\\Tools\\scan me.exe");
        wcscpy(q->fileName, L"scan me.exe");
        q->fileSize = 4242;
    }
    void TearDown() override { g_net = saved_; }

    std::vector<RecordedEvent> Feed(const Bytes& answer) {
        net_on_cloud_reply(answer.data(), static_cast<UINT32>(answer.size()), &request_);
        return EventRecorder::Instance().Take();
    }

    NetModuleState saved_;
    NetRequest request_;
};

Bytes EngineList(UINT32 declared, UINT32 elements) {
    tpl::Writer w("uA(ssssssvUUU)");
    w.u(declared).count(elements);
    for (UINT32 k = 0; k < elements; ++k) {
        w.s("ENGINE" + std::to_string(k))
            .s("MAKER")
            .s("\xE4\xB8\xAD\xE5\x9B\xBD")
            .s("WWW")
            .s("1.2")
            .s("2026.12.19")
            .v(static_cast<UINT16>(k))
            .U(1000 + k)
            .U(2000)
            .U(3);
    }
    return Answer(NET_MAGIC_CLOUD, NET_MSG_ENGINE_LIST, w.image());
}

Bytes Results(UINT32 declared, UINT32 elements, const char* path = "D:\\OTHER.EXE") {
    BYTE md5[16] = {}, sha[20] = {};
    tpl::Writer w("c#c#ssUuA(ss)", {16, 20});
    w.bytes(md5, 16).bytes(sha, 20).s(path).s("OTHER.EXE").U(1).u(declared).count(elements);
    for (UINT32 k = 0; k < elements; ++k) w.s("ENGINE" + std::to_string(k)).s(k % 2 ? "no found" : "EICAR-Test-File");
    return Answer(NET_MAGIC_CLOUD, NET_MSG_FILE_QUERY, w.image());
}

}  // namespace

TEST_F(KelbrynetCloudMessages, RequestsLeaveInTheirFormats) {
    InstallBehaviorRecord report = {};
    wcscpy(report.identifier, L"abc-123");
    report.action = 8;
    report.time = 1766102400;
    wcscpy(report.versionText, L"1.0.0.1");
    report.launchMode = 2;
    report.runTimeSeconds = 77;
    Bytes message;
    ASSERT_TRUE(net_build_tcp_message(NET_REQ_INSTALLBEHAVIOR, reinterpret_cast<BYTE*>(&report), &message));
    Bytes expectedBody = tpl::Writer("suUsuU").s("ABC-123").u(8).U(1766102400).s("1.0.0.1").u(2).U(77).image();
    EXPECT_EQ(message, Answer(NET_MAGIC_SERVER, NET_MSG_INSTALLBEHAVIOR, expectedBody));

    ASSERT_TRUE(net_build_tcp_message(NET_REQ_ENGINE_LIST, nullptr, &message));
    ASSERT_EQ(message.size(), 32u);  // a header alone
    EXPECT_EQ(message[0], 0xFD);
    EXPECT_EQ(message[5], 0x00);
    EXPECT_EQ(message[4], 0x30);

    ASSERT_TRUE(net_build_tcp_message(NET_REQ_FILE_QUERY, request_.payload, &message));
    BYTE md5[16], sha[20];
    memset(md5, 0x11, 16);
    memset(sha, 0x22, 20);
    EXPECT_EQ(Bytes(message.begin() + 32, message.end()), tpl::Writer("c#c#ssU", {16, 20})
                                                              .bytes(md5, 16)
                                                              .bytes(sha, 20)
                                                              .s("C:\\TOOLS\\SCAN ME.EXE")
                                                              .s("SCAN ME.EXE")
                                                              .U(4242)
                                                              .image());

    CloudUploadProgress upload = {};
    memcpy(upload.md5, md5, 16);
    wcscpy(upload.fullPath, L"c:\\a.exe");
    upload.uploadPort = 10084;  // not sent
    upload.value = 9;
    upload.bytesUploaded = 5;
    ASSERT_TRUE(net_build_upload_message(&upload, &message));
    BYTE zeros[20] = {};
    EXPECT_EQ(Bytes(message.begin() + 32, message.end()), tpl::Writer("c#c#ssUuUUU", {16, 20})
                                                              .bytes(md5, 16)
                                                              .bytes(zeros, 20)
                                                              .s("C:\\A.EXE")
                                                              .s("")
                                                              .U(0)
                                                              .u(9)
                                                              .U(0)
                                                              .U(0)
                                                              .U(5)
                                                              .image());
}

TEST_F(KelbrynetCloudMessages, EngineListArrivesAsRecordsInABuffer) {
    auto events = Feed(EngineList(14, 14));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, NET_MSG_ENGINE_LIST);
    ASSERT_EQ(events[0].data.size(), 14 * sizeof(CloudEngineRecord));
    const auto* r = reinterpret_cast<const CloudEngineRecord*>(events[0].data.data());
    EXPECT_EQ(std::wstring(r[13].engineName), L"ENGINE13");
    EXPECT_EQ(std::wstring(r[0].country), L"\x4E2D\x56FD");
    EXPECT_EQ(r[5].value, 5);
    EXPECT_EQ(r[5].databaseTime, 1005u);
    EXPECT_EQ(r[5].value3, 3u);

    EXPECT_EQ(Feed(EngineList(101, 101)).size(), 0u);  // more than 100 engines: nothing
    EXPECT_EQ(Feed(EngineList(2, 3)).size(), 0u);      // counts that disagree: nothing
    EXPECT_EQ(Feed(EngineList(100, 100))[0].data.size(), 100 * sizeof(CloudEngineRecord));
    Bytes padded = EngineList(1, 1);
    padded.push_back(0);
    padded[11] += 1;
    EXPECT_EQ(Feed(padded).size(), 1u);  // extra bytes after the image are allowed here
}

TEST_F(KelbrynetCloudMessages, FileResultsCarryTheRequestsFileAndEndWithAnEndEvent) {
    auto events = Feed(Results(2, 2));
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[0].data.size(), 2 * sizeof(CloudFileResultRecord));
    const auto* r = reinterpret_cast<const CloudFileResultRecord*>(events[0].data.data());
    EXPECT_EQ(std::wstring(r[0].fullPath), L"C:\\Tools\\scan me.exe");  // the request's, not the answer's
    EXPECT_EQ(std::wstring(r[1].fileName), L"scan me.exe");
    EXPECT_EQ(r[1].fileSize, 4242u);
    EXPECT_EQ(r[1].md5[15], 0x11);
    EXPECT_EQ(std::wstring(r[0].resultText), L"EICAR-Test-File");
    EXPECT_EQ(std::wstring(r[1].engineName), L"ENGINE1");
    EXPECT_FALSE(events[1].hasData);
    EXPECT_EQ(events[1].type, NET_MSG_FILE_QUERY);

    Bytes extra = Results(1, 1);
    extra.push_back(0);
    extra[11] += 1;
    struct Case {
        const char* name;
        Bytes answer;
        size_t records;  // events before the end event
    } cases[] = {
        {"no results", Results(0, 0), 1},      {"exactly 100", Results(100, 100), 1},  {"101", Results(101, 101), 0},
        {"counts disagree", Results(3, 2), 0}, {"one byte after the image", extra, 0},
    };
    for (const Case& c : cases) {
        events = Feed(c.answer);
        ASSERT_EQ(events.size(), c.records + 1) << c.name;
        EXPECT_FALSE(events.back().hasData) << c.name;
    }
    EXPECT_EQ(Feed(Results(100, 100))[0].data.size(), 100 * sizeof(CloudFileResultRecord));
}

TEST_F(KelbrynetCloudMessages, UploadRequestWithoutPortReportsTheFileAsUploaded) {
    BYTE md5[16], sha[20] = {};
    memset(md5, 0x77, 16);
    Bytes answer = Answer(NET_MAGIC_CLOUD, NET_MSG_UPLOAD,
                          tpl::Writer("c#c#ssUuuUUU", {16, 20})
                              .bytes(md5, 16)
                              .bytes(sha, 20)
                              .s("X")
                              .s("Y")
                              .U(5000)
                              .u(0)
                              .u(3)
                              .U(4)
                              .U(5)
                              .U(6)
                              .image());
    auto events = Feed(answer);
    ASSERT_EQ(events.size(), 1u);
    CloudUploadProgress p = As<CloudUploadProgress>(events[0]);
    EXPECT_EQ(p.fileSize, 5000u);
    EXPECT_EQ(p.bytesUploaded, 5000u);
    EXPECT_EQ(p.md5[0], 0x77);                                       // the answer's digests
    EXPECT_EQ(std::wstring(p.fullPath), L"C:\\Tools\\scan me.exe");  // the request's path
    EXPECT_EQ(p.value, 3u);
    EXPECT_EQ(p.value1, 4u);

    // A body that does not load counts as "nothing to upload" with the request's values.
    events = Feed(Answer(NET_MAGIC_CLOUD, NET_MSG_UPLOAD, tpl::Writer("u").u(1).image()));
    ASSERT_EQ(events.size(), 1u);
    p = As<CloudUploadProgress>(events[0]);
    EXPECT_EQ(p.bytesUploaded, 4242u);
    EXPECT_EQ(p.uploadPort, 0u);
}

TEST_F(KelbrynetCloudMessages, ProgressAndEndEventsOfAnUpload) {
    EXPECT_EQ(net_on_upload_progress(&request_, L"C:\\x", 9000, 4096), 1);
    auto events = EventRecorder::Instance().Take();
    ASSERT_EQ(events.size(), 1u);
    CloudUploadProgress p = As<CloudUploadProgress>(events[0]);
    EXPECT_EQ(p.fileSize, 9000u);
    EXPECT_EQ(p.bytesUploaded, 4096u);
    EXPECT_EQ(p.uploadPort, 0u);
    request_.aborted = 1;
    net_on_upload_progress(&request_, nullptr, 0, 0);
    events = EventRecorder::Instance().Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].hasData);
    EXPECT_EQ(events[0].type, NET_MSG_UPLOAD);
    // Statistics mode runs without a callback: nothing is called.
    g_net.callback = nullptr;
    request_.aborted = 0;
    net_on_upload_progress(&request_, L"C:\\x", 1, 1);
    EXPECT_EQ(Feed(Results(1, 1)).size(), 0u);
}
