#!/usr/bin/env bash
# Brings up and tears down a throw-away single-node Slurm cluster that keeps
# all of its configuration, state, sockets, pid and log files in one folder,
# for the tests that hand work to Slurm:
#
#   scripts/slurm_cluster.sh up ROOT     installs what is missing (slurmctld slurmd
#                                        slurm-client munge), starts munged, slurmctld
#                                        and slurmd under ROOT, waits until the node is
#                                        idle, and prints `export SLURM_CONF=ROOT/etc/slurm.conf`
#                                        as its last line of stdout (eval it)
#   scripts/slurm_cluster.sh down ROOT   cancels all jobs, stops the three daemons and
#                                        removes ROOT; safe after a failed `up` and
#                                        after the daemons died
#   scripts/slurm_cluster.sh check ROOT  up, a 4-task job array and a job that depends
#                                        on it, then down whatever happened
#
# For `up`, ROOT must be missing or empty. SLURMCTLD_PORT and SLURMD_PORT
# (default 6817 and 6818) choose the ports, so two clusters can run side by
# side; SLURM_CLUSTER_TIMEOUT (default 60) bounds each wait in seconds.
# Progress goes to stderr, so stdout of `up` is only the export line.
# Run by root the daemons and jobs run as root, run by another user as that
# user (installing needs root or sudo). Nothing under /etc is written; the
# package install is the only change made outside ROOT.
set -euo pipefail
umask 022 # munged refuses files and folders that others can write

prog=slurm_cluster
packages=(slurmctld slurmd slurm-client munge)
daemons=(slurmd slurmctld munged) # in the order they are stopped
ctld_port=${SLURMCTLD_PORT:-6817}
slurmd_port=${SLURMD_PORT:-6818}
timeout=${SLURM_CLUSTER_TIMEOUT:-60}
marker=.slurm_cluster # written first by `up`: `down` removes only folders that hold it
guard=/usr/sbin/policy-rc.d
guard_made=
sudo_cmd=()
tear_down_on_exit=
quiet=

say() { echo "$prog: $*" >&2; }
note() { [ -n "$quiet" ] || say "$@"; }
die() {
  say "$*"
  exit 1
}
usage() {
  echo "usage: scripts/slurm_cluster.sh up|down|check ROOT" >&2
  exit 2
}

# Sets root, conf and the paths under ROOT from the command-line argument.
set_paths() {
  [ -n "$1" ] || die "ROOT is empty"
  [[ $1 =~ ^[A-Za-z0-9._/+-]+$ ]] || die "ROOT '$1' may only hold letters, digits and . _ / + - (it goes into slurm.conf)"
  root=$(realpath -m -- "$1")
  [ "$root" != / ] || die "ROOT must not be /"
  # Job step sockets are ROOT/spool/HOST_JOB.STEP and a Unix socket path has
  # at most 107 characters.
  host=$(hostname -s)
  [ $((${#root} + ${#host} + 40)) -le 107 ] || die "ROOT '$root' is too long for the Unix sockets under it"
  conf=$root/etc/slurm.conf
  munge_sock=$root/munge/munge.sock
}

check_ports() {
  local p
  for p in "$ctld_port" "$slurmd_port"; do
    if ! [[ $p =~ ^[0-9]{1,5}$ ]] || [ "$p" -lt 1 ] || [ "$p" -gt 65535 ]; then
      die "port '$p' is not a number from 1 to 65535"
    fi
  done
  [ "$ctld_port" != "$slurmd_port" ] || die "SLURMCTLD_PORT and SLURMD_PORT are both $ctld_port"
  [[ $timeout =~ ^[1-9][0-9]*$ ]] || die "SLURM_CLUSTER_TIMEOUT '$timeout' is not a whole number of seconds"
}

# Runs "$@" until it succeeds; fails after $timeout seconds.
wait_for() {
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# ---- install ----------------------------------------------------------------

missing_packages() {
  local installed p
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
  for p in "${packages[@]}"; do
    grep -qx "$p install ok installed" <<<"$installed" || echo "$p"
  done
}

# Installs the missing packages with services kept from starting: without
# systemd as PID 1 a policy-rc.d is the guard. One this script puts in place
# is removed right after the install, or by on_exit if the script is stopped.
install_packages() {
  local missing failed=
  mapfile -t missing < <(missing_packages)
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "cannot install ${missing[*]}: not root and no sudo"
    sudo_cmd=(sudo)
  fi
  say "installing ${missing[*]}"
  if [ ! -e "$guard" ]; then
    guard_made=1
    printf '#!/bin/sh\n# Keeps services from starting while slurm_cluster.sh installs.\nexit 101\n' |
      "${sudo_cmd[@]}" tee "$guard" >/dev/null
    "${sudo_cmd[@]}" chmod 755 "$guard"
  fi
  {
    "${sudo_cmd[@]}" apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } >&2 || failed=1
  remove_guard
  [ -z "$failed" ] || die "apt-get could not install ${missing[*]}"
}

remove_guard() {
  [ -n "$guard_made" ] || return 0
  "${sudo_cmd[@]}" rm -f "$guard"
  guard_made=
}

# ---- up ---------------------------------------------------------------------

# ROOT is new or empty, so that `down` can remove it whole, and not inside
# another cluster's ROOT, whose `down` would remove it under running daemons.
claim_root() {
  local up=$root
  while up=$(dirname "$up") && [ "$up" != / ]; do
    [ ! -e "$up/$marker" ] || die "ROOT '$root' is inside the cluster folder $up"
  done
  if [ -e "$root" ]; then
    [ -d "$root" ] || die "ROOT '$root' exists and is not a folder"
    [ ! -e "$root/$marker" ] || die "$root already holds a cluster; stop it first with: scripts/slurm_cluster.sh down $root"
    [ -z "$(ls -A "$root")" ] || die "ROOT '$root' is not empty"
  fi
  mkdir -p "$root"
  # munged wants every folder above its socket searchable by all (mktemp -d
  # makes 700 folders).
  chmod 755 "$root"
  : >"$root/$marker"
  mkdir -p "$root"/{etc,munge,state,spool,run,log}
}

write_config() {
  local user node
  user=$(id -un)
  node=$(slurmd -C 2>/dev/null | grep '^NodeName=') || die "slurmd -C did not describe this machine"
  cat >"$conf" <<EOF
# Throw-away single-node cluster written by scripts/slurm_cluster.sh.
ClusterName=lumivane
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$munge_sock
StateSaveLocation=$root/state
SlurmdSpoolDir=$root/spool
SlurmctldPidFile=$root/run/slurmctld.pid
SlurmdPidFile=$root/run/slurmd.pid
SlurmctldLogFile=$root/log/slurmctld.log
SlurmdLogFile=$root/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
ReturnToService=2
MailProg=/bin/true
# Schedule a job as soon as it can start rather than up to 3 s later: halves
# the time a job array and the job waiting for it take.
SchedulerParameters=batch_sched_delay=0
$node NodeAddr=127.0.0.1
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$conf
}

# The last error a daemon logged, to say in one line why it did not come up.
log_reason() {
  local name=$1 line
  line=$(grep -hiE 'fatal|error' "$root/log/$name".{log,out} 2>/dev/null | tail -n 1 || true)
  echo "${line:-no error in $root/log/$name.log}"
}

start_munge() {
  mungekey --create --keyfile="$root/munge/munge.key" >"$root/log/munged.out" 2>&1 ||
    die "mungekey failed: $(log_reason munged)"
  munged --key-file="$root/munge/munge.key" --socket="$munge_sock" \
    --log-file="$root/log/munged.log" --pid-file="$root/run/munged.pid" \
    --seed-file="$root/munge/munge.seed" </dev/null >>"$root/log/munged.out" 2>&1 ||
    die "munged did not start: $(log_reason munged)"
  wait_for munge_works || die "munged does not answer on $munge_sock: $(log_reason munged)"
}

munge_works() {
  munge -n -S "$munge_sock" 2>/dev/null | unmunge -S "$munge_sock" >/dev/null 2>&1
}

# slurmd retries a port in use for a minute; say so at once instead.
check_ports_free() {
  local port
  command -v ss >/dev/null || return 0
  for port in "$ctld_port" "$slurmd_port"; do
    [ -z "$(ss -Hltn "sport = :$port")" ] ||
      die "port $port is in use (another cluster? choose others with SLURMCTLD_PORT and SLURMD_PORT)"
  done
}

# Both daemons put themselves in the background and write their pid files.
start_daemons() {
  local name
  check_ports_free
  for name in slurmctld slurmd; do
    "$name" -f "$conf" </dev/null >"$root/log/$name.out" 2>&1 ||
      die "$name did not start: $(log_reason "$name")"
    wait_for live_pid "$name" >/dev/null || die "$name did not stay up: $(log_reason "$name")"
  done
}

node_idle() {
  local name
  for name in munged slurmctld slurmd; do
    live_pid "$name" >/dev/null || die "$name stopped: $(log_reason "$name")"
  done
  [ "$(sinfo -h -N -o %T 2>/dev/null)" = idle ]
}

wait_idle() {
  local start=$SECONDS
  wait_for node_idle || die "node not idle after $timeout s (sinfo says '$(sinfo -h -N -o %T 2>&1 | head -n 1)')"
  say "node $host idle after $((SECONDS - start)) s (ports $ctld_port, $slurmd_port)"
}

bring_up() {
  install_packages
  command -v slurmd >/dev/null || die "slurmd is not installed"
  write_config
  start_munge
  start_daemons
  wait_idle
}

# ---- down -------------------------------------------------------------------

# True if PID runs NAME for this ROOT: NAME is its program and one of its
# arguments is this ROOT's slurm.conf (munged's: its pid file). A pid since
# reused by another program, or another cluster's daemon, never matches.
ours() {
  local pid=$1 name=$2 arg=$conf
  [ "$name" != munged ] || arg=--pid-file=$root/run/munged.pid
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ] &&
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qxF -- "$arg"
}

# Prints the pid in ROOT/run/NAME.pid if that process is still ours.
live_pid() {
  local name=$1 pid
  pid=$(tr -cd 0-9 2>/dev/null <"$root/run/$name.pid") || return 1
  [ -n "$pid" ] && ours "$pid" "$name" || return 1
  echo "$pid"
}

# Prints the pids of NAME for this ROOT: the one in its pid file, and any
# that an interrupted `up` started but never saw write its pid file.
daemon_pids() {
  local name=$1 pid
  for pid in $(live_pid "$name" || true) $(pgrep -x "$name" || true); do
    if ours "$pid" "$name"; then echo "$pid"; fi
  done | sort -u
}

jobs_left() {
  squeue -h -o %A 2>/dev/null | sort -u
}

# Cancels every job and waits until none is left, so that no job step
# outlives slurmd. Needs a controller and a node that still answer.
cancel_jobs() {
  local ids
  [ -f "$conf" ] && [ -n "$(daemon_pids slurmctld)" ] || return 0
  export SLURM_CONF=$conf
  ids=$(jobs_left)
  [ -n "$ids" ] || return 0
  # shellcheck disable=SC2086 # one job id a word
  scancel $ids 2>/dev/null || true
  [ -n "$(daemon_pids slurmd)" ] || return 0
  wait_for no_jobs_left || say "jobs still listed after $timeout s: $(jobs_left | tr "\n" " ")"
}

no_jobs_left() {
  [ -z "$(jobs_left)" ]
}

# True while PID runs. A process that exited but was not yet reaped (a
# zombie; the daemons' parent is PID 1, which may take its time) has stopped.
running() {
  local state
  state=$(ps -o stat= -p "$1") && [[ $state != Z* ]]
}

# SIGTERM, then SIGKILL after 5 s.
stop_daemon() {
  local name=$1 pids pid i
  pids=$(daemon_pids "$name")
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086 # one pid a word
  kill -TERM $pids 2>/dev/null || true
  for pid in $pids; do
    for ((i = 0; i < 50; i++)); do
      running "$pid" || continue 2
      sleep 0.1
    done
    say "$name (pid $pid) ignored SIGTERM for 5 s; killing it"
    kill -KILL "$pid" 2>/dev/null || true
    sleep 0.2
    ! running "$pid" || die "$name (pid $pid) is still running; $root left in place"
  done
}

# When slurmd died with jobs running, their slurmstepd processes live on.
# They are this cluster's if their environment names its slurm.conf.
stop_orphan_steps() {
  local pid sid
  for pid in $(pgrep -x slurmstepd || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "SLURM_CONF=$conf" || continue
    say "stopping '$(ps -o args= -p "$pid")' (pid $pid), a job step left by a dead slurmd"
    # The step and the job it runs have a session of their own.
    sid=$(ps -o sid= -p "$pid" | tr -d ' ')
    if [ -n "$sid" ] && [ "$sid" -gt 1 ] && [ "$sid" != "$(ps -o sid= -p $$ | tr -d ' ')" ]; then
      pkill -KILL -s "$sid" || true
    fi
    kill -KILL "$pid" 2>/dev/null || true
  done
}

tear_down() {
  local name
  if [ ! -e "$root" ]; then
    note "nothing at $root"
    return 0
  fi
  if [ ! -e "$root/$marker" ]; then
    if [ ! -d "$root" ] || [ -n "$(ls -A "$root")" ]; then
      die "$root was not made by scripts/slurm_cluster.sh up; leaving it alone"
    fi
    rmdir "$root"
    note "removed the empty folder $root"
    return 0
  fi
  cancel_jobs
  for name in "${daemons[@]}"; do
    stop_daemon "$name"
  done
  stop_orphan_steps
  rm -rf "$root"
  note "stopped the cluster and removed $root"
}

# ---- check ------------------------------------------------------------------

# Writes the two job scripts: each array task puts its index into
# out/task_INDEX, the dependent job lists those files into out/all.
write_jobs() {
  mkdir -p "$root/out"
  cat >"$root/out/task.sh" <<EOF
#!/bin/sh
echo "\$SLURM_ARRAY_TASK_ID" >"$root/out/task_\$SLURM_ARRAY_TASK_ID"
EOF
  cat >"$root/out/gather.sh" <<EOF
#!/bin/sh
cd "$root/out" && for f in task_*; do echo "\$f \$(cat "\$f")"; done >all
EOF
}

submit() {
  local id
  id=$(sbatch --parsable --chdir="$root/out" --output="$root/out/slurm-%j.out" "$@") ||
    die "sbatch $* failed"
  echo "${id%%;*}"
}

# True when none of the jobs is waiting or running; fails the check when
# the dependency can no longer be met.
jobs_done() {
  local states
  states=$(squeue -h -j "$1" -o '%i %T %r' 2>&1) || die "squeue failed: $states"
  if grep -q DependencyNeverSatisfied <<<"$states"; then
    finished_ok "${1%%,*}" 4
    die "the dependent job never started although the array completed"
  fi
  ! grep -qE 'PENDING|RUNNING|COMPLETING|CONFIGURING|SUSPENDED' <<<"$states"
}

# Fails the check unless job ID ran COUNT tasks (one per array task) that
# all completed with exit code 0, naming the tasks that did not.
finished_ok() {
  local id=$1 count=$2 records ok others
  records=$(scontrol -o show job "$id" 2>&1) || die "scontrol cannot show job $id: $records"
  ok=$(grep -c 'JobState=COMPLETED .*ExitCode=0:0' <<<"$records" || true)
  [ "$ok" -ne "$count" ] || return 0
  others=$(grep -v 'JobState=COMPLETED .*ExitCode=0:0' <<<"$records" |
    grep -oE 'ArrayTaskId=[^ ]+|JobState=[A-Z_]+|ExitCode=[0-9:]+' | tr '\n' ' ' || true)
  die "job $id: $ok of $count tasks completed with exit code 0; others: ${others% }"
}

run_check() {
  local array dep start=$SECONDS expected
  write_jobs
  array=$(submit --array=0-3 "$root/out/task.sh")
  dep=$(submit --dependency="afterok:$array" "$root/out/gather.sh")
  wait_for jobs_done "$array,$dep" ||
    die "jobs not done after $timeout s: $(squeue -h -o '%i %T %r' | tr '\n' ';')"
  finished_ok "$array" 4
  finished_ok "$dep" 1
  expected=$(printf 'task_%s %s\n' 0 0 1 1 2 2 3 3)
  [ "$(cat "$root/out/all" 2>/dev/null)" = "$expected" ] ||
    die "$root/out/all is not the four tasks' indexes: '$(tr '\n' ';' <"$root/out/all" 2>/dev/null)'"
  say "job array and dependent job done in $((SECONDS - start)) s"
}

# ---- main -------------------------------------------------------------------

# Removes an install guard left by an interrupted install and, for `check`,
# tears the cluster down whatever happened.
on_exit() {
  local status=$?
  remove_guard
  if [ -n "$tear_down_on_exit" ]; then
    tear_down_on_exit=
    tear_down
  fi
  exit "$status"
}

[ $# -eq 2 ] || usage
command=$1
case $command in up | down | check) ;; *) usage ;; esac
set_paths "$2"
check_ports
trap on_exit EXIT
trap 'die "interrupted by SIGINT"' INT
trap 'die "interrupted by SIGTERM"' TERM
case $command in
  up)
    claim_root
    # A failed start leaves nothing running behind it.
    quiet=1 tear_down_on_exit=1
    bring_up
    tear_down_on_exit=
    echo "export SLURM_CONF=$conf"
    ;;
  down) tear_down ;;
  check)
    claim_root
    quiet=1 tear_down_on_exit=1
    bring_up
    run_check
    tear_down_on_exit=
    tear_down
    echo "$prog: check passed"
    ;;
esac
