"""Faults that tests switch on to see how the client copes with a misbehaving service.

A fault is written "MODE [COUNT] [ARG] [key=value ...]". COUNT is the number of answers
(UDP) or connections (TCP) it spoils before it switches itself off: 1 when omitted, 0
for "until cleared". ARG sets the mode's main parameter (the first one listed below).
only=T limits a UDP fault to answers of message type T; on=stat,cloud,upload limits a
TCP fault to some endpoints. refuse holds for ms (2000) milliseconds, or until cleared
when its count is 0. pace reads an upload's file bytes at bytes-per-s; noport answers a
file query with an upload request that names no port (what the cloud sends for a file it
already has). md5=HEX limits pace and noport to the file of that digest, so that a test's
fault is not spent on another file the same client sends meanwhile.
"""

import threading
import time

# mode -> parameters with their defaults, the main one first
UDP_FAULTS = {
    "drop": {},
    "identity": {},
    "srcport": {},
    "truncate": {"size": 31},
    "oversize": {"size": 2000},
    "type": {"type": 3},
    "double": {},
}
TCP_FAULTS = {
    "split": {"size": 100, "delay-ms": 20},
    "stall": {"ms": 0},
    "close": {"bytes": 0},
    "refuse": {"ms": 2000},
    "pace": {"bytes-per-s": 262144},
    "noport": {},
}
ALIASES = {
    "type3": ("type", {"type": 3}, {}),
    "upload-stall": ("stall", {}, {"on": ("upload",)}),
    "slow-upload": ("pace", {}, {"on": ("upload",)}),
}
ALL_FAULTS = dict(UDP_FAULTS, **TCP_FAULTS)
ENDPOINTS = ("stat", "cloud", "upload")
# The faults drawn once the file's digest is known.
BY_DIGEST = ("pace", "noport")


class FaultError(ValueError):
    pass


def _number(key, text):
    try:
        return int(text, 0)
    except ValueError:
        raise FaultError("%s=%r is not a number" % (key, text))


def parse_fault(name, words):
    """Reads the words after the mode into a Fault."""
    preset, extra = {}, {}
    if name in ALIASES:
        name, preset, extra = ALIASES[name]
    if name not in ALL_FAULTS:
        raise FaultError("unknown fault %r" % name)
    params = dict(ALL_FAULTS[name], **preset)
    count = 1
    only = None
    digest = None
    on = extra.get("on", ENDPOINTS)
    positional = [word for word in words if "=" not in word]
    if len(positional) > 2:
        raise FaultError("at most COUNT and ARG before key=value words")
    if positional:
        count = _number("count", positional[0])
    if len(positional) == 2:
        if not params:
            raise FaultError("fault %s takes no argument" % name)
        params[next(iter(ALL_FAULTS[name]))] = _number("arg", positional[1])
    for word in words:
        key, sep, value = word.partition("=")
        if not sep:
            continue
        if key == "on" and name in TCP_FAULTS:
            on = tuple(v for v in value.split(",") if v)
            if not on or any(v not in ENDPOINTS for v in on):
                raise FaultError("on= takes %s" % ",".join(ENDPOINTS))
            continue
        if key == "md5" and name in BY_DIGEST:
            try:
                digest = bytes.fromhex(value)
            except ValueError:
                digest = b""
            if len(digest) != 16:
                raise FaultError("md5=%r is not a digest of 16 bytes" % value)
            continue
        number = _number(key, value)
        if key == "count":
            count = number
        elif key == "only" and name in UDP_FAULTS:
            only = number
        elif key in params:
            params[key] = number
        else:
            raise FaultError("fault %s has no parameter %r" % (name, key))
    if count < 0 or any(value < 0 for value in params.values()):
        raise FaultError("values must not be negative")
    if name == "refuse":
        # Refused attempts never reach the service, so they cannot be counted: the
        # fault holds for a time instead, or until cleared when the count is 0.
        if count == 0:
            params["ms"] = 0
        count = 0
    return Fault(name, params, count or None, only, on, digest)


class Fault:
    def __init__(self, name, params, count=None, only=None, on=ENDPOINTS, md5=None):
        self.name = name
        self.md5 = md5
        self.params = params
        self.count = count
        self.only = only
        self.on = on
        self.armed_at = time.monotonic()

    def describe(self):
        words = [self.name]
        if self.count is not None:
            words.append("count=%d" % self.count)
        words += ["%s=%d" % item for item in sorted(self.params.items())]
        if self.only is not None:
            words.append("only=%d" % self.only)
        if self.name in TCP_FAULTS:
            words.append("on=" + ",".join(self.on))
        if self.md5 is not None:
            words.append("md5=" + self.md5.hex())
        return " ".join(words)


class Faults:
    def __init__(self):
        self._lock = threading.Lock()
        self._active = {}
        self.changed = threading.Condition(self._lock)

    def set(self, fault):
        with self._lock:
            self._active[fault.name] = fault
            self.changed.notify_all()

    def clear(self, name=None):
        with self._lock:
            if name is None:
                self._active.clear()
            else:
                self._active.pop(name, None)
            self.changed.notify_all()

    def describe(self):
        with self._lock:
            return [fault.describe() for _, fault in sorted(self._active.items())]

    def take(self, name, msg_type=None, endpoint=None, md5=None):
        """The parameters of an active fault that applies here, spending one of its count."""
        with self._lock:
            fault = self._active.get(name)
            if fault is None:
                return None
            if fault.only is not None and msg_type != fault.only:
                return None
            if endpoint is not None and endpoint not in fault.on:
                return None
            if fault.md5 is not None and md5 != fault.md5:
                return None
            if fault.count is not None:
                fault.count -= 1
                if fault.count == 0:
                    del self._active[name]
                    self.changed.notify_all()
            return dict(fault.params)

    def active(self, name, endpoint=None):
        """Whether a fault is on, without spending it (for the state-like refuse fault)."""
        with self._lock:
            fault = self._active.get(name)
            if fault is None:
                return False
            ms = fault.params.get("ms", 0)
            if ms and time.monotonic() - fault.armed_at >= ms / 1000.0:
                del self._active[name]
                self.changed.notify_all()
                return False
            return endpoint is None or endpoint in fault.on
