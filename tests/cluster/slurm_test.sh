#!/usr/bin/env bash
# The Slurm array job of docs/capture-slurm.sh, submitted as docs/capture.md
# says (sh docs/capture-slurm.sh, which asks for what a part needs and
# submits itself) to a one-node Slurm started here from Debian's packages:
# munged with a key made for the test, slurmctld and slurmd from a
# slurm.conf naming this host with its real cores and memory, all on
# 127.0.0.1. The parts, joined by a dependent job as the docs write it,
# equal the one-machine capture, whatever the array's first index;
# submitting again makes only the parts missing or damaged. Every daemon
# started is stopped, the folder removed.
#   slurm_test.sh DUNES SOURCE_DIR
set -u
dunes=$(realpath "$1")
script=$(realpath "$2")/docs/capture-slurm.sh
docs=$(realpath "$2")/docs/capture.md
skip() {
  echo "slurm test: skipped: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "munged and slurmd run as root here, and this is not root"
for program in munged slurmctld slurmd sbatch sinfo ffmpeg ffprobe python3; do
  command -v "$program" >/dev/null || skip "no $program (setup.sh installs slurm-wlm, munge and ffmpeg)"
done

# slurmctld and slurmd listen on every interface: in a network namespace of
# their own, which holds only the loopback, nothing from outside reaches them.
if [ -z "${DUNES_SLURM_OWN_NETWORK:-}" ] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
  DUNES_SLURM_OWN_NETWORK=1 exec unshare --net -- "$0" "$@"
fi
if [ -n "${DUNES_SLURM_OWN_NETWORK:-}" ]; then
  # Slurm asks for the addresses of configured interfaces only
  # (AI_ADDRCONFIG), and the loopback's own do not count: the loopback gets
  # one of a private range beside them.
  ip link set lo up && ip addr add 10.254.0.1/32 dev lo ||
    { echo "FAIL: no loopback in the test's own network namespace"; exit 1; }
else
  echo "slurm test: no network namespace to be had (unshare, ip): the daemons listen on every interface"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dunes-slurm.XXXXXX")
daemons=()
stop_daemons() {
  local pid
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemons[@]}"; do wait "$pid" 2>/dev/null; done
  daemons=()
}
trap 'stop_daemons; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# The daemons' logs, when something went wrong.
show_logs() {
  local log
  for log in "$work"/*.log; do
    echo "--- $log"
    tail -n 20 "$log"
  done
}
source "$(dirname "$0")/capture_compare.sh"

# munge: its own key, socket, seed and log; --force, as the folders are not
# the ones it checks the owners of.
dd if=/dev/urandom of="$work/munge.key" bs=1024 count=1 status=none
chmod 400 "$work/munge.key"
munged --foreground --force --key-file="$work/munge.key" --socket="$work/munge.socket" \
  --pid-file="$work/munged.pid" --log-file="$work/munged.log" --seed-file="$work/munged.seed" 2>/dev/null &
daemons+=($!)

host=$(hostname -s)
# The node as it is: its cores and its memory, both handed out to jobs, so
# that a part that asks for more than the machine has waits for ever here
# as on a cluster.
cores=$(nproc --all)
memory=$(awk '/^MemTotal:/ {print int($2 / 1024)}' /proc/meminfo)
mkdir -p "$work/state" "$work/spool"
cat >"$work/slurm.conf" <<CONF
ClusterName=dunes-test
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge.socket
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
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
SlurmdParameters=config_overrides
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cores RealMemory=$memory State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$work/slurm.conf
for _ in $(seq 50); do [ -S "$work/munge.socket" ] && break; sleep 0.1; done
slurmctld -D -f "$SLURM_CONF" 2>>"$work/slurmctld.log" &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" 2>>"$work/slurmd.log" &
daemons+=($!)
# Up within 60 s, or said why; sinfo itself waits long for a controller
# that is not there.
ready=
for _ in $(seq 60); do
  [ "$(timeout 5 sinfo -h -o %t 2>/dev/null)" = idle ] && { ready=1; break; }
  for pid in "${daemons[@]}"; do kill -0 "$pid" 2>/dev/null || break 2; done
  sleep 0.5
done
if [ -z "$ready" ]; then
  fail "the one-node Slurm did not come up: $(timeout 5 sinfo -h -o %t 2>&1)"
  show_logs
  exit 1
fi

one_machine_captures
# dunes as the Debian package would give it on the node, first in the PATH
# the job takes with it.
mkdir -p "$work/bin"
ln -s "$dunes" "$work/bin/dunes"
export PATH=$work/bin:$PATH

mkdir "$work/run"
cd "$work/run" || exit 1
last=$((part_count - 1))
# The request the script makes, as Slurm holds it: 2 CPUs, the memory of
# a small part, a time limit, each task's output under its own name.
said=$(timeout 60 sh "$script" --hold --array=0-$last -- mkv "${span[@]}" 2>&1) || fail "submitting held: $said"
[[ "$said" == *"capture-slurm.sh: each part asks for 2 CPUs, 665 MiB and 4 hours"* ]] ||
  fail "the script does not say what it asks for: $said"
job=${said##* }
request=$(scontrol show job "${job}_0" 2>&1)
for expected in "NumCPUs=2 " "MinMemoryNode=665M" "TimeLimit=04:00:00" "StdOut=$work/run/dunes-capture_${job}_0.out"; do
  [[ "$request" == *"$expected"* ]] || fail "the task's request lacks $expected: $request"
done
scancel "$job"

# sbatch --wait gives up after 4 minutes, so that a Slurm that never runs
# the job ends the test, and the daemons are stopped. The .mkv array is
# numbered from 0, the .mp4 one from 1: both make every part; the .mp4
# parts are joined by the dependent job of the docs.
said=$(timeout 240 sh "$script" --wait --array=0-$last -- mkv "${span[@]}" 2>&1) || {
  fail "the mkv array: $said"
  cat dunes-capture_*.out
  show_logs
}
join_and_compare "slurm mkv" mkv parts/part*.mkv
job=$(timeout 60 sh "$script" --parsable --array=1-$part_count -- mp4 "${span[@]}" 2>"$work/submitted") ||
  fail "the mp4 array: $job $(cat "$work/submitted")"
join_line=$(grep -m1 '^sbatch --dependency=afterok:\$job --wrap ' "$docs")
[ -n "$join_line" ] || fail "no dependent join job in $docs"
said=$(eval "timeout 240 ${join_line/sbatch /sbatch --wait }" 2>&1) || {
  fail "the join job: $said"
  cat dunes-capture_*.out slurm-*.out
}
[ "$(frame_count show.mp4)" = "$(frame_count "$work/one.mp4")" ] &&
  [ "$(packet_md5s show.mp4 a)" = "$(packet_md5s "$work/one.mp4" a)" ] ||
  fail "the dependent job's show.mp4 differs from the one-machine capture: $(cat slurm-*.out)"

# Submitted again with part 2 gone and part 1 damaged in the middle: those
# two are made again, the others kept, and the join is whole again.
rm -f parts/part2.mkv dunes-capture_*.out
python3 -c 'import os, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(os.path.getsize(sys.argv[1]) // 2); b = f.read(4); f.seek(-4, 1); f.write(bytes(x ^ 0xff for x in b))' \
  parts/part1.mkv
said=$(timeout 240 sh "$script" --wait --array=0-$last -- mkv "${span[@]}" 2>&1) || fail "the job again: $said"
for k in $(seq 0 $last); do
  case $k in 1) expected="is damaged: .*: made again" ;; 2) expected=" frames at 10 fps" ;;
    *) expected="is there already, whole: kept" ;; esac
  grep -q "part $k/$part_count: .*$expected" dunes-capture_*_$k.out ||
    fail "the job again, part $k: $(cat dunes-capture_*_$k.out)"
done
join_and_compare "slurm again" mkv parts/part*.mkv

cd "$work" || exit 1
stop_daemons
if [ $failures -ne 0 ]; then exit 1; fi
echo "slurm: all checks passed"
