#!/usr/bin/env bash
# plistcat against python3's plistlib on a 10 MB property list (100,000
# keys, nested arrays, data): the same read and write, run in turn (ours,
# theirs, ours, theirs …) PAIRS times, so that a machine whose speed drifts
# slows both alike; prints each pair, both medians and the median of the
# pairs' ratios. Usage: bench/plistcat_vs_plistlib.sh [BUILD_DIR] [PAIRS]
set -euo pipefail
build="${1:-${HX_BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}}"
pairs="${2:-7}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$work/in.plist" <<'PY'
import plistlib, sys
d = {}
for i in range(100000):
    d["k%06d" % i] = [i, [bytes([i % 256]) * 3]]
open(sys.argv[1], "wb").write(plistlib.dumps(d))
PY
echo "input: $(stat -c %s "$work/in.plist") bytes"
wall() { # command...: its wall time in seconds
  local s e
  s=$(date +%s.%N); "$@"; e=$(date +%s.%N)
  python3 -c "print('%.3f' % ($e - $s))"
}
: >"$work/pairs"
for ((p = 1; p <= pairs; p++)); do
  ours=$(wall "$build/bench/plistcat" "$work/in.plist" "$work/ours.plist")
  theirs=$(wall python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],"rb")); open(sys.argv[2],"wb").write(plistlib.dumps(d))' "$work/in.plist" "$work/theirs.plist")
  echo "pair $p: plistcat $ours s, plistlib load + dump $theirs s"
  echo "$ours $theirs" >>"$work/pairs"
done
same=$(python3 -c 'import plistlib,sys; print(plistlib.load(open(sys.argv[1],"rb")) == plistlib.load(open(sys.argv[2],"rb")))' "$work/ours.plist" "$work/theirs.plist")
python3 - "$work/pairs" "$same" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
ours = statistics.median(r[0] for r in rows)
theirs = statistics.median(r[1] for r in rows)
ratio = statistics.median(r[0] / r[1] for r in rows)
print(f"median: plistcat {ours:.2f} s, plistlib {theirs:.2f} s, ratio plistcat / plistlib {ratio:.2f} (median of {len(rows)} pairs); same contents: {sys.argv[2]}")
PY
