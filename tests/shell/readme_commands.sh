#!/usr/bin/env bash
# The README's list of the shell's built-in commands is the one HELP prints
# from the shell's table.
# usage: readme_commands.sh PC98 README
set -euo pipefail
pc98=$1 readme=$2
drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
help=$(cd "$drive" && "$pc98" - <<<"command /c help" | sed -n '2,/^Programs of/p' | sed '$d')
listed=$(awk '/and these built-in commands/ {on = 1; next} on && /^```$/ {if (inside) exit; inside = 1; next} inside' "$readme")
if [ "$help" != "$listed" ]; then
  echo "FAIL: README's list of built-in commands differs from HELP's:"
  diff <(echo "$listed") <(echo "$help") || true
  exit 1
fi
echo PASS
