#!/usr/bin/env python3
"""pc98's prompt on a pseudo-terminal: keys typed at the terminal reach the
programs, and a program that uses the text screen is shown as a screen.

usage: terminal_test.py PC98
Exit status 0 passes, 1 fails, 77 skips (no usable pseudo-terminal)."""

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
    def __init__(self, pc98, drive):
        import pty

        pid, fd = pty.fork()
        if pid == 0:
            os.execv(pc98, [pc98, "--drive", drive])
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


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    try:
        import pty  # noqa: F401

        os.close(os.openpty()[0])
    except (ImportError, OSError) as e:
        print("SKIP: no pseudo-terminal:", e)
        return 77

    drive = tempfile.mkdtemp(prefix="pc98-terminal-")
    try:
        s = Session(sys.argv[1], drive)
        s.expect("A>", "the prompt")
        s.type("nezmo\r")
        s.expect("A>", "after installing the driver")

        # The usage pager waits at "more :" for a key from the terminal;
        # Ctrl-C types ESC there instead of ending pc98.
        for key in (" ", "\x03"):
            s.type("nzmut\r")
            first = s.expect("more :", "the usage pager")
            if "Usage :nzmut" not in first or "any opsions" in first:
                fail("the first page of the usage is not what was expected:\n" + first)
            s.type(key)
            rest = s.expect("A>", f"the rest of the usage after {key!r}")
            if "any opsions        :help" not in rest:
                fail(f"the usage did not go on after {key!r}:\n" + rest)
            if "\x1b[2J" in first + rest:
                fail("the usage, plain lines, was drawn as a screen")

        # The sync editor: two messages that wait for a key, then the editor
        # draws its screen; ESC ends it with its farewell on a cleared screen.
        s.type("nzmut /VMT.SNC\r")
        s.expect("新規作成します.[hit any key]", "the editor's new-file message")
        s.type("x")
        s.expect("常駐パレットがありません.", "the editor's screen-copy message")
        s.type("x")
        screen = s.expect("SYNCコマンド設定", "the editor's title row")
        if "\x1b[2J" not in screen:
            fail("the terminal was not cleared for the editor's screen")
        s.expect("file name>T.SNC", "the editor's file row")
        s.type("\x1b")
        s.expect("また会おうね！ばいばい(;_;)/~~~", "the farewell")
        s.expect("\x1b[25;1H", "the move below the screen")
        if s.expect("A>", "the prompt below the screen").strip():
            fail("something came between the screen and the prompt")

        s.type("exit\r")
        status = s.finish()
        if status != 0:
            fail(f"pc98 ended with status {status}")
    finally:
        shutil.rmtree(drive, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
