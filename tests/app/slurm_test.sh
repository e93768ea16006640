#!/usr/bin/env bash
# A sweep over a Slurm cluster of one node, for real: a private munge and Slurm (their own key,
# socket, configuration, ports and state in a fresh folder; SlurmUser root, processes tracked
# without cgroups), the README's job-array recipe run as it stands (only the shared folder and
# the sweep made small), then its sweep.csv, trains.csv and diagrams compared byte for byte with
# the same sweep made on this machine. The daemons are stopped by their process ids.
#
# Skipped (exit code 77) only where the daemons cannot run: not root, no way to install Slurm,
# or daemons that do not come up here.
#
#   slurm_test.sh PROGRAM_FOLDER SOURCE_FOLDER
set -uo pipefail
programs=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
skip() { echo "slurm_test: SKIPPED: $*" >&2; exit 77; }
fail() { echo "slurm_test: FAILED: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "a private Slurm runs as SlurmUser root; run the tests as root"
[[ -x "$programs/zarnia-batch" ]] || fail "$programs/zarnia-batch is not built"
need=(munged slurmctld slurmd sbatch squeue sinfo scontrol)
missing() { for c in "${need[@]}"; do command -v "$c" >/dev/null || return 0; done; return 1; }
if missing; then
  echo "slurm_test: installing Slurm and munge through scripts/setup"
  bash "$source_dir/scripts/setup" || skip "scripts/setup could not install slurm-wlm and munge"
  missing && skip "slurm-wlm and munge are not installed: ${need[*]}"
fi

work=$(mktemp -d /tmp/zarnia-slurm.XXXXXX)
pids=()
stop() {
  local pid jobs
  # Jobs still there after a failure end before their daemons do.
  if [[ "${SLURM_CONF:-}" == "$work/slurm.conf" ]]; then
    jobs=$(squeue -h -o %A 2>/dev/null)
    [[ -n "$jobs" ]] && { scancel $jobs 2>/dev/null; sleep 2; }
  fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap stop EXIT
chmod 700 "$work"
mkdir -p "$work/state" "$work/spool" "$work/munge"
show_logs() {
  local log
  for log in "$work"/*.log; do echo "== $log"; tail -n 20 "$log"; done >&2
}

# munge: its own key and socket.
head -c 1024 /dev/urandom >"$work/munge/key"
chmod 400 "$work/munge/key"
socket="$work/munge/socket"
munged --foreground --force --socket="$socket" --key-file="$work/munge/key" \
  --pid-file="$work/munge/pid" --seed-file="$work/munge/seed" --log-file="$work/munged.log" \
  >>"$work/munged.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -S "$socket" ]] && break; sleep 0.1; done
[[ -S "$socket" ]] || { show_logs; skip "munged does not start here"; }

# Two free ports for the controller and the node daemon.
read -r ctld_port node_port < <(python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])')
host=$(hostname -s)
cpus=$(nproc)
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=zarniatest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SwitchType=switch/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerParameters=sched_interval=2
ReturnToService=2
MaxArraySize=1001
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF

slurmctld -D -i >>"$work/slurmctld.log" 2>&1 &
pids+=($!)
slurmd -D >>"$work/slurmd.log" 2>&1 &
pids+=($!)
state=
for _ in $(seq 120); do
  state=$(sinfo -h -o %T 2>/dev/null)
  [[ "$state" == idle ]] && break
  for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || { show_logs; skip "a daemon ended at its start (see its log above)"; }; done
  sleep 0.5
done
[[ "$state" == idle ]] || { show_logs; skip "the node did not come up (state: ${state:-none})"; }

# The README's recipe, with the shared folder here and a small sweep: four runs, two per task.
recipe=$(awk '/^As a Slurm job array/ {found = 1; next}
              found && /^    / {print substr($0, 5); code = 1; next}
              found && code && !/^    / {exit}' "$source_dir/README.md")
[[ -n "$recipe" ]] || fail "README.md has no Slurm recipe"
small=$(sed -e "s|/shared|$work/shared|g" \
            -e 's|--sweep 0:345:15 0:16:4 --batch 600|--sweep 0:90:90 0:4:4 --batch 5|' \
            -e 's|^per=[0-9]*|per=2|' <<<"$recipe")
grep -q -- '--sweep 0:90:90 0:4:4 --batch 5' <<<"$small" || fail "the recipe's sweep line changed: $recipe"
grep -q '^per=2' <<<"$small" || fail "the recipe's runs per task changed: $recipe"
mkdir -p "$work/shared"
cp "$source_dir/data/Zarnia.vsl" "$work/shared/Storm.vsl"
cp "$source_dir/data/Storm.vil" "$work/shared/Storm.vil"
export PATH="$programs:$PATH"
echo "slurm_test: the recipe:"
sed 's/^/    /' <<<"$small"
bash -e -c "$small" || { show_logs; fail "the recipe failed"; }

# Wait for the array and the collection.
for _ in $(seq 600); do
  [[ -z "$(squeue -h 2>/dev/null)" ]] && break
  sleep 0.5
done
[[ -z "$(squeue -h)" ]] && echo "slurm_test: all jobs are done" || { squeue; show_logs; fail "jobs still queued after 300 s"; }
for log in "$work"/shared/logs/*; do echo "== $log"; cat "$log"; done
[[ $(ls "$work"/shared/logs/run-* | wc -l) -eq 2 ]] || fail "not two array tasks in the logs"
[[ $(cat "$work"/shared/logs/run-* | grep -c 'run 1 of 1') -eq 4 ]] ||
  fail "not one progress line per run in the tasks' logs"

# The same sweep on this machine.
zarnia-batch --sweep 0:90:90 0:4:4 --batch 5 --out "$work/local" "$work/shared/Storm.vsl" \
  2>"$work/local.err" || { cat "$work/local.err"; fail "the local sweep failed"; }
compared=0
for file in sweep.csv trains.csv roll.png pitch.png heave.png bow_acceleration.png \
            midship_acceleration.png speed_loss.png; do
  [[ -e "$work/local/$file" ]] || { [[ $file == *.png ]] && grep -q "not drawn" "$work/local.err" && continue; fail "local/$file missing"; }
  cmp "$work/local/$file" "$work/shared/sweep/$file" || fail "$file differs between Slurm and the local sweep"
  compared=$((compared + 1))
done
echo "slurm_test: $compared files of the Slurm sweep are byte-identical to the local sweep"
