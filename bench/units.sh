#!/usr/bin/env bash
# The pass and the batch run in units of this machine: pass_floor (the plain arithmetic of one
# hydrostatic pass of the sample's size, µs on one thread) and the benchmarks run interleaved,
# round after round, every figure divided by the unit measured in its own round. Prints each
# figure's median over the rounds with its spread (min–max). Beside the pass, where its time goes:
# the same pass on a sea already filled (the pass less the sea's own computation) and its vertices'
# sea levels alone.
#   bench/units.sh [--rounds N] [--load] [BUILD]      (defaults: 5 rounds, build/)
# --load runs a busy loop beside the measurements (a CPU-bound process at normal priority), as on
# a machine shared with other work.
set -eu
rounds=5
load=0
build=
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --load) load=1; shift ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) build=$1; shift ;;
  esac
done
case "$rounds" in ''|*[!0-9]*) echo "units.sh: --rounds needs a whole number, not «$rounds»" >&2; exit 2 ;; esac
[ "$rounds" -ge 1 ] || { echo "units.sh: --rounds must be at least 1" >&2; exit 2; }
here=$(cd "$(dirname "$0")/.." && pwd)
build=${build:-$here/build}
for b in pass_floor bench_hydro bench_batch; do
  [ -x "$build/bench/$b" ] || { echo "units.sh: $build/bench/$b is not built (make build)" >&2; exit 2; }
done
work=$(mktemp -d)
busy=
cleanup() {
  [ -n "$busy" ] && kill "$busy" 2>/dev/null && wait "$busy" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
if [ "$load" = 1 ]; then
  nice -n 0 sh -c 'while :; do :; done' &
  busy=$!
  echo "a busy loop beside (pid $busy)"
fi
for ((r = 1; r <= rounds; ++r)); do
  echo "round $r of $rounds" >&2
  "$build/bench/pass_floor" > "$work/unit.$r.a"
  "$build/bench/bench_hydro" --benchmark_filter='BM_HydrostaticPass|BM_VertexLevels' \
      --benchmark_format=json > "$work/hydro.$r.json" 2> /dev/null
  "$build/bench/pass_floor" > "$work/unit.$r.b"
  "$build/bench/bench_batch" --benchmark_format=json > "$work/batch.$r.json" 2> /dev/null
  "$build/bench/pass_floor" > "$work/unit.$r.c"
done
python3 - "$work" "$rounds" <<'EOF'
import json, re, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
SubStepsPerSecond = 4.242640687119286 * 2  # sub-steps of one model second at δt = 0.5 s
figures = {}  # name -> [units per round]
units = []
def add(name, value, unit):
    figures.setdefault(name, []).append(value / unit)
for r in range(1, rounds + 1):
    # The round's unit: the median of the three pass_floor runs around its benchmarks.
    unit = statistics.median(float(open(f"{work}/unit.{r}.{k}").read()) for k in "abc")
    units.append(unit)
    for b in json.load(open(f"{work}/hydro.{r}.json"))["benchmarks"]:
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        if b["run_name"].startswith("BM_VertexLevels"):
            # Where the pass's time goes: its vertices' sea levels alone (one thread).
            if b.get("run_type") == "iteration":
                add("  its vertices' sea levels, 1 thread", b["real_time"] * scale, unit)
            continue
        if b.get("aggregate_name") != "median": continue
        threads = re.search(r"threads:(\d+)", b["run_name"]).group(1)
        name = "BM_HydrostaticPass"
        if "OnFilledSea" in b["run_name"]:
            # The same pass on a sea already filled: the pass less the sea's own computation.
            name = "  the pass on a filled sea"
        add(f"{name}, {threads} thread(s)", b["real_time"] * scale, unit)
    for b in json.load(open(f"{work}/batch.{r}.json"))["benchmarks"]:
        if b.get("run_type") != "iteration": continue
        # The benchmark's argument is the sea mode: 5 is sea model 1, 6 sea model 2.
        seaModel = int(re.search(r"/(\d+)", b["name"]).group(1)) & 3
        # Wall time per model second (each call runs a little over one; x_real_time counts it).
        perSecond = 1e6 / b["x_real_time"]
        add(f"batch sub-step, sea model {seaModel}", perSecond / SubStepsPerSecond, unit)
print(f"unit (pass_floor): median {statistics.median(units):.2f} µs, "
      f"{min(units):.2f}–{max(units):.2f} over {rounds} rounds")
for name, v in figures.items():
    print(f"{name:44s} {statistics.median(v):5.2f} units  ({min(v):.2f}–{max(v):.2f})")
EOF
