#!/usr/bin/env bash
# One suite of the browser tests: browser_test.sh <drell|assocmem|varnok|page> <site dir> <source root>
# Skipped (status 77), with the reason, when node, the npm packages or Chromium are missing.
set -u
suite=$1 site=$2 root=$3
skip() { echo "skipped: $*"; exit 77; }
command -v node >/dev/null || skip "no node (scripts/deps installs it)"
[ -d "$root/web/node_modules/puppeteer-core" ] ||
    skip "no puppeteer-core in web/node_modules (scripts/deps runs npm ci there)"
browser=${CHROMIUM:-}
if [ -z "$browser" ]; then
    for name in chromium-headless-shell chromium chromium-browser; do
        browser=$(command -v $name) && break
    done
fi
[ -n "$browser" ] || skip "no chromium-headless-shell (scripts/deps installs it)"
if [ ! -f "$site/index.html" ]; then
    command -v emcc >/dev/null || skip "no emscripten to build the site (scripts/deps installs it)"
    echo "no site in $site: classic-nets.web.build failed"
    exit 1
fi
CHROMIUM=$browser exec node "$root/web/tests/browser_test.mjs" "$suite" "$site" "$root"
