#!/usr/bin/env bash
# Runs a pc98 script on a fresh drive folder and compares what it printed.
#
#   run_script.sh [options] SCRIPT EXPECTED [FIXTURE_DIR]
#
# The drive A: folder is a new temporary folder holding a copy of FIXTURE_DIR
# (if given); pc98 runs in it, so relative screenshot names land there too.
# Standard output must equal the file EXPECTED byte for byte.
#
# Options:
#   --pc98 PATH          the runner (default: $PC98, else build/host/pc98)
#   --status N           the exit status pc98 must end with (default 0)
#   --stderr FILE        standard error must equal FILE (default: not compared)
#   --file NAME=FILE     after the run, drive file NAME must equal FILE (repeatable)
#   --keep DIR           copy the drive folder to DIR afterwards (for a look)
#   --arg ARG            pass ARG to pc98 before the script (repeatable)
#   --com FILE           put the program file FILE onto the drive, where DOS
#                        finds it before the built-in program (repeatable)
#   --expect-patch FILE  compare with EXPECTED as the unified diff FILE changes
#                        it (what differs for a reason the diff's header gives)
# Exit status: 0 when everything matches, 1 otherwise (with a diff).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
pc98=${PC98:-$here/../../build/host/pc98}
status=0
stderr_expected=
keep=
files=()
args=()
coms=()
expect_patch=
while [ $# -gt 0 ]; do
  case "$1" in
    --pc98) pc98=$2; shift 2 ;;
    --status) status=$2; shift 2 ;;
    --stderr) stderr_expected=$2; shift 2 ;;
    --file) files+=("$2"); shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    --arg) args+=("$2"); shift 2 ;;
    --com) coms+=("$2"); shift 2 ;;
    --expect-patch) expect_patch=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "run_script.sh: unknown option $1" >&2; exit 1 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: run_script.sh [options] SCRIPT EXPECTED [FIXTURE_DIR]" >&2
  exit 1
fi
abs() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
script=$(abs "$1")
expected=$(abs "$2")
fixture=${3:-}
pc98=$(abs "$pc98")
[ -x "$pc98" ] || { echo "run_script.sh: no runner at $pc98" >&2; exit 1; }

drive=$(mktemp -d "${TMPDIR:-/tmp}/nz_drive.XXXXXX")
out=$(mktemp "${TMPDIR:-/tmp}/nz_out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/nz_err.XXXXXX")
patched=$(mktemp "${TMPDIR:-/tmp}/nz_expected.XXXXXX")
trap 'rm -rf "$drive" "$out" "$err" "$patched"' EXIT
if [ -n "$expect_patch" ]; then
  patch -s -o "$patched" "$expected" "$expect_patch" >&2 ||
    { echo "run_script.sh: $expect_patch does not apply to $expected" >&2; exit 1; }
  expected=$patched
fi
if [ -n "$fixture" ]; then
  [ -d "$fixture" ] || { echo "run_script.sh: no fixture folder $fixture" >&2; exit 1; }
  cp -R "$fixture"/. "$drive"/
fi
for com in "${coms[@]}"; do
  [ -f "$com" ] || { echo "run_script.sh: no program file $com" >&2; exit 1; }
  cp "$com" "$drive"/
done

(cd "$drive" && "$pc98" --drive "$drive" "${args[@]}" "$script" </dev/null >"$out" 2>"$err")
got=$?
ok=1
if [ "$got" != "$status" ]; then
  echo "pc98 ended with status $got, expected $status" >&2
  ok=0
fi
if ! diff -u --label expected --label got "$expected" "$out" >&2; then ok=0; fi
if [ -n "$stderr_expected" ] &&
   ! diff -u --label "expected stderr" --label "got stderr" "$stderr_expected" "$err" >&2; then
  ok=0
fi
for pair in "${files[@]}"; do
  name=${pair%%=*}
  want=${pair#*=}
  if ! cmp "$want" "$drive/$name" >&2; then ok=0; fi
done
if [ -n "$keep" ]; then mkdir -p "$keep" && cp -R "$drive"/. "$keep"/; fi
if [ "$ok" = 0 ]; then
  echo "--- standard error of pc98:" >&2
  cat "$err" >&2
  exit 1
fi
exit 0
