#!/usr/bin/env bash
# Builds the affixment-file reader's fuzz target with clang and runs it for a bounded time
# (default 60 s) from the seed corpus in fuzz/corpus. Fails on a crash, a hang or a leak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build"
# New inputs go to a scratch corpus in the build folder; the seeds stay as they are.
mkdir -p "$build/corpus"
"$build/affixment_reader_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -dict=fuzz/affixment.dict -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus" fuzz/corpus
