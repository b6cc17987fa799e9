#!/usr/bin/env bash
# Installs what is missing, builds and starts Talvero.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
exec "$build_dir/src/cli/talvero-cli" --help
