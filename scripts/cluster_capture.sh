#!/usr/bin/env bash
# Captures the show on a Slurm cluster: the span is cut into segments that a
# job array renders at once, one task per segment (lumivane --capture
# --segment K/N), and a job that waits for the whole array joins them
# (lumivane --join). Every node runs the installed program and writes into
# OUT, which every node must see (a shared folder). Prints where the capture
# will be and how to follow the jobs.
#
# Usage: scripts/cluster_capture.sh --out DIR [--mp4] [--segments N] [--size WxH] [--fps N]
#                                   [--from T] [--to T] [--program PATH] [-- SBATCH_OPTION...]
#
#   --out DIR        the shared folder: DIR/segments/K for the segments, DIR/capture for the
#                    joined capture (frames, frames.csv, audio.wav), DIR/logs for the jobs' output
#   --mp4            an .mp4 instead: DIR/capture.mp4, joined from DIR/segments/K/part.mp4
#   --segments N     how many tasks (default 4)
#   --size, --fps, --from, --to   as lumivane --capture takes them
#   --program PATH   the program on the nodes (default: lumivane, found in PATH there)
#   after --, options for sbatch (a partition, a time limit...)
#
# The show reads laser.txt and scroller.txt from the folder it runs in: DIR
# gets the installed copies (/usr/share/lumivane), or the repository's,
# unless it holds its own, and each task copies them into its folder.
set -euo pipefail
prog=cluster_capture
die() {
  echo "$prog: $*" >&2
  exit 2
}

out="" segments=4 program=lumivane mp4=""
capture_args=()
sbatch_args=()
while [ $# -gt 0 ]; do
  case $1 in
  --out) out=${2:-}; shift 2 || die "--out needs a folder" ;;
  --mp4) mp4=1; shift ;;
  --segments) segments=${2:-}; shift 2 || die "--segments needs a number" ;;
  --program) program=${2:-}; shift 2 || die "--program needs a path" ;;
  --size | --fps | --from | --to)
    [ $# -ge 2 ] || die "$1 needs a value"
    capture_args+=("$1" "$2")
    shift 2
    ;;
  --) shift; sbatch_args=("$@"); break ;;
  *) die "unknown option '$1' (see the comment at the top of scripts/cluster_capture.sh)" ;;
  esac
done
[ -n "$out" ] || die "--out DIR is needed: a folder every node sees"
[[ $segments =~ ^[0-9]+$ ]] && [ "$segments" -ge 1 ] && [ "$segments" -le 10000 ] ||
  die "--segments must be a number from 1 to 10000"
command -v sbatch >/dev/null || die "sbatch is not here: this machine is not a Slurm client"

mkdir -p "$out/segments" "$out/logs" || die "cannot make $out"
out=$(cd "$out" && pwd)
# The show's words, next to where the tasks run.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
for text in laser.txt scroller.txt; do
  [ -f "$out/$text" ] && continue
  if [ -f "/usr/share/lumivane/$text" ]; then
    cp "/usr/share/lumivane/$text" "$out/"
  elif [ -f "$here/$text" ]; then
    cp "$here/$text" "$out/"
  else
    die "no $text to put in $out (install the lumivane package, or put one there)"
  fi
done

# One task per segment. Each runs in its own folder, segments/K, which is
# also where it writes: the texts (and a tweaks.txt, if DIR has one) are
# copied in first, and the tweaks the program saves at its end go there, not
# into one file that every task would replace at the same moment.
printf -v quoted '%q ' "${capture_args[@]}"
task='k=$SLURM_ARRAY_TASK_ID; mkdir -p segments/$k && cp laser.txt scroller.txt segments/$k/ &&
{ [ ! -f tweaks.txt ] || cp tweaks.txt segments/$k/; } && cd segments/$k &&'
target=. result=capture part=""
if [ -n "$mp4" ]; then target=part.mp4 result=capture.mp4 part=/part.mp4; fi
task+=" exec $(printf '%q' "$program") --capture $target $quoted--segment \$k/$segments"
array=$(sbatch --parsable --job-name=lumivane-capture --array="0-$((segments - 1))" --chdir="$out" \
  --output="$out/logs/segment-%a.log" "${sbatch_args[@]}" --wrap="$task") ||
  die "sbatch refused the segments' job array"
array=${array%%;*}
folders=""
for ((k = 0; k < segments; k++)); do folders+="segments/$k$part "; done
join=$(sbatch --parsable --job-name=lumivane-join --dependency="afterok:$array" --kill-on-invalid-dep=yes \
  --chdir="$out" --output="$out/logs/join.log" "${sbatch_args[@]}" \
  --wrap="exec $(printf '%q' "$program") --join $result $folders") ||
  die "sbatch refused the join job (the array $array is queued: scancel $array)"
join=${join%%;*}

if [ -n "$mp4" ]; then
  echo "The capture will be $out/capture.mp4 once job $join has joined"
else
  echo "The capture will be in $out/capture (frames, frames.csv, audio.wav) once job $join has joined"
fi
echo "the $segments segments of job array $array. Follow them with:  squeue -j $array,$join"
echo "Logs: $out/logs/. To cancel: scancel $array $join"
echo "jobs: $array $join"
