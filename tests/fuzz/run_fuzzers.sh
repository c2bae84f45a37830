#!/usr/bin/env bash
# Runs every fuzz harness of a fuzzing build (NZ_FUZZ=ON) for SECONDS each,
# in parallel, on a scratch copy of its seed corpus (corpus/NAME) with its
# dictionary (dict/NAME.dict) where it has one.  Exits non-zero when a
# harness finds a crash, a hang or a sanitizer report; the input is kept in
# BUILD/fuzz-artifacts/.
#   tests/fuzz/run_fuzzers.sh BUILD SECONDS [JOBS]
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${1:?build folder}
seconds=${2:-10}
jobs=${3:-6}
corpus=tests/fuzz/corpus
dicts=tests/fuzz/dict
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
status=0
run_one() {
  local h=$1 name=${1#fuzz_}
  local work=$build/fuzz-work/$name
  mkdir -p "$work"
  local dict=()
  [ -f "$dicts/$name.dict" ] && dict=(-dict="$dicts/$name.dict")
  "$build/tests/fuzz/$h" -max_total_time="$2" -timeout=20 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "${dict[@]}" \
      "$work" "$corpus/$name" >"$artifacts/$name.log" 2>&1
  local rc=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$artifacts/$name.log" | grep -o '[0-9]*$')
  echo "$h: ${runs:-?} executions, exit $rc"
  return $rc
}
export -f run_one
export build artifacts corpus dicts
ls "$build"/tests/fuzz/fuzz_* | xargs -n1 basename | grep -v '\.' |
  xargs -P "$jobs" -I{} bash -c "run_one {} $seconds" || status=1
[ $status -eq 0 ] || echo "fuzz: failures, see $artifacts"
exit $status
