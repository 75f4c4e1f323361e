"""The control port: tests switch faults and settings and read what the service stored.

One command per line, one answer line per command: "ok ..." or "error <reason>".
Values in answers are written as key=value words: numbers in decimal, byte strings in
lower-case hex, texts percent-encoded as UTF-8 (every byte outside 0x21-0x7E, and '%',
'=' and ';', as %XX), absent values as nothing after '='.
"""

import json
import logging
import socket
import struct
import threading
import urllib.parse

from . import faults as faultlib
from .store import LISTABLE, TALLIED

log = logging.getLogger("vendor.control")

MAX_LINE = 1 << 20


def encode_text(text):
    out = []
    for byte in text.encode("utf-8"):
        if 0x21 <= byte <= 0x7E and byte not in b"%=;":
            out.append(chr(byte))
        else:
            out.append("%%%02X" % byte)
    return "".join(out)


def encode_value(value):
    if value is None:
        return ""
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value).hex()
    if isinstance(value, bool):
        return str(int(value))
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return repr(value)
    return encode_text(str(value))


def encode_fields(fields):
    return " ".join("%s=%s" % (key, encode_value(value)) for key, value in fields.items())


def _digest(word, size=16):
    try:
        raw = bytes.fromhex(word)
    except ValueError:
        raise CommandError("%r is not hex" % word)
    if len(raw) != size:
        raise CommandError("a digest of %d bytes is expected" % size)
    return raw


def _text(word):
    try:
        return urllib.parse.unquote(word, errors="strict")
    except UnicodeDecodeError:
        raise CommandError("%r is not percent-encoded UTF-8" % word)


def _os_block(word):
    """A system-version block from MAJOR.MINOR.BUILD[.SP_MAJOR[.SP_MINOR]]."""
    try:
        parts = [int(piece) for piece in word.split(".")]
    except ValueError:
        parts = []
    if not 3 <= len(parts) <= 5 or any(not 0 <= part < 1 << 16 for part in parts):
        raise CommandError("os=MAJOR.MINOR.BUILD[.SP_MAJOR[.SP_MINOR]] is expected, not %r" % word)
    major, minor, build = parts[:3]
    sp_major, sp_minor = (parts[3:] + [0, 0])[:2]
    return struct.pack("<IIIIHHHBB", major, minor, build, 2, sp_major, sp_minor, 0x100, 1, 0)


class CommandError(Exception):
    pass


class Commands:
    """Runs control commands against a running service (see service.Service)."""

    def __init__(self, service):
        self.service = service

    def run(self, line):
        words = line.split()
        if not words:
            return "error empty command"
        handler = getattr(self, "do_" + words[0].replace("-", "_"), None)
        if handler is None:
            return "error unknown command %r" % words[0]
        try:
            result = handler(words[1:])
        except (CommandError, faultlib.FaultError, KeyError, ValueError, LookupError, OSError) as exc:
            return "error %s" % (exc.args[0] if exc.args else exc.__class__.__name__)
        return "ok" if not result else "ok " + result

    def do_ping(self, args):
        return encode_fields(self.service.ports())

    def do_fault(self, args):
        if not args:
            raise CommandError("fault MODE [COUNT] [ARG] [key=value ...]")
        self.service.faults.set(faultlib.parse_fault(args[0], args[1:]))
        for listener in self.service.tcp.values():
            listener.refuse_if_armed()

    def do_clear(self, args):
        if len(args) > 1:
            raise CommandError("clear [NAME]")
        name = args[0] if args else None
        if name in faultlib.ALIASES:
            name = faultlib.ALIASES[name][0]
        if name is not None and name not in faultlib.ALL_FAULTS:
            raise CommandError("unknown fault %r" % name)
        self.service.faults.clear(name)

    def do_faults(self, args):
        return "; ".join(self.service.faults.describe())

    def do_set(self, args):
        if len(args) != 2:
            raise CommandError("set NAME VALUE")
        try:
            value = int(args[1], 0)
        except ValueError:
            raise CommandError("%r is not a number" % args[1])
        self.service.settings.set(args[0], value)

    def do_settings(self, args):
        return self.service.settings.describe()

    def do_count(self, args):
        if not 1 <= len(args) <= 2:
            raise CommandError("count KIND [TYPE]")
        return str(self.service.store.count(self._kind(args[0]), self._type(args[0], args[1:])))

    def do_tally(self, args):
        if len(args) != 1 or args[0] not in TALLIED:
            raise CommandError("tally %s" % "|".join(sorted(TALLIED)))
        counts = self.service.store.tally(args[0])
        head = "files=%d most=%d" % (len(counts), max((n for _, n in counts), default=0))
        return " ".join([head] + ["%s=%d" % pair for pair in counts])

    def do_get(self, args):
        if not 2 <= len(args) <= 3:
            raise CommandError("get KIND INDEX [TYPE]")
        try:
            index = int(args[1])
        except ValueError:
            raise CommandError("%r is not an index" % args[1])
        row = self.service.store.row(self._kind(args[0]), index, self._type(args[0], args[2:]))
        if row is None:
            raise CommandError("no such row")
        # A server message keeps its decoded fields as JSON; they are shown as words of their own.
        fields = row.pop("fields", None)
        if fields:
            row.update(json.loads(fields))
        return encode_fields(row)

    def do_last(self, args):
        if args == ["upload"]:
            row = self.service.store.row("uploads", -1)
            if row is None:
                return "size= md5= match=0"
            md5 = row.pop("md5")
            head = [("size", row["received_size"]), ("md5", md5),
                    ("match", int(md5 is not None and md5 == row["claimed_md5"]))]
            return encode_fields(dict(head + list(row.items())))
        if len(args) == 2 and args[0] in ("udp", "tcp"):
            row = self.service.store.row(args[0], -1, self._type(args[0], args[1:]))
            return "hex=" + ("" if row is None else row["raw"].hex())
        raise CommandError("last udp TYPE | last tcp TYPE | last upload")

    def _kind(self, word):
        if word not in LISTABLE:
            raise CommandError("kinds: %s" % ", ".join(sorted(LISTABLE)))
        return word

    def _type(self, kind, words):
        if not words:
            return None
        if kind not in ("udp", "tcp"):
            raise CommandError("only udp and tcp rows have a type")
        try:
            return int(words[0], 0)
        except ValueError:
            raise CommandError("%r is not a message type" % words[0])

    def do_udp_send(self, args):
        if len(args) != 1:
            raise CommandError("udp-send HEX")
        try:
            data = bytes.fromhex(args[0])
        except ValueError:
            raise CommandError("%r is not hex" % args[0])
        host, port = self.service.udp.send_raw(data)
        return "peer=%s:%d" % (host, port)

    def do_engines(self, args):
        names = [engine["name"] for engine in self.service.store.engines()]
        return "count=%d names=%s" % (len(names), ",".join(encode_text(n) for n in names))

    def do_bad_digest(self, args):
        if len(args) >= 4 and args[0] == "add":
            self.service.store.add_bad_digest(args[1], _digest(args[2]), " ".join(args[3:]))
        elif len(args) == 3 and args[0] == "remove":
            self.service.store.remove_bad_digest(args[1], _digest(args[2]))
        else:
            raise CommandError("bad-digest add ENGINE MD5 VIRUS NAME | bad-digest remove ENGINE MD5")

    def do_results(self, args):
        if len(args) != 1:
            raise CommandError("results MD5")
        results = self.service.store.results(_digest(args[0]))
        if results is None:
            return "known=0"
        pairs = " ".join("%s=%s" % (encode_text(name), encode_text(text)) for name, text in results)
        return ("known=1 count=%d %s" % (len(results), pairs)).rstrip()

    def do_forget(self, args):
        if len(args) != 1:
            raise CommandError("forget MD5")
        self.service.store.forget_file(_digest(args[0]))

    # Other machines: they make the server's counts and shares take other values than the
    # ones of a single client.

    def do_seed_machine(self, args):
        if len(args) not in (1, 2) or (len(args) == 2 and not args[1].startswith("os=")):
            raise CommandError("seed-machine IDENTITY [os=MAJOR.MINOR.BUILD[.SP_MAJOR[.SP_MINOR]]]")
        block = _os_block(args[1][3:]) if len(args) == 2 else None
        self.service.store.seed_machine(_digest(args[0]), block)

    def do_seed_tracked(self, args):
        if len(args) != 3:
            raise CommandError("seed-tracked IDENTITY NAME MD5")
        name = _text(args[1])
        if not name:
            raise CommandError("a file name is expected")
        self.service.store.seed_tracked_file(_digest(args[0]), name, _digest(args[2]))

    def do_wipe(self, args):
        self.service.store.wipe()

    def do_connections(self, args):
        if args:
            raise CommandError("connections")
        words = []
        for name, listener in self.service.tcp.items():
            now, most = listener.connections()
            words += ["%s=%d" % (name, now), "%s_most=%d" % (name, most)]
        return " ".join(words)

    def do_reset(self, args):
        """Back to a fresh service: no faults, default settings, nothing stored but the engines."""
        for listener in self.service.tcp.values():
            listener.reset_connections()
        self.service.faults.clear()
        self.service.settings.reset()
        self.service.store.wipe()

    def do_shutdown(self, args):
        self.service.request_stop()


class ControlServer:
    def __init__(self, host, port, commands):
        self.commands = commands
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind((host, port))
        self.sock.listen(16)
        self.address = self.sock.getsockname()
        self._thread = threading.Thread(target=self._accept, name="control", daemon=True)

    def start(self):
        self._thread.start()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), name="control-conn", daemon=True).start()

    def _serve(self, conn):
        with conn:
            reader = conn.makefile("rb")
            while True:
                try:
                    line = reader.readline(MAX_LINE)
                except OSError:
                    return
                if not line:
                    return
                try:
                    text = line.decode("utf-8").strip()
                except UnicodeDecodeError:
                    answer = "error not UTF-8"
                else:
                    if not text:
                        continue
                    answer = self.commands.run(text)
                try:
                    conn.sendall(answer.encode("utf-8") + b"\n")
                except OSError:
                    return
