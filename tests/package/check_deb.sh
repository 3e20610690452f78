#!/usr/bin/env bash
# The Debian package, as a cluster node would install it: built from a build
# folder with CPack, then its file list and its control fields printed and
# checked. The program must sit in /usr/bin and run from the package's
# files; the show's texts and README come along; the dependencies are Debian
# runtime packages (no -dev package), among them what the program loads or
# runs by name; no file may name the build or source folder.
#
# Usage: check_deb.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: check_deb.sh BUILD_DIR SOURCE_DIR VERSION" >&2; exit 2; }
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) version=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
debs=("$out"/lumivane_*.deb)
[ -f "${debs[0]}" ] || { echo "FAIL: no lumivane_*.deb in $out"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

echo "--- contents"
dpkg-deb -c "$deb" | tee "$out/contents.txt"
for f in ./usr/bin/lumivane ./usr/share/lumivane/laser.txt ./usr/share/lumivane/scroller.txt \
  ./usr/share/doc/lumivane/README.md; do
  grep -q " $f\$" "$out/contents.txt" || fail "$f is not in the package"
done
grep -q '^-rwxr-xr-x .* \./usr/bin/lumivane$' "$out/contents.txt" || fail "/usr/bin/lumivane is not executable by all"

echo "--- control"
dpkg-deb -f "$deb" | tee "$out/control.txt"
[ "$(dpkg-deb -f "$deb" Package)" = lumivane ] || fail "the package is not named lumivane"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "the architecture is not this machine's"
depends=$(dpkg-deb -f "$deb" Depends)
# One name per dependency, alternatives and versions dropped.
names=$(echo "$depends" | tr ',' '\n' | sed 's/|.*//; s/(.*//; s/^ *//; s/ *$//' | sort -u)
for p in libsdl2-2.0-0 libassimp5 libvorbisfile3 libopenmpt0 libfreetype6 libpng16-16 libepoxy0 \
  libegl1 libegl-mesa0 libgl1-mesa-dri ffmpeg; do
  echo "$names" | grep -qx "$p" || fail "Depends lacks $p"
done
if echo "$names" | grep -q -- '-dev$'; then fail "Depends names a -dev package: $(echo "$names" | grep -- '-dev$' | tr '\n' ' ')"; fi
for p in $names; do
  apt-cache show "$p" >/dev/null 2>&1 || fail "Depends names $p, which Debian's archive here does not know"
done

echo "--- files"
dpkg-deb -x "$deb" "$out/root"
for dir in "$build" "$source"; do
  if grep -rlF "$dir" "$out/root" >"$out/paths.txt"; then
    fail "these files name $dir: $(tr '\n' ' ' <"$out/paths.txt")"
  fi
done
shown=$("$out/root/usr/bin/lumivane" --version) || fail "the packaged program does not run"
[ "$shown" = "lumivane $version" ] || fail "the packaged program says '$shown', not 'lumivane $version'"
echo "$shown"

[ $failures -eq 0 ] || exit 1
echo "the package is as it should be"
