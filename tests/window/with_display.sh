#!/usr/bin/env bash
# Runs a command on a private virtual X display and returns its exit code.
# Xvfb chooses a free display number itself (-displayfd), so several runs at once do not collide;
# -noreset keeps it from resetting (and refusing connections for a moment) whenever its last
# client leaves, as it does between two runs of the program.
# Without Xvfb the run fails: window tests must not pass where they could not run.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "with_display: Xvfb is not installed (bash scripts/setup installs it)" >&2
  exit 1
fi
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" 2>/dev/null &
server=$!
for _ in $(seq 1 100); do
  [[ -s "$number_file" ]] && break
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.1
done
display=$(tr -d '[:space:]' <"$number_file")
rm -f "$number_file"
if [[ -z "$display" ]]; then
  echo "with_display: Xvfb did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
