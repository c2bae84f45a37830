#!/usr/bin/env python3
"""Writes NAME.D88 and NAME.FDI beside a raw PC-98 2HD image NAME.HDM (77
cylinders, 2 sides, 8 sectors of 1024 bytes, in the order cylinder, side,
sector 1-8), from its sectors: the two image formats PC-98 emulators open
besides the raw one.

usage: disk_images.py NAME.HDM"""
import os
import struct
import sys

CYLINDERS, SIDES, SECTORS, SECTOR_BYTES = 77, 2, 8, 1024
SIZE_CODE = 3            # N: 128 << 3 = 1024 bytes
D88_HEADER = 0x2B0
D88_TRACKS = 164         # track offsets the header has room for
D88_MEDIA_2HD = 0x20
FDI_HEADER = 4096
FDI_TYPE_2HD = 0x90


def sectors(raw):
    """(cylinder, side, sector number 1-8, data) in the raw image's order."""
    at = 0
    for c in range(CYLINDERS):
        for h in range(SIDES):
            for r in range(1, SECTORS + 1):
                yield c, h, r, raw[at:at + SECTOR_BYTES]
                at += SECTOR_BYTES


def d88(raw, name):
    tracks = bytearray()
    offsets = [0] * D88_TRACKS
    for c, h, r, data in sectors(raw):
        if r == 1:
            offsets[c * SIDES + h] = D88_HEADER + len(tracks)
        # C H R N, sectors in the track, density (MFM), deleted mark, status,
        # 5 reserved bytes, data size; then the data.
        tracks += struct.pack("<4BH3B5xH", c, h, r, SIZE_CODE, SECTORS, 0, 0, 0, SECTOR_BYTES) + data
    header = struct.pack("<17s9xBBI", name.encode("ascii")[:16], 0, D88_MEDIA_2HD, D88_HEADER + len(tracks))
    header += struct.pack(f"<{D88_TRACKS}I", *offsets)
    assert len(header) == D88_HEADER
    return header + tracks


def fdi(raw):
    header = struct.pack("<8I", 0, FDI_TYPE_2HD, FDI_HEADER, len(raw), SECTOR_BYTES, SECTORS, SIDES, CYLINDERS)
    return header.ljust(FDI_HEADER, b"\0") + raw


def write_whole(path, data):
    """Replaces path only once the new file is complete."""
    temp = path + ".part"
    with open(temp, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    hdm = sys.argv[1]
    with open(hdm, "rb") as f:
        raw = f.read()
    if len(raw) != CYLINDERS * SIDES * SECTORS * SECTOR_BYTES:
        print(f"disk_images: {hdm} is {len(raw)} bytes, not a 2HD image", file=sys.stderr)
        return 1
    base = os.path.splitext(hdm)[0]
    write_whole(base + ".D88", d88(raw, os.path.basename(base)))
    write_whole(base + ".FDI", fdi(raw))
    return 0


if __name__ == "__main__":
    sys.exit(main())
