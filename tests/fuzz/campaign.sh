#!/usr/bin/env bash
# A fuzzing campaign: every fuzz target of the build folder runs for the given seconds, the targets
# side by side, each from its corpus in the repository. New inputs go to BUILD/corpus/TARGET, inputs
# that fail (crash, time-out, out of memory) to BUILD/findings/TARGET; a failing input belongs in
# tests/fuzz/corpus/TARGET once it is mended, so that every test run replays it.
set -uo pipefail
build=${1:?build folder}
seconds=${2:?seconds}
here=$(cd "$(dirname "$0")" && pwd)
# One thread each: the two targets run side by side on the machine's cores.
export OMP_NUM_THREADS=1
jobs=()
for target in hull_reader scenario_reader; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  # Time-outs and memory limits well below what would hang a user's machine: a slow input is a
  # finding too.
  "$build/fuzz_$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
    "$build/corpus/$target" "$here/corpus/$target" >"$build/fuzz_$target.log" 2>&1 &
  jobs+=($!)
done
status=0
for pid in "${jobs[@]}"; do wait "$pid" || status=1; done
for target in hull_reader scenario_reader; do
  echo "== $target"
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)" \
    "$build/fuzz_$target.log"
  grep -E "^#[0-9]+.*cov:" "$build/fuzz_$target.log" | tail -1
  found=$(ls "$build/findings/$target" | wc -l)
  echo "findings: $found (in $build/findings/$target)"
  [[ $found -eq 0 ]] || status=1
done
exit $status
