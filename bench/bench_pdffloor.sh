#!/bin/bash
# The sheet job of bench_printrun.sh (ROWS CSV rows, 3 x 7 labels on A4)
# printed by build/bench/printrun through the layout engine, against the same
# labels drawn straight onto QPdfWriter by build/bench/pdffloor. The two run
# in turn, PAIRS pairs, on the same rows; prints each run's wall and user
# CPU time, each side's median and the ratio of the medians, and checks both
# PDFs have the same page count.
#
#   ./scripts/build.sh --target printrun pdffloor && bench/bench_pdffloor.sh [ROWS] [PAIRS]
# The build folder is HX_BUILD_DIR when set, as for scripts/build.sh, else build/.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/sheetjob.sh
build="${HX_BUILD_DIR:-build}"
printrun="$build/bench/printrun"
floor="$build/bench/pdffloor"
for b in "$printrun" "$floor"; do
    [ -x "$b" ] || { echo "build $b first (./scripts/build.sh --target printrun pdffloor)" >&2; exit 1; }
done
rows=${1:-5000}
pairs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

write_sheet_job "$work" "$rows"

# One timed run: "wall user" in seconds.
timed() {
    /usr/bin/time -f '%e %U' -o "$work/t" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/t"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$work/engine"
: >"$work/floor"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((p = 1; p <= pairs; p++)); do
    # Which goes first turns pair by pair.
    if ((p % 2)); then
        e=$(timed "$printrun" --layout "$work/Sheet" --data "$work/items.csv" --output "$work/engine.pdf")
        f=$(timed "$floor" --data "$work/items.csv" --output "$work/floor.pdf")
    else
        f=$(timed "$floor" --data "$work/items.csv" --output "$work/floor.pdf")
        e=$(timed "$printrun" --layout "$work/Sheet" --data "$work/items.csv" --output "$work/engine.pdf")
    fi
    echo "pair $p: printrun $e, pdffloor $f (wall, user s)"
    echo "$e" >>"$work/engine"
    echo "$f" >>"$work/floor"
done
pe=$(pdfinfo "$work/engine.pdf" | awk '/^Pages:/ {print $2}')
pf=$(pdfinfo "$work/floor.pdf" | awk '/^Pages:/ {print $2}')
[ "$pe" = "$pf" ] || { echo "page counts differ: $pe and $pf" >&2; exit 1; }
ew=$(cut -d' ' -f1 "$work/engine" | median); fw=$(cut -d' ' -f1 "$work/floor" | median)
eu=$(cut -d' ' -f2 "$work/engine" | median); fu=$(cut -d' ' -f2 "$work/floor" | median)
echo "rows $rows, pages $pe, $pairs pairs"
echo "median wall: printrun $ew s, pdffloor $fw s, ratio $(awk -v a="$ew" -v b="$fw" 'BEGIN {printf "%.2f", a / b}')"
echo "median user: printrun $eu s, pdffloor $fu s, ratio $(awk -v a="$eu" -v b="$fu" 'BEGIN {printf "%.2f", a / b}')"
paste -d' ' "$work/engine" "$work/floor" | awk '{print $1 / $3}' | sort -n >"$work/ratios"
echo "pairs' wall ratios: median $(median <"$work/ratios" | xargs printf '%.2f'), $(head -1 "$work/ratios" | xargs printf '%.2f') to $(tail -1 "$work/ratios" | xargs printf '%.2f'); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
