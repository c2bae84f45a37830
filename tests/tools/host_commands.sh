#!/usr/bin/env bash
# The host commands nzmmk and nzmdec in a shell: the current folder is drive
# A:, output is UTF-8, the exit code is the program's, and a path outside the
# folder is refused with a clear message.
set -u
nzmmk=$1
nzmdec=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; exit 1; }

mkdir sub
head -c 256 /dev/zero > sub/pic.cur
printf 'VER=01\r\nN=1\r\nCUR(0)=sub/pic.cur\r\nNEXT(0)=0\r\n' > sub/set.nzs

out=$(USER=shell "$nzmmk" sub/set.nzs) || fail "nzmmk exit $?"
[[ "$out" == *"コンパイル終了."* ]] || fail "nzmmk output not UTF-8: $out"
[[ -f sub/SET.NZM || -f sub/set.NZM || -f sub/set.nzm ]] || fail "no set written"
set_file=$(ls sub | grep -i '^set\.nzm$')
[[ "$(head -c 32 "sub/$set_file")" == "NZMC01  PC98 shell              " ]] || fail "USER not passed"

out=$("$nzmdec" "$dir/sub/$set_file") || fail "nzmdec with an absolute path inside the folder: exit $?"
[[ "$out" == *"逆コンパイル終了."* ]] || fail "nzmdec output: $out"

"$nzmmk" missing > /dev/null
[[ $? == 1 ]] || fail "exit code of a failed run"

err=$("$nzmmk" ../outside.nzs 2>&1 >/dev/null)
[[ $? == 1 && "$err" == *"outside the current folder"* ]] || fail "outside path: $err"
err=$("$nzmdec" /etc/passwd 2>&1 >/dev/null)
[[ $? == 1 && "$err" == *"outside the current folder"* ]] || fail "absolute outside path: $err"
printf 'VER=01\r\nN=1\r\nCUR(0)=sub/pic.cur\r\nNEXT(0)=0\r\n' > user.nzs
USER=謎人 "$nzmmk" user.nzs > /dev/null || fail "nzmmk with a Japanese USER"
[[ "$(head -c 32 "$(ls | grep -i '^user\.nzm$')" | iconv -f CP932 -t UTF-8)" == "NZMC01  PC98 謎人$(printf '%15s' '')" ]] ||
  fail "USER not in Shift-JIS"

cp sub/set.nzs "sub/my set.nzs"
err=$("$nzmmk" "sub/my set.nzs" 2>&1 >/dev/null)
[[ $? == 1 && "$err" == *"holds a blank"* ]] || fail "name with a blank: $err"
echo ok
