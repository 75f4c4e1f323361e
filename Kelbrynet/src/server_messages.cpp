// Server messages over UDP: login, keep-alive, logout, traced files, third-info, system
// version and diagnostics, and the parsers of the server's answers.
#include <tpl/tpl.h>

#include <memory>

#include "net_internal.h"

namespace {

constexpr UINT64 kDiagnosticsValue = 0x00FF00FF;
const std::vector<UINT32> kDigestCounts = {16, 20};

std::string Upper(const WCHAR* text) { return net_wide_to_utf8(text, NET_TEXT_UNITS, true); }
std::string AsIs(const WCHAR* text) { return net_wide_to_utf8(text, NET_TEXT_UNITS, false); }

struct ServerBody {
    UINT16 type;
    std::unique_ptr<tpl::Writer> writer;
};

// The tpl body of a server request; the login and system-version payloads take this
// machine's OS block as they go out.
bool BuildServerBody(UINT32 code, BYTE* payload, ServerBody* out) {
    switch (code) {
        case NET_REQ_LOGIN: {
            auto* record = reinterpret_cast<NetLoginRecord*>(payload);
            record->osVersion = NetBuildOsVersionBlock();
            out->type = NET_MSG_LOGIN;
            out->writer.reset(new tpl::Writer("sB"));
            out->writer->s(Upper(record->versionText)).B(&record->osVersion, sizeof(NetOsVersionBlock));
            return true;
        }
        case NET_REQ_LOGOUT:
        case NET_REQ_KEEPALIVE: {
            auto* record = reinterpret_cast<NetSessionRecord*>(payload);
            out->type = code == NET_REQ_LOGOUT ? NET_MSG_LOGOUT : NET_MSG_KEEPALIVE;
            out->writer.reset(new tpl::Writer("sU"));
            out->writer->s(Upper(record->versionText)).U(record->value);
            return true;
        }
        case NET_REQ_TRACKFILE: {
            auto* r = reinterpret_cast<NetTrackFileRecord*>(payload);
            out->type = NET_MSG_TRACKFILE;
            out->writer.reset(new tpl::Writer("ssssUUc#c#vUUss", kDigestCounts));
            out->writer->s(AsIs(r->fileName))
                .s(AsIs(r->versionText1))
                .s(AsIs(r->versionText2))
                .s(AsIs(r->versionText3))
                .U(r->fileSize)
                .U(r->imageChecksum)
                .bytes(r->md5, 16)
                .bytes(r->digest2, 20)
                .v(r->value)
                .U(r->lastWriteTime)
                .U(r->imageTimeStamp)
                .s(AsIs(r->machineText))
                .s(AsIs(r->subsystemText));
            return true;
        }
        case NET_REQ_TRACETHIRD: {
            auto* r = reinterpret_cast<NetTraceThirdRecord*>(payload);
            out->type = NET_MSG_TRACETHIRD;
            out->writer.reset(new tpl::Writer("sssUU"));
            out->writer->s(Upper(r->text1)).s(Upper(r->text2)).s(Upper(r->text3)).U(r->value1).U(r->value2);
            return true;
        }
        case NET_REQ_SYSVERSTAT: {
            NetOsVersionBlock block = NetBuildOsVersionBlock();
            memcpy(payload, &block, sizeof(block));
            out->type = NET_MSG_SYSVERSTAT;
            out->writer.reset(new tpl::Writer("B"));
            out->writer->B(payload, sizeof(NetOsVersionBlock));
            return true;
        }
        case NET_REQ_DIAGNOSTICS:
            out->type = NET_MSG_DIAGNOSTICS;
            out->writer.reset(new tpl::Writer("U"));
            out->writer->U(kDiagnosticsValue);
            return true;
        default:
            return false;
    }
}

// Copies a text of the login answer as received: at most 32 bytes, then a NUL.
void CopyAnswerText(tpl::Reader& reader, char (&field)[33]) {
    const char* text = nullptr;
    UINT32 size = 0;
    if (!reader.s(&text, &size)) return;
    UINT32 n = size < 32 ? size : 32;
    memcpy(field, text, n);
    field[n] = 0;
}

}  // namespace

void net_on_login_reply(const BYTE* body, UINT32 length) {
    NetLoginAnswer answer = {};
    tpl::Reader reader;
    if (reader.load(body, length, "UssUU") == tpl::Status::Ok) {
        answer.value1 = reader.U();
        CopyAnswerText(reader, answer.text1);
        CopyAnswerText(reader, answer.text2);
        answer.value2 = reader.U();
        answer.value3 = reader.U();
    }
    NetRaise(NET_CHANNEL_SERVER, NET_MSG_LOGIN, &answer, sizeof(answer));
}

void net_on_keeplive_reply(UINT16 type, const BYTE* body, UINT32 length) {
    UINT64 values[4] = {};
    tpl::Reader reader;
    if (reader.load(body, length, "UUUU") == tpl::Status::Ok) {
        for (UINT64& value : values) value = reader.U();
    }
    static_assert(sizeof(values) == sizeof(NetTimingAnswer) && sizeof(values) == sizeof(NetSysverAnswer), "32 bytes");
    NetRaise(NET_CHANNEL_SERVER, type, values, sizeof(values));
}

void net_on_trackfileinfo_reply(const BYTE* body, UINT32 length) {
    NetTrackFileAnswer answer = {};
    tpl::Reader reader;
    if (reader.load(body, length, "c#c#uuuuuu", kDigestCounts) == tpl::Status::Ok) {
        reader.bytes(answer.md5, 16);
        reader.bytes(answer.digest2, 20);
        for (int k = 0; k < 6; ++k) answer.counters[k] = reader.u();
    }
    NetRaise(NET_CHANNEL_SERVER, NET_MSG_TRACKFILE, &answer, sizeof(answer));
}

bool net_build_server_message(UINT32 code, BYTE* payload, std::vector<BYTE>* out) {
    ServerBody body;
    if (!BuildServerBody(code, payload, &body)) return false;
    std::vector<BYTE> image = body.writer->image();
    return net_frame_message(NET_MAGIC_SERVER, body.type, &image, out);
}

static void SendServerMessage(UINT32 code, BYTE* payload, NetRequest* request) {
    ServerBody body;
    if (!BuildServerBody(code, payload, &body)) return;
    size_t size = body.writer->size();
    BYTE* image = static_cast<BYTE*>(rtlAllocate(size));
    if (!image) return;  // no memory: the message is dropped
    body.writer->writeTo(image, size);
    BYTE header[NET_HEADER_SIZE];
    net_build_header(header, NET_MAGIC_SERVER, static_cast<UINT32>(size), body.type, 0);
    NetBuffer buffers[2] = {{NET_HEADER_SIZE, header}, {static_cast<UINT32>(size), image}};
    net_send_udp(buffers, 2, request);
    rtlFree(image);
}

int net_on_server_reply(const BYTE* data, UINT32 length, NetRequest* request) {
    if (!data || length < NET_HEADER_SIZE || !request || !g_net.callback) return 0;
    UINT16 type;
    const BYTE* body;
    UINT32 bodyLength;
    if (!net_check_answer(data, length, NET_MAGIC_SERVER, &type, &body, &bodyLength)) return 0;
    switch (type) {
        case NET_MSG_LOGIN:
            net_on_login_reply(body, bodyLength);
            return 1;
        case NET_MSG_KEEPALIVE:
        case NET_MSG_SYSVERSTAT:
            net_on_keeplive_reply(type, body, bodyLength);
            return 1;
        case NET_MSG_TRACKFILE:
            net_on_trackfileinfo_reply(body, bodyLength);
            return 1;
        default:
            return 0;  // the server sends no other answers
    }
}

void net_do_login(BYTE* payload, NetRequest* request) { SendServerMessage(NET_REQ_LOGIN, payload, request); }
void net_do_logout(BYTE* payload, NetRequest* request) { SendServerMessage(NET_REQ_LOGOUT, payload, request); }
void net_do_keeplive(BYTE* payload, NetRequest* request) { SendServerMessage(NET_REQ_KEEPALIVE, payload, request); }
void net_do_trackfileinfo(BYTE* payload, NetRequest* request) {
    SendServerMessage(NET_REQ_TRACKFILE, payload, request);
}
void net_do_tracethirdinfo(BYTE* payload, NetRequest* request) {
    SendServerMessage(NET_REQ_TRACETHIRD, payload, request);
}
void net_do_sysverstat(BYTE* payload, NetRequest* request) { SendServerMessage(NET_REQ_SYSVERSTAT, payload, request); }
void net_do_diagnostics(BYTE* payload, NetRequest* request) {
    SendServerMessage(NET_REQ_DIAGNOSTICS, payload, request);
}
