#!/usr/bin/env bash
# The capture through Slurm, for real: a throw-away single-node cluster from
# Debian's packages (scripts/slurm_cluster.sh, everything in one temporary
# folder), a short low-resolution span captured in four segments through
# scripts/cluster_capture.sh, and the joined result compared with the same
# span captured in one piece. The cluster goes down afterwards, also when the
# test fails. A machine that cannot run the daemons fails the test, saying why.
#
# Usage: cluster_capture.sh LUMIVANE
set -euo pipefail
program=$(realpath "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/lumivane-cluster-XXXXXX)
chmod 755 "$work" # munged wants every folder above its own open to all
cluster=$work/slurm
cleanup() {
  "$repo/scripts/slurm_cluster.sh" down "$cluster" >/dev/null 2>&1 || echo "the cluster in $cluster did not go down cleanly"
  rm -rf "$work"
}
trap cleanup EXIT
span=(--size 160x90 --fps 30 --from 74 --to 76)

if ! up=$("$repo/scripts/slurm_cluster.sh" up "$cluster"); then
  echo "FAIL: no Slurm cluster could be brought up on this machine (the line above says why)"
  exit 1
fi
eval "$(echo "$up" | tail -n 1)"

submitted=$("$repo/scripts/cluster_capture.sh" --out "$work/out" --segments 4 --program "$program" "${span[@]}")
echo "$submitted"
read -r -a jobs <<<"$(echo "$submitted" | sed -n 's/^jobs: //p')"
[ ${#jobs[@]} -eq 2 ] || { echo "FAIL: cluster_capture.sh named no jobs"; exit 1; }

# Meanwhile the same span in one piece, on this machine.
(cd "$repo" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program" --capture "$work/whole" "${span[@]}" 2>/dev/null)

deadline=$((SECONDS + 300))
while [ -n "$(squeue -h -j "${jobs[0]},${jobs[1]}" 2>/dev/null)" ]; do
  [ $SECONDS -lt $deadline ] || { echo "FAIL: the jobs did not finish within 300 s"; squeue; exit 1; }
  sleep 1
done
state=$(scontrol show job "${jobs[1]}" | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')
if [ "$state" != COMPLETED ]; then
  echo "FAIL: the join job ended $state"
  tail -n 5 "$work/out/logs/"*.log
  exit 1
fi
cat "$work/out/logs/join.log"

failures=0
whole=$(cd "$work/whole" && ls | sort)
[ "$whole" = "$(cd "$work/out/capture" && ls | sort)" ] || { echo "FAIL: the joined capture holds other files"; failures=1; }
for f in $whole; do
  cmp -s "$work/whole/$f" "$work/out/capture/$f" || { echo "FAIL: $f differs"; failures=1; }
done
for k in 0 1 2 3; do
  [ -n "$(ls "$work/out/segments/$k" | grep png)" ] || { echo "FAIL: segment $k wrote no frame"; failures=1; }
done
[ $failures -eq 0 ] || exit 1
echo "$(echo "$whole" | grep -c png) frames and the sound captured through Slurm in 4 segments equal the capture in one piece"
