#!/usr/bin/env bash
# The segments' benchmark (not a test): what cutting a capture into segments
# costs and gains on this machine, and the figures the scaling model in the
# README is made of. Prints one line per measurement and a summary.
#
#   1. the span (--from/--to) captured to one .mp4 in one piece;
#   2. the same in 2 and in 4 segments, all of them run at once here (as
#      nodes would, but sharing this machine's cores), then joined;
#   3. each segment's start: the wall time of a capture of two frames there
#      (starting the program, loading, reaching that time, one frame, the
#      encoder's start and end), and the join's wall time;
#   4. with --profile, the whole show at 1280x720 in sixteen slices, one after
#      the other, each slice's wall time: how the show's cost is spread over
#      its length, which decides where more machines stop helping.
#
# Usage: scripts/segment_bench.sh [--program PATH] [--size WxH] [--fps N]
#                                 [--from T] [--to T] [--work DIR] [--profile]
# Defaults: build/lumivane, 3840x2160, 60 fps, 60 to 120 s, a temporary folder.
set -euo pipefail
prog=segment_bench
die() {
  echo "$prog: $*" >&2
  exit 2
}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=$here/build/lumivane size=3840x2160 fps=60 from=60 to=120 work="" profile=""
while [ $# -gt 0 ]; do
  case $1 in
  --program) program=${2:-}; shift 2 || die "--program needs a path" ;;
  --size) size=${2:-}; shift 2 || die "--size needs WxH" ;;
  --fps) fps=${2:-}; shift 2 || die "--fps needs a number" ;;
  --from) from=${2:-}; shift 2 || die "--from needs seconds" ;;
  --to) to=${2:-}; shift 2 || die "--to needs seconds" ;;
  --work) work=${2:-}; shift 2 || die "--work needs a folder" ;;
  --profile) profile=1; shift ;;
  *) die "unknown option '$1' (see the comment at the top of scripts/segment_bench.sh)" ;;
  esac
done
[ -x "$program" ] || die "no program at $program (build it first: cmake --build build)"
if [ -z "$work" ]; then
  work=$(mktemp -d /tmp/lumivane-segment-bench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
export SDL_VIDEODRIVER=offscreen

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# A folder to run in: the program reads its texts from there and writes its
# tweaks there, so processes that run at once each get their own.
room() {
  mkdir -p "$1"
  cp "$here/laser.txt" "$here/scroller.txt" "$1/"
}

# capture NAME FOLDER ARGS...: one run of the program, its wall time in $elapsed.
capture() {
  local name=$1 dir=$2
  shift 2
  room "$dir"
  local t0
  t0=$(now)
  (cd "$dir" && "$program" "$@" >"$dir/out.log" 2>&1) ||
    die "$name failed: $(tail -1 "$dir/out.log")"
  elapsed=$(seconds "$t0" "$(now)")
}

# segments N: the span in N segments run at once, then joined.
segments() {
  local n=$1 k pids=() parts=() t0 t1
  t0=$(now)
  for ((k = 0; k < n; k++)); do
    room "$work/seg$n/$k"
    (cd "$work/seg$n/$k" && "$program" --size "$size" --fps "$fps" --from "$from" --to "$to" \
      --capture part.mp4 --segment "$k/$n" >out.log 2>&1) &
    pids+=($!)
    parts+=("$work/seg$n/$k/part.mp4")
  done
  for k in "${!pids[@]}"; do
    wait "${pids[$k]}" || die "segment $k/$n failed: $(tail -1 "$work/seg$n/$k/out.log")"
  done
  t1=$(now)
  "$program" --join "$work/seg$n/joined.mp4" "${parts[@]}" >"$work/seg$n/join.log" 2>&1 ||
    die "the join of $n segments failed: $(tail -1 "$work/seg$n/join.log")"
  segment_wall=$(seconds "$t0" "$t1") join_wall=$(seconds "$t1" "$(now)")
  echo "$n segments at once: $segment_wall s, the join $join_wall s"
}

echo "$prog: $size at $fps fps, $from to $to s, $(nproc) cores, $program"

capture "the one-piece capture" "$work/one" --size "$size" --fps "$fps" --from "$from" --to "$to" --capture one.mp4
one_piece=$elapsed
echo "one piece: $one_piece s"

segments 2
segments 4
join4=$join_wall

# Each start of the four segments (and the show's own start): two frames there.
frame=$(awk -v f="$fps" 'BEGIN { printf "%.6f", 1.5 / f }')
starts=()
for start in 0 $(awk -v a="$from" -v b="$to" 'BEGIN { for (k = 0; k < 4; k++) printf "%s ", a + (b - a) * k / 4 }'); do
  end=$(awk -v s="$start" -v f="$frame" 'BEGIN { printf "%.6f", s + f }')
  capture "two frames at $start s" "$work/start" --size "$size" --fps "$fps" --from "$start" --to "$end" --capture one.mp4
  starts+=("$elapsed")
  echo "two frames at $start s: $elapsed s"
done
[ -n "$profile" ] || exit 0

# How the show's cost is spread: sixteen slices at 1280x720, one after the
# other, less what starting a capture costs at that size.
slices=()
for ((k = 0; k < 16; k++)); do
  capture "slice $k/16" "$work/profile" --size 1280x720 --fps 60 --capture slice.mp4 --segment "$k/16"
  slices+=("$elapsed")
  echo "show slice $k/16 at 1280x720 60 fps: $elapsed s"
done
capture "the span at 1280x720" "$work/profile" --size 1280x720 --fps 60 --from "$from" --to "$to" --capture span.mp4
span720=$elapsed
echo "the span at 1280x720 60 fps: $span720 s"
capture "two frames at 1280x720" "$work/profile" --size 1280x720 --fps 60 --from 0 --to 0.025 --capture one.mp4
start720=$elapsed
echo "two frames at 1280x720: $start720 s"

# The model: the whole show at $size on N machines like this one, cut into N
# equal slices of time. A machine's part costs a start (the mean of the
# two-frame captures above) and its slices' drawing, which is the 1280x720
# profile scaled by what the span cost here at both sizes; the whole takes
# as long as its slowest part, and then the join, which grows with the
# show's length (scaled from the join of the span's four segments).
echo "model: the whole show at $size, $fps fps, on N machines of $(nproc) cores"
awk -v one="$one_piece" -v span720="$span720" -v start720="$start720" -v join4="$join4" \
  -v from="$from" -v to="$to" -v starts="${starts[*]}" -v slices="${slices[*]}" 'BEGIN {
  n = split(starts, s, " "); start = 0
  for (i = 1; i <= n; i++) start += s[i]
  start /= n
  k = (one - start) / (span720 - start720)
  split(slices, c, " ")
  for (j = 1; j <= 16; j++) { p[j] = c[j] - start720; if (p[j] < 0) p[j] = 0; total += p[j] }
  join = join4 * 223 / (to - from)
  printf "  start %.1f s, drawing at this size %.2f times the 1280x720 cost, join %.1f s\n", start, k, join
  printf "  %3s %10s %14s %10s\n", "N", "minutes", "slowest part", "speed-up"
  for (m = 1; m <= 16; m *= 2) {
    worst = 0
    for (i = 0; i < m; i++) {
      part = 0
      for (j = i * 16 / m + 1; j <= (i + 1) * 16 / m; j++) part += p[j]
      if (part > worst) worst = part
    }
    t = start + k * worst + (m > 1 ? join : 0)
    if (m == 1) t1 = t
    printf "  %3d %10.1f %13.0f%% %10.2f\n", m, t / 60, 100 * worst / total, t1 / t
  }
}'
