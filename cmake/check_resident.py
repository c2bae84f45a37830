#!/usr/bin/env python3
"""Refuses a resident real-mode program whose kept part refers to its start-up
part: code or constants below __stack_top (what stays resident) must not
reach anything between __stack_top and __program_end, which going resident
drops.  Reads the relocations the link kept (--emit-relocs).  The code
window's first jump, to the start-up, is the one reference allowed: handler
entries are written over it.

usage: check_resident.py PROGRAM.elf
"""
import bisect
import re
import subprocess
import sys

DROPPED_SECTIONS = {".startup", ".startbss", ".startstack"}


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def main(elf):
    symbols = []  # (address, size, name)
    values = {}
    for line in run("nm", "-nS", elf).splitlines():
        parts = line.split()
        if len(parts) == 4:
            symbols.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
        if len(parts) >= 3:
            values[parts[-1]] = int(parts[0], 16)
    kept_end, program_end = values["__stack_top"], values["__program_end"]
    symbols.sort()
    starts = [s[0] for s in symbols]

    def owner(address):
        i = bisect.bisect_right(starts, address) - 1
        while i >= 0:
            start, size, name = symbols[i]
            if start <= address < start + size:
                return name
            i -= 1
        return hex(address)

    faults = set()
    section = None
    for line in run("readelf", "-rW", elf).splitlines():
        m = re.match(r"Relocation section '\.rel(\S+)'", line)
        if m:
            section = m.group(1)
            continue
        parts = line.split()
        if len(parts) < 5 or not re.fullmatch(r"[0-9a-f]{8}", parts[0]):
            continue
        at, target, name = int(parts[0], 16), int(parts[3], 16), parts[4]
        if at >= kept_end or (section == ".window" and at == 0x101):
            continue
        dropped = name in DROPPED_SECTIONS or (
            kept_end <= target < program_end and not name.startswith("__"))
        if dropped:
            faults.add(f"{owner(at)} ({section}) refers to {name}")
    for f in sorted(faults):
        print(f"{elf}: resident code refers to the start-up part: {f}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
