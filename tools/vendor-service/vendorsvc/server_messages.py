"""The server's side of the UDP messages: reads each datagram, stores what it says and
builds the answer from what the store knows."""

import hashlib
import time

from . import packet, tpl
from .store import parse_os_block

# type -> (body format, '#' counts, field names)
REQUESTS = {
    packet.LOGIN: ("sB", (), ("version", "os")),
    packet.LOGOUT: ("sU", (), ("version", "value")),
    packet.KEEPALIVE: ("sU", (), ("version", "value")),
    packet.TRACK_FILE: ("ssssUUc#c#vUUss", (16, 20),
                        ("name", "version1", "version2", "version3", "size", "checksum", "md5", "sha1",
                         "value", "last_write", "time_stamp", "machine", "subsystem")),
    packet.THIRD_INFO: ("sssUU", (), ("text1", "text2", "text3", "value1", "value2")),
    packet.SYSVER: ("B", (), ("os",)),
    packet.DIAGNOSTICS: ("U", (), ("value",)),
}

LOGIN_TEXT_BYTES = 32


def _text(value):
    if value is None:
        return ""
    if isinstance(value, bytes):
        return value.decode("utf-8", "replace")
    return value


def _cut(text, limit):
    raw = text.encode("utf-8")[:limit]
    return raw.decode("utf-8", "ignore")


def _printable(fields):
    out = {}
    for key, value in fields.items():
        out[key] = value.hex() if isinstance(value, (bytes, bytearray)) else value
    return out


class Outcome:
    """What became of one datagram: its header (when it had one), the answer to send
    (None when there is none) and the note kept with the stored message."""

    def __init__(self, header, answer, status, fields=None):
        self.header = header
        self.answer = answer
        self.status = status
        self.fields = fields


class ServerMessages:
    def __init__(self, store, settings, clock=time.time):
        self.store = store
        self.settings = settings
        self.clock = clock

    def handle(self, data, peer):
        outcome = self._handle(data)
        header = outcome.header
        self.store.record_server_message(
            "%s:%d" % peer, header.identity if header else None, header.type if header else None,
            outcome.status, None if outcome.fields is None else _printable(outcome.fields), data)
        return outcome

    def _handle(self, data):
        try:
            header = packet.check(data, packet.MAGIC_SERVER)
        except packet.PacketError as exc:
            header = None
            if len(data) >= packet.HEADER_SIZE:
                header = packet.parse(data)
            return Outcome(header, None, "rejected: %s" % exc)
        layout = REQUESTS.get(header.type)
        if layout is None:
            return Outcome(header, None, "rejected: unknown type 0x%X" % header.type)
        fmt, counts, names = layout
        try:
            values = tpl.load(data[packet.HEADER_SIZE:], fmt, counts, exact=True)
        except tpl.TplError as exc:
            return Outcome(header, None, "rejected: %s" % exc)
        fields = dict(zip(names, values))
        for key in ("version", "name", "version1", "version2", "version3", "machine", "subsystem",
                    "text1", "text2", "text3"):
            if key in fields:
                fields[key] = _text(fields[key])
        handler = _HANDLERS[header.type]
        answer = handler(self, header.identity, fields)
        if answer is None:
            return Outcome(header, None, "recorded", fields)
        answer_fmt, answer_values = answer
        body = tpl.pack(answer_fmt, answer_values)
        reply = packet.frame(packet.MAGIC_SERVER, header.type, header.identity, body)
        return Outcome(header, reply, "answered", fields)

    # --- one handler per message type --------------------------------------------

    def _login(self, identity, fields):
        logins = self.store.login(identity, fields["version"], fields["os"])
        token = hashlib.md5(identity + logins.to_bytes(8, "little")).hexdigest().upper()
        newest = _cut(self.store.newest_client_version(), LOGIN_TEXT_BYTES)
        return "UssUU", [logins, token, newest, self.settings.file_delay, self.store.machines_online()]

    def _keepalive(self, identity, fields):
        self.store.seen(identity)
        return "UUUU", [int(self.clock()), self.settings.keepalive_interval, self.settings.file_delay,
                        self.store.machines_online()]

    def _logout(self, identity, fields):
        self.store.logout(identity)
        return None

    def _track_file(self, identity, fields):
        counts = self.store.record_tracked_file(identity, fields)
        return "c#c#uuuuuu", [fields["md5"], fields["sha1"]] + list(counts)

    def _sysver(self, identity, fields):
        if parse_os_block(fields["os"]) is None:
            self.store.seen(identity)
        else:
            self.store.set_system_version(identity, fields["os"])
        return "UUUU", list(self.store.system_version_counts(identity))

    def _recorded_only(self, identity, fields):
        self.store.seen(identity)
        return None


_HANDLERS = {
    packet.LOGIN: ServerMessages._login,
    packet.KEEPALIVE: ServerMessages._keepalive,
    packet.LOGOUT: ServerMessages._logout,
    packet.TRACK_FILE: ServerMessages._track_file,
    packet.THIRD_INFO: ServerMessages._recorded_only,
    packet.SYSVER: ServerMessages._sysver,
    packet.DIAGNOSTICS: ServerMessages._recorded_only,
}
