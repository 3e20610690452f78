#!/usr/bin/env bash
# Builds the libraries Lumivane links (zlib, minizip, libpng, libogg, libvorbis,
# FreeType, SDL2, Assimp and KissFFT) for WebAssembly with Emscripten, from Debian 12's
# source packages, into a cache folder outside the checkout.
#
# Usage: scripts/web_libs.sh
#   The last line on stdout is the prefix folder; progress goes to stderr.
#   Run as root, it first installs the Debian packages it needs (like setup.sh).
#
# The prefix holds:
#   include/            headers (FreeType's under include/freetype2)
#   lib/                static libraries, with their pkg-config and CMake files
#   flags.txt           extra link flags, on one line, that every program linking
#                       these needs: -fexceptions (Assimp is built with it and
#                       reports malformed files by throwing) and
#                       -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@.../sdl-js-functions.txt,
#                       the JS helpers SDL's audio calls at run time
#   lumivane-web.cmake  include() it from a build configured with emcmake; it sets
#                       LUMIVANE_WEB_PREFIX, LUMIVANE_WEB_INCLUDE_DIRS,
#                       LUMIVANE_WEB_LIBRARIES (full paths, in link order),
#                       LUMIVANE_WEB_COMPILE_OPTIONS, LUMIVANE_WEB_LINK_OPTIONS and
#                       the INTERFACE target lumivane_web_libs carrying all of them
#
# Where: ${LUMIVANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivane/web-libs}/KEY,
# KEY being a short hash of this script, any files under scripts/web/ and the
# first line of `emcc --version`. Changing any of them builds a new folder; an
# unchanged recipe reuses the existing one at once. A build runs in KEY.tmp and
# is renamed to KEY only once every library is in, so an interrupted or failed
# build never leaves a folder that a later run would trust (the next build
# deletes the leftover KEY.tmp; until then it holds the logs).
#
# Sources come from the machine's Debian archive (the `deb` entries of its APT
# setup but the security suite, as `deb-src`) through an APT configuration of our own under the cache
# root, so the machine's APT lists and settings are left alone. Emscripten's
# -sUSE_* ports are not used: they download at build time.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self="$here/$(basename "${BASH_SOURCE[0]}")"

die() { echo "web_libs: $*" >&2; exit 1; }
say() { echo "web_libs: $*" >&2; }

[ $# -eq 0 ] || die "takes no arguments (usage: scripts/web_libs.sh; see the comment at its top)"

# --- Tools -------------------------------------------------------------------

packages=(
  emscripten cmake make pkg-config patch xz-utils bzip2 dpkg-dev
  # Assimp's Debian sources use these header-only libraries from the system.
  libutfcpp-dev libstb-dev
)
installed=" $(dpkg-query -W -f='${db:Status-Abbrev}${Package} ' "${packages[@]}" 2>/dev/null || true) "
missing=()
for p in "${packages[@]}"; do
  [[ $installed == *" ii $p "* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] || die "missing Debian packages: ${missing[*]} (run as root, or apt-get install them)"
  say "installing: ${missing[*]}"
  apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# emcc runs JS tools with node. The machine's node may not be Debian's, so it is
# pointed at Debian's JS modules (acorn, for the JS optimizer); and emcc 3.1.6's
# generated code misbehaves under newer Node's built-in fetch (configure checks
# then report that C programs cannot run), so that is switched off.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS=--no-experimental-fetch

# --- Cache lookup ------------------------------------------------------------

root=${LUMIVANE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumivane/web-libs}
mkdir -p "$root" || die "cannot create the cache folder $root"

# `emcc --version` takes over half a second (it starts Python), so its first
# line is remembered in the cache root along with the identity of the emcc file
# (path, inode, size, time), which an upgrade of Emscripten replaces.
emcc_path=$(command -v emcc) || die "emcc not found in PATH"
emcc_id=$(stat -L -c '%n %i %s %Y' "$emcc_path")
emcc_version=
if [ -f "$root/emcc-version" ] && [ "$(head -n 1 "$root/emcc-version")" = "$emcc_id" ]; then
  emcc_version=$(sed -n 2p "$root/emcc-version")
fi
if [ -z "$emcc_version" ]; then
  emcc_version=$(emcc --version) || die "emcc --version failed"
  emcc_version=${emcc_version%%$'\n'*}
  printf '%s\n%s\n' "$emcc_id" "$emcc_version" >"$root/emcc-version.$$"
  mv "$root/emcc-version.$$" "$root/emcc-version"
fi
key=$({
  cat "$self"
  if [ -d "$here/web" ]; then
    find "$here/web" -type f -print0 | LC_ALL=C sort -z | xargs -0r cat
  fi
  echo "$emcc_version"
} | sha256sum | cut -c1-12)
prefix="$root/$key"

if [ -f "$prefix/lumivane-web.cmake" ]; then
  say "reusing $prefix"
  echo "$prefix"
  exit 0
fi

# One build at a time per cache root: builds share the APT folder and sources.
exec 9>"$root/.lock"
if ! flock -n 9; then
  say "waiting for another build in $root"
  flock 9
fi
if [ -f "$prefix/lumivane-web.cmake" ]; then # built while we waited
  say "reusing $prefix"
  echo "$prefix"
  exit 0
fi

# Holding the lock, any KEY.tmp folder is left over from a failed or
# interrupted build.
rm -rf "$root"/*.tmp
tmp="$root/$key.tmp"
stage="$tmp/prefix" # installed into; renamed to $prefix at the end
mkdir -p "$stage/include" "$stage/lib" "$tmp/src" "$tmp/build" "$tmp/logs"
jobs=$(nproc)
build_start=$SECONDS
say "building $prefix (several minutes on 2 cores; logs in $tmp/logs)"

# Runs one step with its output in logs/NAME.log; on failure shows the log's end
# and names the step.
step() {
  local name=$1 what=$2 fn=$3 start=$SECONDS rc
  set +e
  (set -e; "$fn") >"$tmp/logs/$name.log" 2>&1
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -n 30 "$tmp/logs/$name.log" >&2
    die "$name failed (log: $tmp/logs/$name.log)"
  fi
  say "$(printf '%-10s %-28s %4d s' "$name" "$what" $((SECONDS - start)))"
}

# --- Sources -----------------------------------------------------------------

# Debian source package for each library.
declare -A source_of=(
  [zlib]=zlib [libpng]=libpng1.6 [libogg]=libogg [libvorbis]=libvorbis
  [freetype]=freetype [sdl2]=libsdl2 [assimp]=assimp [kissfft]=kissfft
)

apt_dir="$root/apt"
downloads="$root/sources"

# Prints a deb-src line for each enabled `deb` entry of the machine's APT setup.
# Security suites are left out: their source pool is not reliably served by the
# archive mirrors this runs against, and their fixes reach the point releases.
machine_deb_src() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk '
      function flush(   n, m, i, j, u, s) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
          n = split(uris, u, /[ \t]+/); m = split(suites, s, /[ \t]+/)
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            if (u[i] != "" && s[j] != "" && s[j] !~ /-security$/)
              print "deb-src" opts " " u[i] " " s[j] " " comps
        }
        types = uris = suites = comps = enabled = opts = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      /^[ \t]/ { next }
      {
        field = tolower($0); sub(/:.*/, "", field)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        if (field == "types") types = value
        else if (field == "uris") uris = value
        else if (field == "suites") suites = value
        else if (field == "components") comps = value
        else if (field == "enabled") enabled = value
        else if (field == "signed-by" && value ~ /^\//) opts = " [signed-by=" value "]"
      }
      END { flush() }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^[ \t]*deb[ \t]/deb-src /p' "$f" | grep -v -- '-security[ \t]' || true
  done
}

fetch_sources() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$downloads"
  machine_deb_src >"$apt_dir/sources.list"
  cat "$apt_dir/sources.list"
  [ -s "$apt_dir/sources.list" ] || { echo "no Debian archive found in /etc/apt"; return 1; }
  {
    echo "Dir::Etc::SourceList \"$apt_dir/sources.list\";"
    echo "Dir::Etc::SourceParts \"$apt_dir/sources.list.d\";"
    echo "Dir::State::Lists \"$apt_dir/lists\";"
    echo "Dir::Cache \"$apt_dir/cache\";"
    # As root, apt would hand downloads to the _apt user, who cannot enter a
    # cache under /root.
    if [ "$(id -u)" -eq 0 ]; then echo 'APT::Sandbox::User "root";'; fi
  } >"$apt_dir/apt.conf"
  export APT_CONFIG="$apt_dir/apt.conf"
  apt-get update
  cd "$downloads"
  apt-get source --download-only "${source_of[@]}"
  # Records which .dsc apt chose for each library, as "NAME FILE.dsc" lines.
  # (Asked from an empty folder: apt leaves out files already present.)
  local name dsc
  for name in "${!source_of[@]}"; do
    dsc=$(cd "$tmp/src" && apt-get source --print-uris "${source_of[$name]}" | awk '$2 ~ /\.dsc$/ { print $2; exit }')
    if [ -z "$dsc" ] || [ ! -f "$dsc" ]; then
      echo "no .dsc downloaded for ${source_of[$name]}"
      return 1
    fi
    echo "$name $dsc"
  done >"$tmp/sources.txt"
}

step sources "from Debian's archive" fetch_sources
declare -A dsc_of version_of
while read -r name dsc; do
  dsc_of[$name]=$dsc
  dsc=${dsc#*_}
  version_of[$name]=${dsc%.dsc}
done <"$tmp/sources.txt"

# Unpacks a library's Debian source, with Debian's patches applied, into
# src/NAME and enters it.
unpack() {
  dpkg-source -x "$downloads/${dsc_of[$1]}" "$tmp/src/$1"
  cd "$tmp/src/$1"
}

# --- Libraries ---------------------------------------------------------------

cmake_build() { # SOURCE_DIR BUILD_DIR CMAKE_ARGS...
  local src=$1 bld=$2
  shift 2
  emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" "$@"
  cmake --build "$bld" -j"$jobs"
  cmake --install "$bld"
}

zlib_args=(-DZLIB_LIBRARY="$stage/lib/libz.a" -DZLIB_INCLUDE_DIR="$stage/include")

build_zlib() {
  # zlib's CMake files need parts Debian's tarball leaves out; its configure works.
  unpack zlib
  emconfigure ./configure --static --prefix="$stage"
  emmake make -j"$jobs" install
}

build_minizip() {
  # What Debian ships as libminizip: zlib's contrib/minizip, compiled directly.
  local dir="$tmp/src/zlib/contrib/minizip" v f
  cd "$dir"
  for f in ioapi mztools unzip zip; do
    emcc -O2 -Werror=implicit-function-declaration -DIOAPI_NO_64 -I. -I"$stage/include" \
      -c "$f.c" -o "$tmp/build/minizip-$f.o"
  done
  emar rcs "$stage/lib/libminizip.a" "$tmp/build"/minizip-*.o
  mkdir -p "$stage/include/minizip" "$stage/lib/pkgconfig"
  cp crypt.h ioapi.h mztools.h unzip.h zip.h "$stage/include/minizip/"
  v=$(sed -n 's/^AC_INIT(\[minizip\], \[\([^]]*\)\].*/\1/p' configure.ac)
  cat >"$stage/lib/pkgconfig/minizip.pc" <<EOF
prefix=$stage
libdir=\${prefix}/lib
includedir=\${prefix}/include/minizip

Name: minizip
Description: Minizip zip file manipulation library
Version: ${v:-1.2.13}
Libs: -L\${libdir} -lminizip
Libs.private: -lz
Cflags: -I\${includedir}
EOF
}

build_libpng() {
  unpack libpng
  cmake_build "$tmp/src/libpng" "$tmp/build/libpng" "${zlib_args[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

build_libogg() {
  # libogg's CMake files fail on Debian's tree; its configure works.
  unpack libogg
  emconfigure ./configure --disable-shared --prefix="$stage"
  emmake make -j"$jobs" install
}

build_libvorbis() {
  unpack libvorbis
  cmake_build "$tmp/src/libvorbis" "$tmp/build/libvorbis" -DBUILD_SHARED_LIBS=OFF \
    -DOGG_INCLUDE_DIR="$stage/include" -DOGG_LIBRARY="$stage/lib/libogg.a"
}

build_freetype() {
  unpack freetype
  cmake_build "$tmp/src/freetype" "$tmp/build/freetype" "${zlib_args[@]}" \
    -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2() {
  # SDL's CMake configure spends minutes on compiler checks, each one an emcc
  # run. SDL ships a fixed configuration for Emscripten
  # (include/SDL_config_emscripten.h, which SDL_config.h picks), so the library
  # is compiled straight from its sources: the core, and of each subsystem the
  # generic files plus the Emscripten, dummy and generic backends that
  # configuration names. Backends it does not name compile to nothing.
  unpack sdl2
  local dirs=(
    . atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events
    file filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten
    loadso/dlopen locale locale/emscripten main/dummy misc misc/emscripten
    power power/emscripten render render/opengles2 render/software sensor
    sensor/dummy stdlib thread thread/generic timer timer/unix video video/dummy
    video/emscripten video/yuv2rgb
  )
  local d obj="$tmp/build/sdl2"
  mkdir -p "$obj"
  for d in "${dirs[@]}"; do ls src/"$d"/*.c; done >"$obj/sources.txt"
  # One object per source, named after its path (several folders share names).
  xargs -P"$jobs" -I{} sh -c 'emcc -O2 -w -Iinclude -c "$1" -o "$2/$(echo "$1" | tr / _).o"' _ {} "$obj" \
    <"$obj/sources.txt"
  emar rcs "$stage/lib/libSDL2.a" "$obj"/*.o
  mkdir -p "$stage/include/SDL2"
  cp include/*.h "$stage/include/SDL2/"
}

build_assimp() {
  local src="$tmp/src/assimp" inc="$tmp/build/assimp-include"
  unpack assimp
  # Debian links Assimp to its packaged Draco; the .x importer needs no Draco.
  patch -d "$src" -R -p1 <"$src/debian/patches/use-system-libdraco.patch"
  # Debian's sources take utf8cpp and stb from the system (<utf8.h>,
  # <stb/stb_image.h>). Only those folders are made visible: the rest of
  # /usr/include is native and must stay out of an Emscripten build.
  mkdir -p "$inc"
  ln -s /usr/include/stb "$inc/stb"
  local flags="-fexceptions -I$inc -I/usr/include/utf8cpp"
  EM_PKG_CONFIG_PATH="$stage/lib/pkgconfig" cmake_build "$src" "$tmp/build/assimp" "${zlib_args[@]}" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DBUILD_SHARED_LIBS=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF \
    -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF -DASSIMP_BUILD_X_IMPORTER=ON \
    -DASSIMP_NO_EXPORT=ON -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF \
    -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_INSTALL_PDB=OFF
}

build_kissfft() {
  # The float FFT the spectrum uses, as Debian's libkissfft-float: two files.
  unpack kissfft
  local f
  for f in kiss_fft kiss_fftr; do
    emcc -O2 -Werror=implicit-function-declaration -Dkiss_fft_scalar=float -c "$f.c" -o "$tmp/build/kissfft-$f.o"
  done
  emar rcs "$stage/lib/libkissfft-float.a" "$tmp/build"/kissfft-*.o
  mkdir -p "$stage/include/kissfft"
  cp kiss_fft.h kiss_fftr.h "$stage/include/kissfft/"
}

step zlib "${version_of[zlib]}" build_zlib
step minizip "zlib ${version_of[zlib]} contrib" build_minizip
step libpng "${version_of[libpng]}" build_libpng
step libogg "${version_of[libogg]}" build_libogg
step libvorbis "${version_of[libvorbis]}" build_libvorbis
step freetype "${version_of[freetype]}" build_freetype
step sdl2 "${version_of[sdl2]}" build_sdl2
step assimp "${version_of[assimp]}" build_assimp
step kissfft "${version_of[kissfft]}" build_kissfft

# --- Link description --------------------------------------------------------

# In link order: each library before the ones it uses.
libraries=(assimp minizip freetype png16 vorbisfile vorbisenc vorbis ogg SDL2 kissfft-float z)
# SDL's audio calls these JS helpers, which emcc leaves out unless asked. They
# are named in a file (emcc's -sSETTING=@FILE) because their '$' gets mangled on
# the way through CMake's link rules.
js_functions_file=sdl-js-functions.txt
link_flags="-fexceptions -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@$prefix/$js_functions_file"

describe() {
  local l
  for l in "${libraries[@]}"; do
    [ -f "$stage/lib/lib$l.a" ] || { echo "lib$l.a was not installed"; return 1; }
  done
  # shellcheck disable=SC2016 # the names start with '$'
  printf '%s\n' '$autoResumeAudioContext' '$dynCall' >"$stage/$js_functions_file"
  echo "$link_flags" >"$stage/flags.txt"
  local lib_lines=
  for l in "${libraries[@]}"; do lib_lines+="  \"\${LUMIVANE_WEB_PREFIX}/lib/lib$l.a\""$'\n'; done
  cat >"$stage/lumivane-web.cmake" <<EOF
# Lumivane's WebAssembly libraries, built by scripts/web_libs.sh with
# $emcc_version.
# include() this from a CMake build configured with emcmake, then link the
# target lumivane_web_libs, or use the variables below.
get_filename_component(LUMIVANE_WEB_PREFIX "\${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)
set(LUMIVANE_WEB_INCLUDE_DIRS "\${LUMIVANE_WEB_PREFIX}/include" "\${LUMIVANE_WEB_PREFIX}/include/freetype2")
# In link order.
set(LUMIVANE_WEB_LIBRARIES
$lib_lines)
# Assimp reports malformed files by throwing, so exceptions must be enabled;
# KissFFT's scalar is float, as in Debian's libkissfft-float.
set(LUMIVANE_WEB_COMPILE_OPTIONS -fexceptions -Dkiss_fft_scalar=float)
# SDL's audio needs the JS helpers listed in the file, which emcc otherwise leaves out.
set(LUMIVANE_WEB_LINK_OPTIONS -fexceptions
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@\${LUMIVANE_WEB_PREFIX}/$js_functions_file")
# Lets find_package() and find_library() see the prefix under the Emscripten
# toolchain, ahead of the sysroot (whose SDL2 package would pull in -sUSE_SDL=2).
list(PREPEND CMAKE_FIND_ROOT_PATH "\${LUMIVANE_WEB_PREFIX}")
if(NOT TARGET lumivane_web_libs)
  add_library(lumivane_web_libs INTERFACE)
  target_include_directories(lumivane_web_libs INTERFACE \${LUMIVANE_WEB_INCLUDE_DIRS})
  target_link_libraries(lumivane_web_libs INTERFACE \${LUMIVANE_WEB_LIBRARIES})
  target_compile_options(lumivane_web_libs INTERFACE \${LUMIVANE_WEB_COMPILE_OPTIONS})
  target_link_options(lumivane_web_libs INTERFACE \${LUMIVANE_WEB_LINK_OPTIONS})
endif()
EOF
  # The pkg-config, CMake and sdl2-config files name the staging folder; point
  # them at the final one.
  { grep -rlIF "$stage" "$stage" || true; } | while read -r f; do
    STAGE="$stage" FINAL="$prefix" perl -pi -e 's/\Q$ENV{STAGE}\E/$ENV{FINAL}/g' "$f"
  done
  rm -rf "$stage/share/man" "$stage/share/doc"
}
step prefix "flags.txt, lumivane-web.cmake" describe

mv "$stage" "$prefix"
rm -rf "$tmp"
say "done in $(( (SECONDS - build_start) / 60 )) min $(( (SECONDS - build_start) % 60 )) s"
echo "$prefix"
