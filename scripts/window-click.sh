#!/usr/bin/env bash
# Mouse actions on a Talvero window at a point given in its template's units, scaled to the
# window's real size (which follows the dialog font). Used under Xvfb for the pictures.
#   window-click.sh NAME WIDTH_UNITS HEIGHT_UNITS X Y [click|down|up]
set -euo pipefail
name=$1 width_units=$2 height_units=$3 x=$4 y=$5 action=${6:-click}
window=$(xdotool search --sync --onlyvisible --name "^$name\$" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH * x / width_units)) $((HEIGHT * y / height_units))
case "$action" in
    click) xdotool click 1 ;;
    down) xdotool mousedown 1 ;;
    up) xdotool mouseup 1 ;;
esac
