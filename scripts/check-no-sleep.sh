#!/usr/bin/env bash
# Fails when anything in src/ sleeps outside the pause interface (src/core/timing/pause.cpp):
# a sleep on the window's thread freezes the keypad, so every wait goes through Pause, whose
# window form (EventLoopPause::After) never blocks.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
if git grep -nE 'sleep_for|sleep_until|msleep|usleep|nanosleep|QThread::sleep|qSleep|[^a-zA-Z_]sleep\(' \
    -- 'src/*.cpp' 'src/*.h' ':!src/core/timing/pause.cpp'; then
    echo "sleeps outside src/core/timing/pause.cpp (above): wait through Pause instead" >&2
    exit 1
fi
