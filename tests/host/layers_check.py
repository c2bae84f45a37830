#!/usr/bin/env python3
"""host/ is layered as the folder table of host/README.md lists its rows, top
first: a file includes from its own folder and from rows below its own, never
from a row above it or from another folder of its row.  Fails naming every
include that points up or sideways, and every host folder the table lacks.

    layers_check.py SOURCE_DIR
"""
import pathlib
import re
import sys

ROW = re.compile(r"^\| ((?:`[^`]+`(?:, )?)+) \|")
NAME = re.compile(r"`([^`/]+)/?`")
INCLUDE = re.compile(r'^\s*#\s*include\s+"host/([^/"]+)/', re.M)


def main():
    host = pathlib.Path(sys.argv[1]) / "host"
    rank, row = {}, 0
    for line in (host / "README.md").read_text(encoding="utf-8").splitlines():
        m = ROW.match(line)
        if m:
            for name in NAME.findall(m.group(1)):
                rank[name] = row
            row += 1
    found = []
    for source in sorted(host.rglob("*")):
        if source.suffix not in (".h", ".cpp", ".in"):
            continue
        rel = source.relative_to(host)
        folder = rel.parts[0] if len(rel.parts) > 1 else rel.name
        if folder not in rank:
            found.append(f"host/{rel}: host/README.md's table has no row for {folder}")
            continue
        for target in INCLUDE.findall(source.read_text(encoding="utf-8")):
            if target == folder:
                continue
            if target not in rank:
                found.append(f"host/{rel}: includes host/{target}/, which host/README.md's table lacks")
            elif rank[target] <= rank[folder]:
                found.append(f"host/{rel}: includes host/{target}/, which is not below {folder}")
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
