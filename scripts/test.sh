#!/usr/bin/env bash
# Builds everything and runs all tests, then again under the address and
# undefined-behaviour sanitizers.  Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 8)

cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j8

cmake -S . -B build-asan -G Ninja -DNZ_SANITIZE=ON -DNZ_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j8
