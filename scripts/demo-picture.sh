#!/usr/bin/env bash
# Runs the demonstration (the keypad driving its virtual cameras) under Xvfb with a small window
# manager, works a few keys as an operator would (pan right for a second, zoom in, store a
# preset, turn away, go back to the preset; then camera 5, a VISCA camera, turned right), and
# writes a picture of the keypad beside the cameras' views to the given PNG file. Nothing leaves
# the machine: the demo's links are a pseudo-terminal and loopback.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
picture=$1
xvfb-run -a -s '-screen 0 1160x900x24' sh -c '
    top=$1 build_dir=$2 picture=$3
    keypad() { "$top/scripts/window-click.sh" Talvero 123 164 "$@"; }
    # The extended window is its 91 units of template and the 74 of the preset names beside it.
    extended() { "$top/scripts/window-click.sh" "Дополнительно" 165 154 "$@"; }
    openbox >/dev/null 2>&1 &
    sleep 1
    "$build_dir/src/app/talvero" --demo &
    app=$!
    sleep 2
    keypad 99 119 down; sleep 1; keypad 99 119 up        # Right, held for a second
    keypad 51 60 down; sleep 0.8; keypad 51 60 up        # TELE
    keypad 119 77                                        # ">": the extended functions
    sleep 1
    extended 52 87; extended 74 140                      # preset 2, "Записать"
    keypad 45 119 down; sleep 1.5; keypad 45 119 up      # Left, away from it
    extended 16 140                                      # "Вып.": back to preset 2
    sleep 2
    keypad 60 159                                        # the keypad takes the keys again
    for step in 1 2 3 4; do xdotool key ctrl+Right; sleep 0.2; done   # camera 5, VISCA over IP
    xdotool keydown Right; sleep 1; xdotool keyup Right  # turned right for a second
    sleep 1.5
    "$build_dir/tools/screen-grab" "$picture" 300
    kill $app' sh "$top" "$build_dir" "$picture"
