#!/usr/bin/env bash
# Photographs the real windows under Xvfb (with a small window manager for the frame): the keypad,
# its extended window and its configuration dialog on settings that point at loopback only, in a
# temporary folder; and the demonstration, the keypad driving its virtual cameras.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
"$top/scripts/loopback-settings.sh" "$config"

# Clicks the keypad at a point given in its template's units (123 x 155 for the whole window),
# scaled to the window's real size, which follows the dialog font.
click() {
    cat <<SCRIPT
w=\$(xdotool search --sync --onlyvisible --name '^Talvero\$' | head -n 1)
eval \$(xdotool getwindowgeometry --shell \$w)
xdotool mousemove --window \$w \$((WIDTH * $1 / 123)) \$((HEIGHT * $2 / 155)) click 1
SCRIPT
}
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/keypad.png"
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/extended.png" \
    sh -c "$(click 119 77); sleep 1.5"
XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/configuration.png" \
    sh -c "$(click 101 15); sleep 1"
"$top/scripts/demo-picture.sh" "$top/docs/demo.png"
echo "Wrote docs/keypad.png, docs/extended.png, docs/configuration.png and docs/demo.png"
