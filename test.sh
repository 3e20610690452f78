#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless: SDL's
# offscreen video driver on Mesa's llvmpipe, and the dummy audio driver).
# Then the browser tests (scripts/web_test.sh: the show's page built with
# Emscripten and played in headless Chromium against the desktop program),
# and the sanitizer build (build-asan/), which runs every test and the
# whole show once more under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the test that met it.
# Arguments go to both ctest runs (for example -R Tweaks); with arguments
# the browser tests are left out.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
(cd "$LUMIVANE_BUILD" && ctest --output-on-failure -j"$(nproc)" "$@")
if [ $# -eq 0 ]; then
  "$LUMIVANE_ROOT/scripts/web_test.sh"
fi
source "$LUMIVANE_ROOT/scripts/sanitize.sh"
cd "$LUMIVANE_ASAN_BUILD"
ctest --output-on-failure -j"$(nproc)" "$@"
