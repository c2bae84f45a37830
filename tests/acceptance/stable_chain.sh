#!/usr/bin/env bash
# Runs the pc98 runner named by NZ_PC98 with the given arguments, masking in
# its memory-chain listings what follows from the size of the driver's own
# code and data: the size of the "NEZMO04G" block and the place and size of
# the free block right after it.  The runner's exit status is passed on.
set -u
"${NZ_PC98:?NZ_PC98 names the pc98 runner}" "$@" | LC_ALL=C awk '
  after && /^[0-9A-F][0-9A-F][0-9A-F][0-9A-F] [MZ] owner=0000 size=[0-9A-F][0-9A-F][0-9A-F][0-9A-F] name=$/ {
    $1 = "...."; sub(/size=[0-9A-F]+/, "size=....")
  }
  { after = 0 }
  /^[0-9A-F][0-9A-F][0-9A-F][0-9A-F] [MZ] owner=[0-9A-F][0-9A-F][0-9A-F][0-9A-F] size=[0-9A-F][0-9A-F][0-9A-F][0-9A-F] name=NEZMO04G$/ {
    sub(/size=[0-9A-F]+/, "size=...."); after = 1
  }
  { print }
'
exit "${PIPESTATUS[0]}"
