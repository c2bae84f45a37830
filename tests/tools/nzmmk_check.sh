#!/usr/bin/env bash
# nzmmk --check names by line what a script would not compile as meant,
# and exits 1; a good script passes.  A failed compilation names the
# picture it missed and where it looked.
# A file to compile or take apart that is not there is named with the folder.
# usage: nzmmk_check.sh NZMMK FIXTURE_DIR [NZMDEC]
set -u
nzmmk=$1 fixture=$2 nzmdec=${3:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cp "$fixture/SET.NZS" "$dir/"
cd "$dir"
head -c 256 /dev/zero > A.CUR

out=$("$nzmmk" --check set)
[[ $? == 1 ]] || fail "--check of a faulty script did not exit 1"
diff <(echo "$out" | sed "s|$dir|DIR|g") "$fixture/set.check" || fail "--check output differs"

printf 'VER=01\r\nN=1\r\nCUR(0)=a.cur\r\nNEXT(0)=0\r\n' > OK.NZS
out=$("$nzmmk" --check OK.NZS) || fail "--check of a good script: exit $?"
[[ "$out" == "OK.NZS: compiles as written" ]] || fail "good script: $out"
[[ ! -e OK.NZM ]] || fail "--check wrote a set"

err=$("$nzmmk" set 2>&1 >/dev/null)
[[ "$err" == *"picture b.cur of frame 1 is not there (looked for in $dir"* ]] || fail "missing picture: $err"
err=$("$nzmmk" NONE 2>&1 >/dev/null)
[[ "$err" == "nzmmk: NONE.NZS is not there (looked for in $dir, "* ]] || fail "missing script: $err"
if [[ -n "$nzmdec" ]]; then
  err=$("$nzmdec" none.nzm 2>&1 >/dev/null)
  [[ "$err" == "nzmdec: none.nzm is not there (looked for in $dir, "* ]] || fail "missing set: $err"
fi
echo PASS
