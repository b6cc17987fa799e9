#!/usr/bin/env bash
# Runs a command inside a private network namespace with only loopback up, so that nothing it
# does can send a packet beyond this machine.
set -euo pipefail
if [ "$(id -u)" -eq 0 ]; then
    exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
elif unshare -rn true 2>/dev/null; then
    exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
else
    exec sudo unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
