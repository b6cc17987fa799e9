#!/usr/bin/env bash
# Installs what is missing, builds and starts Talvero. By default it starts the demonstration:
# the keypad driving virtual cameras on this machine, with settings of its own for the run.
# With --real it starts the keypad on the operator's settings and links. On a machine without
# a display it runs the demonstration under Xvfb, works a few keys and writes a picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
mode=--demo
if [ "${1:-}" = "--real" ]; then
    mode=""
fi
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$build_dir/src/app/talvero" $mode
fi

if [ -z "$mode" ]; then
    picture=$build_dir/talvero-screenshot.png
    echo "No display found: starting the keypad under xvfb-run; a picture goes to $picture"
    "$top/scripts/photograph.sh" "$picture"
else
    picture=$build_dir/talvero-demo.png
    echo "No display found: running the demonstration under xvfb-run (pan right, zoom in, a"
    echo "preset stored and recalled); a picture of the keypad and the camera goes to $picture"
    "$top/scripts/demo-picture.sh" "$picture"
fi
echo "Wrote $picture"
