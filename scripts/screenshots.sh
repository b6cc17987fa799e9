#!/usr/bin/env bash
# Photographs the real windows under Xvfb (with a small window manager for the frame): the keypad,
# its extended window and its configuration dialog on settings that point at loopback only, in a
# temporary folder; the demonstration, the keypad driving its virtual cameras; and the preset
# window over the demo's pictures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
"$top/scripts/loopback-settings.sh" "$config"

# Clicks the keypad at a point given in its template's units (123 x 164 for the whole window),
# scaled to the window's real size, which follows the dialog font.
click() {
    cat <<SCRIPT
w=\$(xdotool search --sync --onlyvisible --name '^Talvero\$' | head -n 1)
eval \$(xdotool getwindowgeometry --shell \$w)
xdotool mousemove --window \$w \$((WIDTH * $1 / 123)) \$((HEIGHT * $2 / 164)) click 1
SCRIPT
}
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/keypad.png"
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/extended.png" \
    sh -c "$(click 119 77); sleep 1.5"
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/configuration.png" \
    sh -c "$(click 101 15); sleep 1"
# The Cameras window, from the last entry of the keypad's context menu, over rows on loopback.
cat >>"$config/Ostrevan/Talvero.conf" <<'ROWS'

[Cameras]
3=visca serial address 2 name Lectern
9=visca-ip udp 127.0.0.9:52381 name "Pulpit left"
10=visca udp 127.0.0.10:1259 address 1 poll off
11=visca tcp 127.0.0.11:5678 address 1 name "Choir loft"
12=pelco-d udp 127.0.0.12:6000 address 9
ROWS
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/cameras.png" sh -c '
w=$(xdotool search --sync --onlyvisible --name "^Talvero\$" | head -n 1)
eval $(xdotool getwindowgeometry --shell $w)
xdotool mousemove --window $w $((WIDTH / 2)) $((HEIGHT - 10)) click 3
sleep 0.7
xdotool key Up Return
sleep 1.5
xdotool windowmove $(xdotool search --sync --onlyvisible --name "^Cameras\$" | head -n 1) 200 60
sleep 0.5'
"$top/scripts/demo-picture.sh" "$top/docs/demo.png"
"$top/scripts/presets-picture.sh" "$top/docs/presets.png"
echo "Wrote docs/keypad.png, docs/extended.png, docs/configuration.png, docs/cameras.png," \
    "docs/demo.png and docs/presets.png"
