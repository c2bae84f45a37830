#!/usr/bin/env python3
"""pc98's prompt on a pseudo-terminal: the machine's shell takes its lines
from the terminal (AUTOEXEC.BAT at start, DIR, a batch file, line editing),
STOP (Ctrl-C) breaks a program while the driver stays (a shell inside the
shell takes it at its prompt; a second one ends pc98 when a program never
answers it), keys reach the programs, a program that uses the text screen
is shown as a screen, and a program that waits for the mouse leaves the
host idle with a hint.

usage: terminal_test.py PC98 [COM_DIR]
With COM_DIR the real driver, utility and grabber (NEZMO.COM, NZMUT.COM,
NCG.COM from there) are on the drive and run instead of the built-in ones.
Exit status 0 passes, 1 fails, 77 skips (no usable pseudo-terminal)."""

import os
import re
import shutil
import sys
import time

from pty_session import Session, fail, run_test


def cpu_seconds(pid):
    """User and system CPU time of a process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def test(argv, drive):
    real = ("NEZMO.COM", "NZMUT.COM", "NCG.COM") if len(argv) == 2 else ()
    with open(os.path.join(drive, "AUTOEXEC.BAT"), "w") as f:
        f.write("@echo off\r\necho start-up here\r\nnezmo\r\n")
    with open(os.path.join(drive, "GREET.BAT"), "w") as f:
        f.write("echo hello %1\r\n")
    for name in real:
        shutil.copy(os.path.join(argv[1], name), drive)
    s = Session([argv[0], "--drive", drive])
    s.expect("start-up here", "AUTOEXEC.BAT at start")
    s.expect("A>", "the prompt after AUTOEXEC.BAT")

    # DIR lists the folder; the line is edited before it runs.
    s.type("dirx\x7f\r")
    listing = s.expect("bytes free", "the listing")
    for want in ("AUTOEXEC BAT", "GREET    BAT", f"{2 + len(real)} file(s)"):
        if want not in listing:
            fail(f"DIR does not show {want!r}:\n" + listing)
    s.type("vr\x1b[De\r")  # "vr", left, "e": "ver"
    s.expect("MS-DOS Version 5.00", "VER typed with an edit in the middle")
    s.type("greet world\r")
    s.expect("hello world", "the batch file with its argument")
    s.type("mem\r")
    chain = s.expect("the largest block", "the memory chain")
    for want in ("COMMAND   program", "COMMAND   environment", "NEZMO04G  program"):
        if want not in chain:
            fail(f"MEM does not show {want!r}:\n" + chain)

    # The usage pager waits at "more :" for a key from the terminal; a
    # space goes on, Ctrl-C (STOP) breaks the program.
    s.type("nzmut\r")
    s.expect("more :", "the usage pager")
    s.type(" ")
    rest = s.expect("A>", "the rest of the usage after a space")
    if "any opsions        :help" not in rest:
        fail("the usage did not go on after a space:\n" + rest)
    s.type("nzmut\r")
    s.expect("more :", "the usage pager again")
    s.type("\x03")
    broken = s.expect("A>", "the prompt after Ctrl-C")
    if "^C" not in broken or "any opsions" in broken:
        fail("Ctrl-C did not break the pager:\n" + broken)
    s.type(".int 33 AX=0000\r")
    s.expect("AX=FFFF BX=0002", "the resident driver answering after the break")

    # NCG waits for a mouse choice that the terminal cannot give: the host
    # idles (its CPU time stays a small part of the real time) and says
    # how to give it; Ctrl-C ends NCG and the driver stays.
    s.type("ncg x.cur\r")
    s.expect("waits for the mouse", "the hint for a program that polls the mouse")
    before, start = cpu_seconds(s.pid), time.monotonic()
    s.read_some(1.5)
    spent, passed = cpu_seconds(s.pid) - before, time.monotonic() - start
    if real and os.environ.get("NZ_SANITIZED"):
        print(f"idle measure left out for real code under the sanitizers ({spent:.2f} s of CPU in {passed:.2f} s)")
    elif spent > 0.5 * passed:
        fail(f"NCG waiting for the mouse took {spent:.2f} s of CPU in {passed:.2f} s")
    s.type("\x03")
    s.expect("A>", "the prompt after breaking NCG")
    s.type(".int 33 AX=0000\r")
    s.expect("AX=FFFF BX=0002", "the driver after NCG was broken")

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
    # The prompt goes on below the farewell, the last text of the screen
    # (row 15), with nothing but the screen's last updates before it.
    between = s.expect("A>", "the prompt below the screen")
    if not between.endswith("\x1b[15;1H") or re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", between).strip():
        fail(f"not just the move below the farewell before the prompt: {between!r}")

    # A shell started from the shell takes Ctrl-C at its prompt and goes
    # on: each Ctrl-C there cancels its line, none ends pc98.
    s.type("command\r")
    s.expect("A>", "the prompt of the inner shell")
    for n in (1, 2):
        s.type("\x03")
        s.expect("^C", f"Ctrl-C {n} at the inner shell's prompt")
        s.expect("A>", f"the inner shell's prompt after Ctrl-C {n}")
        s.read_some(0.3)
    s.type("ver\r")
    s.expect("MS-DOS Version", "the inner shell after two Ctrl-C")
    s.type("exit\r")
    s.expect("A>", "the outer shell's prompt")

    # After CLS the next program's output goes on at the top, right below
    # the line that started it (row 2), not below row 25.
    s.type("cls\r")
    s.expect("A>", "the prompt after CLS")
    s.type("nezmo /r\r")
    before = s.expect("NEZMO version", "the driver's banner after CLS")
    if not before.endswith("\x1b[2;1H"):
        fail(f"the output after CLS does not start on row 2: {before[-60:]!r}")

    s.type("exit\r")
    s.ends_with(0)

    # A program file that, once it has said so, spins without calling DOS
    # or the BIOS never answers STOP: pc98 says so, and a second Ctrl-C
    # ends it.
    with open(os.path.join(drive, "SPIN.COM"), "wb") as f:
        # mov dx,109h; mov ah,9; int 21h; jmp $; then the text
        f.write(b"\xba\x09\x01\xb4\x09\xcd\x21\xeb\xfespinning$")
    s = Session([argv[0], "--drive", drive])
    s.expect("A>", "the prompt of a second session")
    s.type("spin\r")
    s.expect("spinning", "the spinning program's text")
    s.type("\x03")
    s.expect("Ctrl-C again ends pc98", "the note that the program goes on after STOP")
    s.type("\x03")
    s.ends_with(130, "pc98 after a second Ctrl-C")


if __name__ == "__main__":
    sys.exit(run_test(__doc__, test, (1, 2), "pc98-terminal-"))
