#!/usr/bin/env bash
# bench_datatext's data texts against their floor, a bare forward-only read
# of the same fields, each side in a process of its own, run in turn (ours,
# the floor, the floor, ours, …) PAIRS times so that a machine whose speed
# drifts slows both alike. Prints each pair (a pass's time; the process's
# peak resident memory, which both sides' items file of 100,000 rows adds to
# alike), both medians and the median of the pairs' ratios.
# Usage: bench/bench_datatext_pairs.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build="${1:-${HX_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}}"
pairs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
side() { # filter: "pass-ms peak-KB"
  local ms kb
  /usr/bin/time -f '%M' -o "$work/rss" env QT_QPA_PLATFORM=offscreen "$build/bench/bench_datatext" \
    --benchmark_filter="^$1\$" --benchmark_min_time=1 --benchmark_format=json >"$work/out.json" 2>/dev/null
  ms=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print("%.1f" % b["real_time"])' "$work/out.json")
  kb=$(tail -n 1 "$work/rss")
  echo "$ms $kb"
}
: >"$work/pairs"
for ((p = 1; p <= pairs; p++)); do
  if ((p % 2)); then ours=$(side DataTextsEvaluated); floor=$(side BareForwardOnly)
  else floor=$(side BareForwardOnly); ours=$(side DataTextsEvaluated); fi
  read -r oms okb <<<"$ours"
  read -r fms fkb <<<"$floor"
  echo "pair $p: data texts $oms ms ($okb KB), bare forward-only read $fms ms ($fkb KB)"
  echo "$oms $okb $fms $fkb" >>"$work/pairs"
done
python3 - "$work/pairs" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
med = lambda k: statistics.median(r[k] for r in rows)
t = statistics.median(r[0] / r[2] for r in rows)
m = statistics.median(r[1] / r[3] for r in rows)
ts = [r[0] / r[2] for r in rows]
print(f"median: data texts {med(0):.0f} ms, {med(1)/1024:.1f} MB; floor {med(2):.0f} ms, {med(3)/1024:.1f} MB; "
      f"ratio time {t:.2f} ({min(ts):.2f} to {max(ts):.2f}), memory {m:.2f} (median of {len(rows)} pairs)")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
