#!/usr/bin/env bash
# Runs the demonstration under Xvfb with a small window manager, names three presets of camera 1
# through the remote control (the demo's own, on loopback), stores them with the camera turned
# and zoomed between them so each picture is another view, recalls the second, opens the preset
# window from the keypad's context menu and the extended window beside the keypad, and writes a
# picture of them to the given PNG file. Nothing leaves the machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
picture=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
xvfb-run -a -s '-screen 0 1160x760x24' bash -c '
    top=$1 build_dir=$2 picture=$3 out=$4
    openbox >/dev/null 2>&1 &
    sleep 1
    "$build_dir/src/app/talvero" --demo >"$out" &
    app=$!
    sleep 3
    read -r _ _ api _ token <"$out"
    port=${api#http://127.0.0.1:}; port=${port%%/*}
    # One request to the remote control, over bash'"'"'s own TCP: METHOD PATH BODY.
    request() {
        exec 3<>"/dev/tcp/127.0.0.1/$port"
        printf "%s /api/v1/%s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nAuthorization: Bearer %s\r\nContent-Type: application/json\r\nContent-Length: %s\r\nConnection: close\r\n\r\n%s" \
            "$1" "$2" "$port" "$token" "${#3}" "$3" >&3
        cat <&3 >/dev/null
        exec 3<&-
    }
    request PUT cameras/1/presets "{\"presets\": [{\"number\": 1, \"name\": \"Altar\"}, {\"number\": 2, \"name\": \"Pulpit wide\"}, {\"number\": 3, \"name\": \"Choir\"}]}"
    request POST preset "{\"camera\": 1, \"number\": 1, \"action\": \"store\"}"; sleep 0.5
    request POST move "{\"camera\": 1, \"motion\": \"right\", \"duration_ms\": 800, \"speed\": 100}"; sleep 1.3
    request POST preset "{\"camera\": 1, \"number\": 2, \"action\": \"store\"}"; sleep 0.5
    request POST move "{\"camera\": 1, \"motion\": \"zoom-tele\", \"duration_ms\": 1200, \"speed\": 100}"; sleep 1.5
    request POST move "{\"camera\": 1, \"motion\": \"down\", \"duration_ms\": 500, \"speed\": 100}"; sleep 1
    request POST preset "{\"camera\": 1, \"number\": 3, \"action\": \"store\"}"; sleep 0.5
    request POST preset "{\"camera\": 1, \"number\": 2, \"action\": \"recall\"}"; sleep 2
    w=$(xdotool search --sync --onlyvisible --name "^Talvero\$" | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xdotool mousemove --window "$w" $((WIDTH / 2)) $((HEIGHT - 10)) click 3
    sleep 0.7
    xdotool key Down Return                              # "Presets…", the first entry
    sleep 1
    xdotool windowmove "$(xdotool search --sync --onlyvisible --name "^Presets\$" | head -n 1)" 40 330
    "$top/scripts/window-click.sh" Talvero 123 164 119 77    # ">": the extended window
    sleep 1.5
    "$build_dir/tools/screen-grab" "$picture" 300
    kill $app' bash "$top" "$build_dir" "$picture" "$out"
