#!/usr/bin/env bash
# The load of the interactive program on the machine: the program with its windows on the sample
# hull (in a scratch folder, on a private virtual display), left to run for SECONDS, and the share
# of one core it used (user + system time from /proc over the wall time), with what the sea
# window's status strip would show of the model's lag read from the final console screen.
#   bench/interactive_load.sh [SECONDS] [SEA_MODEL]     (defaults: 60 s, sea model 1)
set -eu
seconds=${1:-60}
model=${2:-1}
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${ZARNIA:-$here/build/zarnia}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/data/Zarnia.vsl" "$work/Load.vsl"
printf 'Море: 800 720 м, %s\n' "$model" > "$work/Load.vil"
run() {
  cd "$work"
  "$binary" Load.vsl > console.txt 2>&1 &
  pid=$!
  sleep 5  # start-up: windows, fonts, the initial hydrostatics
  ticks=$(getconf CLK_TCK)
  read -r -a a < /proc/$pid/stat
  start=$(date +%s.%N)
  sleep "$seconds"
  read -r -a b < /proc/$pid/stat
  end=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  # Fields 14 and 15: user and system time in clock ticks.
  awk -v u0="${a[13]}" -v s0="${a[14]}" -v u1="${b[13]}" -v s1="${b[14]}" -v t0="$start" \
      -v t1="$end" -v hz="$ticks" -v m="$model" \
      'BEGIN { cpu = (u1 - u0 + s1 - s0) / hz; wall = t1 - t0;
               printf "sea model %s: %.1f s of CPU in %.1f s: %.1f %% of one core\n", m, cpu, wall, 100 * cpu / wall }'
}
if [[ -n "${DISPLAY:-}" ]]; then
  run
else
  export -f run; export work binary seconds model
  bash "$here/tests/window/with_display.sh" bash -c run
fi
