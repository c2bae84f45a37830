#!/usr/bin/env bash
# nzmview's command line: a bad option is named, a set of one frame says
# "1 frame", and --to-cur says when a colour became the nearest one.
# usage: nzmview_cli.sh NZMVIEW NZMMK
set -u
nzmview=$1 nzmmk=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; exit 1; }

err=$("$nzmview" --bogus 2>&1 >/dev/null)
[[ $? == 2 && "$err" == "nzmview: unknown option '--bogus'"* ]] || fail "bad option: $err"

head -c 256 /dev/zero > A.CUR
printf 'VER=01\r\nN=1\r\nCUR(0)=A.CUR\r\nNEXT(0)=0\r\n' > ONE.NZS
"$nzmmk" ONE.NZS > /dev/null || fail "nzmmk"
out=$("$nzmview" ONE.NZM) || fail "nzmview of one frame: exit $?"
[[ "$out" == "1 frame: ONE-sheet.png, ONE-anim.png" ]] || fail "one frame: $out"

"$nzmview" --to-png A.CUR A.png || fail "--to-png"
err=$("$nzmview" --to-cur A.png B.CUR 2>&1) || fail "--to-cur: exit $?"
[[ -z "$err" ]] || fail "--to-cur of palette colours said: $err"
cmp -s A.CUR B.CUR || fail "--to-cur did not give the picture back"
echo PASS
