#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting and runs every test inside a private
# network namespace, so that no test can send a packet beyond this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/check-format.sh"
"$top/scripts/check-no-sleep.sh"
"$top/scripts/build.sh"

# Two suites a processor: most of a suite's time is spent waiting (on sockets, timers, child
# programs), so twice as many as processors halve the run and still leave them room.
"$top/scripts/in-private-network.sh" ctest --test-dir "$build_dir" -j "$(($(nproc) * 2))" \
    --output-on-failure --timeout 300
