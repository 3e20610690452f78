#!/usr/bin/env bash
# The browser tests: builds the show's page (scripts/web.sh, with the desktop
# build it needs), installs what drives the browser (Debian's Chromium, and
# playwright-core from npm into a cache folder outside the checkout), then
# runs tests/web/browser_test.js, which serves the page on 127.0.0.1, plays it
# in headless Chromium and compares it with the desktop program. Prints one
# line per check and "N passed, N failed"; fails when any check failed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/web.sh"

# playwright-core's version is pinned: a newer one may want a newer browser,
# and from 1.50 on it needs Node 20, where Debian 12's is 18.
playwright_version=1.49.1
for tool in chromium:chromium npm:npm; do
  command -v "${tool%%:*}" >/dev/null && continue
  echo "Installing: ${tool#*:}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${tool#*:}"
done
node_dir=${XDG_CACHE_HOME:-$HOME/.cache}/lumivane/node/playwright-core-$playwright_version
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ]; then
  echo "web_test: installing playwright-core $playwright_version into $node_dir"
  rm -rf "$node_dir.tmp"
  mkdir -p "$node_dir.tmp"
  npm install --prefix "$node_dir.tmp" --no-audit --no-fund --loglevel=error "playwright-core@$playwright_version" >&2
  rm -rf "$node_dir"
  mv "$node_dir.tmp" "$node_dir"
fi

# emcc's Node settings (web.sh) are not the browser driver's.
unset NODE_OPTIONS
LUMIVANE_NODE_MODULES=$node_dir/node_modules
# scripts/web_bench.sh sources this for the build and the driver only.
[ -z "${LUMIVANE_WEB_DRIVER_ONLY:-}" ] || return 0
NODE_PATH="$LUMIVANE_NODE_MODULES" node "$LUMIVANE_ROOT/tests/web/browser_test.js" \
  --page "$LUMIVANE_WEB_PAGE" --desktop "$LUMIVANE_BUILD/lumivane" --texts "$LUMIVANE_ROOT" \
  --out "$LUMIVANE_WEB_BUILD/browser-test"
