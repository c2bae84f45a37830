#!/usr/bin/env bash
# pc98's command line: input from standard input, the prompt, raw output,
# and the messages and exit statuses for bad input.
#   cli_test.sh PC98
set -uo pipefail
pc98=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/nz_cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# check NAME EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR_PART -- command...
check() {
  local name=$1 status=$2 want_out=$3 want_err=$4
  shift 5
  local out err got
  out=$("$@" 2>"$work/err"); got=$?
  err=$(cat "$work/err")
  if [ "$got" != "$status" ] || [ "$out" != "$want_out" ] ||
     { [ -n "$want_err" ] && [[ "$err" != *"$want_err"* ]]; }; then
    echo "FAIL $name: status $got (want $status)"
    echo "  stdout: $(printf '%q' "$out") (want $(printf '%q' "$want_out"))"
    echo "  stderr: $err (want ...$want_err...)"
    failures=$((failures + 1))
  fi
}

check "script from standard input" 0 "hi" "" -- \
  sh -c "printf '.echo hi\n' | '$pc98' -"
# Lines piped in are typed at the machine's shell, which echoes them; its
# EXIT (typed at the end of the input) gives the status: whether the last
# command before it failed.
banner="HELP lists the commands; EXIT switches the machine off."
check "prompt until exit" 0 "$banner
A>.echo hi
hi
A>exit" "" -- sh -c "printf '.echo hi\nexit\n.echo never\n' | '$pc98'"
check "prompt goes on after a bad line" 0 "$banner
A>.nope
pc98: unknown directive '.nope'
A>.echo ok
ok
A>EXIT" "" -- sh -c "printf '.nope\n.echo ok\n' | '$pc98'"
check "the status tells whether the last command failed" 1 "$banner
A>ver

MS-DOS Version 5.00

A>nosuch
Bad command or file name
A>EXIT" "" -- sh -c "printf 'ver\nnosuch\n' | '$pc98'"
check "built-ins, batch files and programs from piped lines" 0 "$banner
A>echo @echo off>T.BAT
A>echo echo from the batch>>T.BAT
A>t
from the batch
A>type t.bat
@echo off
echo from the batch
A>EXIT" "" -- sh -c "printf 'echo @echo off>T.BAT\necho echo from the batch>>T.BAT\nt\ntype t.bat\n' | '$pc98'"
check "dir from piped lines" 0 "1" "" -- sh -c "printf 'dir\n' | '$pc98' | grep -c 'T        BAT'"
check "raw output keeps Shift-JIS" 0 "$(printf 'Bad command or file name\r')" "" -- \
  sh -c "printf 'nosuch\n' | '$pc98' --raw -"
check "missing drive folder" 1 "" "pc98: no such folder: $work/none" -- \
  "$pc98" --drive "$work/none" -
check "missing script" 1 "" "pc98: cannot open the script nofile.pc98" -- \
  "$pc98" nofile.pc98
check "unknown option" 2 "" "pc98: unexpected argument '--frob'" -- "$pc98" --frob
check "bad class" 2 "" "pc98: bad product class 'xyz'" -- "$pc98" --class xyz
check "bad processor" 2 "" "pc98: bad processor '286:16'" -- "$pc98" --cpu 286:16
check "bad shift byte form" 2 "" "pc98: bad shift byte form 'both'" -- "$pc98" --bios-shift both
for form in "bitmap 01" "separate 00"; do
  set -- $form
  check "shift byte kept $1: right SHIFT let go while SHIFT is held" 0 "0000:053A $2" "" -- \
    sh -c "printf '.key 70 down\n.key 7D down\n.key 7D up\n.wait 50ms\n.peek 0000:053A 1\n' | '$pc98' --bios-shift $1 -"
done
check "processor from the command line" 0 "cpu=486:33 instructions=0" "" -- \
  sh -c "printf '.cpu\n' | '$pc98' --cpu 486:33 -"
check "screenshot into a missing folder" 1 "" \
  "pc98: line 1: cannot write the screenshot $work/none/a.png" -- \
  sh -c "printf '.screenshot $work/none/a.png\n' | '$pc98' -"
check "class and upper memory from the command line" 0 \
  "AX=0004 BX=0000 CX=0012 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000" "" -- \
  sh -c "printf '.int DC CX=0012\n' | '$pc98' --no-umb --class 0004 -"
check "a program that never ends is stopped at the limit" 1 "" \
  "pc98: line 2: program still running after 5 s of virtual time; stopped" -- \
  sh -c "printf 'nezmo\nncg x.cur\n.echo never\n' | '$pc98' --limit 5 - >/dev/null"
check "a driver chaining to itself stops the program it interrupts" 1 "" \
  "pc98: line 4: interrupt handlers nested 256 deep at 0198:0110 (a handler that calls itself?); program stopped" -- \
  sh -c "printf '.poke 0000:0024 10 01 98 01\nnezmo\n.key 3A\nncg x.cur\n.echo never\n' | '$pc98' - >/dev/null"
check "program ends with no program running are refused" 0 "goes on" \
  "dos: INT 20h with no program running: nothing to end" -- \
  sh -c "printf '.int 20\n.echo goes on\n' | '$pc98' - | tail -n 1"
check "a wait longer than the limit is cut to it" 0 "done" \
  "ms cut to the limit of 5 s (see --limit)" -- \
  sh -c "printf 'nezmo\n.wait 100000000\n.echo done\n' | '$pc98' --limit 5 - | tail -n 1"
mkdir "$work/pipe" && mkfifo "$work/pipe/P.NZM"
check "a named pipe on drive A: is no file (and nothing waits on it)" 0 "ERROR! no nzm file" "" -- \
  sh -c "printf 'nzmdec P.NZM\n' | timeout 20 '$pc98' --drive '$work/pipe' - | tail -n 1"
check "bad time limit" 2 "" "pc98: bad time limit 'soon'" -- "$pc98" --limit soon
# A program file that faults (an empty one runs into empty memory) is
# reported and makes the status 1, also at the prompt and when a program
# (here the shell) started it.
mkdir "$work/bad" && : >"$work/bad/EMPTY.COM"
check "a fault at the prompt" 1 "$banner
A>empty
A>.echo goes on
goes on
A>EXIT" "pc98: EMPTY.COM: jump into empty memory at " -- \
  sh -c "printf 'empty\n.echo goes on\n' | '$pc98' --drive '$work/bad'"
check "a fault of a program a program started" 1 "goes on" \
  "pc98: EMPTY.COM: jump into empty memory at " -- \
  sh -c "printf 'command /c empty\n.echo goes on\n' | '$pc98' --drive '$work/bad' -"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
