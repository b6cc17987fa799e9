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

XDG_CONFIG_HOME="$config" "$top/scripts/photograph.sh" "$top/docs/keypad.png"
echo "Wrote $top/docs/keypad.png"
