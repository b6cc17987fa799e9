#!/usr/bin/env bash
# Installs the Companion module's npm packages (package-lock.json) when they are not there yet,
# for its tests. npm comes with Node.js from some sources; where it does not (Debian's nodejs),
# Debian's npm package is installed first. Needs the registry: run it before the tests, outside
# their private network namespace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -d "$here/node_modules/@companion-module/base" ] && [ -d "$here/node_modules/ws" ]; then
    exit 0
fi
if ! command -v npm >/dev/null; then
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        as_root=(sudo)
    fi
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi
cd "$here"
npm ci --no-audit --no-fund --loglevel=error
