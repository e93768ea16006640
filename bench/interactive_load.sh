#!/usr/bin/env bash
# The load of the interactive program on the machine: the program with its windows on the sample
# hull (in a scratch folder, on a private virtual display), left to run for SECONDS, and the share
# of one core it used (user + system time from /proc over the wall time), with the model time the
# console's panel shows at the end.
#   bench/interactive_load.sh [--stopped] [SECONDS] [SEA_MODEL]   (defaults: 60 s, sea model 1)
# --stopped stops the sea first, as a user does with Ctrl+Shift in the sea window (real X key
# events through xdotool), and measures the program while it waits. ZARNIA names the program
# (default: build/zarnia beside this script).
set -eu
stopped=0
if [[ "${1:-}" == "--stopped" ]]; then
  stopped=1
  shift
fi
seconds=${1:-60}
model=${2:-1}
if ! [[ "$seconds" =~ ^[0-9]+([.][0-9]+)?$ && "$model" =~ ^[0-3]$ ]]; then
  echo "usage: bench/interactive_load.sh [--stopped] [SECONDS] [SEA_MODEL 0-3]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
binary=${ZARNIA:-$here/build/zarnia}
# The run starts in its scratch folder: a relative name is taken from here.
[[ "$binary" == /* ]] || binary="$PWD/$binary"
if [[ ! -x "$binary" ]]; then
  echo "interactive_load: no program at $binary (build it, or name it with ZARNIA=...)" >&2
  exit 2
fi
if (( stopped )) && ! command -v xdotool >/dev/null 2>&1; then
  echo "interactive_load: --stopped needs xdotool (bash scripts/setup installs it)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/data/Zarnia.vsl" "$work/Load.vsl"
printf 'Море: 800 720 м, %s\n' "$model" > "$work/Load.vil"
run() {
  cd "$work"
  "$binary" Load.vsl > console.txt 2>&1 &
  pid=$!
  sleep 5  # start-up: windows, fonts, the initial hydrostatics
  if (( stopped )); then
    # The sea window, by its caption; Ctrl+Shift held over two of its ticks (half a second
    # apart) stops the sea, and letting go of Ctrl before Shift keeps it stopped.
    sea=""
    for _ in $(seq 1 50); do
      sea=$(xdotool search --name трохоидальные 2>/dev/null | head -1)
      [[ -n "$sea" ]] && break
      sleep 0.2
    done
    if [[ -z "$sea" ]]; then
      echo "interactive_load: the sea window did not show up" >&2
      kill $pid; wait $pid 2>/dev/null || true
      exit 1
    fi
    xdotool windowfocus --sync "$sea" keydown Control_L keydown Shift_L sleep 1.2 \
      keyup Control_L keyup Shift_L
    sleep 2  # the last picture of the running sea
  fi
  ticks=$(getconf CLK_TCK)
  read -r -a a < /proc/$pid/stat
  start=$(date +%s.%N)
  sleep "$seconds"
  read -r -a b < /proc/$pid/stat
  end=$(date +%s.%N)
  kill $pid; wait $pid 2>/dev/null || true
  # Fields 14 and 15: user and system time in clock ticks.
  awk -v u0="${a[13]}" -v s0="${a[14]}" -v u1="${b[13]}" -v s1="${b[14]}" -v t0="$start" \
      -v t1="$end" -v hz="$ticks" -v m="$model" -v st="$stopped" \
      'BEGIN { cpu = (u1 - u0 + s1 - s0) / hz; wall = t1 - t0;
               printf "sea model %s%s: %.2f s of CPU in %.1f s: %.2f %% of one core\n", m,
                      st ? " stopped" : "", cpu, wall, 100 * cpu / wall }'
  # The panel's model time at the end (a stopped sea keeps the time it was stopped at).
  grep -o 'Time [^+]*' console.txt | tail -1 | sed 's/^/  model /' || true
}
if [[ -n "${DISPLAY:-}" ]]; then
  run
else
  export -f run; export work binary seconds model stopped
  bash "$here/tests/window/with_display.sh" bash -c run
fi
