#!/bin/sh
# A single-node Slurm on this machine for the cluster tests: munge, slurmctld
# and slurmd from Debian's slurm-wlm and munge, with a throw-away
# configuration on local ports, then cli_tests' SlurmTest cases against it.
# Skips (exit 0, with a message) where it cannot: not root, or the daemons
# are not installed or do not come up.
#   tests/slurm/slurm_test.sh path/to/cli_tests
set -eu
tests=${1:?usage: slurm_test.sh path/to/cli_tests}
skip() { echo "SKIPPED: the Slurm tests: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "they need root to start slurmd"
for p in munged slurmctld slurmd sbatch squeue scontrol scancel; do
  command -v "$p" >/dev/null 2>&1 || skip "$p is not installed (apt-get install slurm-wlm munge)"
done

dir=$(mktemp -d /tmp/clipwright-slurm.XXXXXX)
chmod 755 "$dir"
cleanup() {
  for f in "$dir/slurmd.pid" "$dir/slurmctld.pid" "$dir/munged.pid"; do
    [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null || true
  done
  sleep 1
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

# Ports of our own, away from a real cluster's 6817/6818.
base=$((20000 + $$ % 20000))
host=$(hostname -s)
mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 2>/dev/null
chmod 700 "$dir/munge"; chmod 400 "$dir/munge/munge.key"
munged --force --key-file="$dir/munge/munge.key" --socket="$dir/munge/socket" \
  --pid-file="$dir/munged.pid" --log-file="$dir/munged.log" --seed-file="$dir/munge/seed" \
  || skip "munged does not start: $(tail -3 "$dir/munged.log" 2>/dev/null)"

node=$(slurmd -C | head -1)
cat >"$dir/slurm.conf" <<CONF
ClusterName=clipwrighttest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$base
SlurmdPort=$((base + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
MinJobAge=600
KillWait=5
SchedulerParameters=sched_interval=1
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=clipwright Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -i || skip "slurmctld does not start: $(tail -5 "$dir/slurmctld.log" 2>/dev/null)"
slurmd || skip "slurmd does not start: $(tail -5 "$dir/slurmd.log" 2>/dev/null)"
up=0
for _ in $(seq 1 30); do
  if sinfo -h -o %t 2>/dev/null | grep -qE '^(idle|mix|alloc)'; then up=1; break; fi
  sleep 1
done
[ "$up" = 1 ] || skip "the node does not come up: $(sinfo 2>&1 | tail -2) $(tail -5 "$dir/slurmd.log")"

CLIPWRIGHT_SLURM_TEST=1 "$tests" --gtest_filter='SlurmTest.*'
