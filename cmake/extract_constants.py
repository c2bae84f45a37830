#!/usr/bin/env python3
"""Writes out the constants that platform/realmode/constants.cpp marks in
its assembly: "@asm NAME value" lines as a header whose NZ_ASM_CONSTANTS
holds the assembler's .set lines for them, "@ld NAME value" lines as symbol
assignments of a linker-script fragment.

usage: extract_constants.py CONSTANTS.s HEADER.h FRAGMENT.ld
"""
import re
import sys


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w") as f:
        f.write(text)


def main(source, header, fragment):
    marks = {"asm": [], "ld": []}
    with open(source) as f:
        for line in f:
            m = re.match(r"\s*@(asm|ld)\s+(\w+)\s+\$?(-?\d+)\s*$", line)
            if m:
                marks[m.group(1)].append((m.group(2), int(m.group(3))))
    if not marks["asm"] or not marks["ld"]:
        sys.exit(f"{source}: no marked constants")
    origin = "platform/realmode/constants.cpp"
    lines = [f"// Made by the build from {origin}.", "#pragma once", ""]
    lines += ["// Assembler symbols, for the top of an asm block."]
    lines += ["#define NZ_ASM_CONSTANTS \\"]
    lines += [f'    ".set {name}, 0x{value:04X}\\n" \\' for name, value in marks["asm"]]
    lines += ['    ""', ""]
    write_if_changed(header, "\n".join(lines))
    lines = [f"/* Made by the build from {origin}. */"]
    lines += [f"{name} = 0x{value:04X};" for name, value in marks["ld"]]
    write_if_changed(fragment, "\n".join(lines) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
