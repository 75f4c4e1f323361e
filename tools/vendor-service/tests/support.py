"""A service on free loopback ports, and small clients for it."""

import socket
import struct

from vendorsvc import packet, service, tpl

IDENTITY = bytes(range(16))


def os_block(major=10, minor=0, build=19045, platform=2, sp_major=0, sp_minor=0, suite=0x100, product=1):
    return struct.pack("<IIIIHHHBB", major, minor, build, platform, sp_major, sp_minor, suite, product, 0)


def server_message(msg_type, fmt, values, identity=IDENTITY, counts=None):
    return packet.frame(packet.MAGIC_SERVER, msg_type, identity, tpl.pack(fmt, values, counts))


def track_values(name="a.exe", md5=b"\x11" * 16, sha1=b"\x22" * 20):
    return [name, "1.0", "Maker", "Product", 1234, 0x5678, md5, sha1, 0, 111, 222, "AMD64", "Windows GUI"]


class RunningService:
    def __init__(self, **settings):
        ports = {name: 0 for name in service.DEFAULT_PORTS}
        self.service = service.Service(":memory:", ports, **settings)
        self.service.start()
        self.ports = self.service.ports()
        self._control = socket.create_connection(("127.0.0.1", self.ports["control"]), timeout=5)
        self._reader = self._control.makefile("rb")

    def close(self):
        self._reader.close()
        self._control.close()
        self.service.close()

    def ctl(self, line):
        self._control.sendall(line.encode() + b"\n")
        return self._reader.readline().decode().strip()

    def udp_client(self, port=0):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("127.0.0.1", port))
        sock.settimeout(2)
        return sock


def fields(answer):
    """The key=value words of a control answer as a dict (values left encoded)."""
    words = answer.split()
    assert words[0] == "ok", answer
    return dict(word.partition("=")[::2] for word in words[1:])


def tcp_connect(port, timeout=5):
    return socket.create_connection(("127.0.0.1", port), timeout=timeout)


def read_all(conn):
    """Everything the service sends until it closes, and the sizes of the reads."""
    data, reads = b"", []
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            return data, reads
        data += chunk
        reads.append(len(chunk))


def read_message(conn):
    header = b""
    while len(header) < packet.HEADER_SIZE:
        chunk = conn.recv(packet.HEADER_SIZE - len(header))
        if not chunk:
            raise EOFError("closed after %d bytes" % len(header))
        header += chunk
    body = b""
    length = packet.parse(header).body_length
    while len(body) < length:
        chunk = conn.recv(length - len(body))
        if not chunk:
            raise EOFError("closed inside the body")
        body += chunk
    return header + body


def exchange(port, data):
    with tcp_connect(port) as conn:
        conn.sendall(data)
        conn.shutdown(socket.SHUT_WR)
        return read_all(conn)[0]


def cloud_message(msg_type, fmt=None, values=(), identity=IDENTITY, counts=None):
    body = tpl.pack(fmt, list(values), counts) if fmt else b""
    return packet.frame(packet.MAGIC_CLOUD, msg_type, identity, body)
