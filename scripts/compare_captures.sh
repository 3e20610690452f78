#!/usr/bin/env bash
# Captures the whole show twice, with two programs or one program with two
# sets of options, and compares the frames pixel for pixel: what a change
# meant to be invisible must pass, and what a deliberate one changes, and by
# how much. By default 320x180 and every 15th frame at 60 a second.
#
#   scripts/compare_captures.sh "build/lumivane" "build/lumivane --no-shortcuts"
#   scripts/compare_captures.sh --size 640x360 --every 30 "old/lumivane" "build/lumivane"
#
# Prints one line per frame that differs (pixels that differ, the largest
# difference of a channel, in levels of 255) and a summary; exits 1 when any
# frame differs. Extra options after the size and step go to both captures
# (for example --from 160 --to 200).
set -euo pipefail
size=320x180
every=15
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --every) every=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
first=$1
second=$2
shift 2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both captures run in one folder each, with the repository's texts.
for side in a b; do
  mkdir -p "$work/$side"
  cp "$root/laser.txt" "$root/scroller.txt" "$work/$side/"
done
capture() {
  local side=$1 command=$2
  shift 2
  read -r -a program <<<"$command"
  program[0]=$(realpath "${program[0]}")
  echo "compare_captures: $command ($size, every $every)" >&2
  (cd "$work/$side" && SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy \
    "${program[@]}" --capture frames --size "$size" --every "$every" "$@" >/dev/null)
}
capture a "$first" "$@"
capture b "$second" "$@"

python3 - "$work/a/frames" "$work/b/frames" <<'EOF'
import os, subprocess, sys

def pixels(path):
    """The frame's width and RGB bytes, decoded by ffmpeg (which captures need anyway)."""
    width = int.from_bytes(open(path, "rb").read()[16:20], "big")  # from the PNG's header
    rgb = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    return width, rgb

first, second = sys.argv[1], sys.argv[2]
names = sorted(n for n in os.listdir(first) if n.endswith(".png"))
others = sorted(n for n in os.listdir(second) if n.endswith(".png"))
if names != others:
    sys.exit(f"the captures differ in their frames: {len(names)} against {len(others)}")
differing = 0
for name in names:
    if open(os.path.join(first, name), "rb").read() == open(os.path.join(second, name), "rb").read():
        continue
    width, rgb_a = pixels(os.path.join(first, name))
    _, rgb_b = pixels(os.path.join(second, name))
    if len(rgb_a) != len(rgb_b):
        sys.exit(f"{name}: the frames differ in size")
    count = worst = 0
    stride = width * 3
    for row in range(0, len(rgb_a), stride):
        ra, rb = rgb_a[row:row + stride], rgb_b[row:row + stride]
        if ra == rb:
            continue
        for i in range(0, stride, 3):
            d = max(abs(ra[i] - rb[i]), abs(ra[i + 1] - rb[i + 1]), abs(ra[i + 2] - rb[i + 2]))
            if d:
                count += 1
                worst = max(worst, d)
    if count:
        differing += 1
        print(f"{name}: {count} pixels differ, by up to {worst}")
print(f"{len(names) - differing} of {len(names)} frames identical")
sys.exit(1 if differing else 0)
EOF
