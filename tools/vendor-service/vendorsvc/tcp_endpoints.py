"""The TCP endpoints: usage statistics, the cloud service and the upload port.

Each connection carries one exchange: one message in, its answer out, then the
service closes. An upload connection adds the go-ahead and the file's bytes:

    client: 0x3002 message (header + "c#c#ssUuUUU" body)
    service: go-ahead, a bare header of type 0x3002 with body length 0
    client: exactly the message's size field in file bytes
    service: 0x3001 answer with the engines' results
"""

import hashlib
import logging
import socket
import threading
import time

from . import engines, packet, tpl

log = logging.getLogger("vendor.tcp")

MAX_BODY = 1 << 20  # every message of the protocol is far shorter
IDLE_SECONDS = 190  # a little beyond the client's own idle limit
CHUNK = 1 << 16

USAGE_FORMAT = "suUsuU"
QUERY_FORMAT = "c#c#ssU"
UPLOAD_FORMAT = "c#c#ssUuUUU"
DIGEST_COUNTS = (16, 20)


class Closed(Exception):
    """The peer closed or went silent before the exchange was done."""


def _recv_exact(conn, size):
    parts = []
    while size > 0:
        chunk = conn.recv(min(size, CHUNK))
        if not chunk:
            raise Closed()
        parts.append(chunk)
        size -= len(chunk)
    return b"".join(parts)


def _text(value):
    if value is None:
        return ""
    return value.decode("utf-8", "replace") if isinstance(value, bytes) else value


class Connection:
    """One accepted connection with the TCP faults it drew when it first answered."""

    def __init__(self, conn, peer, endpoint, faults, stopping):
        self.conn = conn
        self.peer = "%s:%d" % peer
        self.endpoint = endpoint
        self.faults = faults
        self.stopping = stopping
        self._drawn = None

    def read_message(self, magic):
        """(header, body, raw) of the next message; None when the peer closed before
        sending anything. Raises packet.PacketError for a header that cannot be taken."""
        first = b""
        while len(first) < packet.HEADER_SIZE:
            chunk = self.conn.recv(packet.HEADER_SIZE - len(first))
            if not chunk:
                if not first:
                    return None
                raise packet.PacketError("closed after %d header bytes" % len(first))
            first += chunk
        header = packet.parse(first)
        if header.magic != magic:
            raise packet.PacketError("magic 0x%04X, expected 0x%04X" % (header.magic, magic))
        if header.version != packet.VERSION:
            raise packet.PacketError("version %d" % header.version)
        if header.body_length > MAX_BODY:
            raise packet.PacketError("body of %d bytes" % header.body_length)
        try:
            body = _recv_exact(self.conn, header.body_length)
        except Closed:
            raise packet.PacketError("closed inside a body of %d bytes" % header.body_length)
        return header, body, first + body

    def _draw(self):
        if self._drawn is None:
            self._drawn = {name: self.faults.take(name, endpoint=self.endpoint)
                           for name in ("stall", "close", "split")}
        return self._drawn

    def answer(self, data):
        """Sends an answer as the armed faults allow; False when the exchange must end here."""
        drawn = self._draw()
        if drawn["stall"] is not None:
            self._stall(drawn["stall"]["ms"])
            return False
        if drawn["close"] is not None:
            self.conn.sendall(data[:drawn["close"]["bytes"]])
            return False
        if drawn["split"] is not None:
            size = max(1, drawn["split"]["size"])
            for pos in range(0, len(data), size):
                if pos:
                    time.sleep(drawn["split"]["delay-ms"] / 1000.0)
                self.conn.sendall(data[pos:pos + size])
            return True
        self.conn.sendall(data)
        return True

    def _stall(self, ms):
        """Holds the connection open and silent until the peer gives up, the time runs out
        or the service stops."""
        deadline = time.monotonic() + ms / 1000.0 if ms else None
        self.conn.settimeout(0.2)
        while not self.stopping.is_set():
            if deadline is not None and time.monotonic() >= deadline:
                return
            try:
                if not self.conn.recv(CHUNK):
                    return
            except socket.timeout:
                continue
            except OSError:
                return


class Endpoints:
    """The three TCP endpoints' exchanges, over one store."""

    def __init__(self, store, settings, upload_port):
        self.store = store
        self.settings = settings
        self.upload_port = upload_port  # a callable: the port named in upload requests

    # --- usage statistics ---------------------------------------------------------

    def statistics(self, link):
        message = self._read(link, packet.MAGIC_SERVER)
        if message is None:
            return
        header, body, raw = message
        if header.type != packet.USAGE_REPORT:
            self._reject(link, header, raw, "type 0x%X on the statistics endpoint" % header.type)
            return
        try:
            values = tpl.load(body, USAGE_FORMAT, exact=True)
        except tpl.TplError as exc:
            self._reject(link, header, raw, str(exc))
            return
        names = ("identifier", "action", "time", "version", "launch_mode", "run_time")
        report = dict(zip(names, values))
        report["identifier"] = _text(report["identifier"])
        report["version"] = _text(report["version"])
        self.store.record_usage_report(header.identity, report, raw)
        self.store.record_tcp_message("stat", link.peer, header.identity, header.type, "stored", raw)
        # The client only checks the answer's header.
        link.answer(packet.frame(packet.MAGIC_SERVER, packet.USAGE_REPORT, header.identity))

    # --- cloud service ------------------------------------------------------------

    def cloud(self, link):
        message = self._read(link, packet.MAGIC_CLOUD)
        if message is None:
            return
        header, body, raw = message
        if header.type == packet.ENGINE_LIST:
            if body:
                self._reject(link, header, raw, "engine-list query with a body")
                return
            self.store.record_query(header.identity, header.type, None, "engines")
            self.store.record_tcp_message("cloud", link.peer, header.identity, header.type, "answered", raw)
            link.answer(self._engine_list(header.identity))
        elif header.type == packet.FILE_QUERY:
            try:
                md5, sha1, path, name, size = tpl.load(body, QUERY_FORMAT, DIGEST_COUNTS, exact=True)
            except tpl.TplError as exc:
                self._reject(link, header, raw, str(exc))
                return
            query = {"md5": md5, "sha1": sha1, "path": _text(path), "name": _text(name), "size": size}
            results = self.store.results(md5)
            if link.faults.take("noport", endpoint="cloud", md5=md5) is not None:
                # The upload request of a file the cloud already has: no port, nothing to send.
                ticket = self.store.record_query(header.identity, header.type, query, "upload without port")
                values = [md5, sha1, query["path"], query["name"], size, 0, ticket & 0xFFFFFFFF, 0, 0, 0]
                answer = packet.frame(packet.MAGIC_CLOUD, packet.UPLOAD, header.identity,
                                      tpl.pack("c#c#ssUuuUUU", values))
            elif results is not None:
                self.store.record_query(header.identity, header.type, query, "results")
                answer = self._results(header.identity, md5, sha1, query["path"], query["name"], size, results)
            else:
                ticket = self.store.record_query(header.identity, header.type, query, "upload")
                values = [md5, sha1, query["path"], query["name"], size, self.upload_port(), ticket & 0xFFFFFFFF,
                          0, 0, 0]
                answer = packet.frame(packet.MAGIC_CLOUD, packet.UPLOAD, header.identity,
                                      tpl.pack("c#c#ssUuuUUU", values))
            self.store.record_tcp_message("cloud", link.peer, header.identity, header.type, "answered", raw)
            link.answer(answer)
        else:
            self._reject(link, header, raw, "type 0x%X on the cloud endpoint" % header.type)

    def _engine_list(self, identity):
        rows = self.store.engines()
        elements = [(row["name"], row["maker"], row["country"], row["site"], row["engine_version"],
                     row["db_version"], row["code"], row["db_time"], row["update_time"], row["signatures"])
                    for row in rows]
        body = tpl.pack("uA(ssssssvUUU)", [len(elements), elements])
        return packet.frame(packet.MAGIC_CLOUD, packet.ENGINE_LIST, identity, body)

    def _results(self, identity, md5, sha1, path, name, size, results):
        body = tpl.pack("c#c#ssUuA(ss)", [md5, sha1, path, name, size, len(results), list(results)])
        return packet.frame(packet.MAGIC_CLOUD, packet.FILE_QUERY, identity, body)

    # --- uploads ------------------------------------------------------------------

    def upload(self, link):
        message = self._read(link, packet.MAGIC_CLOUD)
        if message is None:
            return
        header, body, raw = message
        if header.type != packet.UPLOAD:
            self._reject(link, header, raw, "type 0x%X on the upload port" % header.type)
            return
        try:
            values = tpl.load(body, UPLOAD_FORMAT, DIGEST_COUNTS, exact=True)
        except tpl.TplError as exc:
            self._reject(link, header, raw, str(exc))
            return
        claimed, sha1, path, name, size, ticket = values[:6]
        upload = {"md5": claimed, "sha1": sha1, "path": _text(path), "name": _text(name), "size": size,
                  "ticket": ticket}
        message_id = self.store.record_tcp_message("upload", link.peer, header.identity, header.type,
                                                   "received", raw)
        if size > self.settings.upload_limit:
            # Refused before the go-ahead: the client sees the connection close.
            self.store.start_upload(header.identity, upload, "refused: %d bytes" % size)
            self.store.set_tcp_status(message_id, "refused")
            return
        upload_id = self.store.start_upload(header.identity, upload, "waiting")
        pace = link.faults.take("pace", endpoint="upload", md5=claimed)
        if not link.answer(packet.frame(packet.MAGIC_CLOUD, packet.UPLOAD, header.identity)):
            self.store.finish_upload(upload_id, 0, None, "no go-ahead (fault)")
            self.store.set_tcp_status(message_id, "no go-ahead (fault)")
            return
        digest, head, received = hashlib.md5(), b"", 0
        started = time.monotonic()
        # A paced upload is read in tenths of a second's worth, each once it is due.
        step = CHUNK if pace is None else max(1024, min(CHUNK, pace["bytes-per-s"] // 10))
        while received < size:
            try:
                chunk = link.conn.recv(min(step, size - received))
            except OSError:
                chunk = b""
            if not chunk:
                self.store.finish_upload(upload_id, received, None, "incomplete")
                self.store.set_tcp_status(message_id, "incomplete upload")
                return
            digest.update(chunk)
            if len(head) < engines.EICAR_MAX_SIZE:
                head += chunk[:engines.EICAR_MAX_SIZE - len(head)]
            received += len(chunk)
            if pace is not None:
                _keep_pace(started, received, pace["bytes-per-s"])
        md5 = digest.digest()
        eicar = size <= engines.EICAR_MAX_SIZE and engines.is_eicar(head)
        results = self.store.scan(md5, sha1, size, eicar)
        self.store.finish_upload(upload_id, received, md5, "scanned")
        self.store.set_tcp_status(message_id, "answered")
        link.answer(self._results(header.identity, md5, sha1, upload["path"], upload["name"], size, results))

    # --- shared -------------------------------------------------------------------

    def _read(self, link, magic):
        try:
            return link.read_message(magic)
        except packet.PacketError as exc:
            self.store.record_tcp_message(link.endpoint, link.peer, None, None, "rejected: %s" % exc, b"")
            return None

    def _reject(self, link, header, raw, reason):
        self.store.record_tcp_message(link.endpoint, link.peer, header.identity, header.type,
                                      "rejected: %s" % reason, raw)


def _keep_pace(started, received, bytes_per_second):
    """Waits until the bytes received so far are no more than the pace allows."""
    if bytes_per_second <= 0:
        return
    due = started + received / float(bytes_per_second)
    delay = due - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def _close_gracefully(conn, linger=2.0):
    """Ends our side first and lets the peer close, so an answer still in flight is not
    cut off by a reset."""
    deadline = time.monotonic() + linger
    try:
        conn.shutdown(socket.SHUT_WR)
        while time.monotonic() < deadline:
            conn.settimeout(max(0.01, deadline - time.monotonic()))
            if not conn.recv(CHUNK):
                break
    except OSError:
        pass
    finally:
        conn.close()


class Listener:
    """A loopback listening socket that serves each connection on a thread of its own,
    and closes while the refuse fault holds for its endpoint."""

    def __init__(self, host, port, endpoint, serve, faults, stopping):
        self.host = host
        self.endpoint = endpoint
        self.serve = serve
        self.faults = faults
        self.stopping = stopping
        self._lock = threading.Lock()
        self._open = 0  # connections being served now, and the most at once since the last reset
        self._most_open = 0
        self._sock = self._bind(port)
        self.port = self._sock.getsockname()[1]
        self._thread = threading.Thread(target=self._run, name="tcp-" + endpoint, daemon=True)

    def _bind(self, port):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            sock.bind((self.host, port))
            sock.listen(64)
        except OSError:
            sock.close()
            raise
        sock.settimeout(0.1)
        return sock

    def start(self):
        self._thread.start()

    def close(self):
        """Stops listening (until the loop opens the socket again, unless the service stops)."""
        with self._lock:
            sock, self._sock = self._sock, None
        if sock is not None:
            # shutdown stops the listening at once, even while the loop waits in accept.
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()

    def connections(self):
        """(open now, the most open at once since the last reset_connections)."""
        with self._lock:
            return self._open, self._most_open

    def reset_connections(self):
        with self._lock:
            self._most_open = self._open

    def refuse_if_armed(self):
        """Applies an armed refuse fault at once rather than at the loop's next turn."""
        if self.faults.active("refuse", self.endpoint):
            self.close()

    def _listening(self):
        with self._lock:
            # Checked under the lock: once the fault is armed, no turn of the loop reopens.
            if self.faults.active("refuse", self.endpoint):
                return None
            if self._sock is None:
                try:
                    self._sock = self._bind(self.port)
                except OSError:
                    return None
            return self._sock

    def _run(self):
        while not self.stopping.is_set():
            if self.faults.active("refuse", self.endpoint):
                self.close()
                time.sleep(0.02)
                continue
            sock = self._listening()
            if sock is None:
                time.sleep(0.02)
                continue
            try:
                conn, peer = sock.accept()
            except (socket.timeout, OSError):
                continue
            threading.Thread(target=self._handle, args=(conn, peer), name="conn-" + self.endpoint,
                             daemon=True).start()
        self.close()

    def _handle(self, conn, peer):
        with self._lock:
            self._open += 1
            self._most_open = max(self._most_open, self._open)
        try:
            self._serve_connection(conn, peer)
        finally:
            with self._lock:
                self._open -= 1

    def _serve_connection(self, conn, peer):
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.settimeout(IDLE_SECONDS)
        link = Connection(conn, peer, self.endpoint, self.faults, self.stopping)
        try:
            self.serve(link)
        except (OSError, Closed) as exc:
            log.debug("%s connection from %s ended: %s", self.endpoint, link.peer, exc)
        except Exception:  # one bad exchange must not end the endpoint
            log.exception("%s connection from %s", self.endpoint, link.peer)
        finally:
            _close_gracefully(conn)
