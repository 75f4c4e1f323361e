"""Reader and writer for tpl images, the serialised bodies of every wire message.

Image layout (numbers in the writer's byte order):
    "tpl" | flags (1) | total length (4) | format + NUL | one u32 per '#' | data

Flags: bit 0 = big-endian writer, bit 1 = the format holds 's' (text lengths count
the terminator, so 0 can mark an absent text). Data follows the format in order:
numbers at their natural width, 'c#N' as N bytes, other fixed arrays as N numbers,
's' as u32 length L then L-1 bytes, 'B' as u32 count then bytes, 'A(..)' as u32
element count then each element's fields. 'S(..)' and '$(..)' are plain groups.

Values map to Python like this: numbers are int or float, 'c' is an int, 'c#' is
bytes, another fixed array is a list, 's' is str (or None when absent; bytes that
are not UTF-8 come back as bytes), 'B' is bytes, 'A(..)' is a list of tuples and a
group is a tuple.
"""

import struct

FORMAT_CHARS = set("AS($)BiucsfIUjv#")

_NUMBERS = {
    "c": "B",
    "j": "h",
    "v": "H",
    "i": "i",
    "u": "I",
    "I": "q",
    "U": "Q",
    "f": "d",
}

FLAG_BIG_ENDIAN = 1
FLAG_COUNTED_TEXT = 2


class TplError(ValueError):
    """An image that does not load, or values that do not fit their format."""


# --- format trees -----------------------------------------------------------
# A format compiles to a list of nodes:
#   ("num", ch)             one number
#   ("fixed", ch, index)    a '#' array; index into the counts list
#   ("text",) / ("blob",)
#   ("array", [nodes])      A(...)
#   ("group", [nodes])      S(...) / $(...)


def _compile(fmt):
    counts = [0]

    def parse(pos, closing):
        nodes = []
        while pos < len(fmt):
            ch = fmt[pos]
            if ch == ")":
                if not closing:
                    raise TplError("unbalanced ')' in format %r" % fmt)
                return nodes, pos + 1
            if ch in "AS$":
                if pos + 1 >= len(fmt) or fmt[pos + 1] != "(":
                    raise TplError("%r without '(' in format %r" % (ch, fmt))
                inner, pos = parse(pos + 2, True)
                nodes.append(("array" if ch == "A" else "group", inner))
                continue
            if ch in _NUMBERS:
                if pos + 1 < len(fmt) and fmt[pos + 1] == "#":
                    nodes.append(("fixed", ch, counts[0]))
                    counts[0] += 1
                    pos += 2
                else:
                    nodes.append(("num", ch))
                    pos += 1
                continue
            if ch == "s":
                nodes.append(("text",))
            elif ch == "B":
                nodes.append(("blob",))
            else:
                raise TplError("unexpected %r in format %r" % (ch, fmt))
            pos += 1
        if closing:
            raise TplError("missing ')' in format %r" % fmt)
        return nodes, pos

    nodes, _ = parse(0, False)
    return nodes, counts[0]


# --- writer -----------------------------------------------------------------


class _Writer:
    def __init__(self, order, counted_text):
        self.order = order
        self.counted_text = counted_text
        self.parts = []

    def number(self, ch, value):
        code = self.order + _NUMBERS[ch]
        try:
            self.parts.append(struct.pack(code, value))
        except struct.error as exc:
            raise TplError("value %r does not fit %r: %s" % (value, ch, exc))

    def u32(self, value):
        self.parts.append(struct.pack(self.order + "I", value))

    def text(self, value):
        if value is None:
            if not self.counted_text:
                raise TplError("the older text form has no absent text")
            self.u32(0)
            return
        raw = value.encode("utf-8") if isinstance(value, str) else bytes(value)
        self.u32(len(raw) + 1 if self.counted_text else len(raw))
        self.parts.append(raw)

    def nodes(self, nodes, values, counts):
        values = list(values)
        if len(values) != len(nodes):
            raise TplError("%d values for %d fields" % (len(values), len(nodes)))
        for node, value in zip(nodes, values):
            kind = node[0]
            if kind == "num":
                self.number(node[1], value)
            elif kind == "fixed":
                ch, count = node[1], counts[node[2]]
                if ch == "c":
                    raw = bytes(value)
                    if len(raw) != count:
                        raise TplError("c# of %d bytes given %d" % (count, len(raw)))
                    self.parts.append(raw)
                else:
                    if len(value) != count:
                        raise TplError("%s# of %d given %d" % (ch, count, len(value)))
                    for item in value:
                        self.number(ch, item)
            elif kind == "text":
                self.text(value)
            elif kind == "blob":
                raw = bytes(value)
                self.u32(len(raw))
                self.parts.append(raw)
            elif kind == "array":
                self.u32(len(value))
                for element in value:
                    self.nodes(node[1], element, counts)
            else:  # group
                self.nodes(node[1], value, counts)


def _derive_counts(nodes, values, counts):
    """Fills counts from the first value that each '#' field meets."""
    for node, value in zip(nodes, values):
        if node[0] == "fixed" and counts[node[2]] is None:
            counts[node[2]] = len(value)
        elif node[0] == "array":
            for element in value:
                _derive_counts(node[1], element, counts)
        elif node[0] == "group":
            _derive_counts(node[1], value, counts)


def pack(fmt, values, counts=None, big_endian=False, counted_text=None):
    """Writes one image. counts gives the '#' counts in format order; when it is
    omitted they are taken from the values. counted_text=False writes the older
    form whose text lengths count the text bytes alone (and which has no 's' flag)."""
    nodes, hashes = _compile(fmt)
    if counts is None:
        counts = [None] * hashes
        _derive_counts(nodes, values, counts)
        counts = [0 if c is None else c for c in counts]
    counts = list(counts)
    if len(counts) != hashes:
        raise TplError("format %r needs %d counts, given %d" % (fmt, hashes, len(counts)))
    if counted_text is None:
        counted_text = "s" in fmt
    order = ">" if big_endian else "<"
    flags = (FLAG_BIG_ENDIAN if big_endian else 0) | (FLAG_COUNTED_TEXT if counted_text and "s" in fmt else 0)
    writer = _Writer(order, counted_text)
    writer.nodes(nodes, values, counts)
    preamble = fmt.encode("ascii") + b"\0" + b"".join(struct.pack(order + "I", c) for c in counts)
    data = b"".join(writer.parts)
    total = 8 + len(preamble) + len(data)
    return b"tpl" + bytes([flags]) + struct.pack(order + "I", total) + preamble + data


# --- reader -----------------------------------------------------------------


class _Reader:
    def __init__(self, data, pos, order, counted_text):
        self.data = data
        self.pos = pos
        self.order = order
        self.counted_text = counted_text

    def take(self, size, what):
        if size < 0 or self.pos + size > len(self.data):
            raise TplError("%s runs past the end of the image" % what)
        chunk = self.data[self.pos:self.pos + size]
        self.pos += size
        return chunk

    def number(self, ch):
        code = self.order + _NUMBERS[ch]
        return struct.unpack(code, self.take(struct.calcsize(code), "number %r" % ch))[0]

    def u32(self, what):
        return struct.unpack(self.order + "I", self.take(4, what))[0]

    def text(self):
        length = self.u32("text length")
        if self.counted_text:
            if length == 0:
                return None
            length -= 1
        raw = self.take(length, "text")
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            return raw

    def nodes(self, nodes, counts):
        values = []
        for node in nodes:
            kind = node[0]
            if kind == "num":
                values.append(self.number(node[1]))
            elif kind == "fixed":
                ch, count = node[1], counts[node[2]]
                if ch == "c":
                    values.append(self.take(count, "c# array"))
                else:
                    # Bound the loop by what the image can hold before reading.
                    width = struct.calcsize(_NUMBERS[ch])
                    if self.pos + count * width > len(self.data):
                        raise TplError("%s# array runs past the end of the image" % ch)
                    values.append([self.number(ch) for _ in range(count)])
            elif kind == "text":
                values.append(self.text())
            elif kind == "blob":
                size = self.u32("block size")
                values.append(self.take(size, "byte block"))
            elif kind == "array":
                count = self.u32("array count")
                # Every element takes at least one byte unless it is empty of fields.
                if node[1] and count > len(self.data) - self.pos:
                    raise TplError("array of %d elements cannot fit the image" % count)
                values.append([tuple(self.nodes(node[1], counts)) for _ in range(count)])
            else:
                values.append(tuple(self.nodes(node[1], counts)))
        return values


def read_format(data):
    """The format string of an image, or None when the image has none."""
    data = bytes(data)
    if len(data) < 9 or data[:3] != b"tpl":
        return None
    end = data.find(b"\0", 8)
    if end < 0:
        return None
    return data[8:end].decode("latin-1")


def load(data, fmt, counts=(), exact=True):
    """Reads an image written with format fmt and '#' counts counts.

    exact=True requires the declared total length to be the whole of data;
    otherwise bytes after the image are ignored. Returns the list of values."""
    data = bytes(data)
    if len(data) < 9 or data[:3] != b"tpl":
        raise TplError("not a tpl image")
    flags = data[3]
    if flags > 3:
        raise TplError("unknown flags 0x%02x" % flags)
    order = ">" if flags & FLAG_BIG_ENDIAN else "<"
    total = struct.unpack(order + "I", data[4:8])[0]
    if exact and total != len(data):
        raise TplError("image declares %d bytes, body holds %d" % (total, len(data)))
    if total > len(data) or total < 9:
        raise TplError("image declares %d bytes, body holds %d" % (total, len(data)))
    end = data.find(b"\0", 8, total)
    if end < 0:
        raise TplError("format string not terminated inside the image")
    found = data[8:end].decode("latin-1")
    if any(ch not in FORMAT_CHARS for ch in found):
        raise TplError("format %r holds an unknown character" % found)
    if found != fmt:
        raise TplError("format %r, expected %r" % (found, fmt))
    nodes, hashes = _compile(fmt)
    counts = list(counts)
    if len(counts) != hashes:
        raise TplError("format %r needs %d counts, given %d" % (fmt, hashes, len(counts)))
    reader = _Reader(data[:total], end + 1, order, bool(flags & FLAG_COUNTED_TEXT))
    for expected in counts:
        if reader.u32("'#' count") != expected:
            raise TplError("'#' count differs from the expected %d" % expected)
    values = reader.nodes(nodes, counts)
    if exact and reader.pos != total:
        raise TplError("%d bytes left after the data" % (total - reader.pos))
    return values
