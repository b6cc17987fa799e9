#!/usr/bin/env bash
# The site's scale run, by hand (as root; about SECONDS + 30 s): 30 desks and 200 virtual
# cameras, each host a network namespace of its own on one bridge, with static ARP, none of them
# linked to this machine's own network or to anything beyond it. Random intents for SECONDS
# (600 unless given), then the figures: intent -> wire latency through the broker and the site
# beside a keypad that owns its line, the memory of the site and the broker over the run, no
# camera with two holders, none left moving. See docs/performance.md.
#
#   scripts/site-scale-run.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Inside a private network namespace of its own, so that nothing here can reach out whatever
# goes wrong; the hosts' namespaces below are linked only to one another.
if [ -z "${TALVERO_SCALE_INSIDE:-}" ]; then
    TALVERO_SCALE_INSIDE=1 exec "$top/scripts/in-private-network.sh" "$0" "$@"
fi
seconds=${1:-600}
build=${TALVERO_BUILD_DIR:-$top/build}
bench=$build/bench/bench_site_scale
run=$(mktemp -d /tmp/talvero-scale.XXXXXX)
net=10.77.1
hosts=(site direct desk0 desk1 desk2 cam0 cam1 cam2 cam3 cam4 cam5 cam6 cam7 cam8 cam9)
declare -A ip=([site]=$net.2 [direct]=$net.40 [desk0]=$net.30 [desk1]=$net.31 [desk2]=$net.32)
for h in 0 1 2 3 4 5 6 7 8 9; do ip[cam$h]=$net.$((10 + h)); done
per_host=20
pids=()

cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    for h in "${hosts[@]}"; do ip netns del "tvs-$h" 2>/dev/null || true; done
    ip netns del tvs-hub 2>/dev/null || true
}
trap cleanup EXIT
# Run in the background, the process keeps the subshell's id: $! is the program itself.
in_ns() { local h=$1; shift; exec ip netns exec "tvs-$h" "$@"; }

# The hosts: a bridge in a namespace of its own, a veth from each host to it.
ip netns add tvs-hub
ip -n tvs-hub link add br0 type bridge
ip -n tvs-hub link set br0 up
ip -n tvs-hub link set lo up
n=0
for h in "${hosts[@]}"; do
    ip netns add "tvs-$h"
    ip link add "tvs$n" netns "tvs-$h" type veth peer name "p$n" netns tvs-hub
    ip -n "tvs-$h" link set "tvs$n" name eth0
    ip -n "tvs-$h" addr add "${ip[$h]}/24" dev eth0
    ip -n "tvs-$h" link set eth0 up
    ip -n "tvs-$h" link set lo up
    ip -n tvs-hub link set "p$n" master br0 up
    n=$((n + 1))
done
# Static ARP: every host knows every other's address, so no broadcast is needed under load.
for h in "${hosts[@]}"; do
    mac=$(ip -n "tvs-$h" -o link show eth0 | sed -n 's/.*link\/ether \([0-9a-f:]*\).*/\1/p')
    for other in "${hosts[@]}"; do
        [ "$other" = "$h" ] || ip -n "tvs-$other" neigh replace "${ip[$h]}" lladdr "$mac" dev eth0 nud permanent
    done
done

# The broker and the site, on the site's host.
cat >"$run/mosquitto.conf" <<EOF
listener 1883 ${ip[site]}
listener 1883 127.0.0.1
allow_anonymous true
persistence false
set_tcp_nodelay true
max_queued_messages 10000
user $(id -un)
EOF
{
    echo "[Settings]"
    echo "IPMask=255.255.255.0"; echo "IPPort=6001"; echo "BaudRate=2400"; echo "Protocol=0"
    echo "ComPort=1"; echo "FlagCom=0"; echo "FlagLan=0"; echo "Hue=255"; echo "Left=0"; echo "Top=0"
    for s in "" 2 3 4 5 6 7 8; do echo "IPAddress$s=127.0.0.1"; echo "StringNum$s="; done
    echo "[Cameras]"
    for camera in $(seq 1 200); do
        h=$(((camera - 1) / per_host)); a=$(((camera - 1) % per_host + 1))
        echo "$camera=pelco-d udp ${ip[cam$h]}:6000 address $a"
    done
    echo "[Site]"; echo "Broker=mqtt://127.0.0.1:1883"; echo "Name=scale"; echo "State=$run/state"
    echo "[Desks]"
    for d in 0 1 2 3 4; do echo "d0-$d=2"; done
} >"$run/site.conf"

in_ns site mosquitto -c "$run/mosquitto.conf" >"$run/broker.log" 2>&1 &
broker=$!; pids+=("$broker")
sleep 1
in_ns site mosquitto_sub -h 127.0.0.1 -q 1 -v -t 'talvero/scale/#' >"$run/record.log" 2>/dev/null &
pids+=("$!")
in_ns site "$build/src/site/talvero-site" --settings "$run/site.conf" >"$run/site.log" 2>&1 &
site=$!; pids+=("$site")

# The cameras, twenty a host (the first host also the direct keypad's, address 21), each host's
# frames watched as they arrive.
for h in 0 1 2 3 4 5 6 7 8 9; do
    addresses=1-$per_host
    [ "$h" = 0 ] && addresses=1-21
    in_ns "cam$h" "$build/src/camera/talvero-camera" --udp-listen "${ip[cam$h]}:6000" --protocol d \
        --headless --report 1000 --addresses "$addresses" >"$run/camera$h.log" 2>/dev/null &
    pids+=("$!")
    in_ns "cam$h" "$bench" watch --port 6000 --seconds $((seconds + 15)) --log "$run/watch$h.log" &
    pids+=("$!")
done
sleep 2

# Thirty desks on three hosts, and the keypad that owns its line to camera 21 of the first host.
desk_pids=()
for d in 0 1 2; do
    in_ns "desk$d" "$bench" desks --broker "mqtt://${ip[site]}:1883" --site scale --desks 10 \
        --prefix "d$d-" --cameras 200 --seconds "$seconds" --seed $((d + 1)) \
        --log "$run/desks$d.log" >"$run/desks$d.out" 2>&1 &
    desk_pids+=("$!"); pids+=("$!")
done
in_ns direct "$bench" direct --host "${ip[cam0]}" --port 6000 --address 21 --seconds "$seconds" \
    --log "$run/direct.log" >"$run/direct.out" 2>&1 &
desk_pids+=("$!"); pids+=("$!")

# The memory of the site and the broker every ten seconds.
echo "seconds site_kb broker_kb" >"$run/memory.log"
start=$(date +%s)
while kill -0 "${desk_pids[0]}" 2>/dev/null; do
    echo "$(($(date +%s) - start)) $(ps -o rss= -p "$site") $(ps -o rss= -p "$broker")" >>"$run/memory.log"
    sleep 10
done
for pid in "${desk_pids[@]}"; do wait "$pid" || true; done
# The cameras' last reports come a second after the desks' releases.
sleep 3

echo "run folder: $run"
awk 'NR == 2 {s0 = $2; b0 = $3} NR > 1 {if ($2 > sm) sm = $2; if ($3 > bm) bm = $3; s = $2; b = $3}
     END {printf "memory (kB), first / last / highest: site %d / %d / %d, broker %d / %d / %d\n",
          s0, s, sm, b0, b, bm}' "$run/memory.log"
watch_logs=(); desk_logs=(); camera_logs=()
for h in 0 1 2 3 4 5 6 7 8 9; do watch_logs+=(--watch-log "$run/watch$h.log"); camera_logs+=(--camera-log "$run/camera$h.log"); done
for d in 0 1 2; do desk_logs+=(--desks-log "$run/desks$d.log"); done
"$bench" analyse --per-host $per_host --first-host "${ip[cam0]}" --direct-host "${ip[cam0]}" \
    --direct-address 21 --direct-log "$run/direct.log" --record "$run/record.log" \
    "${watch_logs[@]}" "${desk_logs[@]}" "${camera_logs[@]}"
