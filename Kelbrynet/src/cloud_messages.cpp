// Usage statistics and cloud messages over TCP: the report, the engine list, the file query,
// the upload request and the upload with its progress.
#include <tpl/tpl.h>

#include "net_internal.h"

namespace {

constexpr UINT32 kMaxRecords = 100;
const std::vector<UINT32> kDigestCounts = {16, 20};

std::string Upper(const WCHAR* text, size_t units = NET_TEXT_UNITS) { return net_wide_to_utf8(text, units, true); }

// Builds header and body and hands both to send(header, image) as two buffers.
template <typename Send>
void SendFramed(UINT16 magic, UINT16 type, const tpl::Writer* writer, Send send) {
    BYTE header[NET_HEADER_SIZE];
    if (!writer) {
        net_build_header(header, magic, 0, type, 0);
        NetBuffer buffers[1] = {{NET_HEADER_SIZE, header}};
        send(buffers, 1);
        return;
    }
    size_t size = writer->size();
    BYTE* image = static_cast<BYTE*>(rtlAllocate(size));
    if (!image) return;  // no memory: the message is dropped
    writer->writeTo(image, size);
    net_build_header(header, magic, static_cast<UINT32>(size), type, 0);
    NetBuffer buffers[2] = {{NET_HEADER_SIZE, header}, {static_cast<UINT32>(size), image}};
    send(buffers, 2);
    rtlFree(image);
}

tpl::Writer InstallBehaviorBody(const InstallBehaviorRecord* r) {
    tpl::Writer w("suUsuU");
    w.s(Upper(r->identifier, 33))
        .u(r->action)
        .U(r->time)
        .s(Upper(r->versionText))
        .u(r->launchMode)
        .U(r->runTimeSeconds);
    return w;
}

tpl::Writer FileQueryBody(const CloudQueryRequest* r) {
    tpl::Writer w("c#c#ssU", kDigestCounts);
    w.bytes(r->md5, 16).bytes(r->digest2, 20).s(Upper(r->fullPath)).s(Upper(r->fileName)).U(r->fileSize);
    return w;
}

tpl::Writer UploadBody(const CloudUploadProgress* r) {
    tpl::Writer w("c#c#ssUuUUU", kDigestCounts);
    w.bytes(r->md5, 16)
        .bytes(r->digest2, 20)
        .s(Upper(r->fullPath))
        .s(Upper(r->fileName))
        .U(r->fileSize)
        .u(r->value)
        .U(r->value1)
        .U(r->value2)
        .U(r->bytesUploaded);
    return w;
}

const CloudQueryRequest* QueryOf(NetRequest* request) {
    return reinterpret_cast<const CloudQueryRequest*>(request->payload);
}

void DecodeText(tpl::Reader& reader, WCHAR* field) {
    const char* text = nullptr;
    UINT32 size = 0;
    if (reader.s(&text, &size)) net_utf8_to_wide(text, size, field, NET_TEXT_UNITS);
}

// Reads the element count of an array answer: the leading count and the array's own count
// must agree, and there may be at most 100 elements.
bool ReadRecordCount(tpl::Reader& reader, UINT32* count) {
    UINT32 declared = reader.u();
    UINT32 elements = reader.count();
    if (!reader.ok() || declared != elements || elements > kMaxRecords) return false;
    *count = elements;
    return true;
}

void DeliverBuffer(UINT32 type, PMX_BUFFER buffer, UINT32 size) {
    NetRaise(NET_CHANNEL_CLOUD, type, buffer, size);
    ObrtlDereferenceObject(buffer);
}

}  // namespace

void net_on_queryantivirtus_reply(const BYTE* body, UINT32 length) {
    tpl::Reader reader;
    UINT32 count = 0;
    if (reader.load(body, length, "uA(ssssssvUUU)") == tpl::Status::Ok && !ReadRecordCount(reader, &count)) return;
    PMX_BUFFER buffer = rtlCreateBuffer(SIZE_T(count) * sizeof(CloudEngineRecord));
    if (!buffer) return;
    auto* records = static_cast<CloudEngineRecord*>(buffer->Data);
    for (UINT32 k = 0; k < count; ++k) {
        CloudEngineRecord& r = records[k];
        DecodeText(reader, r.engineName);
        DecodeText(reader, r.text2);
        DecodeText(reader, r.country);
        DecodeText(reader, r.text4);
        DecodeText(reader, r.engineVersion);
        DecodeText(reader, r.databaseVersion);
        r.value = reader.v();
        r.databaseTime = reader.U();
        r.lastUpdateTime = reader.U();
        r.value3 = reader.U();
    }
    DeliverBuffer(NET_MSG_ENGINE_LIST, buffer, count * sizeof(CloudEngineRecord));
}

void net_on_query_upload_file_reply(const BYTE* body, UINT32 length, NetRequest* request) {
    tpl::Reader reader;
    UINT32 count = 0;
    bool usable = reader.load(body, length, "c#c#ssUuA(ss)", kDigestCounts, tpl::Mode::Exact) == tpl::Status::Ok;
    if (usable) {
        BYTE ignoredDigests[36];
        reader.bytes(ignoredDigests, sizeof(ignoredDigests));
        reader.s();  // the answer's own path and name are not used
        reader.s();
        reader.U();
        usable = ReadRecordCount(reader, &count);
    }
    if (usable) {
        if (PMX_BUFFER buffer = rtlCreateBuffer(SIZE_T(count) * sizeof(CloudFileResultRecord))) {
            const CloudQueryRequest* query = QueryOf(request);
            auto* records = static_cast<CloudFileResultRecord*>(buffer->Data);
            for (UINT32 k = 0; k < count; ++k) {
                CloudFileResultRecord& r = records[k];
                memcpy(r.md5, query->md5, 16);
                memcpy(r.digest2, query->digest2, 20);
                memcpy(r.fullPath, query->fullPath, sizeof(r.fullPath));
                memcpy(r.fileName, query->fileName, sizeof(r.fileName));
                r.fullPath[NET_TEXT_UNITS - 1] = r.fileName[NET_TEXT_UNITS - 1] = 0;
                r.fileSize = query->fileSize;
                DecodeText(reader, r.engineName);
                DecodeText(reader, r.resultText);
            }
            DeliverBuffer(NET_MSG_FILE_QUERY, buffer, count * sizeof(CloudFileResultRecord));
        }
    }
    NetRaise(NET_CHANNEL_CLOUD, NET_MSG_FILE_QUERY, nullptr, 0);  // the end of this answer
}

void net_on_upload_request_reply(const BYTE* body, UINT32 length, NetRequest* request) {
    const CloudQueryRequest* query = QueryOf(request);
    CloudUploadProgress record = {};
    memcpy(record.fullPath, query->fullPath, sizeof(record.fullPath));
    memcpy(record.fileName, query->fileName, sizeof(record.fileName));
    record.fullPath[NET_TEXT_UNITS - 1] = record.fileName[NET_TEXT_UNITS - 1] = 0;
    memcpy(record.md5, query->md5, 16);
    memcpy(record.digest2, query->digest2, 20);
    record.fileSize = query->fileSize;
    tpl::Reader reader;
    if (reader.load(body, length, "c#c#ssUuuUUU", kDigestCounts) == tpl::Status::Ok) {
        reader.bytes(record.md5, 16);
        reader.bytes(record.digest2, 20);
        reader.s();
        reader.s();
        record.fileSize = reader.U();
        record.uploadPort = reader.u();
        record.value = reader.u();
        record.value1 = reader.U();
        record.value2 = reader.U();
        record.bytesUploaded = reader.U();
    }
    if (record.uploadPort != 0) {
        net_do_upload_file(&record, request);  // its progress and results follow on the upload socket
        return;
    }
    record.bytesUploaded = record.fileSize;  // nothing to upload: the service has the file
    NetRaise(NET_CHANNEL_CLOUD, NET_MSG_UPLOAD, &record, sizeof(record));
}

bool net_build_tcp_message(UINT32 code, const BYTE* payload, std::vector<BYTE>* out) {
    switch (code) {
        case NET_REQ_INSTALLBEHAVIOR: {
            std::vector<BYTE> image =
                InstallBehaviorBody(reinterpret_cast<const InstallBehaviorRecord*>(payload)).image();
            return net_frame_message(NET_MAGIC_SERVER, NET_MSG_INSTALLBEHAVIOR, &image, out);
        }
        case NET_REQ_ENGINE_LIST:
            return net_frame_message(NET_MAGIC_CLOUD, NET_MSG_ENGINE_LIST, nullptr, out);
        case NET_REQ_FILE_QUERY: {
            std::vector<BYTE> image = FileQueryBody(reinterpret_cast<const CloudQueryRequest*>(payload)).image();
            return net_frame_message(NET_MAGIC_CLOUD, NET_MSG_FILE_QUERY, &image, out);
        }
        default:
            return false;
    }
}

bool net_build_upload_message(const CloudUploadProgress* record, std::vector<BYTE>* out) {
    std::vector<BYTE> image = UploadBody(record).image();
    return net_frame_message(NET_MAGIC_CLOUD, NET_MSG_UPLOAD, &image, out);
}

void net_do_installbehavior(BYTE* payload, NetRequest* request) {
    tpl::Writer body = InstallBehaviorBody(reinterpret_cast<const InstallBehaviorRecord*>(payload));
    SendFramed(NET_MAGIC_SERVER, NET_MSG_INSTALLBEHAVIOR, &body, [&](const NetBuffer* buffers, int count) {
        net_send_tcp_oneway(buffers, count, kNetStatHost, NET_STAT_PORT, request);
    });
}

void net_do_queryantivirtus(BYTE*, NetRequest* request) {
    SendFramed(NET_MAGIC_CLOUD, NET_MSG_ENGINE_LIST, nullptr, [&](const NetBuffer* buffers, int count) {
        net_send_tcp_query(buffers, count, kNetCloudHost, NET_CLOUD_PORT, request);
    });
}

void net_do_query_upload_file(BYTE* payload, NetRequest* request) {
    tpl::Writer body = FileQueryBody(reinterpret_cast<const CloudQueryRequest*>(payload));
    SendFramed(NET_MAGIC_CLOUD, NET_MSG_FILE_QUERY, &body, [&](const NetBuffer* buffers, int count) {
        net_send_tcp_query(buffers, count, kNetCloudHost, NET_CLOUD_PORT, request);
    });
}

void net_do_upload_file(const CloudUploadProgress* record, NetRequest* request) {
    tpl::Writer body = UploadBody(record);
    UINT port = record->uploadPort & 0xFFFF;
    SendFramed(NET_MAGIC_CLOUD, NET_MSG_UPLOAD, &body, [&](const NetBuffer* buffers, int count) {
        net_send_file_upload(buffers, count, record->fullPath, kNetCloudHost, port, request);
    });
}

int net_on_install_reply(const BYTE* data, UINT32 length, NetRequest* request) {
    if (!data || length < NET_HEADER_SIZE || !request || !g_net.callback) return 0;
    UINT16 type;
    const BYTE* body;
    UINT32 bodyLength;
    net_check_answer(data, length, NET_MAGIC_SERVER, &type, &body, &bodyLength);
    return 0;  // a report's answer only confirms it arrived
}

int net_on_cloud_reply(const BYTE* data, UINT32 length, NetRequest* request) {
    if (!data || length < NET_HEADER_SIZE || !request || !g_net.callback) return 0;
    UINT16 type;
    const BYTE* body;
    UINT32 bodyLength;
    if (!net_check_answer(data, length, NET_MAGIC_CLOUD, &type, &body, &bodyLength)) return 0;
    switch (type) {
        case NET_MSG_ENGINE_LIST:
            net_on_queryantivirtus_reply(body, bodyLength);
            return 1;
        case NET_MSG_FILE_QUERY:
            net_on_query_upload_file_reply(body, bodyLength, request);
            return 1;
        case NET_MSG_UPLOAD:
            net_on_upload_request_reply(body, bodyLength, request);
            return 1;
        default:
            return 0;
    }
}

int net_on_upload_progress(NetRequest* request, const WCHAR* path, UINT64 fileSize, UINT64 bytesRead) {
    if (!request) return 0;
    if (request->aborted) {
        NetRaise(NET_CHANNEL_CLOUD, NET_MSG_UPLOAD, nullptr, 0);  // the upload, or its query, has ended
        return 1;
    }
    const CloudQueryRequest* query = QueryOf(request);
    CloudUploadProgress record = {};
    memcpy(record.md5, query->md5, 16);
    memcpy(record.digest2, query->digest2, 20);
    memcpy(record.fullPath, query->fullPath, sizeof(record.fullPath));
    memcpy(record.fileName, query->fileName, sizeof(record.fileName));
    record.fullPath[NET_TEXT_UNITS - 1] = record.fileName[NET_TEXT_UNITS - 1] = 0;
    record.fileSize = fileSize;
    record.bytesUploaded = bytesRead;
    NetRaise(NET_CHANNEL_CLOUD, NET_MSG_UPLOAD, &record, sizeof(record));
    return 1;
}
