#!/usr/bin/env bash
# The demo runs headless to its end on a copy of examples/ and leaves its
# screenshots, 640x409 (the 409-line display is on), each with the date and
# time on the status line; its output stays quiet.
#   demo_test.sh PC98 EXAMPLES_DIR
set -uo pipefail
pc98=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nz_demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -R "$2"/. "$work"/
rm -f "$work"/demo-*.png "$work"/COMPASS.NZM
cd "$work"
if ! env -u DISPLAY "$pc98" demo.pc98 >out.txt 2>err.txt; then
  echo "the demo failed:"; cat out.txt err.txt
  exit 1
fi
for n in 1 2 3 4; do
  f=demo-$n.png
  [ -f "$f" ] || { echo "no $f"; exit 1; }
  size=$(od -An -tx1 -j16 -N8 "$f" | tr -d ' \n')
  [ "$size" = "0000028000000199" ] || { echo "$f is not 640x409 (IHDR $size)"; exit 1; }
done
grep -q "demo-1.png" out.txt || { echo "the demo does not say where the pictures are"; exit 1; }
# Quiet: what each step shows, the programs' own messages, no register
# dumps, exit codes or screen control codes.
if grep -qE '^(AX=|exit=)' out.txt || grep -q $'\x1b' out.txt; then
  echo "the demo prints raw runner output:"; cat out.txt; exit 1
fi
python3 "$here/status_fields.py" demo-*.png || exit 1
echo "demo ok"
