#!/usr/bin/env bash
# Runs the checked-in .clang-tidy over every source file of src, tests, bench and tools, with
# the build's compile commands; any finding fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
# The build's commands without its precompiled headers: clang cannot read GCC's, and a clang one
# would only add the declarations of every header in it to each file's checks (a tenth more
# time); each file is checked on the headers it includes itself, so a missing include fails here.
tidy_dir=$build_dir/tidy
mkdir -p "$tidy_dir"
sed -E 's# -Winvalid-pch -include [^ "]*/cmake_pch\.hxx##g' "$build_dir/compile_commands.json" \
    >"$tidy_dir/compile_commands.json"
run-clang-tidy -p "$tidy_dir" -j "$(nproc)" -quiet "^$top/(src|tests|bench|tools)/"
