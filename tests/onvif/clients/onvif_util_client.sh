#!/usr/bin/env bash
# Debian's onvif-util (onvif-tools, over libonvif) as an independent client of the virtual ONVIF
# camera: it finds the camera by WS-Discovery, logs in with WS-Security on a camera whose clock is
# an hour off (it reads the offset as ours does) and lists the camera's profiles. onvif-util
# 1.4.4 has no PTZ commands; the npm client covers those. Run under with_loopback_multicast.sh:
#   onvif_util_client.sh PATH/TO/talvero-camera PORT
set -euo pipefail
camera_program=$1
port=$2
log=$(mktemp)
trap 'kill "$camera" 2>/dev/null || true; rm -f "$log"' EXIT
"$camera_program" --protocol onvif --http-listen "127.0.0.1:$port" --user operator \
    --password s3cret --quirk clock-off 3600 --headless --report 5000 >/dev/null 2>"$log" &
camera=$!
for _ in $(seq 100); do
    grep -q listening "$log" && break
    sleep 0.05
done

fail() {
    echo "onvif-util: $1" >&2
    echo "$2" >&2
    exit 1
}
found=$(timeout 20 onvif-util -a 2>&1 || true)
grep -q '127.0.0.1 (Talvero camera virtual-dome)' <<<"$found" || fail "discovery did not find the camera" "$found"
session=$(printf 'get time\nget profiles\nquit\n' | timeout 20 onvif-util -u operator -p s3cret 127.0.0.1 2>&1 || true)
for expected in 'successfully connected to host' 'Time Offset: 3600 seconds' 'Token 1: profile_ptz'; do
    grep -q "$expected" <<<"$session" || fail "no \"$expected\"" "$session"
done
echo "onvif-util found the camera, logged in an hour off and read its profiles"
