#!/usr/bin/env bash
# Replays the findings of a fuzzing campaign (FUZZ_BUILD/findings/TARGET/*) one at a time through
# the replay drivers of a release build (RELEASE_BUILD/fuzz_TARGET, built without libFuzzer) and
# says for each input whether it is a fault or only slow:
#   FAILS      the release build crashes, aborts or exits with an error on it
#   HANGS      it runs longer than the replay's limit (60 s) in the release build
#   SLOW       it passes, but takes longer than the campaign's time-out (5 s) or more memory than
#              its limit (2048 MB) in the release build too
#   SANITIZER  it passes in the release build, and the campaign's build still fails on it: a fault
#              that only the sanitizers see (a memory error, undefined behaviour, a leak); their
#              report's summary follows
#   UNCLEAR    a crash or a leak in the campaign that neither build shows on the input alone (it
#              may depend on the inputs before it): the campaign's log has the report
#   slow only  it passes in the release build within the limits and the campaign's build passes
#              it too when replayed alone: the sanitizers' slowness (or a busy machine) made it
#              a finding
# Exit status 1 when any input is FAILS, HANGS, SLOW, SANITIZER or UNCLEAR.
# Usage: replay_findings.sh RELEASE_BUILD [FUZZ_BUILD]   (FUZZ_BUILD defaults to build-fuzz)
set -uo pipefail
release=${1:?release build folder}
fuzz=${2:-build-fuzz}
limit=60           # s, the replay's own limit
campaign_timeout=5 # s, as tests/fuzz/campaign.sh gives libFuzzer
campaign_rss=2048  # MB, likewise

shopt -s nullglob
status=0
total=0
scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
for dir in "$fuzz"/findings/*/; do
  target=$(basename "$dir")
  files=("$dir"*)
  ((${#files[@]} > 0)) || continue
  driver="$release/fuzz_$target"
  if [[ ! -x "$driver" ]]; then
    echo "== $target: ${#files[@]} findings not replayed, $driver is missing" >&2
    status=1
    continue
  fi
  echo "== $target (${#files[@]} findings)"
  for input in "${files[@]}"; do
    total=$((total + 1))
    name=$(basename "$input")
    size=$(stat -c %s "$input")
    # The shell's own report of a crash ("Segmentation fault") goes nowhere.
    { OMP_NUM_THREADS=1 timeout "$limit" "$driver" "$input" >/dev/null 2>"$scratch"; } 2>/dev/null
    rc=$?
    seconds=$(sed -nE 's/^replay: .* \(([0-9]+) bytes\) ([0-9.]+) s$/\2/p' "$scratch" | tail -1)
    mb=$(sed -nE 's/.*peak memory ([0-9]+) MB$/\1/p' "$scratch")
    if ((rc == 124)); then
      verdict="HANGS      longer than $limit s"
    elif ((rc != 0)); then
      why=$(grep -vE '^replay: ' "$scratch" | grep -v '^$' | tail -1)
      ((rc > 128)) && why="signal $((rc - 128))${why:+: $why}"
      verdict="FAILS      exit $rc${why:+ ($why)}"
    elif awk -v s="$seconds" -v t="$campaign_timeout" 'BEGIN { exit !(s > t) }' ||
         ((${mb:-0} > campaign_rss)); then
      verdict="SLOW       $seconds s, $mb MB"
    else
      # Passed in release within the limits: does the campaign's build still fail on it alone?
      verdict="slow only  $seconds s, $mb MB in release"
      src=0
      : >"$scratch"
      if [[ -x "$fuzz/fuzz_$target" ]]; then
        { OMP_NUM_THREADS=1 timeout "$limit" "$fuzz/fuzz_$target" -timeout="$campaign_timeout" \
            -rss_limit_mb="$campaign_rss" "$input" >/dev/null 2>"$scratch"; } 2>/dev/null
        src=$?
      fi
      summary=$(grep -m1 -E '^SUMMARY:|ERROR: libFuzzer' "$scratch")
      if ((src == 124)) || grep -qE 'ERROR: libFuzzer: (timeout|out-of-memory)' "$scratch"; then
        verdict="$verdict; ${summary:-over $limit s} in the campaign's build"
      elif ((src != 0)); then
        verdict="SANITIZER  ${summary:-exit $src in $fuzz/fuzz_$target}"
      elif [[ $name == crash-* || $name == leak-* ]]; then
        verdict="UNCLEAR    a ${name%%-*} in the campaign that the input alone does not repeat"
        verdict+=" (see $fuzz/fuzz_$target.log)"
      fi
    fi
    [[ $verdict == "slow only"* ]] || status=1
    printf '  %-46s %6s bytes  %s\n' "$name" "$size" "$verdict"
  done
done
if ((total == 0)); then
  echo "replay: no findings in $fuzz/findings"
fi
exit $status
