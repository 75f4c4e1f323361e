// The 32-byte packet header and the checks every answer passes before it is parsed.
#include "net_internal.h"

namespace {

void PutBigEndian16(BYTE* p, UINT16 value) {
    p[0] = static_cast<BYTE>(value >> 8);
    p[1] = static_cast<BYTE>(value);
}

void PutBigEndian32(BYTE* p, UINT32 value) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<BYTE>(value >> (24 - 8 * k));
}

UINT16 BigEndian16(const BYTE* p) { return static_cast<UINT16>((p[0] << 8) | p[1]); }

UINT32 BigEndian32(const BYTE* p) {
    return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
}

}  // namespace

void net_build_header(BYTE* header, UINT16 magic, UINT32 bodyLength, UINT16 type, UINT16 subType) {
    if (!header) return;
    ZeroMemory(header, NET_HEADER_SIZE);
    header[0] = static_cast<BYTE>(magic);  // the magic alone is little-endian
    header[1] = static_cast<BYTE>(magic >> 8);
    PutBigEndian16(header + 2, NET_PROTOCOL_VERSION);
    PutBigEndian16(header + 4, type);
    PutBigEndian16(header + 6, subType);
    PutBigEndian32(header + 8, bodyLength);
    memcpy(header + 16, NetMachineId(), 16);
}

bool net_frame_message(UINT16 magic, UINT16 type, const std::vector<BYTE>* body, std::vector<BYTE>* out) {
    size_t bodyLength = body ? body->size() : 0;
    out->assign(NET_HEADER_SIZE + bodyLength, 0);
    net_build_header(out->data(), magic, static_cast<UINT32>(bodyLength), type, 0);
    if (bodyLength) memcpy(out->data() + NET_HEADER_SIZE, body->data(), bodyLength);
    return true;
}

bool net_check_answer(const BYTE* data, UINT32 length, UINT16 magic, UINT16* type, const BYTE** body,
                      UINT32* bodyLength) {
    if (!data || length < NET_HEADER_SIZE) return false;  // nothing is read from a short datagram
    if (static_cast<UINT16>(data[0] | (data[1] << 8)) != magic) return false;
    if (memcmp(data + 16, NetMachineId(), 16) != 0) return false;
    if (BigEndian32(data + 8) != length - NET_HEADER_SIZE) return false;
    if (BigEndian16(data + 2) != NET_PROTOCOL_VERSION) return false;
    (void)BigEndian16(data + 6);  // the sub-type carries nothing for us
    *type = BigEndian16(data + 4);
    *body = data + NET_HEADER_SIZE;
    *bodyLength = length - NET_HEADER_SIZE;
    return true;
}
