#!/usr/bin/env python3
"""Draws btn_check.png: six 16x18 cells of a 14x14 check box, unchecked in cells 0-2
(hot, normal, pressed) and checked in cells 3-5. The pages take the box at x 17..31
(unchecked) and 65..79 (checked), y 2..16."""
import struct
import sys
import zlib

WIDTH, HEIGHT, CELL = 96, 18, 16


def box_pixel(x, y, checked, state):
    """RGBA of a pixel inside a 14x14 box (x, y in 0..13)."""
    border = (0x3A, 0x7B, 0xC8, 255) if state else (0x6E, 0x8F, 0xB5, 255)
    if x in (0, 13) or y in (0, 13):
        return border
    top, bottom = ((0xFF, 0xFF, 0xFF), (0xDD, 0xEA, 0xF8)) if state < 2 else ((0xDD, 0xEA, 0xF8), (0xC0, 0xD8, 0xF2))
    t = (y - 1) / 11.0
    fill = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,)
    if checked:
        # A tick from (3,7) down to (6,10), then up to (11,3), two pixels thick.
        def near(px, py):
            if 3 <= px <= 6:
                ty = 7 + (px - 3)
                return ty - 1 <= py <= ty + 1
            if 6 < px <= 11:
                ty = 10 - (px - 6) * 7 / 5.0
                return ty - 1.2 <= py <= ty + 1.2
            return False
        if near(x, y):
            return (0x1A, 0x5D, 0xA8, 255)
    return fill


def image_rows():
    rows = []
    for y in range(HEIGHT):
        row = bytearray([0])  # filter: none
        for x in range(WIDTH):
            cell, cx = divmod(x, CELL)
            bx, by = cx - 1, y - 2
            if 0 <= bx < 14 and 0 <= by < 14:
                row += bytes(box_pixel(bx, by, cell >= 3, (1, 0, 2)[cell % 3]))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main(path):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(image_rows(), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
