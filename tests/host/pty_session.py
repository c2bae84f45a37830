"""A program on a pseudo-terminal, as the host tests drive pc98: what it
prints is read as it comes and looked for text by text; a test that does not
see what it expects fails with what the terminal showed last."""

import fcntl
import os
import select
import shutil
import struct
import sys
import tempfile
import termios
import time

TIMEOUT = 10.0  # seconds for each expected output; the steps take far less


class Session:
    """Runs argv on a new pseudo-terminal of 30 lines of 100 columns, in the
    folder `cwd` when one is given."""

    def __init__(self, argv, cwd=None):
        import pty

        pid, fd = pty.fork()
        if pid == 0:
            if cwd:
                os.chdir(cwd)
            os.execv(argv[0], argv)
        self.pid, self.fd = pid, fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        self.seen = b""  # everything the terminal received
        self.mark = 0  # where the next expect starts looking

    def read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            raise EOFError
        self.seen += data
        return True

    def expect(self, text, what):
        want = text.encode()
        end = time.monotonic() + TIMEOUT
        while want not in self.seen[self.mark:]:
            left = end - time.monotonic()
            try:
                if left <= 0 or not self.read_some(left):
                    raise EOFError
            except EOFError:
                tail = self.seen[self.mark:][-600:].decode("utf-8", "replace")
                fail(f"{what}: no {text!r} on the terminal; it shows last:\n{tail!r}")
        at = self.seen.index(want, self.mark)
        before = self.seen[self.mark:at]
        self.mark = at + len(want)
        return before.decode("utf-8", "replace")

    def type(self, text):
        os.write(self.fd, text.encode())

    def finish(self):
        end = time.monotonic() + TIMEOUT
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return os.waitstatus_to_exitcode(status)
            try:
                self.read_some(0.05)
            except EOFError:
                pass
        os.kill(self.pid, 9)
        fail("pc98 did not end after exit")

    def ends_with(self, want, how="pc98"):
        """Waits for the program to end; fails unless with status `want`."""
        status = self.finish()
        if status != want:
            fail(f"{how} ended with status {status}, not {want}")


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def pty_missing():
    """Why no pseudo-terminal can be had here, or None."""
    try:
        import pty  # noqa: F401

        os.close(os.openpty()[0])
    except (ImportError, OSError) as e:
        return str(e)
    return None


def run_test(doc, test, args, prefix, display=False, tools=()):
    """The frame of a host test script: checks the arguments against `args`
    (the counts of them it takes), skips (status 77) where a display (with
    `display`), a tool of `tools` or a pseudo-terminal is missing, and runs
    test(argv, drive) with a new, afterwards removed, drive folder. Returns
    the exit status for sys.exit."""
    argv = sys.argv[1:]
    if len(argv) not in args:
        print(doc)
        return 2
    if display and not os.environ.get("DISPLAY"):
        print("SKIP: no display (run under xvfb-run)")
        return 77
    for tool in tools:
        if not shutil.which(tool):
            print("SKIP: no", tool)
            return 77
    missing = pty_missing()
    if missing:
        print("SKIP: no pseudo-terminal:", missing)
        return 77
    drive = tempfile.mkdtemp(prefix=prefix)
    try:
        test(argv, drive)
    finally:
        shutil.rmtree(drive, ignore_errors=True)
    print("PASS")
    return 0
