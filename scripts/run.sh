#!/usr/bin/env bash
# Installs what is missing, builds and starts the Talvero keypad. On a machine without a
# display it starts it under Xvfb instead, says so, and writes a picture of the window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$build_dir/src/app/talvero"
fi

picture=$build_dir/talvero-screenshot.png
echo "No display found: starting Talvero under xvfb-run; a picture of the window goes to $picture"
"$top/scripts/photograph.sh" "$picture"
echo "Wrote $picture"
