#!/usr/bin/env bash
# Installs what is missing, builds, and plays the show: in a window when a
# display exists, otherwise captured to lumivane.mp4 with a progress bar.
# With --web it builds the show's page for the browser instead and serves it
# on 127.0.0.1 (port 8080, or LUMIVANE_WEB_PORT), printing the address.
set -euo pipefail
if [ "${1:-}" = "--web" ]; then
  shift
  source "$(dirname "$0")/scripts/web.sh"
  port=${LUMIVANE_WEB_PORT:-8080}
  echo "The show's page: http://127.0.0.1:$port/ (t=SECONDS opens it at a moment; Ctrl-C stops the server)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$LUMIVANE_WEB_PAGE" "$port"
fi
source "$(dirname "$0")/scripts/setup.sh"
cd "$LUMIVANE_ROOT"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$LUMIVANE_BUILD/lumivane" "$@"
fi
echo "No display found: capturing the show to lumivane.mp4"
exec "$LUMIVANE_BUILD/lumivane" --capture lumivane.mp4 "$@"
