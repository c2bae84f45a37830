#!/usr/bin/env bash
# Runs the pc98 runner named by NZ_PC98 with the given arguments and masks,
# in its memory-chain listings, the figures that follow the size of the
# driver's own code and data: the size of the "NEZMO04G" block, and the
# segment and size of the free block right after it.  Every other line (the
# blocks the utility allocates, their owners, names, places and sizes) stays
# as printed.  The runner's exit status is passed on.
set -u
seg='[0-9A-F][0-9A-F][0-9A-F][0-9A-F]'
"${NZ_PC98:?NZ_PC98 names the pc98 runner}" "$@" | LC_ALL=C awk -v seg="$seg" '
  afterDriver && $0 ~ ("^" seg " [MZ] owner=0000 size=" seg " name=$") {
    sub("^" seg, "....")
    sub("size=" seg, "size=....")
  }
  { afterDriver = 0 }
  $0 ~ ("^" seg " [MZ] owner=" seg " size=" seg " name=NEZMO04G$") {
    sub("size=" seg, "size=....")
    afterDriver = 1
  }
  { print }
'
exit "${PIPESTATUS[0]}"
