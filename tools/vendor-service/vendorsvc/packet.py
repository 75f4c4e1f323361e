"""The 32-byte header in front of every message, and the message types."""

import collections
import struct

HEADER_SIZE = 32
VERSION = 5

MAGIC_SERVER = 0xF5FA  # server messages (UDP) and usage statistics (TCP)
MAGIC_CLOUD = 0xFDFD  # cloud queries and uploads (TCP)

# Server messages
LOGIN = 1
KEEPALIVE = 2
LOGOUT = 3
TRACK_FILE = 4
THIRD_INFO = 5
SYSVER = 6
DIAGNOSTICS = 0xFFFF
# Statistics and cloud
USAGE_REPORT = 0x1000
ENGINE_LIST = 0x3000
FILE_QUERY = 0x3001
UPLOAD = 0x3002

Header = collections.namedtuple("Header", "magic version type subtype body_length reserved identity")


class PacketError(ValueError):
    """A message whose header cannot be taken."""


def build(magic, msg_type, body_length, identity, version=VERSION, subtype=0):
    identity = bytes(identity)
    if len(identity) != 16:
        raise PacketError("machine identity must be 16 bytes")
    return (struct.pack("<H", magic) + struct.pack(">HHHII", version, msg_type, subtype, body_length, 0)
            + identity)


def frame(magic, msg_type, identity, body=b""):
    return build(magic, msg_type, len(body), identity) + body


def parse(data):
    """Reads the header of data; anything shorter than a header is refused."""
    if len(data) < HEADER_SIZE:
        raise PacketError("%d bytes, shorter than a header" % len(data))
    magic = struct.unpack("<H", data[0:2])[0]
    version, msg_type, subtype, body_length, reserved = struct.unpack(">HHHII", data[2:16])
    return Header(magic, version, msg_type, subtype, body_length, reserved, bytes(data[16:32]))


def check(data, magic):
    """The header of a complete message of the given family, or PacketError."""
    header = parse(data)
    if header.magic != magic:
        raise PacketError("magic 0x%04X, expected 0x%04X" % (header.magic, magic))
    if len(data) - HEADER_SIZE != header.body_length:
        raise PacketError("body length %d, received %d" % (header.body_length, len(data) - HEADER_SIZE))
    if header.version != VERSION:
        raise PacketError("version %d" % header.version)
    return header
