#!/usr/bin/env bash
# Writes what goes onto a PC-98: the .COM files, the example cursor set
# (sources and compiled), a Shift-JIS README.TXT with CR LF, and NEZMO.HDM,
# a raw 1.25 MB 2HD floppy image (1232 sectors of 1024 bytes, 8 per track,
# 2 heads; FAT12 with media byte FEh, 2 FATs of 2 sectors, 192 root entries)
# holding the same files, and NEZMO.D88 and NEZMO.FDI, the same disk in the
# two other formats PC-98 emulators open.  It is a data disk: boot MS-DOS,
# then use it as the second drive.
# Usage: scripts/dist.sh [BUILD_DIR [OUT_DIR]]   (defaults: build, dist in
# the source tree; folders given are taken from the current one)
set -euo pipefail
root=$(realpath "$(dirname "$0")/..")
build=$(realpath -m "${1:-$root/build}")
out=$(realpath -m "${2:-$root/dist}")
cd "$root"
# The output folder is emptied first: never one that holds the sources or
# the build.
for kept in "$root" "$build"; do
  case "$kept/" in
    "$out"/*) echo "dist.sh: $out is emptied first, and it is or holds $kept; give an output folder of its own" >&2; exit 1 ;;
  esac
done
# PAL98 and HOOKVEC stand in for other makers' programs on the test machine
# and stay out.
programs=(NEZMO NZMUT NCG NZMMK NZMDEC)

# Built every time (nothing to do when up to date), so that the files
# written are those of the sources as they are now.
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target dos host_nzmmk >/dev/null

rm -rf "$out"
mkdir -p "$out/COMPASS"
for p in "${programs[@]}"; do cp "$build/dos/$p.COM" "$out/"; done
cp examples/compass/COMPASS.NZS examples/compass/COMPASS.CMT examples/compass/COMPASS?.CUR "$out/COMPASS/"
# The set compiles from the folder above the script, as on the floppy.
(cd "$out" && "$build/host/commands/nzmmk" COMPASS/COMPASS.NZS >/dev/null)
iconv -f UTF-8 -t CP932 scripts/dist/README.TXT | sed 's/$/\r/' >"$out/README.TXT"

image="$out/NEZMO.HDM"
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1
truncate -s 1261568 "$image"
mformat -i "$image" -T 1232 -h 2 -s 8 -M 1024 -c 1 -r 6 -m 0xFE -L 2 -N 19980401 -v NEZMO ::
for f in "$out"/*; do
  case "$f" in
    "$image") ;;
    */COMPASS) mmd -i "$image" ::COMPASS && mcopy -m -i "$image" "$f"/* ::COMPASS/ ;;
    *) mcopy -m -i "$image" "$f" :: ;;
  esac
done
python3 scripts/disk_images.py "$image"
echo "dist: $(cd "$out" && ls | tr '\n' ' ')"
