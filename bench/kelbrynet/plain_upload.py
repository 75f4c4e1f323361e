#!/usr/bin/env python3
"""Baseline for the upload benchmark: one file query and upload to the vendor stand-in
with a plain Python socket, the same exchange that Kelbrynet makes.

    plain_upload.py --file PATH [--port CONTROL_PORT] [--runs N]

Before each run the stand-in forgets the file, so every run uploads it. Prints
plain_upload_seconds=<best run> on one line; exit code 1 when an exchange fails.
"""

import argparse
import hashlib
import os
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "vendor-service"))

import vendorctl  # noqa: E402
from vendorsvc import packet, tpl  # noqa: E402

IDENTITY = bytes(16)
COPY_CHUNK = 1 << 16  # a plain read-and-send loop, no zero-copy tricks


def read_message(conn):
    def exact(size):
        data = b""
        while len(data) < size:
            chunk = conn.recv(size - len(data))
            if not chunk:
                raise EOFError("the stand-in closed the connection")
            data += chunk
        return data

    header = exact(packet.HEADER_SIZE)
    return packet.parse(header), exact(packet.parse(header).body_length)


def digests(path):
    md5, sha1 = hashlib.md5(), hashlib.sha1()
    with open(path, "rb") as source:
        for chunk in iter(lambda: source.read(1 << 20), b""):
            md5.update(chunk)
            sha1.update(chunk)
    return md5.digest(), sha1.digest()


def one_upload(path, md5, sha1, size, cloud_port):
    name = os.path.basename(path).upper()
    query = tpl.pack("c#c#ssU", [md5, sha1, path.upper(), name, size])
    with socket.create_connection(("127.0.0.1", cloud_port), timeout=60) as conn:
        conn.sendall(packet.frame(packet.MAGIC_CLOUD, packet.FILE_QUERY, IDENTITY, query))
        header, body = read_message(conn)
    if header.type != packet.UPLOAD:
        raise RuntimeError("the stand-in knew the file already (answer 0x%X)" % header.type)
    md5, sha1, _, _, size, port, ticket, a, b, done = tpl.load(body, "c#c#ssUuuUUU", (16, 20))
    message = tpl.pack("c#c#ssUuUUU", [md5, sha1, path, name, size, ticket, a, b, done])
    with socket.create_connection(("127.0.0.1", port), timeout=60) as conn:
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        conn.sendall(packet.frame(packet.MAGIC_CLOUD, packet.UPLOAD, IDENTITY, message))
        read_message(conn)  # the go-ahead
        with open(path, "rb") as source:
            for chunk in iter(lambda: source.read(COPY_CHUNK), b""):
                conn.sendall(chunk)
        header, body = read_message(conn)
    if header.type != packet.FILE_QUERY:
        raise RuntimeError("no results after the upload (answer 0x%X)" % header.type)
    return tpl.load(body, "c#c#ssUuA(ss)", (16, 20))[5]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--file", required=True)
    parser.add_argument("--port", type=int, default=vendorctl.DEFAULT_CONTROL_PORT, help="control port")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args(argv)
    ports = dict(word.partition("=")[::2] for word in vendorctl.command(args.port, "ping").split()[1:])
    md5, sha1 = digests(args.file)
    size = os.path.getsize(args.file)
    best = None
    for _ in range(max(1, args.runs)):
        vendorctl.command(args.port, "forget " + md5.hex())
        start = time.perf_counter()
        try:
            results = one_upload(os.path.abspath(args.file), md5, sha1, size, int(ports["cloud"]))
        except (OSError, EOFError, RuntimeError, tpl.TplError, packet.PacketError) as exc:
            print("plain upload failed: %s" % exc, file=sys.stderr)
            return 1
        elapsed = time.perf_counter() - start
        last = vendorctl.command(args.port, "last upload")
        if results == 0 or " match=1 " not in last + " ":
            print("the stand-in did not receive the file intact: %s" % last, file=sys.stderr)
            return 1
        best = elapsed if best is None else min(best, elapsed)
    print("plain_upload_seconds=%.6f" % best)
    return 0


if __name__ == "__main__":
    sys.exit(main())
