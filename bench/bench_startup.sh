#!/usr/bin/env bash
# Start-up: the program from launch to its main window painted and idle
# (build/bench/startup: the program's own main() with a probe that ends it
# there), against a bare Qt main window ended by the same probe
# (build/bench/barewindow), offscreen, on a support folder of local SQLite
# files holding 0, 100,000 and 1,000,000 items. The two run in turn, PAIRS
# pairs per size; prints each pair, both medians and the median of the
# pairs' ratios.
#
#   ./scripts/build.sh --target startup barewindow && bench/bench_startup.sh [PAIRS] [SIZES...]
# The build folder is HX_BUILD_DIR when set, as for scripts/build.sh, else build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HX_BUILD_DIR:-build}"
startup="$build/bench/startup"
bare="$build/bench/barewindow"
program="$build/src/app/HalvexPro"
for b in "$startup" "$bare"; do
    [ -x "$b" ] || { echo "build $b first (./scripts/build.sh --target startup barewindow)" >&2; exit 1; }
done
pairs=${1:-5}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0 100000 1000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
unset DISPLAY

# A support folder past its first start: the first start makes the folder
# and its preferences, the database settings name local files, the second
# start makes the files; then the items table is filled.
make_folder() { # folder items
    local home=$1 n=$2
    mkdir -p "$home"
    run_in "$home" "$startup" >/dev/null 2>&1 || true
    local prefs="$home/data/HalvexPro/Preferences"
    [ -d "$prefs" ] || { echo "the first start made no preferences folder" >&2; exit 1; }
    printf '\r0\r' >"$prefs/HXdbase.prf"
    # The second start runs until the items table has all its columns (the
    # probe would end it at the first paint, before the schema is whole).
    local items="$home/data/HalvexPro/halvxitems.hdb"
    run_in "$home" "$program" >/dev/null 2>&1 &
    local pid=$!
    local tries=0
    until python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); [r[1] for r in c.execute("pragma table_info(items)")].index("itemfield36")' "$items" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 600 ] || { kill $pid; echo "the second start made no whole items table" >&2; exit 1; }
        sleep 0.1
    done
    sleep 1
    kill $pid
    wait $pid || true
    python3 - "$items" "$n" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
n = int(sys.argv[2])
db.execute("BEGIN")
db.executemany(
    "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, itemfield5) VALUES (?, ?, ?, ?, ?, ?)",
    ((f"A{i:07d}", f"Tool {i % 977}", "Tools", "Acme", f"M-{i % 50}", f"SN{i}") for i in range(n)))
db.commit()
PY
}

run_in() { # home command...
    local home=$1
    shift
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
        timeout 120 "$@"
}

timed() { # home command...: wall seconds
    local home=$1
    shift
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    /usr/bin/time -f '%e' -o "$work/t" env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home/run" timeout 120 "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/t"
}

for n in "${sizes[@]}"; do
    home="$work/home$n"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    make_folder "$home" "$n"
    # One start of each, not counted: the page cache holds both.
    timed "$home" "$startup" >/dev/null
    timed "$home" "$bare" >/dev/null
    : >"$work/pairs"
    for ((p = 1; p <= pairs; p++)); do
        a=$(timed "$home" "$startup")
        b=$(timed "$home" "$bare")
        echo "items $n, pair $p: program $a s, bare window $b s"
        echo "$a $b" >>"$work/pairs"
    done
    python3 - "$work/pairs" "$n" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
a = statistics.median(r[0] for r in rows)
b = statistics.median(r[1] for r in rows)
ratio = statistics.median(r[0] / r[1] for r in rows if r[1] > 0)
print(f"items {sys.argv[2]}: median program {a:.3f} s, bare window {b:.3f} s, ratio {ratio:.2f} (median of {len(rows)} pairs)")
PY
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
