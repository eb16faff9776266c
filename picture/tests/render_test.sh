#!/usr/bin/env bash
# Renders pictures in headless Chromium, each at the size it states, and checks that the
# image has that size and is not blank:
#   render_test.sh <picture_query> <png_check or "none"> FILE.svg...
# Skips (status 77), saying why, where no headless Chromium or no PNG reader was built.
set -u
query=$1 check=$2
shift 2
browser=$(command -v chromium-headless-shell || command -v chromium || true)
if [ -z "$browser" ]; then
    echo "skipped: no headless Chromium (chromium-headless-shell or chromium) is installed"
    exit 77
fi
if [ "$check" = none ]; then
    echo "skipped: the build found no libpng to read the rendered images with"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags=(--disable-gpu --hide-scrollbars --force-device-scale-factor=1 --no-first-run
       --user-data-dir="$work/profile")
case $browser in *chromium) flags+=(--headless) ;; esac
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" = 0 ] && flags+=(--no-sandbox)

status=0
for svg in "$@"; do
    size=$("$query" "$svg" /*/@width /*/@height) || { echo "$svg is not XML"; status=1; continue; }
    width=$(sed -n 2p <<<"$size") height=$(sed -n 4p <<<"$size")
    png=$work/$(basename "$svg" .svg).png
    rm -f "$png"
    timeout 120 "$browser" "${flags[@]}" --window-size="$width,$height" --screenshot="$png" \
        "file://$(realpath "$svg")" >"$work/log" 2>&1
    if [ ! -s "$png" ] && grep -q "No usable sandbox" "$work/log"; then
        echo "skipped: Chromium's sandbox cannot run here (no user namespaces) and this is not root"
        exit 77
    fi
    if [ ! -s "$png" ]; then
        echo "$svg: Chromium made no image:"; tail -5 "$work/log"; status=1; continue
    fi
    "$check" "$png" "$width" "$height" || status=1
done
exit $status
