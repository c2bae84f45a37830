#!/usr/bin/env bash
# Output that cannot be written is a failure: each host program with its
# standard output (or its output file) on a full device exits non-zero and
# says so, and a device it writes to stays a device.
#   full_device_test.sh PC98 NZMMK NZMDEC NZMVIEW
set -uo pipefail
pc98=$1 nzmmk=$2 nzmdec=$3 nzmview=$4
[ -c /dev/full ] || { echo "no /dev/full here"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/nz_full.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# fails NAME -- command...: a non-zero status and a message naming the output.
fails() {
  local name=$1
  shift 2
  "$@" 2>"$work/err"
  local got=$?
  if [ "$got" -eq 0 ] || ! grep -Eq "cannot write|No space left" "$work/err"; then
    echo "FAIL $name: status $got, stderr: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
}

printf 'VER=01\r\nN=1\r\nCUR(0)=A.CUR\r\n' >S.NZS
head -c 256 /dev/zero >A.CUR
"$nzmmk" S >/dev/null || { echo "FAIL: the set does not compile"; exit 1; }
printf '.echo hi\n' >hi.pc98

fails "pc98 standard output" -- sh -c "'$pc98' hi.pc98 >/dev/full"
fails "pc98 screenshot onto the device" -- sh -c "printf '.screenshot /dev/full\n' | '$pc98' - >/dev/null"
fails "nzmmk standard output" -- sh -c "'$nzmmk' S >/dev/full"
fails "nzmdec standard output" -- sh -c "'$nzmdec' S >/dev/full"
fails "nzmview standard output" -- sh -c "'$nzmview' S.NZM -o view >/dev/full"
fails "nzmview picture onto the device" -- "$nzmview" --to-png A.CUR /dev/full
[ -c /dev/full ] || { echo "FAIL: /dev/full is no longer a device"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
