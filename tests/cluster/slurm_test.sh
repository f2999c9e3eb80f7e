#!/usr/bin/env bash
# The Slurm array job of docs/capture-slurm.sh, submitted as the README
# says (sbatch --wait, an array of parts) to a one-node Slurm started here
# from Debian's packages: munged with a key made for the test, slurmctld and
# slurmd from a slurm.conf naming this host, all on 127.0.0.1. The joined
# parts equal the one-machine capture; submitting again makes only the parts
# missing or damaged. Every daemon started is stopped, the folder removed.
#   slurm_test.sh DUNES SOURCE_DIR
set -u
dunes=$(realpath "$1")
script=$(realpath "$2")/docs/capture-slurm.sh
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
# The script asks 4 cores a part: the node says it has them for every part
# at once, so that the array runs side by side as on a cluster.
cores=$((4 * part_count))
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
SelectTypeParameters=CR_Core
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
# sbatch --wait gives up after 4 minutes, so that a Slurm that never runs
# the job ends the test, and the daemons are stopped.
for kind in mkv mp4; do
  said=$(timeout 240 sbatch --wait --array=0-$last "$script" $kind "${span[@]}" 2>&1) || {
    fail "sbatch $kind: $said"
    cat slurm-*.out
    show_logs
    continue
  }
  join_and_compare "slurm $kind" $kind parts/part*.$kind
done

# Submitted again with part 2 gone and part 1 cut short: those two are made
# again, the others kept, and the join is whole again.
rm -f parts/part2.mkv slurm-*.out
head -c 2000 parts/part0.mkv >parts/part1.mkv
said=$(timeout 240 sbatch --wait --array=0-$last "$script" mkv "${span[@]}" 2>&1) || fail "sbatch again: $said"
for k in $(seq 0 $last); do
  case $k in 1 | 2) expected=" frames at 10 fps" ;; *) expected="is there already, whole: kept" ;; esac
  grep -q "part $k/$part_count: .*$expected" slurm-*_$k.out ||
    fail "the job again, part $k: $(cat slurm-*_$k.out)"
done
join_and_compare "slurm again" mkv parts/part*.mkv

cd "$work" || exit 1
stop_daemons
if [ $failures -ne 0 ]; then exit 1; fi
echo "slurm: all checks passed"
