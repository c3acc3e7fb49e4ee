#!/bin/bash
# Compares the engine's speed with another commit's in one run: builds engine_bench of this tree
# and of COMMIT (in a worktree beside it) as Release, runs them turn about ROUNDS times, and prints
# each benchmark's median real time for both, their ratio, and this tree's median counters
# (vs_exact: time over the exact twin's; fallbacks: share of values the exact evaluation decided).
#
# Usage: scripts/bench-against.sh COMMIT [FILTER] [ROUNDS]
#   FILTER  a --benchmark_filter regular expression (default: all)
#   ROUNDS  turns of each program (default: 3)
set -euo pipefail
cd "$(dirname "$0")/.."

commit=${1:?usage: scripts/bench-against.sh COMMIT [FILTER] [ROUNDS]}
filter=${2:-.}
rounds=${3:-3}
base=$(git rev-parse --short "$commit")
tree=build-bench-against/$base
mkdir -p build-bench-against
if [[ ! -d $tree/src ]]; then
    git worktree add --detach "$tree/src" "$base" >/dev/null
fi
for dir in . "$tree/src"; do
    out=$([[ $dir == . ]] && echo build-bench || echo "$tree/build")
    cmake -S "$dir" -B "$out" -DCMAKE_BUILD_TYPE=Release -DVENNORA_TESTS=OFF >/dev/null
    cmake --build "$out" --target engine_bench -j"$(nproc)" >/dev/null
done

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for round in $(seq "$rounds"); do
    for side in base this; do
        program=$([[ $side == this ]] && echo build-bench || echo "$tree/build")/bench/engine_bench
        "$program" --benchmark_filter="$filter" --benchmark_format=json \
            >"$results/$side.$round.json" 2>/dev/null
        echo "round $round: $side done" >&2
    done
done

python3 - "$results" "$rounds" "$base" <<'PY'
import json, os, statistics, sys
folder, rounds, base = sys.argv[1], int(sys.argv[2]), sys.argv[3]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
def read(side):
    runs = {}
    for r in range(1, rounds + 1):
        for run in json.load(open(os.path.join(folder, f"{side}.{r}.json")))["benchmarks"]:
            runs.setdefault(run["name"], []).append(run)
    return runs
def median_ms(runs):
    return statistics.median(run["real_time"] * scale[run["time_unit"]] for run in runs)
this, before = read("this"), read("base")
print(f"{'benchmark':44} {base + ' ms':>11} {'this ms':>11} {'ratio':>7}  this tree's counters")
for name, runs in this.items():
    counters = []
    for key in ("vs_exact", "fallbacks"):
        values = [run[key] for run in runs if key in run]
        if values:
            counters.append(f"{key}={statistics.median(values):.3g}")
    old = f"{median_ms(before[name]):11.2f}" if name in before else f"{'-':>11}"
    ratio = f"{median_ms(runs) / median_ms(before[name]):7.3f}" if name in before else f"{'-':>7}"
    print(f"{name:44} {old} {median_ms(runs):11.2f} {ratio}  {' '.join(counters)}")
PY
