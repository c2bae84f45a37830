#!/usr/bin/env python3
"""The real NEZMO.COM keeps at most 16 KiB resident, its PSP and stacks
included: every block the installed driver owns, counted from the memory
chain after it went resident.  A change that grows it past that is weighed
against what a user's 640 KiB machine gives up, not let through.

    resident_size.py PC98 COM_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

LIMIT_PARAGRAPHS = 16384 // 16


def main():
    pc98, com_dir = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as drive:
        shutil.copy(os.path.join(com_dir, "NEZMO.COM"), drive)
        script = os.path.join(drive, "KEPT.PC98")
        with open(script, "w") as f:
            f.write("NEZMO\n.mcb\n")
        out = subprocess.run([pc98, "--drive", drive, script], capture_output=True, check=True).stdout
    blocks = re.findall(rb"owner=([0-9A-F]{4}) size=([0-9A-F]{4}) name=(\S*)", out)
    owner = next((o for o, _, name in blocks if name == b"NEZMO04G"), None)
    if owner is None:
        sys.exit("the driver did not stay resident:\n" + out.decode("utf-8", "replace"))
    kept = sum(int(size, 16) for o, size, _ in blocks if o == owner)
    print(f"NEZMO.COM keeps {kept} paragraphs ({kept * 16} bytes); at most {LIMIT_PARAGRAPHS}")
    if kept > LIMIT_PARAGRAPHS:
        sys.exit(1)


if __name__ == "__main__":
    main()
