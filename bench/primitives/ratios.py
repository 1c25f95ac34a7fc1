#!/usr/bin/env python3
"""Ratios of a primitives_bench JSON result: the dispatched build against its class-0 build,
against OpenCV (time of OpenCV / time of ours: above 1 means ours is faster) and, for the
element-wise routines, against a plain copy of the same image (time of ours / time of copy).
Usage: primitives_bench --benchmark_repetitions=3 --benchmark_out=r.json; ratios.py r.json"""
import json
import sys

COPY_OF = {"Add16Scaled0": "Copy16", "Add16Scaled1": "Copy16", "Sub16Scaled0": "Copy16",
           "Abs16": "Copy16", "CompareConst16": "Copy16", "Set16": "Copy16", "And8": "Copy8"}


def main(path):
    times = {}
    for b in json.load(open(path))["benchmarks"]:
        # With repetitions, only the medians count.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        routine, impl, width, height = b["run_name"].split("/")[:4]
        times[(routine, impl, f"{width}x{height}")] = b["real_time"]
    routines = sorted({k[0] for k in times if k[1] == "dispatched"})
    sizes = []
    for k in times:
        if k[2] not in sizes:
            sizes.append(k[2])
    print(f"{'routine':24} {'size':>10} {'ns':>10} {'class0/ours':>11} {'opencv/ours':>11} "
          f"{'ours/copy':>9}")
    for routine in routines:
        for size in sizes:
            ours = times.get((routine, "dispatched", size))
            if ours is None:
                continue
            cells = [f"{ours:10.0f}"]
            for other in ("class0", "opencv"):
                t = times.get((routine, other, size))
                cells.append(f"{t / ours:11.2f}" if t else f"{'-':>11}")
            copy = times.get((COPY_OF.get(routine), "memcpy", size))
            cells.append(f"{ours / copy:9.2f}" if copy else f"{'-':>9}")
            print(f"{routine:24} {size:>10} " + " ".join(cells))


if __name__ == "__main__":
    main(sys.argv[1])
