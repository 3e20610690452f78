#!/usr/bin/env bash
# The browser benchmark (not a test): frames a second of each scene in
# headless Chromium against the desktop program, both at 640 x 360.
# Builds what it needs as scripts/web_test.sh does; arguments go to
# tests/web/browser_bench.js (for example --seconds 10).
set -euo pipefail
LUMIVANE_WEB_DRIVER_ONLY=1 source "$(dirname "${BASH_SOURCE[0]}")/web_test.sh"
NODE_PATH="$LUMIVANE_NODE_MODULES" node "$LUMIVANE_ROOT/tests/web/browser_bench.js" \
  --page "$LUMIVANE_WEB_PAGE" --desktop "$LUMIVANE_BUILD/lumivane" --texts "$LUMIVANE_ROOT" "$@"
