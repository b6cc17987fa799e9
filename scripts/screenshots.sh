#!/usr/bin/env bash
# Photographs the real keypad window under Xvfb (with a small window manager for the frame) and
# writes docs/keypad.png. The settings point at loopback only, in a temporary folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
"$top/scripts/loopback-settings.sh" "$config"

photograph() {
    XDG_CONFIG_HOME="$config" xvfb-run -a -s '-screen 0 480x360x24' sh -c '
        openbox >/dev/null 2>&1 &
        sleep 1
        "$1/src/app/talvero" &
        app=$!
        "$1/tools/screen-grab" "$2" 3000
        kill $app' sh "$build_dir" "$1"
}

photograph "$top/docs/keypad.png"
echo "Wrote $top/docs/keypad.png"
