"""Reads PC-98 2HD disk images in the D88 and FDI formats back into the raw
sectors (cylinder, side, sector 1-8), from the formats' published headers,
checking each field on the way; raises ValueError at the first that is
wrong."""
import struct

CYLINDERS, SIDES, SECTORS, SECTOR_BYTES = 77, 2, 8, 1024


def read_d88(data):
    if len(data) < 0x2B0:
        raise ValueError("shorter than the D88 header")
    write_protect, media, size = struct.unpack_from("<BBI", data, 0x1A)
    if media != 0x20:
        raise ValueError(f"media {media:02X}h, not 2HD (20h)")
    if write_protect not in (0x00, 0x10):
        raise ValueError(f"write protect byte {write_protect:02X}h")
    if size != len(data):
        raise ValueError(f"header says {size} bytes, the file has {len(data)}")
    offsets = struct.unpack_from("<164I", data, 0x20)
    found = {}
    for track, at in enumerate(offsets):
        if at == 0:
            continue
        count = None
        read = 0
        while count is None or read < count:
            if at + 16 > len(data):
                raise ValueError(f"track {track} runs past the file's end")
            c, h, r, n, in_track, density, deleted, status = struct.unpack_from("<4BH3B", data, at)
            (length,) = struct.unpack_from("<H", data, at + 14)
            count = in_track if count is None else count
            if (c * 2 + h) != track or length != 128 << n or density != 0 or deleted != 0 or status != 0:
                raise ValueError(f"track {track}: sector header C={c} H={h} R={r} N={n} size {length}")
            found[(c, h, r)] = data[at + 16:at + 16 + length]
            at += 16 + length
            read += 1
    raw = bytearray()
    for c in range(CYLINDERS):
        for h in range(SIDES):
            for r in range(1, SECTORS + 1):
                if (c, h, r) not in found:
                    raise ValueError(f"no sector C={c} H={h} R={r}")
                raw += found[(c, h, r)]
    return bytes(raw)


def read_fdi(data):
    zero, kind, header, size, sector, per_track, sides, cylinders = struct.unpack_from("<8I", data, 0)
    if (zero, kind, sector, per_track, sides, cylinders) != (0, 0x90, SECTOR_BYTES, SECTORS, SIDES, CYLINDERS):
        raise ValueError(f"FDI header {zero} {kind:X}h {sector} {per_track} {sides} {cylinders}: not a 2HD disk")
    if header + size != len(data):
        raise ValueError(f"header {header} + data {size} bytes, the file has {len(data)}")
    if any(data[32:header]):
        raise ValueError("the rest of the header is not zero")
    return data[header:]
