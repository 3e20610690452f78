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
import os, struct, sys, zlib

def pixels(path):
    """The 8-bit RGB or RGBA rows of a PNG (as our captures write them)."""
    data = open(path, "rb").read()
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour not in (2, 6):
        sys.exit(f"{path}: only 8-bit RGB and RGBA pictures are compared")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1: row[i] = (row[i] + left) & 255
            elif kind == 2: row[i] = (row[i] + up) & 255
            elif kind == 3: row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                row[i] = (row[i] + pred) & 255
        rows.append(row)
        previous = row
    return width, bpp, rows

first, second = sys.argv[1], sys.argv[2]
names = sorted(n for n in os.listdir(first) if n.endswith(".png"))
others = sorted(n for n in os.listdir(second) if n.endswith(".png"))
if names != others:
    sys.exit(f"the captures differ in their frames: {len(names)} against {len(others)}")
differing = 0
for name in names:
    a = open(os.path.join(first, name), "rb").read()
    b = open(os.path.join(second, name), "rb").read()
    if a == b:
        continue
    width, bpp, rows_a = pixels(os.path.join(first, name))
    _, _, rows_b = pixels(os.path.join(second, name))
    count = worst = 0
    for ra, rb in zip(rows_a, rows_b):
        if ra == rb:
            continue
        for x in range(width):
            d = max(abs(ra[x * bpp + c] - rb[x * bpp + c]) for c in range(3))
            if d:
                count += 1
                worst = max(worst, d)
    if count:
        differing += 1
        print(f"{name}: {count} pixels differ, by up to {worst}")
print(f"{len(names) - differing} of {len(names)} frames identical")
sys.exit(1 if differing else 0)
EOF
