#!/usr/bin/env bash
# Start-up as a user starts the program: a fresh process in a fresh home
# (a copy of a support folder past its first start, no instance of the
# program running), from launch to
#  - "painted": its main window painted and idle, and
#  - "splash": the same with the splash window gone by itself
# (build/bench/startup: the program's own main() with a probe that ends it
# there and clicks nothing), against a bare Qt main window ended by the same
# probe (build/bench/barewindow), offscreen, on local SQLite files holding 0
# and 1,000,000 items with no backup due (the last one yesterday, one due
# every seven days). Each pair runs the two in turn,
# pinned to the cores given by HX_BENCH_CPUS (default 10,11); prints each
# pair, the load, the medians and the median and range of the ratios.
#
# With --instructions in place of PAIRS, each side starts once per size under
# callgrind instead, and the instructions it ran in user space (the program
# and its libraries, the loader included; not the kernel's work) are
# printed: a count that does not move with the machine's load.
#
#   ./scripts/build.sh --target startup barewindow && bench/bench_startup.sh [PAIRS|--instructions] [SIZES...]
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
count=0
if [ "$pairs" = --instructions ]; then
    count=1
    command -v valgrind >/dev/null || { echo "--instructions needs valgrind" >&2; exit 1; }
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0 1000000)
cpus=${HX_BENCH_CPUS:-10,11}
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
    # The program itself in the background (not a shell around it), so that
    # the kill below ends it and no instance is left for a timed start to
    # hand over to.
    (
        export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
        exec "$program" >/dev/null 2>&1
    ) &
    local pid=$!
    local tries=0
    until python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); [r[1] for r in c.execute("pragma table_info(items)")].index("itemfield36")' "$items" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 600 ] || { kill $pid; echo "the second start made no whole items table" >&2; exit 1; }
        sleep 0.1
    done
    # And until the start-up's backup check has written its day (the
    # preferences are rewritten atomically): a loaded machine takes longer
    # than any fixed wait.
    until grep -aq '<!!!backupLastDate!!!>[0-9]' "$prefs/HXEPrefs.prf" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 1200 ] || { kill $pid; echo "the second start wrote no backup day" >&2; exit 1; }
        sleep 0.1
    done
    kill $pid
    wait $pid || true
    if kill -0 $pid 2>/dev/null; then
        echo "the second start is still running" >&2
        exit 1
    fi
    # Its sockets and locks go with it: a timed start finds no instance.
    rm -rf "$home/run"
    # No backup due: the second start made today's copies, and a start on
    # the day of a backup replaces them (a copy of every database, 100 MB at
    # a million items). The last backup is made yesterday's, one due every
    # seven days.
    python3 - "$home/data/HalvexPro/Preferences/HXEPrefs.prf" <<'PY'
import datetime, re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8", newline="").read()
yesterday = (datetime.date.today() - datetime.timedelta(days=1)).strftime("%d/%m/%Y")
def put(text, key, value):
    pattern = re.compile(r"(<!!!" + key + r"!!!>)[^<]*")
    if not pattern.search(text):
        sys.exit(f"the preferences hold no {key}")
    return pattern.sub(lambda m: m.group(1) + value, text, count=1)
text = put(text, "backupLastDate", yesterday)
text = put(text, "backupEveryPeriod", "7")
open(path, "w", encoding="utf-8", newline="").write(text)
PY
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

timed() { # template end command...: wall seconds of one start in a fresh copy of the template home
    local template=$1 end=$2
    shift 2
    local home="$work/start"
    rm -rf "$home"
    cp -a "$template" "$home"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    local t0=$EPOCHREALTIME
    env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home/run" HX_PROBE_END="$end" timeout 120 taskset -c "$cpus" "$@" >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
    local t1=$EPOCHREALTIME
    # Ended by the probe at its window, not handed over to another instance.
    grep -q '^open: ' "$work/err" || { echo "a start ended without its window:" >&2; cat "$work/err" >&2; exit 1; }
    rm -rf "$home"
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f\n", b - a }'
}

# Instructions of one start in a fresh copy of the template home, run under
# callgrind to the probe's end at the painted window.
instructions() { # template command
    local template=$1
    shift
    local home="$work/start"
    rm -rf "$home"
    cp -a "$template" "$home"
    mkdir -p "$home/run"
    chmod 700 "$home/run"
    env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home/run" HX_PROBE_END=painted timeout 600 \
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
    grep -q '^open: ' "$work/err" || { echo "a start ended without its window:" >&2; cat "$work/err" >&2; exit 1; }
    rm -rf "$home"
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${sizes[@]}"; do
    template="$work/home$n"
    mkdir -p "$template/run"
    chmod 700 "$template/run"
    make_folder "$template" "$n"
    if ((count)); then
        a=$(instructions "$template" "$startup")
        b=$(instructions "$template" "$bare")
        awk -v n="$n" -v a="$a" -v b="$b" 'BEGIN { printf "items %s, painted: program %.1f M instructions, bare window %.1f M, ratio %.2f\n", n, a / 1e6, b / 1e6, a / b }'
        continue
    fi
    for end in painted splash; do
        # One start of each, not counted: the page cache holds both.
        timed "$template" $end "$startup" >/dev/null
        timed "$template" $end "$bare" >/dev/null
        : >"$work/pairs"
        for ((p = 1; p <= pairs; p++)); do
            # Which goes first turns pair by pair.
            if ((p % 2)); then
                a=$(timed "$template" $end "$startup")
                b=$(timed "$template" $end "$bare")
            else
                b=$(timed "$template" $end "$bare")
                a=$(timed "$template" $end "$startup")
            fi
            echo "items $n, $end, pair $p: program $a s, bare window $b s"
            echo "$a $b" >>"$work/pairs"
        done
        python3 - "$work/pairs" "$n" "$end" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
a = statistics.median(r[0] for r in rows)
b = statistics.median(r[1] for r in rows)
ratios = [r[0] / r[1] for r in rows if r[1] > 0]
print(f"items {sys.argv[2]}, {sys.argv[3]}: median program {a:.3f} s, bare window {b:.3f} s, "
      f"ratio {statistics.median(ratios):.2f} ({min(ratios):.2f} to {max(ratios):.2f}; {len(rows)} pairs)")
PY
    done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
