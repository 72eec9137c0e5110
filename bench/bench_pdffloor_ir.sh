#!/bin/bash
# The sheet job of bench_pdffloor.sh counted in instructions by callgrind:
# build/bench/printrun and build/bench/pdffloor each on ROWS rows and on one
# row. The one-row run is what the process costs before and after its job
# (loading the program's libraries, its set-up, the PDF's fonts), which the
# program pays once per start and not per job, and which differs between
# the two programs; the difference between the runs is what the other
# labels cost. Prints the four counts, the ratio of the totals and the ratio
# of the differences (the print job against its floor).
#
#   ./scripts/build.sh --target printrun pdffloor && bench/bench_pdffloor_ir.sh [ROWS]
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
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
rows=${1:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$work/n" "$work/1"
write_sheet_job "$work/n" "$rows"
write_sheet_job "$work/1" 1

# Instructions of one run under callgrind.
counted() {
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$@" 2>"$work/err" >/dev/null ||
        { cat "$work/err" >&2; exit 1; }
    awk '/Collected :/ {print $NF}' "$work/err"
}
en=$(counted "$printrun" --layout "$work/n/Sheet" --data "$work/n/items.csv" --output "$work/e.pdf")
e1=$(counted "$printrun" --layout "$work/1/Sheet" --data "$work/1/items.csv" --output "$work/e1.pdf")
fn=$(counted "$floor" --data "$work/n/items.csv" --output "$work/f.pdf")
f1=$(counted "$floor" --data "$work/1/items.csv" --output "$work/f1.pdf")
m() { awk -v v="$1" 'BEGIN {printf "%.1fM", v / 1e6}'; }
echo "rows $rows: printrun $(m "$en") (one row $(m "$e1")), pdffloor $(m "$fn") (one row $(m "$f1"))"
echo "totals: ratio $(awk -v a="$en" -v b="$fn" 'BEGIN {printf "%.3f", a / b}')"
echo "the $((rows - 1)) labels past the first: printrun $(m $((en - e1))), pdffloor $(m $((fn - f1))), ratio $(awk -v a=$((en - e1)) -v b=$((fn - f1)) 'BEGIN {printf "%.3f", a / b}')"
