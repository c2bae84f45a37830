#!/usr/bin/env python3
"""pc98 --window with a script, on a pseudo-terminal under a (virtual)
display: a script that runs to its end leaves the machine at its prompt,
also when a program in it was stopped by a fault; the prompt takes EXIT
typed at the terminal, and pc98 ends with status 1 for the fault.

usage: window_script_test.py PC98
Exit status 0 passes, 1 fails, 77 skips (no display or pseudo-terminal)."""

import os
import shutil
import sys
import tempfile

from pty_session import Session, fail, pty_missing


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.environ.get("DISPLAY"):
        print("SKIP: no display (run under xvfb-run)")
        return 77
    missing = pty_missing()
    if missing:
        print("SKIP: no pseudo-terminal:", missing)
        return 77

    drive = tempfile.mkdtemp(prefix="pc98-window-script-")
    try:
        open(os.path.join(drive, "EMPTY.COM"), "wb").close()  # runs into empty memory
        with open(os.path.join(drive, "S.PC98"), "w") as f:
            f.write("empty\n.echo after the fault\n")
        s = Session([sys.argv[1], "--window", "S.PC98"], cwd=drive)
        s.expect("EMPTY.COM: jump into empty memory", "the fault's report")
        s.expect("after the fault", "the script going on")
        s.expect("A>", "the prompt after the script")
        s.type("exit\r")
        status = s.finish()
        if status != 1:
            fail(f"pc98 ended with status {status}, not 1")
    finally:
        shutil.rmtree(drive, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
