#!/bin/bash
# Times the print run on a sheet job: 5,000 CSV rows on a layout of 3 x 7
# labels on A4 (left 7.2 mm, top 15.1 mm, 66 x 38.1 mm labels: name in bold
# 11 pt, location in 9 pt, a Code 128 of the id with its text) printed
# through build/bench/printrun to a PDF, under /usr/bin/time -v. Checks the
# page count (239) and that the barcodes of a sample of pages decode, then
# prints the wall time, the user CPU time and the peak memory.
#
#   ./scripts/build.sh --target printrun && bench/bench_printrun.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/sheetjob.sh
printrun="${HX_BUILD_DIR:-build}/bench/printrun"
[ -x "$printrun" ] || { echo "build $printrun first (./scripts/build.sh --target printrun)" >&2; exit 1; }
rows=${1:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

write_sheet_job "$work" "$rows"

/usr/bin/time -v -o "$work/time.txt" "$printrun" --layout "$work/Sheet" --data "$work/items.csv" \
    --output "$work/sheet.pdf" 2>"$work/run.txt" || { cat "$work/run.txt" >&2; exit 1; }

pages=$(pdfinfo "$work/sheet.pdf" | awk '/^Pages:/ {print $2}')
expected=$(( (rows + 20) / 21 ))
decoded=0
checked=0
for p in 1 $(( (pages + 1) / 2 )) "$pages"; do
    pdftoppm -r 300 -gray -f "$p" -l "$p" -png "$work/sheet.pdf" "$work/page"
    n=$(zbarimg -q --raw -Sdisable -Scode128.enable "$work"/page*.png | wc -l || true)
    decoded=$((decoded + n))
    checked=$((checked + 1))
    rm -f "$work"/page*.png
done

wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
user=$(awk -F': ' '/User time \(seconds\)/ {print $2}' "$work/time.txt")
peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time.txt")
echo "rows $rows, pages $pages (expected $expected), barcodes decoded on $checked sample pages: $decoded"
echo "wall time $wall, user CPU $user s, peak memory $peak MiB"
[ "$pages" = "$expected" ] || { echo "page count differs" >&2; exit 1; }
[ "$decoded" -gt 0 ] || { echo "no barcode decoded" >&2; exit 1; }
