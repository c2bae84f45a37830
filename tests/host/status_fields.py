#!/usr/bin/env python3
"""Tells whether the status line of 409-line screenshots shows the date and
time: the cells of the year and of the hour hold digits, not just the
blanks that stand there before the driver has read the calendar.

usage: status_fields.py PICTURE.png...   (exit status 0: all filled)"""

import struct
import sys
import zlib


def pixels(path):
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                raise ValueError(f"{path}: not an 8-bit RGB picture")
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def lit(rows, x0, x1):
    """Pixels of the status line's glyph rows between x0 and x1 unlike its ground."""
    ground = rows[402][6:9]  # inside the line's frame, left of every field
    return sum(rows[y][x * 3:x * 3 + 3] != ground for y in range(402, 408) for x in range(x0, x1))


def main():
    bad = []
    for path in sys.argv[1:]:
        width, height, rows = pixels(path)
        # The year in columns 2-5 and the hour in columns 13-14.
        if height != 409 or lit(rows, 16, 48) < 20 or lit(rows, 104, 120) < 10:
            bad.append(path)
    for path in bad:
        print(f"{path}: the status line shows no date or time")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
