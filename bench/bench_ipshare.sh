#!/usr/bin/env bash
# The IP share against its fair floor (bench_ipshare's keptLineServer, a
# bare line server on SQLite's own interface that keeps its statements
# prepared as the share does): both run
# pinned to the same cores, their repetitions interleaved in a random order
# so that a machine whose speed drifts slows both alike. Prints each
# repetition's pair, both medians, the median of the pairs' ratios with
# their spread, and the load average before and after.
# Usage: bench/bench_ipshare.sh [REPETITIONS] [CORES]   (default 7, the last two cores)
set -euo pipefail
build="${HX_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
reps="${1:-7}"
n=$(nproc)
cores="${2:-$((n > 1 ? n - 2 : 0)),$((n - 1))}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
before=$(cut -d' ' -f1-3 /proc/loadavg)
taskset -c "$cores" "$build/bench/bench_ipshare" --benchmark_filter='^(keptLineServer|ipShareLine/0)/' \
  --benchmark_enable_random_interleaving=true --benchmark_repetitions="$reps" \
  --benchmark_format=json --benchmark_out="$work/out.json" --benchmark_out_format=json >/dev/null
after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$work/out.json" "$cores" "$before" "$after" <<'PY'
import json, statistics, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
times = {}
for b in runs:
    name = b["run_name"].split("/")[0]
    times.setdefault(name, {})[b.get("repetition_index", 0)] = b["real_time"]
ours, floor = times["ipShareLine"], times["keptLineServer"]
pairs = sorted(set(ours) & set(floor))
ratios = []
for k in pairs:
    r = ours[k] / floor[k]
    ratios.append(r)
    print(f"repetition {k}: ipShareLine {ours[k]:.1f} us, keptLineServer {floor[k]:.1f} us, ratio {r:.2f}")
print(f"median: ipShareLine {statistics.median(ours.values()):.1f} us, keptLineServer "
      f"{statistics.median(floor.values()):.1f} us; ratio {statistics.median(ratios):.2f} "
      f"(median of {len(ratios)} pairs, {min(ratios):.2f} to {max(ratios):.2f}); cores {sys.argv[2]}; "
      f"load average {sys.argv[3]} before, {sys.argv[4]} after")
PY
