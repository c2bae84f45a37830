#!/usr/bin/env bash
# Builds the project and runs the main demo on the simulated PC-98: in the
# window when there is a display (the machine then stays for the user to
# play with), else to its end, leaving its screenshots in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."

# Only the machine is built (it carries the programs of the suite); the
# build's own output is shown when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "Building the machine (build/host/pc98) ..."
if ! { cmake -S . -B build -G Ninja && cmake --build build --target pc98; } >"$log" 2>&1; then
  cat "$log"
  exit 1
fi

if [ ! -x build/host/pc98 ] || [ ! -f examples/demo.pc98 ]; then
  echo "The demo is not there yet (needs build/host/pc98 and examples/demo.pc98)."
  exit 1
fi
cd examples
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The window runs the script first, so a new first screenshot tells that
  # it opened; when it could not (no reachable display, a build without
  # SDL2) the demo runs without it.
  stamp=$(mktemp)
  status=0
  echo "(the window stays open after the demo: type at its A> prompt, HELP lists the commands)"
  ../build/host/pc98 --window demo.pc98 || status=$?
  if [ "$status" -eq 0 ] || [ demo-1.png -nt "$stamp" ]; then
    rm -f "$stamp"
    exit "$status"
  fi
  rm -f "$stamp"
  echo "(no window: the demo runs without one)" >&2
fi
exec ../build/host/pc98 demo.pc98
