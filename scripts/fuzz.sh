#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for SECONDS (default 15) of one core's time from the checked-in seed corpus, in a
# private network namespace. The targets run side by side, as long as it takes them to have
# SECONDS of a core each (on 2 cores, eight targets of 15 s run for 60 s). New inputs go to a
# scratch folder; the checked-in corpus is not touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
targets=(address_lists frame_assembly load_settings cli_decode remote_request soap_reply tsl5_reader
    tsl31_reader)
"$top/scripts/install-deps.sh"
cd "$top"
[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
cmake --build build-fuzz

cores=$(nproc)
wall=$(((seconds * ${#targets[@]} + cores - 1) / cores))
if [ "$wall" -lt "$seconds" ]; then
    wall=$seconds
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "fuzzing ${#targets[@]} targets side by side for $wall s on $cores cores"
pids=()
for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target/corpus" "$scratch/$target/found"
    "$top/scripts/in-private-network.sh" "build-fuzz/tests/fuzz/fuzz_$target" \
        -max_total_time="$wall" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$scratch/$target/found/" \
        "$scratch/$target/corpus" "tests/fuzz/corpus/$target" >"$scratch/$target/log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    echo "fuzz_$target:"
    grep -E '^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' \
        "$scratch/$target/log" || true
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/$target/found")" ]; then
        echo "fuzz_$target failed (exit $status):"
        ls "$scratch/$target/found"
        tail -n 20 "$scratch/$target/log"
        failed=1
    fi
done
exit "$failed"
