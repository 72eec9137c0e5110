#!/usr/bin/env bash
# plistcat against python3's plistlib on a 10 MB property list (100,000
# keys, nested arrays, data): the same read and write, timed 3 times each,
# best of three. Usage: bench/plistcat_vs_plistlib.sh [BUILD_DIR]
set -euo pipefail
build="${1:-$(cd "$(dirname "$0")/.." && pwd)/build}"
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
best() { # command...: the best wall time of three runs, in seconds
  local b=999
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@"; e=$(date +%s.%N)
    b=$(python3 -c "print(min($b, $e - $s))")
  done
  printf '%.2f' "$b"
}
ours=$(best "$build/bench/plistcat" "$work/in.plist" "$work/ours.plist")
theirs=$(best python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],"rb")); open(sys.argv[2],"wb").write(plistlib.dumps(d))' "$work/in.plist" "$work/theirs.plist")
same=$(python3 -c 'import plistlib,sys; print(plistlib.load(open(sys.argv[1],"rb")) == plistlib.load(open(sys.argv[2],"rb")))' "$work/ours.plist" "$work/theirs.plist")
echo "plistcat: ${ours} s   plistlib load + dump: ${theirs} s   same contents: ${same}"
