#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting and runs every test inside a private
# network namespace, so that no test can send a packet beyond this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/check-format.sh"
"$top/scripts/build.sh"

isolated() {
    if [ "$(id -u)" -eq 0 ]; then
        unshare -n "$@"
    elif unshare -rn true 2>/dev/null; then
        unshare -rn "$@"
    else
        sudo unshare -n "$@"
    fi
}
isolated sh -c 'ip link set lo up && exec ctest --test-dir "$1" --output-on-failure --timeout 300' \
    sh "$build_dir"
