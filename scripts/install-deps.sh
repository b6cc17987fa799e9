#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are not installed yet.
# Safe to run again: with everything present it touches nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
while read -r package; do
    case "$package" in '' | '#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done <"$here/packages.txt"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
if [ ${#missing[@]} -ne 0 ]; then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages the tests drive the program with, and the Companion module's, as each
# folder's lock file pins them (again when the lock file changed).
if ! command -v npm >/dev/null; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi
for clients in "$here/../tests/onvif/clients" "$here/../tests/tally/clients" \
    "$here/../integrations/companion"; do
    if [ ! -f "$clients/node_modules/.package-lock.json" ] ||
        [ "$clients/package-lock.json" -nt "$clients/node_modules/.package-lock.json" ]; then
        npm ci --prefix "$clients" --no-audit --no-fund --loglevel=error
    fi
done
