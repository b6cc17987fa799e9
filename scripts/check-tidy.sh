#!/usr/bin/env bash
# Runs the checked-in .clang-tidy over every source file of src, tests, bench and tools, with
# the build's compile commands; any finding fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
run-clang-tidy -p "$build_dir" -j "$(nproc)" -quiet "^$top/(src|tests|bench|tools)/"
