"""The UDP socket of the server: one datagram in, at most one answer out, with the
answer faults applied on the way."""

import logging
import socket
import struct
import threading

from . import packet

log = logging.getLogger("vendor.udp")

MAX_DATAGRAM = 65535


def _foreign_identity(identity):
    return bytes(b ^ 0x5A for b in identity)


def apply_answer_faults(answer, msg_type, faults):
    """The datagrams to send in place of answer (none when it is dropped) and whether
    they leave from a foreign port."""
    if faults.take("drop", msg_type) is not None:
        return [], False
    data = bytearray(answer)
    if faults.take("identity", msg_type) is not None:
        data[16:32] = _foreign_identity(data[16:32])
    params = faults.take("type", msg_type)
    if params is not None:
        data[4:6] = struct.pack(">H", params["type"] & 0xFFFF)
    params = faults.take("oversize", msg_type)
    if params is not None and params["size"] > len(data):
        # Padding after the image is allowed, so the answer stays valid but for its size.
        data += bytes(params["size"] - len(data))
        data[8:12] = struct.pack(">I", len(data) - packet.HEADER_SIZE)
    params = faults.take("truncate", msg_type)
    if params is not None:
        del data[params["size"]:]
    copies = 2 if faults.take("double", msg_type) is not None else 1
    foreign = faults.take("srcport", msg_type) is not None
    return [bytes(data)] * copies, foreign


class UdpServer:
    def __init__(self, host, port, messages, faults):
        self.messages = messages
        self.faults = faults
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind((host, port))
        self.address = self.sock.getsockname()
        self._side = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self._side.bind((host, 0))
        self._lock = threading.Lock()
        self.last_peer = None
        self._thread = threading.Thread(target=self._run, name="udp", daemon=True)

    def start(self):
        self._thread.start()

    def close(self):
        for sock in (self.sock, self._side):
            try:
                sock.close()
            except OSError:
                pass

    def send_raw(self, data, peer=None):
        """Sends bytes from the server's own address, to peer or to the last client."""
        with self._lock:
            peer = peer or self.last_peer
        if peer is None:
            raise LookupError("no client has sent anything yet")
        self.sock.sendto(data, peer)
        return peer

    def _run(self):
        while True:
            try:
                data, peer = self.sock.recvfrom(MAX_DATAGRAM)
            except OSError:
                return
            with self._lock:
                self.last_peer = peer
            try:
                self._serve(data, peer)
            except Exception:  # one bad datagram must not end the server
                log.exception("datagram from %s:%d", *peer)

    def _serve(self, data, peer):
        outcome = self.messages.handle(data, peer)
        log.debug("%s:%d type %s, %d bytes: %s", peer[0], peer[1],
                  outcome.header.type if outcome.header else "-", len(data), outcome.status)
        if outcome.answer is None:
            return
        datagrams, foreign = apply_answer_faults(outcome.answer, outcome.header.type, self.faults)
        for datagram in datagrams:
            (self._side if foreign else self.sock).sendto(datagram, peer)
