#!/usr/bin/env bash
# bench_datatext's data texts against their floor, a bare read of the same
# six fields of the same 100,000 records through sqlite3's C interface into
# QStrings, each side in a process of its own, run in turn (ours, the floor,
# the floor, ours, …) PAIRS times so that a machine whose speed drifts slows
# both alike. Prints the load, each pair (a pass's time; the process's peak
# resident memory, which both sides' items file of 100,000 rows adds to
# alike), both medians and the median and range of the pairs' ratios, and
# checks that both sides read the same number of characters.
# Usage: bench/bench_datatext_pairs.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build="${1:-${HX_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}}"
pairs="${2:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
side() { # filter: "pass-ms peak-KB chars"
  local ms kb
  /usr/bin/time -f '%M' -o "$work/rss" env QT_QPA_PLATFORM=offscreen "$build/bench/bench_datatext" \
    --benchmark_filter="^$1\$" --benchmark_min_time=1 --benchmark_format=json >"$work/out.json" 2>/dev/null
  read -r ms chars < <(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print("%.1f %d" % (b["real_time"], b["chars"]))' "$work/out.json")
  kb=$(tail -n 1 "$work/rss")
  echo "$ms $kb $chars"
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/pairs"
for ((p = 1; p <= pairs; p++)); do
  if ((p % 2)); then ours=$(side DataTextsEvaluated); floor=$(side BareSqlite3)
  else floor=$(side BareSqlite3); ours=$(side DataTextsEvaluated); fi
  read -r oms okb ochars <<<"$ours"
  read -r fms fkb fchars <<<"$floor"
  if [ "$ochars" != "$fchars" ]; then
    echo "pair $p: the data texts read $ochars characters, the bare read $fchars" >&2
    exit 1
  fi
  echo "pair $p: data texts $oms ms ($okb KB), bare sqlite3 read $fms ms ($fkb KB), $ochars characters each"
  echo "$oms $okb $fms $fkb" >>"$work/pairs"
done
python3 - "$work/pairs" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
med = lambda k: statistics.median(r[k] for r in rows)
t = statistics.median(r[0] / r[2] for r in rows)
m = statistics.median(r[1] / r[3] for r in rows)
ts = [r[0] / r[2] for r in rows]
print(f"median: data texts {med(0):.0f} ms, {med(1)/1024:.1f} MB; bare sqlite3 read {med(2):.0f} ms, {med(3)/1024:.1f} MB; "
      f"ratio time {t:.2f} ({min(ts):.2f} to {max(ts):.2f}), memory {m:.2f} (median of {len(rows)} pairs)")
PY
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
