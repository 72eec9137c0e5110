#!/bin/bash
# One MariaDB booking station of this build against the same station of an
# earlier build (its own bench_stations and hx_station), PAIRS pairs of
# `bench_stations BOOKINGS 1,` on the same server and cores, which goes
# first alternating. Prints each run's bookings a second, the medians, and
# the median and range of the pairs' ratios (ours / earlier), with the load
# before and after; a run whose station did not report every booking it was
# given fails (bench_stations checks it).
#
#   unshare --net bash bench/with_services.sh build taskset -c A,B \
#       bench/bench_stations_pairs.sh build EARLIER_BUILD [PAIRS, 5] [BOOKINGS, 500]
set -euo pipefail
ours="$1/bench/bench_stations"
earlier="$2/bench/bench_stations"
pairs=${3:-5}
bookings=${4:-500}
for b in "$ours" "$earlier"; do
    [ -x "$b" ] || { echo "no $b" >&2; exit 1; }
done
# Bookings a second of one run: the rate column of its one station's line.
rate() { "$1" "$bookings" 1, | awk -F'|' '$2 + 0 == 1 && $3 + 0 > 0 {gsub(/ /, "", $5); print $5}'; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((p = 1; p <= pairs; p++)); do
    if ((p % 2)); then
        a=$(rate "$ours"); e=$(rate "$earlier")
    else
        e=$(rate "$earlier"); a=$(rate "$ours")
    fi
    [ -n "$a" ] && [ -n "$e" ] || { echo "pair $p: a run failed" >&2; exit 1; }
    echo "pair $p: ours $a, earlier $e bookings/s, ratio $(awk -v a="$a" -v b="$e" 'BEGIN {printf "%.2f", a / b}')"
    echo "$a" >>"$work/ours"; echo "$e" >>"$work/earlier"
    awk -v a="$a" -v b="$e" 'BEGIN {print a / b}' >>"$work/ratios"
done
echo "medians: ours $(median <"$work/ours") ($(sort -g "$work/ours" | head -1)-$(sort -g "$work/ours" | tail -1)), earlier $(median <"$work/earlier") ($(sort -g "$work/earlier" | head -1)-$(sort -g "$work/earlier" | tail -1)) bookings/s"
echo "pairs' ratios: median $(median <"$work/ratios" | xargs printf '%.2f'), $(sort -g "$work/ratios" | head -1 | xargs printf '%.2f') to $(sort -g "$work/ratios" | tail -1 | xargs printf '%.2f'); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
