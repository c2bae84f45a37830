#!/usr/bin/env bash
# The manual's worked example runs as written: PNG pictures to .CUR files,
# the script as the manual gives it (taken from docs/MANUAL.md) checked and
# compiled, the set viewed and loaded by nzmut on the machine.
# usage: manual_example.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1 build=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; exit 1; }
mkdir sets
# Two pictures to start from, as a paint program would give them.
"$build/host/nzmview" --to-png "$source/examples/compass/COMPASS0.CUR" sets/arrow0.png
"$build/host/nzmview" --to-png "$source/examples/compass/COMPASS2.CUR" sets/arrow1.png
"$build/host/nzmview" --to-cur sets/arrow0.png sets/ARROW0.CUR
"$build/host/nzmview" --to-cur sets/arrow1.png sets/ARROW1.CUR
# The script block that follows "Then the script `sets/ARROW.NZS`".
awk '/^Each picture gets the nearest/ {on = 1} on && /^```$/ {if (inside) exit; inside = 1; next} inside' \
  "$source/docs/MANUAL.md" | sed 's/$/\r/' > sets/ARROW.NZS
grep -q '^VER=01' sets/ARROW.NZS || fail "no script found in the manual"
out=$("$build/host/commands/nzmmk" --check sets/ARROW.NZS) || fail "the manual's script: $out"
"$build/host/commands/nzmmk" sets/ARROW.NZS > /dev/null || fail "nzmmk"
[[ -f sets/ARROW.NZM ]] || fail "no sets/ARROW.NZM"
out=$("$build/host/nzmview" sets/ARROW.NZM) || fail "nzmview"
[[ "$out" == "2 frames: "* ]] || fail "nzmview: $out"
out=$(printf 'nezmo\nnzmut /Csets\\ARROW.NZM\n' | "$build/host/pc98" -) || fail "pc98: $out"
[[ "$out" == *"ＯＫ！"* ]] || fail "nzmut did not load the set: $out"
echo PASS
