#!/usr/bin/env bash
# A capture cut into segments and joined again is the capture in one piece:
# for folders the same frames byte for byte, the same frames.csv and the same
# audio.wav, for three segments whose joins fall between frames of a passage
# that moves (the scroller and its music); the join refuses segments with a
# gap, in the wrong order or given twice, in one line each. Then the same as
# .mp4 files.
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
expect_refused() { # WHAT OUT SEGMENT...
  local what=$1 shown
  shift
  if shown=$("$program" --join "$@" 2>&1); then
    fail "$what: joined"
  elif [ "$(echo "$shown" | wc -l)" -ne 1 ] || [[ $shown != lumivane:* ]]; then
    fail "$what: said '$shown'"
  else
    echo "refused, $what: $shown"
  fi
}
expect_refused "a gap" "$work/bad" "$work/part0" "$work/part2"
expect_refused "out of order" "$work/bad" "$work/part1" "$work/part0" "$work/part2"
expect_refused "a segment twice" "$work/bad" "$work/part0" "$work/part0"
expect_refused "not a capture" "$work/bad" "$work/part0" "$work"
rm "$work/part1/frame_000030.png"
expect_refused "a frame missing" "$work/bad" "$work/part0" "$work/part1" "$work/part2"

# The same as .mp4: three segments joined without encoding the picture
# again, against the span encoded in one piece. The sound is the same PCM
# encoded once in both, so it decodes to the same samples; the frames fall at
# the same times, as many and as long in all; the picture differs only as two
# encodings of the same frames do (a segment starts on a key frame).
"$program" --capture "$work/whole.mp4" "${span[@]}" 2>/dev/null
for k in 0 1 2; do "$program" --capture "$work/part$k.mp4" "${span[@]}" --segment "$k/3" 2>/dev/null; done
"$program" --join "$work/joined.mp4" "$work/part0.mp4" "$work/part1.mp4" "$work/part2.mp4"
probe() { ffprobe -v error -select_streams "$2" -show_entries "$3" -of csv=p=0 "$1"; }
for f in whole joined; do
  probe "$work/$f.mp4" v:0 packet=pts_time | sort -n >"$work/$f.times"
  ffmpeg -v error -i "$work/$f.mp4" -map 0:a -f s16le - | md5sum >"$work/$f.sound"
done
cmp -s "$work/whole.times" "$work/joined.times" || fail "the joined .mp4's frames fall at other times"
[ "$(wc -l <"$work/joined.times")" -eq 60 ] || fail "the joined .mp4 holds $(wc -l <"$work/joined.times") frames, not 60"
[ "$(probe "$work/joined.mp4" v:0 format=duration)" = "$(probe "$work/whole.mp4" v:0 format=duration)" ] ||
  fail "the joined .mp4 lasts $(probe "$work/joined.mp4" v:0 format=duration) s, the whole one $(probe "$work/whole.mp4" v:0 format=duration) s"
cmp -s "$work/whole.sound" "$work/joined.sound" || fail "the joined .mp4's sound decodes to other samples"
psnr=$(ffmpeg -v info -i "$work/whole.mp4" -i "$work/joined.mp4" -lavfi "[0:v][1:v]psnr" -f null - 2>&1 |
  sed -n 's/.*PSNR.* min:\([0-9.inf]*\).*/\1/p')
echo "the joined .mp4 against the whole one: the poorest frame at ${psnr:-?} dB PSNR"
[ "$psnr" = inf ] || awk -v p="${psnr:-0}" 'BEGIN { exit !(p >= 35) }' || fail "a joined frame is at $psnr dB PSNR (limit 35)"
expect_refused "an .mp4 gap" "$work/bad.mp4" "$work/part0.mp4" "$work/part2.mp4"
expect_refused "an .mp4 without its facts" "$work/bad.mp4" "$work/whole.mp4"

[ $failures -eq 0 ] || exit 1
echo "the joined segments are the whole capture"
