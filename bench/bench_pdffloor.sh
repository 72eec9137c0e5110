#!/bin/bash
# The sheet job of bench_printrun.sh (ROWS CSV rows, 3 x 7 labels on A4)
# printed by build/bench/printrun through the layout engine, against the same
# labels drawn straight onto QPdfWriter by build/bench/pdffloor. The two run
# in turn, PAIRS pairs, on the same rows; prints each run's wall and user
# CPU time, each side's median and the ratio of the medians, and checks both
# PDFs have the same page count.
#
#   ./scripts/build.sh --target printrun pdffloor && bench/bench_pdffloor.sh [ROWS] [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/.."
printrun=build/bench/printrun
floor=build/bench/pdffloor
for b in "$printrun" "$floor"; do
    [ -x "$b" ] || { echo "build $b first (./scripts/build.sh --target printrun pdffloor)" >&2; exit 1; }
done
rows=${1:-5000}
pairs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

for ((i = 1; i <= rows; i++)); do
    printf 'INV-%06d,Name%04d Drill,Loc%04d Store\r\n' "$i" "$i" "$i"
done >"$work/items.csv"
cr=$'\r'
{
    printf '%s' "<Label|T=15.1|L=7.2|A=3|D=7|W=66|H=38.1||~|PW=210|PH=297|False|>$cr"
    printf '%s' "<Vers=0>$cr<Title=Sheet>$cr<Header=0>$cr</Header>$cr"
    printf '%s' "<Text|X=3|Y=2|W=60|H=6|Data=~CSV Column Item 2~|Font=Arial|Size=11|Style=Bold|Align=Left|>$cr"
    printf '%s' "<Text|X=3|Y=9|W=60|H=5|Data=~CSV Column Item 3~|Font=Arial|Size=9|Style=|Align=Left|>$cr"
    printf '%s' "<Barcode|X=3|Y=16|W=100|H=18|Data=~CSV Column Item 1~|Type=Code 128|Width=57|Align=Left|Item=100|Humans=1|>$cr"
    printf '%s' "<Footer=0>$cr</Footer>$cr"
} >"$work/Sheet"

# One timed run: "wall user" in seconds.
timed() {
    /usr/bin/time -f '%e %U' -o "$work/t" "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    cat "$work/t"
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: >"$work/engine"
: >"$work/floor"
for ((p = 1; p <= pairs; p++)); do
    e=$(timed "$printrun" --layout "$work/Sheet" --data "$work/items.csv" --output "$work/engine.pdf")
    f=$(timed "$floor" --data "$work/items.csv" --output "$work/floor.pdf")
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
