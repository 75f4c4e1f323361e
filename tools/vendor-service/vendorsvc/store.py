"""The service's state in one SQLite database.

Every statement takes its values as parameters; one lock serialises the threads that
share the connection.
"""

import json
import logging
import sqlite3
import struct
import threading
import time

from . import engines

log = logging.getLogger("vendor.store")

OS_BLOCK = struct.Struct("<IIIIHHHBB")
ONLINE_SECONDS = 300

_SCHEMA = """
CREATE TABLE IF NOT EXISTS machines (
    identity BLOB PRIMARY KEY,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    version TEXT,
    os_major INTEGER, os_minor INTEGER, os_build INTEGER, os_platform INTEGER,
    sp_major INTEGER, sp_minor INTEGER, suite_mask INTEGER, product_type INTEGER,
    logged_in INTEGER NOT NULL DEFAULT 0,
    logins INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS server_messages (
    id INTEGER PRIMARY KEY,
    received REAL NOT NULL,
    peer TEXT NOT NULL,
    identity BLOB,
    type INTEGER,
    status TEXT NOT NULL,
    fields TEXT,
    raw BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS tcp_messages (
    id INTEGER PRIMARY KEY,
    received REAL NOT NULL,
    endpoint TEXT NOT NULL,
    peer TEXT NOT NULL,
    identity BLOB,
    type INTEGER,
    status TEXT NOT NULL,
    raw BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS tracked_files (
    id INTEGER PRIMARY KEY,
    identity BLOB NOT NULL,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL,
    md5 BLOB NOT NULL,
    sha1 BLOB NOT NULL,
    size INTEGER, checksum INTEGER,
    version1 TEXT, version2 TEXT, version3 TEXT,
    value INTEGER, last_write INTEGER, time_stamp INTEGER,
    machine TEXT, subsystem TEXT,
    received REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS tracked_md5 ON tracked_files (md5);
CREATE INDEX IF NOT EXISTS tracked_name ON tracked_files (name_key);
CREATE TABLE IF NOT EXISTS usage_reports (
    id INTEGER PRIMARY KEY,
    received REAL NOT NULL,
    identity BLOB NOT NULL,
    identifier TEXT, action INTEGER, time INTEGER, version TEXT,
    launch_mode INTEGER, run_time INTEGER,
    raw BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS engines (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    maker TEXT, country TEXT, site TEXT,
    engine_version TEXT, db_version TEXT,
    code INTEGER, db_time INTEGER, update_time INTEGER, signatures INTEGER,
    eicar_name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS bad_digests (
    engine TEXT NOT NULL,
    md5 BLOB NOT NULL,
    virus TEXT NOT NULL,
    PRIMARY KEY (engine, md5)
);
CREATE TABLE IF NOT EXISTS scanned_files (
    md5 BLOB PRIMARY KEY,
    sha1 BLOB,
    size INTEGER NOT NULL,
    eicar INTEGER NOT NULL,
    scanned REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS file_results (
    md5 BLOB NOT NULL,
    position INTEGER NOT NULL,
    engine TEXT NOT NULL,
    result TEXT NOT NULL,
    PRIMARY KEY (md5, position)
);
CREATE TABLE IF NOT EXISTS cloud_queries (
    id INTEGER PRIMARY KEY,
    received REAL NOT NULL,
    identity BLOB NOT NULL,
    type INTEGER NOT NULL,
    md5 BLOB, sha1 BLOB, path TEXT, name TEXT, size INTEGER,
    outcome TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS uploads (
    id INTEGER PRIMARY KEY,
    received REAL NOT NULL,
    identity BLOB,
    ticket INTEGER,
    claimed_md5 BLOB,
    md5 BLOB,
    sha1 BLOB,
    path TEXT, name TEXT,
    declared_size INTEGER,
    received_size INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL
);
"""

# Tables whose rows the control interface lists, oldest first, and the columns shown.
LISTABLE = {
    "udp": ("server_messages", "id received peer identity type status fields raw"),
    "tcp": ("tcp_messages", "id received endpoint peer identity type status raw"),
    "tracked": ("tracked_files", "id identity name md5 sha1 size checksum version1 version2 version3 value "
                "last_write time_stamp machine subsystem"),
    "usage": ("usage_reports", "id identity identifier action time version launch_mode run_time raw"),
    "queries": ("cloud_queries", "id identity type md5 sha1 path name size outcome"),
    "uploads": ("uploads", "id identity ticket claimed_md5 md5 sha1 path name declared_size received_size status"),
    "machines": ("machines", "identity first_seen last_seen version os_major os_minor os_build os_platform "
                 "sp_major sp_minor suite_mask product_type logged_in logins"),
}

# Tables whose rows the control interface counts per file, and the column naming the file.
TALLIED = {
    "queries": ("cloud_queries", "md5"),
    "uploads": ("uploads", "claimed_md5"),
}


def parse_os_block(block):
    """The fields of a 24-byte system-version block as a dict, or None."""
    if block is None or len(block) != OS_BLOCK.size:
        return None
    names = ("os_major", "os_minor", "os_build", "os_platform", "sp_major", "sp_minor", "suite_mask",
             "product_type", "reserved")
    return dict(zip(names, OS_BLOCK.unpack(bytes(block))))


def _os_key(row):
    return (row["os_major"], row["os_minor"], row["os_build"], row["sp_major"], row["sp_minor"])


def _version_key(text):
    parts = []
    for piece in (text or "").split("."):
        parts.append(int(piece) if piece.isdigit() else -1)
    return parts


class Store:
    def __init__(self, path, clock=time.time):
        self._db = sqlite3.connect(path, check_same_thread=False, isolation_level=None)
        self._db.row_factory = sqlite3.Row
        self._lock = threading.Lock()
        self._clock = clock
        with self._lock:
            self._db.execute("PRAGMA journal_mode=WAL" if path != ":memory:" else "PRAGMA journal_mode=MEMORY")
            self._db.execute("PRAGMA synchronous=NORMAL")
            self._db.executescript(_SCHEMA)
            if self._db.execute("SELECT COUNT(*) FROM engines").fetchone()[0] == 0:
                self._seed_engines()

    def close(self):
        with self._lock:
            self._db.close()

    def _seed_engines(self):
        self._db.executemany(
            "INSERT INTO engines (name, maker, country, site, engine_version, db_version, code, db_time,"
            " update_time, signatures, eicar_name) VALUES (?,?,?,?,?,?,?,?,?,?,?)", engines.CATALOGUE)

    def now(self):
        return self._clock()

    # --- machines and server messages -----------------------------------------

    def _touch(self, identity, now):
        self._db.execute(
            "INSERT INTO machines (identity, first_seen, last_seen) VALUES (?, ?, ?)"
            " ON CONFLICT(identity) DO UPDATE SET last_seen = excluded.last_seen",
            (identity, int(now), int(now)))

    def _set_os(self, identity, block):
        fields = parse_os_block(block)
        if fields is None:
            return
        self._db.execute(
            "UPDATE machines SET os_major=?, os_minor=?, os_build=?, os_platform=?, sp_major=?, sp_minor=?,"
            " suite_mask=?, product_type=? WHERE identity=?",
            (fields["os_major"], fields["os_minor"], fields["os_build"], fields["os_platform"],
             fields["sp_major"], fields["sp_minor"], fields["suite_mask"], fields["product_type"], identity))

    def record_server_message(self, peer, identity, msg_type, status, fields, raw):
        with self._lock:
            self._db.execute(
                "INSERT INTO server_messages (received, peer, identity, type, status, fields, raw)"
                " VALUES (?,?,?,?,?,?,?)",
                (self.now(), peer, identity, msg_type, status,
                 None if fields is None else json.dumps(fields, sort_keys=True), bytes(raw)))

    def seen(self, identity):
        with self._lock:
            self._touch(identity, self.now())

    def login(self, identity, version, os_block):
        """Marks the machine logged in; returns its number of logins so far."""
        now = self.now()
        with self._lock:
            self._touch(identity, now)
            self._db.execute("UPDATE machines SET version=?, logged_in=1, logins=logins+1 WHERE identity=?",
                             (version, identity))
            self._set_os(identity, os_block)
            return self._db.execute("SELECT logins FROM machines WHERE identity=?", (identity,)).fetchone()[0]

    def logout(self, identity):
        with self._lock:
            self._touch(identity, self.now())
            self._db.execute("UPDATE machines SET logged_in=0 WHERE identity=?", (identity,))

    def set_system_version(self, identity, os_block):
        with self._lock:
            self._touch(identity, self.now())
            self._set_os(identity, os_block)

    def newest_client_version(self):
        with self._lock:
            versions = [row[0] for row in self._db.execute("SELECT version FROM machines WHERE version IS NOT NULL")]
        return max(versions, key=_version_key) if versions else ""

    def machines_online(self):
        with self._lock:
            return self._db.execute("SELECT COUNT(*) FROM machines WHERE logged_in=1 AND last_seen>=?",
                                    (int(self.now()) - ONLINE_SECONDS,)).fetchone()[0]

    def record_tracked_file(self, identity, report):
        """Stores one tracked-file report and returns the six counts of its answer:
        reports of this MD5, reports of it by this machine, machines seen, machines that
        reported this MD5, machines that reported a file of this name, and of those the
        machines whose copy has this MD5."""
        now = self.now()
        md5 = bytes(report["md5"])
        name_key = report["name"].lower()
        with self._lock:
            self._touch(identity, now)
            self._db.execute(
                "INSERT INTO tracked_files (identity, name, name_key, md5, sha1, size, checksum, version1, version2,"
                " version3, value, last_write, time_stamp, machine, subsystem, received)"
                " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                (identity, report["name"], name_key, md5, bytes(report["sha1"]), report["size"],
                 report["checksum"], report["version1"], report["version2"], report["version3"],
                 report["value"], report["last_write"], report["time_stamp"], report["machine"],
                 report["subsystem"], now))
            def one(sql, *args):
                return self._db.execute(sql, args).fetchone()[0]

            return (
                one("SELECT COUNT(*) FROM tracked_files WHERE md5=?", md5),
                one("SELECT COUNT(*) FROM tracked_files WHERE md5=? AND identity=?", md5, identity),
                one("SELECT COUNT(*) FROM machines"),
                one("SELECT COUNT(DISTINCT identity) FROM tracked_files WHERE md5=?", md5),
                one("SELECT COUNT(DISTINCT identity) FROM tracked_files WHERE name_key=?", name_key),
                one("SELECT COUNT(DISTINCT identity) FROM tracked_files WHERE name_key=? AND md5=?", name_key, md5),
            )

    def system_version_counts(self, identity):
        """(machines with a known system, same system, newer system, older system),
        compared with this machine's system; all 0 while its own is unknown."""
        with self._lock:
            rows = self._db.execute("SELECT * FROM machines WHERE os_major IS NOT NULL").fetchall()
        own = next((row for row in rows if row["identity"] == identity), None)
        if own is None:
            return (0, 0, 0, 0)
        key = _os_key(own)
        same = sum(1 for row in rows if _os_key(row) == key)
        newer = sum(1 for row in rows if _os_key(row) > key)
        return (len(rows), same, newer, len(rows) - same - newer)

    # --- other machines, seeded by the tests ----------------------------------

    def seed_machine(self, identity, os_block=None):
        """Makes another machine known, as if it had been heard from; a system-version
        block (24 bytes) sets its system too."""
        with self._lock:
            self._touch(bytes(identity), self.now())
            if os_block is not None:
                self._set_os(bytes(identity), os_block)

    def seed_tracked_file(self, identity, name, md5):
        """Stores a tracked-file report (name and MD5) as if that machine had sent it."""
        now = self.now()
        with self._lock:
            self._touch(bytes(identity), now)
            self._db.execute(
                "INSERT INTO tracked_files (identity, name, name_key, md5, sha1, received) VALUES (?,?,?,?,?,?)",
                (bytes(identity), name, name.lower(), bytes(md5), bytes(20), now))

    # --- usage statistics -----------------------------------------------------

    def record_usage_report(self, identity, report, raw):
        with self._lock:
            self._db.execute(
                "INSERT INTO usage_reports (received, identity, identifier, action, time, version, launch_mode,"
                " run_time, raw) VALUES (?,?,?,?,?,?,?,?,?)",
                (self.now(), identity, report["identifier"], report["action"], report["time"],
                 report["version"], report["launch_mode"], report["run_time"], bytes(raw)))

    # --- engines and verdicts ---------------------------------------------------

    def engines(self):
        with self._lock:
            return [dict(row) for row in self._db.execute("SELECT * FROM engines ORDER BY id")]

    def add_bad_digest(self, engine, md5, virus):
        """Puts a digest on an engine's list and refreshes a stored verdict of that file."""
        with self._lock:
            if self._db.execute("SELECT 1 FROM engines WHERE name=?", (engine,)).fetchone() is None:
                raise KeyError(engine)
            self._db.execute("INSERT OR REPLACE INTO bad_digests (engine, md5, virus) VALUES (?,?,?)",
                             (engine, bytes(md5), virus))
            self._rescan(bytes(md5))

    def remove_bad_digest(self, engine, md5):
        with self._lock:
            self._db.execute("DELETE FROM bad_digests WHERE engine=? AND md5=?", (engine, bytes(md5)))
            self._rescan(bytes(md5))

    def _verdicts(self, md5, eicar):
        bad = {(row["engine"], md5): row["virus"]
               for row in self._db.execute("SELECT engine, virus FROM bad_digests WHERE md5=?", (md5,))}
        rows = self._db.execute("SELECT * FROM engines ORDER BY id").fetchall()
        return [(row["name"], engines.verdict(row, md5, eicar, bad)) for row in rows]

    def _write_results(self, md5, results):
        self._db.execute("DELETE FROM file_results WHERE md5=?", (md5,))
        self._db.executemany("INSERT INTO file_results (md5, position, engine, result) VALUES (?,?,?,?)",
                             [(md5, pos, name, text) for pos, (name, text) in enumerate(results)])

    def _rescan(self, md5):
        row = self._db.execute("SELECT eicar FROM scanned_files WHERE md5=?", (md5,)).fetchone()
        if row is not None:
            self._write_results(md5, self._verdicts(md5, bool(row["eicar"])))

    def scan(self, md5, sha1, size, eicar):
        """Judges an uploaded file with every engine, stores and returns the results.
        eicar tells whether the file is the test file (engines.is_eicar)."""
        md5 = bytes(md5)
        with self._lock:
            self._db.execute("INSERT OR REPLACE INTO scanned_files (md5, sha1, size, eicar, scanned) VALUES (?,?,?,?,?)",
                             (md5, bytes(sha1), size, int(eicar), self.now()))
            results = self._verdicts(md5, eicar)
            self._write_results(md5, results)
            return results

    def results(self, md5):
        """The stored (engine, result) pairs of a known file, or None for a file never scanned."""
        with self._lock:
            if self._db.execute("SELECT 1 FROM scanned_files WHERE md5=?", (bytes(md5),)).fetchone() is None:
                return None
            return [(row["engine"], row["result"]) for row in self._db.execute(
                "SELECT engine, result FROM file_results WHERE md5=? ORDER BY position", (bytes(md5),))]

    def forget_file(self, md5):
        with self._lock:
            self._db.execute("DELETE FROM scanned_files WHERE md5=?", (bytes(md5),))
            self._db.execute("DELETE FROM file_results WHERE md5=?", (bytes(md5),))

    # --- cloud queries and uploads ----------------------------------------------

    def record_query(self, identity, msg_type, query, outcome):
        """Stores one cloud query; its id is the ticket that an upload request carries."""
        query = query or {}
        with self._lock:
            cursor = self._db.execute(
                "INSERT INTO cloud_queries (received, identity, type, md5, sha1, path, name, size, outcome)"
                " VALUES (?,?,?,?,?,?,?,?,?)",
                (self.now(), identity, msg_type, query.get("md5"), query.get("sha1"), query.get("path"),
                 query.get("name"), query.get("size"), outcome))
            return cursor.lastrowid

    def start_upload(self, identity, upload, status):
        with self._lock:
            cursor = self._db.execute(
                "INSERT INTO uploads (received, identity, ticket, claimed_md5, sha1, path, name, declared_size,"
                " status) VALUES (?,?,?,?,?,?,?,?,?)",
                (self.now(), identity, upload.get("ticket"), upload.get("md5"), upload.get("sha1"),
                 upload.get("path"), upload.get("name"), upload.get("size"), status))
            return cursor.lastrowid

    def finish_upload(self, upload_id, received_size, md5, status):
        with self._lock:
            self._db.execute("UPDATE uploads SET received_size=?, md5=?, status=? WHERE id=?",
                             (received_size, md5, status, upload_id))

    # --- listing for the control interface --------------------------------------

    def count(self, kind, msg_type=None):
        """Rows of a listable table; for udp and tcp optionally only those of one message type."""
        table, _ = LISTABLE[kind]
        sql, args = "SELECT COUNT(*) FROM " + table, ()
        if msg_type is not None:
            sql, args = sql + " WHERE type=?", (msg_type,)
        with self._lock:
            return self._db.execute(sql, args).fetchone()[0]

    def tally(self, kind):
        """Rows per file (by MD5) of a tallied table, as (md5 hex, count) pairs in MD5 order."""
        table, column = TALLIED[kind]
        with self._lock:
            found = self._db.execute("SELECT %s, COUNT(*) FROM %s WHERE %s IS NOT NULL GROUP BY %s ORDER BY %s"
                                     % (column, table, column, column, column)).fetchall()
        return [(bytes(md5).hex(), count) for md5, count in found]

    def row(self, kind, index, msg_type=None):
        """The index-th row of a listable table, oldest first; a negative index counts
        from the newest. None when there is no such row."""
        table, columns = LISTABLE[kind]
        order = "rowid"
        if index < 0:
            order, index = "rowid DESC", -index - 1
        where, args = "", (index,)
        if msg_type is not None:
            where, args = "WHERE type=?", (msg_type, index)
        with self._lock:
            found = self._db.execute("SELECT %s FROM %s %s ORDER BY %s LIMIT 1 OFFSET ?"
                                     % (", ".join(columns.split()), table, where, order), args).fetchone()
        return None if found is None else dict(found)

    def record_tcp_message(self, endpoint, peer, identity, msg_type, status, raw):
        log.debug("%s %s type %s, %d bytes: %s", endpoint, peer, msg_type, len(raw), status)
        with self._lock:
            cursor = self._db.execute(
                "INSERT INTO tcp_messages (received, endpoint, peer, identity, type, status, raw)"
                " VALUES (?,?,?,?,?,?,?)", (self.now(), endpoint, peer, identity, msg_type, status, bytes(raw)))
            return cursor.lastrowid

    def set_tcp_status(self, message_id, status):
        with self._lock:
            self._db.execute("UPDATE tcp_messages SET status=? WHERE id=?", (status, message_id))

    def wipe(self):
        """Forgets every machine, message, report, query, upload and verdict; the engines
        and their lists of known-bad digests stay."""
        with self._lock:
            for table in ("machines", "server_messages", "tcp_messages", "tracked_files", "usage_reports", "scanned_files",
                          "file_results", "cloud_queries", "uploads"):
                self._db.execute("DELETE FROM " + table)
