#!/usr/bin/env bash
# A capture cut into segments and joined again is the capture in one piece:
# the same frames byte for byte, the same frames.csv and the same audio.wav,
# for three segments whose joins fall between frames of a passage that moves
# (the scroller and its music). Then the join refuses segments with a gap, in
# the wrong order or given twice, in one line each.
#
# Usage: segments_join.sh LUMIVANE
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$(dirname "$0")/.." # the repository: the show's laser.txt and scroller.txt
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
span=(--size 160x90 --fps 30 --from 74 --to 76)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$program" --capture "$work/whole" "${span[@]}" 2>/dev/null
for k in 0 1 2; do "$program" --capture "$work/part$k" "${span[@]}" --segment "$k/3" 2>/dev/null; done
"$program" --join "$work/joined" "$work/part0" "$work/part1" "$work/part2"

whole=$(cd "$work/whole" && ls | sort)
[ "$whole" = "$(cd "$work/joined" && ls | sort)" ] || fail "the joined folder holds other files than the whole capture"
for f in $whole; do cmp -s "$work/whole/$f" "$work/joined/$f" || fail "$f differs from the whole capture's"; done
echo "$(echo "$whole" | grep -c png) frames compared"
for k in 0 1 2; do
  [ "$(ls "$work/part$k" | grep -c png)" -gt 0 ] || fail "segment $k holds no frame"
done

# Bad joins: each is refused with one line, and names the folder at fault.
expect_refused() {
  local what=$1 shown
  shift
  if shown=$("$program" --join "$work/bad" "$@" 2>&1); then
    fail "$what: joined"
  elif [ "$(echo "$shown" | wc -l)" -ne 1 ] || [[ $shown != lumivane:* ]]; then
    fail "$what: said '$shown'"
  else
    echo "refused, $what: $shown"
  fi
}
expect_refused "a gap" "$work/part0" "$work/part2"
expect_refused "out of order" "$work/part1" "$work/part0" "$work/part2"
expect_refused "a segment twice" "$work/part0" "$work/part0"
expect_refused "not a capture" "$work/part0" "$work"
rm "$work/part1/frame_000030.png"
expect_refused "a frame missing" "$work/part0" "$work/part1" "$work/part2"

[ $failures -eq 0 ] || exit 1
echo "the joined segments are the whole capture"
