#!/usr/bin/env bash
# The main job: renders a sample road scene, runs the engine on it through the reference host
# and prints the per-lane results next to the ground truth of the scene.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target orvex_host road_render >/dev/null
bin=build/default/testing
out=build/default/demo
mkdir -p "$out"
echo "Rendering testing/scenes/demo.scene and running the engine on it ..."
"$bin/road_render" --config testing/scenes/demo.scene --out "$out/demo" --video - |
    "$bin/orvex_host" --scene "$out/demo.scene.xml" --truth "$out/demo.truth.csv" \
        --csv "$out/demo.csv"
echo "Engine rows: $out/demo.csv ($(($(wc -l <"$out/demo.csv") - 1)) rows);" \
    "ground truth: $out/demo.truth.csv; scene: $out/demo.scene.xml"
