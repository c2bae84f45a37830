#!/usr/bin/env python3
"""pc98 --window with a script, on a pseudo-terminal under a (virtual)
display: a script that runs to its end leaves the machine at its prompt,
also when a program in it was stopped by a fault; the prompt takes EXIT
typed at the terminal, and pc98 ends with status 1 for the fault.

usage: window_script_test.py PC98
Exit status 0 passes, 1 fails, 77 skips (no display or pseudo-terminal)."""

import os
import sys

from pty_session import Session, run_test


def test(argv, drive):
    open(os.path.join(drive, "EMPTY.COM"), "wb").close()  # runs into empty memory
    with open(os.path.join(drive, "S.PC98"), "w") as f:
        f.write("empty\n.echo after the fault\n")
    s = Session([argv[0], "--window", "S.PC98"], cwd=drive)
    s.expect("EMPTY.COM: jump into empty memory", "the fault's report")
    s.expect("after the fault", "the script going on")
    s.expect("A>", "the prompt after the script")
    s.type("exit\r")
    s.ends_with(1)


if __name__ == "__main__":
    sys.exit(run_test(__doc__, test, (1,), "pc98-window-script-", display=True))
