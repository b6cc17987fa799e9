#!/usr/bin/env bash
# Starts the built keypad under Xvfb with a small window manager, photographs the screen after
# it has faded in, writes the picture to the given PNG file and ends the keypad. Extra arguments
# are a command run (with the keypad's window id in $WINDOW) before the picture is taken, for
# opening other windows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
picture=$1
shift
xvfb-run -a -s '-screen 0 1000x640x24' sh -c '
    build_dir=$1 picture=$2
    shift 2
    openbox >/dev/null 2>&1 &
    sleep 1
    "$build_dir/src/app/talvero" &
    app=$!
    sleep 2
    if [ $# -gt 0 ]; then "$@"; fi
    "$build_dir/tools/screen-grab" "$picture" 1500
    kill $app' sh "$build_dir" "$picture" "$@"
