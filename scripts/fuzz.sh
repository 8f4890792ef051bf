#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, the "fuzz" preset) and runs each for a short fixed time:
# the stand-in back end's request readers, the terminal's record readers and its reader of
# polled lists, seeded from tests/fuzz/corpus and guided by the JSON dictionary
# tests/fuzz/json.dict.
#   scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
targets=(fuzz_sim_request fuzz_records fuzz_repeated_list)

echo "== fuzz build"
cmake --preset fuzz -DBRENVOX_PCH=OFF >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)"

for target in "${targets[@]}"; do
    echo "== fuzz ${target} (${seconds} s)"
    # Each run starts from its own corpus folder, kept between runs so coverage grows; findings
    # (crash-*, leak-*, timeout-*) land in build/fuzz/findings.
    corpus="build/fuzz/corpus/${target}"
    # Real answers and request bodies, so a short run starts deep in the readers instead of
    # spending its time finding out what JSON looks like. libFuzzer writes new inputs only to
    # the first folder: listed second, the checked-in seeds are read and never changed.
    seeds="tests/fuzz/corpus/${target}"
    mkdir -p "${corpus}" build/fuzz/findings
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build/fuzz/tests/fuzz/${target}" -max_total_time="${seconds}" -max_len=4096 \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -dict=tests/fuzz/json.dict \
        -artifact_prefix="build/fuzz/findings/${target}-" "${corpus}" "${seeds}"
done
