#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for SECONDS (default 15) from the checked-in seed corpus, in a private network
# namespace. New inputs go to a scratch folder; the checked-in corpus is not touched.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
"$top/scripts/install-deps.sh"
cd "$top"
[ -f build-fuzz/build.ninja ] || cmake --preset fuzz
cmake --build build-fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in address_lists frame_assembly load_settings cli_decode remote_request soap_reply; do
    mkdir -p "$scratch/$target"
    echo "fuzz_$target: $seconds s"
    "$top/scripts/in-private-network.sh" "build-fuzz/tests/fuzz/fuzz_$target" \
        -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$scratch/" \
        "$scratch/$target" "tests/fuzz/corpus/$target" 2>&1 |
        grep -E '^(Done|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' || true
    if ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/oom-* "$scratch"/timeout-* >/dev/null 2>&1; then
        echo "fuzz_$target found a failing input:"
        ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/oom-* "$scratch"/timeout-* 2>/dev/null
        exit 1
    fi
done
