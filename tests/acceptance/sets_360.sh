#!/usr/bin/env bash
# A set of 360 frames, more than its 8-bit count byte holds, from a host
# shell through every reader: nzmmk compiles it, nzmdec takes it apart,
# nzmmk gives back the same bytes, and on the machine nzmut /C loads all of
# it, so that the driver's animation reaches the frames past 255.  With a
# folder of real program files, NZMMK.COM and NZMDEC.COM compile and take
# apart the same set on the machine and must write the same bytes as the
# host tools, and the driver run uses the real NEZMO.COM and NZMUT.COM.
#   sets_360.sh NZMMK NZMDEC PC98 [COM_DIR]
set -u
nzmmk=$1 nzmdec=$2 pc98=$3 com=${4:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
fail() { echo "FAIL: $*"; exit 1; }

# Frames 0-255 show colour 1, frames 256-359 colour 2; each shows for one
# mouse interrupt and the last one leads back to the first.
head -c 256 /dev/zero | tr '\0' '\001' > LOW.CUR
head -c 256 /dev/zero | tr '\0' '\002' > HIGH.CUR
{
  printf 'VER=01\r\nN=360\r\nFILENAME=BIG.NZM\r\n'
  for ((i = 0; i < 360; i++)); do
    if ((i < 256)); then printf 'CUR(%d)=LOW.CUR\r\n' $i; else printf 'CUR(%d)=HIGH.CUR\r\n' $i; fi
  done
  printf 'NEXT(359)=-359\r\n'
} > BIG.NZS

"$nzmmk" BIG.NZS > out.txt || fail "nzmmk: $(cat out.txt)"
[[ $(stat -c %s BIG.NZM) == $((32 + 17 + 8 + 360 * 176)) ]] || fail "size of BIG.NZM"
mkdir back && cp BIG.NZM back/
(cd back && "$nzmdec" BIG.NZM > out.txt) || fail "nzmdec: $(cat back/out.txt)"
[[ -f back/BIG.359 && ! -e back/BIG.360 ]] || fail "nzmdec did not write 360 pictures"
grep -q $'^N=360\r$' back/BIG.NZS || fail "the decompiled script lost the count"
rm back/BIG.NZM
(cd back && "$nzmmk" BIG.NZS > out.txt) || fail "nzmmk again: $(cat back/out.txt)"
cmp -s BIG.NZM back/BIG.NZM || fail "the round trip changed the set"

if [ -n "$com" ]; then
  # The real tools, each on a drive of its own with its input only.
  mkdir real real/back
  cp "$com/NZMMK.COM" LOW.CUR HIGH.CUR BIG.NZS real/
  printf 'nzmmk BIG.NZS\n.exit\n' > real/run.pc98
  (cd real && "$pc98" --drive . run.pc98 > out.txt) || fail "NZMMK.COM: $(cat real/out.txt)"
  cmp -s BIG.NZM real/BIG.NZM || fail "NZMMK.COM wrote another set than the host nzmmk"
  cp "$com/NZMDEC.COM" BIG.NZM real/back/
  printf 'nzmdec BIG.NZM\n.exit\n' > real/back/run.pc98
  (cd real/back && "$pc98" --drive . run.pc98 > out.txt) || fail "NZMDEC.COM: $(cat real/back/out.txt)"
  for f in back/*; do
    case "$f" in back/out.txt) continue ;; esac
    cmp -s "$f" "real/$f" || fail "NZMDEC.COM wrote another ${f#back/} than the host nzmdec"
  done
  cp "$com/NEZMO.COM" "$com/NZMUT.COM" .
fi

# Pointer at (320, 200), hot spot 0: the picture's first row is bytes
# 3EA8h-3EA9h of each plane.  After 300 interrupts frame 300 is on show.
cat > run.pc98 <<'EOF'
nezmo
nzmut /CBIG
.exit
.int 33 AX=0000
.int 33 AX=0001
.wait 300
.peek A800:3EA8 2
.peek B000:3EA8 2
EOF
shown=$("$pc98" run.pc98 | tail -2) || fail "pc98 run"
[[ "$shown" == $'A800:3EA8 00 00\nB000:3EA8 FF FF' ]] || fail "frame past 255 not shown: $shown"
echo ok
