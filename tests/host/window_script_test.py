#!/usr/bin/env python3
"""pc98 --window with a script, on a pseudo-terminal under a (virtual)
display: a script that runs to its end leaves the machine at its prompt,
also when a program in it was stopped by a fault; the prompt takes EXIT
typed at the terminal, and pc98 ends with status 1 for the fault.

usage: window_script_test.py PC98
Exit status 0 passes, 1 fails, 77 skips (no display or pseudo-terminal)."""

import os
import select
import shutil
import sys
import tempfile
import time

TIMEOUT = 10.0


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.environ.get("DISPLAY"):
        print("SKIP: no display (run under xvfb-run)")
        return 77
    try:
        import pty

        os.close(os.openpty()[0])
    except (ImportError, OSError) as e:
        print("SKIP: no pseudo-terminal:", e)
        return 77

    drive = tempfile.mkdtemp(prefix="pc98-window-script-")
    try:
        open(os.path.join(drive, "EMPTY.COM"), "wb").close()  # runs into empty memory
        with open(os.path.join(drive, "S.PC98"), "w") as f:
            f.write("empty\n.echo after the fault\n")
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(drive)
            os.execv(sys.argv[1], [sys.argv[1], "--window", "S.PC98"])
        seen = b""

        def expect(text, what):
            nonlocal seen
            end = time.monotonic() + TIMEOUT
            while text.encode() not in seen:
                left = end - time.monotonic()
                ready = select.select([fd], [], [], max(left, 0))[0] if left > 0 else []
                data = b""
                if ready:
                    try:
                        data = os.read(fd, 65536)
                    except OSError:
                        pass
                if not data:
                    fail(f"{what}: no {text!r}; the terminal shows:\n{seen.decode('utf-8', 'replace')!r}")
                seen += data

        expect("EMPTY.COM: jump into empty memory", "the fault's report")
        expect("after the fault", "the script going on")
        expect("A>", "the prompt after the script")
        os.write(fd, b"exit\r")
        _, status = os.waitpid(pid, 0)
        if os.waitstatus_to_exitcode(status) != 1:
            fail(f"pc98 ended with status {os.waitstatus_to_exitcode(status)}, not 1")
    finally:
        shutil.rmtree(drive, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
