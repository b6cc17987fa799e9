#!/usr/bin/env bash
# Runs a command with multicast over loopback: lo takes multicast and 224.0.0.0/4 goes out on it,
# so that WS-Discovery probes reach the virtual cameras on this machine and nothing else. Only
# inside a private network namespace with loopback alone (scripts/in-private-network.sh): it
# refuses to touch a namespace with any other interface.
set -euo pipefail
interfaces=$(ip -o link show | wc -l)
if [ "$interfaces" -ne 1 ]; then
    echo "with_loopback_multicast.sh: run inside scripts/in-private-network.sh (found $interfaces interfaces)" >&2
    exit 1
fi
ip link set lo multicast on
ip route replace 224.0.0.0/4 dev lo
exec "$@"
