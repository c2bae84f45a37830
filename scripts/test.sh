#!/usr/bin/env bash
# Builds everything and runs all tests, then again under the address and
# undefined-behaviour sanitizers.  Exits non-zero on any failure; a test
# that hangs fails after five minutes instead of holding up the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 8)

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j8 --timeout 300

cmake -S . -B build-asan -G Ninja -DNZ_SANITIZE=ON -DNZ_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j8 --timeout 300

# ---- fuzzing (owner: hardening) ------------------------------------------
# Builds the fuzz harnesses with clang and libFuzzer and runs each for a few
# seconds on its seed corpus; any crash, hang or sanitizer report fails.
if command -v clang++ >/dev/null; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNZ_FUZZ=ON -DNZ_BENCH=OFF -DNZ_WINDOW=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs" --target nz_fuzzers
  tests/fuzz/run_fuzzers.sh build-fuzz 10
fi
# ---- end of fuzzing --------------------------------------------------------
