#!/usr/bin/env bash
# Runs bench_real_x (the talvero program under Xvfb, worked through XTest) inside a private
# network namespace with only loopback up, on a 24-bit screen of its own; arguments go to the
# bench (see docs/performance.md). Build it first: scripts/build.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
exec "$top/scripts/in-private-network.sh" \
    xvfb-run -a -s '-screen 0 1280x1024x24' "$build_dir/bench/bench_real_x" "$@"
