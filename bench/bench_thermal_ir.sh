#!/bin/bash
# The thermal encoders counted in instructions by callgrind, a figure that
# reads the same on any machine at any load: each family's 4 x 6 in label
# encoded LABELS + 1 times and once by `bench_thermal --count`, and the
# picture read (the floor under every colour encoding) as often. The
# difference between the two runs is what LABELS labels cost, without the
# process's start and set-up. Prints each family's instructions per label,
# the read's, and their ratio; checks each family wrote the same bytes for
# every label.
#
#   ./scripts/build.sh --target bench_thermal && bench/bench_thermal_ir.sh [LABELS] [FAMILIES...]
# The build folder is HX_BUILD_DIR when set, as for scripts/build.sh, else build/.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${HX_BUILD_DIR:-build}"
bench="$build/bench/bench_thermal"
[ -x "$bench" ] || { echo "build $bench first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)" >&2; exit 1; }
labels=${1:-10}
shift || true
families=("$@")
[ ${#families[@]} -gt 0 ] || families=("GODEX EZ Series" "TSC" "Zebra EPL" "Zebra ZPL" "Datamax" "TEC" "Intermec DP" "DYMO" "Brady BMP")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

count() { # what times: instructions of the whole run; its output in $work/out
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$bench" --count "$1" "$2" >"$work/out" 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
    grep -m1 '^summary:' "$work/cg" | awk '{print $2}'
}
per_label() { # what: instructions per label past the first; bytes per label in $work/bytes
    local one many b1 bn
    one=$(count "$1" 1)
    b1=$(grep -o '[0-9]* bytes' "$work/out" | awk '{print $1}')
    many=$(count "$1" $((labels + 1)))
    bn=$(grep -o '[0-9]* bytes' "$work/out" | awk '{print $1}')
    if [ -n "$b1" ] && [ "$bn" != "$((b1 * (labels + 1)))" ]; then
        echo "$1: $((labels + 1)) labels wrote $bn bytes, one $b1" >&2
        exit 1
    fi
    echo "${b1:-0}" >"$work/bytes"
    echo $(((many - one) / labels))
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (instructions do not depend on it)"
read_ir=$(per_label read)
printf '| Family | Instructions per label | Bytes per label | Against one read of the picture (%s instructions) |\n|---|---|---|---|\n' "$read_ir"
for f in "${families[@]}"; do
    ir=$(per_label "$f")
    printf '| %s | %s | %s | %s |\n' "$f" "$ir" "$(cat "$work/bytes")" "$(awk -v a="$ir" -v b="$read_ir" 'BEGIN { printf "%.3f", a / b }')"
done
