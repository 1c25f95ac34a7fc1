#!/usr/bin/env bash
# Builds the engine and runs the example host on the sample scene.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target example_host
./build/default/testing/example_host
