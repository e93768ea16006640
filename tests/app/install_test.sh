#!/usr/bin/env bash
# The installation: `cmake --install` into a fresh prefix (a folder name with a blank in it), then
# a small sweep by the installed programs found on PATH, in a folder far from the source and build
# trees: its table, its diagrams drawn by the installed plot script, and a plan whose lines name
# the installed zarnia-batch.
#
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/the prefix"
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
for file in bin/zarnia bin/zarnia-batch share/zarnia/plot_sweep.py share/zarnia/Zarnia.vsl \
            share/zarnia/Zarnia.vil share/zarnia/Storm.vil share/doc/zarnia/README.md; do
  [[ -e "$prefix/$file" ]] || fail "not installed: $file"
done
for program in bin/zarnia bin/zarnia-batch share/zarnia/plot_sweep.py; do
  [[ -x "$prefix/$program" ]] || fail "not executable: $program"
done

mkdir "$work/elsewhere"
cd "$work/elsewhere"
# The installed programs by their names, the system's Python (with matplotlib) beside them.
export PATH="$prefix/bin:/usr/bin:/bin"
[[ "$(command -v zarnia-batch)" == "$prefix/bin/zarnia-batch" ]] || fail "zarnia-batch is not found on PATH"
cp "$prefix/share/zarnia/Zarnia.vsl" Ship.vsl
zarnia --sweep 0:90:90 4 --batch 5 --out sweep Ship.vsl 2>sweep.err || { cat sweep.err; fail "the sweep failed"; }
cat sweep.err
[[ $(wc -l <sweep/sweep.csv) -eq 3 ]] || fail "sweep.csv has not a header and two runs"
! grep -q "not found" sweep.err || fail "the installed plot script was not found"
if ! grep -q "no Python 3 with matplotlib" sweep.err; then
  for picture in roll pitch heave bow_acceleration midship_acceleration speed_loss; do
    [[ -s "sweep/$picture.png" ]] || fail "sweep/$picture.png is not drawn"
  done
fi
zarnia --sweep 0 4 --batch 5 --out plan --plan Ship.vsl >plan.txt || fail "--plan failed"
grep -q "^'$prefix/bin/zarnia-batch' --sweep 0 4 " plan.txt || { cat plan.txt; fail "the plan does not name the installed zarnia-batch"; }
echo "install_test: installed into $prefix; a sweep from PATH wrote its table and diagrams"
