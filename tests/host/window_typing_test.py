#!/usr/bin/env python3
"""Typing in pc98's window under a (virtual) display, with xdotool on the
display's US layout: the characters whose keys sit elsewhere on the JIS
layout arrive as the characters typed; with --keys positional they arrive as
the JIS keys at those places (US " is SHIFT with the JIS : key, which types *;
US @ is SHIFT 2, which types ").

usage: window_typing_test.py PC98
Exit status 0 passes, 1 fails, 77 skips (no display, xdotool or pseudo-terminal)."""

import subprocess
import sys
import time

from pty_session import Session, fail, run_test

LINE = '+ * : \\ _ ( ) " @ [ ] ; /M5+'


def type_in_window(text):
    """Finds pc98's window, gives it the keyboard and types `text`."""
    end = time.monotonic() + 10
    while True:
        found = subprocess.run(["xdotool", "search", "--name", "^pc98"],
                               capture_output=True, text=True)
        ids = found.stdout.split()
        if ids:
            break
        if time.monotonic() > end:
            fail("no pc98 window on the display")
        time.sleep(0.1)
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[0]], check=True)
    subprocess.run(["xdotool", "type", "--delay", "20", "--window", ids[0], text], check=True)
    subprocess.run(["xdotool", "key", "--window", ids[0], "Return"], check=True)


def echo_through_window(pc98, drive, extra, text):
    s = Session([pc98, "--window", "--scale", "1", *extra], cwd=drive)
    s.expect("A>", "the prompt")
    type_in_window("echo " + text)
    seen = s.expect("\r\nA>", "the prompt after the echo")
    s.type("exit\r")
    s.ends_with(0)
    return seen.split("\r\n")[-1]


def test(argv, drive):
    got = echo_through_window(argv[0], drive, [], LINE)
    if got != LINE:
        fail(f"typed {LINE!r}, the machine echoed {got!r}")
    got = echo_through_window(argv[0], drive, ["--keys", "positional"], '"a@')
    if got != '*a"':
        fail(f"positional keys: typed '\"a@' (US places), the machine echoed {got!r}")


if __name__ == "__main__":
    sys.exit(run_test(__doc__, test, (1,), "pc98-window-typing-", display=True, tools=("xdotool",)))
