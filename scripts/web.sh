#!/usr/bin/env bash
# Builds the show's page for the browser into build-web/page/: the desktop
# build first (its generated art and music, and its embed tool), the
# libraries for WebAssembly (scripts/web_libs.sh, cached outside the
# checkout), then the show itself with Emscripten. Sourced by play.sh --web
# and the browser tests; sets LUMIVANE_WEB_PAGE to the page's folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

LUMIVANE_WEB_BUILD=${LUMIVANE_WEB_BUILD:-$LUMIVANE_ROOT/build-web}
web_libs=$("$LUMIVANE_ROOT/scripts/web_libs.sh" | tail -n 1)
# As in web_libs.sh: Debian's JS modules for emcc's tools, and no fetch in
# Node, which emcc 3.1.6's output trips over.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS=--no-experimental-fetch
emcmake cmake -S "$LUMIVANE_ROOT" -B "$LUMIVANE_WEB_BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DLUMIVANE_WEB_LIBS="$web_libs" -DLUMIVANE_PREBUILT="$LUMIVANE_BUILD" >/dev/null
cmake --build "$LUMIVANE_WEB_BUILD" -j"$(nproc)"
LUMIVANE_WEB_PAGE=$LUMIVANE_WEB_BUILD/page
