#!/usr/bin/env bash
# Builds the affixment-file reader's fuzz target with clang and runs it for a bounded time
# (default 60 s) from the seed corpus in fuzz/corpus. Fails on a crash, a hang, a leak or a
# failed check of what the reader accepts. The XML parser is built with the same
# instrumentation from Debian's source of the installed pugixml, fetched once into the build
# folder; where the archive cannot be reached, the system's library is linked instead.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz
mkdir -p "$build"
if ! pugixml_source=$(bash scripts/pugixml_source.sh "$build"); then
  echo "fuzz.sh: pugixml's source is out of reach; its parser runs uninstrumented" >&2
  pugixml_source=
fi
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++-14 -DPUGIXML_SOURCE="$pugixml_source" >/dev/null
cmake --build "$build"
# New inputs go to a scratch corpus in the build folder; the seeds stay as they are.
mkdir -p "$build/corpus"
"$build/affixment_reader_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -dict=fuzz/affixment.dict -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus" fuzz/corpus
