#!/usr/bin/env python3
"""Runs scripts/dist.sh from the build folder into a fresh folder named
relative to it (where it must land), then reads every file back from
the floppy image with mtools and compares it byte for byte with the file
beside it, checks that the image holds nothing else, and checks the boot
sector's geometry fields of a PC-98 2HD disk.  The D88 and FDI images,
read back through our own reader, hold the same sectors as the raw one."""
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from disk_image_reader import read_d88, read_fdi  # noqa: E402

source, build = sys.argv[1], sys.argv[2]
out = os.path.join(build, "dist-check")
subprocess.run([os.path.join(source, "scripts", "dist.sh"), build, "dist-check"], cwd=build, check=True,
               stdout=subprocess.DEVNULL)
image = os.path.join(out, "NEZMO.HDM")

# An output folder that holds the build (or the sources) is refused before
# anything is built or emptied.
with tempfile.TemporaryDirectory() as tmp:
    inner = os.path.join(tmp, "build")
    os.mkdir(inner)
    refused = subprocess.run([os.path.join(source, "scripts", "dist.sh"), inner, tmp], capture_output=True, text=True)
    if refused.returncode == 0 or not os.path.isdir(inner) or "is or holds" not in refused.stderr:
        print("dist: an output folder holding the build was not refused:", refused.stderr)
        sys.exit(1)
env = dict(os.environ, MTOOLS_SKIP_CHECK="1")
failures = []

expected = {
    "bytes per sector": (11, "<H", 1024), "sectors per cluster": (13, "<B", 1),
    "reserved sectors": (14, "<H", 1), "FATs": (16, "<B", 2), "root entries": (17, "<H", 192),
    "total sectors": (19, "<H", 1232), "media byte": (21, "<B", 0xFE), "sectors per FAT": (22, "<H", 2),
    "sectors per track": (24, "<H", 8), "heads": (26, "<H", 2),
}
with open(image, "rb") as f:
    boot = f.read(32)
if os.path.getsize(image) != 1232 * 1024:
    failures.append(f"image is {os.path.getsize(image)} bytes")
for name, (offset, form, value) in expected.items():
    got = struct.unpack_from(form, boot, offset)[0]
    if got != value:
        failures.append(f"boot sector {name}: {got}, expected {value}")

files = []
for root, _, names in os.walk(out):
    for n in names:
        path = os.path.join(root, n)
        if n not in ("NEZMO.HDM", "NEZMO.D88", "NEZMO.FDI") or root != out:
            files.append(os.path.relpath(path, out))
with open(image, "rb") as f:
    raw = f.read()
for name, reader, size in (("NEZMO.D88", read_d88, 1281968), ("NEZMO.FDI", read_fdi, 4096 + 1261568)):
    with open(os.path.join(out, name), "rb") as f:
        data = f.read()
    try:
        if len(data) != size:
            failures.append(f"{name} is {len(data)} bytes, not {size}")
        elif reader(data) != raw:
            failures.append(f"{name} holds other sectors than NEZMO.HDM")
    except ValueError as e:
        failures.append(f"{name}: {e}")
for left_out in ("PAL98.COM", "HOOKVEC.COM"):
    if os.path.exists(os.path.join(out, left_out)):
        failures.append(f"{left_out}, a stand-in of the test machine, is in dist")
listing = subprocess.run(["mdir", "-i", image, "-/", "-b", "::"], env=env, check=True,
                         capture_output=True, text=True).stdout.split()
on_image = sorted(p[3:] for p in listing if not p.endswith("/"))
if on_image != sorted(f.replace(os.sep, "/").upper() for f in files):
    failures.append(f"image holds {on_image}, folder holds {sorted(files)}")
with tempfile.TemporaryDirectory() as tmp:
    for rel in files:
        back = os.path.join(tmp, "back")
        subprocess.run(["mcopy", "-n", "-i", image, "::" + rel.replace(os.sep, "/"), back], env=env, check=True)
        with open(back, "rb") as a, open(os.path.join(out, rel), "rb") as b:
            if a.read() != b.read():
                failures.append(f"{rel} differs on the image")
        os.remove(back)

for line in failures:
    print("dist:", line)
print(f"dist: {len(files)} files checked on the image")
sys.exit(1 if failures else 0)
