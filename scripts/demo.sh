#!/usr/bin/env bash
# Builds the project and runs the main demo on the simulated PC-98.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja >/dev/null
cmake --build build

if [ -x build/host/pc98 ] && [ -f examples/demo.pc98 ]; then
  cd examples
  exec ../build/host/pc98 ${DISPLAY:+--window} demo.pc98
fi
echo "The demo is not there yet (needs build/host/pc98 and examples/demo.pc98)."
