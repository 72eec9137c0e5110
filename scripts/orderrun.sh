#!/usr/bin/env bash
# Runs every ctest entry's program alone, once in its own order and once
# shuffled per seed (GoogleTest's GTEST_SHUFFLE / GTEST_RANDOM_SEED), with
# the test services up, and lists each run that failed. A tool for finding
# tests that lean on what an earlier test left behind; ./test.sh does not
# run it. As root (for the private network namespaces):
#
#   bash scripts/orderrun.sh <build dir> [-j WORKERS] [-s "1 2 3"] [-R REGEX] [-o OUT]
#
# The entries come from `ctest -N`, so the list follows the CMake files.
# Each worker has a network namespace and services of its own (under
# OUT/wN/services) and runs one program at a time, so a program never shares
# its services with another program running beside it; the runs of one
# entry (its own order, then each seed) happen on one worker, one after the
# other. OUT (default <build>/orderrun) keeps a log per run and the summary
# in OUT/summary.txt. Exits non-zero when any run failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$root/scripts/orderrun.sh"

# orderrun.sh --worker BUILD OUT DIR SEEDS: one worker, inside its own
# network namespace: starts the services, then runs the queue in a D-Bus
# session with the keyring (as scripts/testrun.sh does).
if [ "${1:-}" = --worker ]; then
  build="$2" out="$3" wdir="$4" seeds="$5"
  ip link set lo up
  svc="$wdir/services"
  mkdir -p "$svc" "$wdir/tmp"
  # Each worker's servers keep their temporary files apart (two MariaDB
  # set-ups side by side in one /tmp trip over each other's tables).
  export TMPDIR="$wdir/tmp"
  # shellcheck source=scripts/services.sh
  source "$root/scripts/services.sh"
  trap hx_services_stop EXIT
  # The services start one worker at a time.
  exec 9>"$out/services.lock"
  flock 9
  if ! hx_services_start "$svc" >"$wdir/services.log" 2>&1; then
    echo "SERVICES $wdir" >>"$out/results"
    cat "$wdir/services.log" >&2
    exit 1
  fi
  flock -u 9
  exec 9>&-
  export HOME="$svc/home"
  mkdir -p "$HOME"
  unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR DISPLAY
  export QT_QPA_PLATFORM=offscreen HX_REQUIRE_SERVICES=1
  set +e
  dbus-run-session -- bash "$self" --queue "$build" "$out" "$wdir" "$seeds"
  exit 0
fi

# orderrun.sh --queue BUILD OUT DIR SEEDS: takes the next entry off the
# shared queue until it is empty and runs it in each order.
if [ "${1:-}" = --queue ]; then
  build="$2" out="$3" wdir="$4" seeds="$5"
  # shellcheck source=scripts/services.sh
  source "$root/scripts/services.sh"
  hx_keyring_start >/dev/null
  set +e
  while :; do
    entry=$(flock "$out/queue.lock" sh -c 'head -n 1 "$1"; sed -i 1d "$1"' _ "$out/queue")
    [ -z "$entry" ] && break
    for mode in alone $seeds; do
      log="$out/logs/$entry.$mode.log"
      results="$wdir/results/$entry.$mode"
      mkdir -p "$results/x11" "$results/mariadb"
      if [ "$mode" = alone ]; then
        unset GTEST_SHUFFLE GTEST_RANDOM_SEED
      else
        export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$mode"
      fi
      export GTEST_OUTPUT="xml:$results/" HX_GTEST_RESULTS="$results"
      start=$(date +%s)
      (cd "$build" && ctest -V -R "^${entry}\$") >"$log" 2>&1
      rc=$?
      took=$(($(date +%s) - start))
      if [ $rc -ne 0 ] || grep -q '(Skipped)\|No tests were found' "$log"; then
        echo "FAIL $entry $mode ${took}s" >>"$out/results"
      else
        echo "PASS $entry $mode ${took}s" >>"$out/results"
      fi
    done
  done
  exit 0
fi

build="$(cd "$1" && pwd)"
shift
workers=3
seeds="1 2 3"
regex=""
out="$build/orderrun"
while [ $# -gt 0 ]; do
  case "$1" in
    -j) workers="$2"; shift 2 ;;
    -s) seeds="$2"; shift 2 ;;
    -R) regex="$2"; shift 2 ;;
    -o) out="$2"; shift 2 ;;
    *) echo "orderrun: unknown argument $1" >&2; exit 2 ;;
  esac
done

rm -rf "$out"
mkdir -p "$out/logs"
out="$(cd "$out" && pwd)"
args=(--test-dir "$build" -N)
[ -n "$regex" ] && args+=(-R "$regex")
ctest "${args[@]}" | sed -n 's/^ *Test *#[0-9]*: *\(.*\)$/\1/p' >"$out/queue"
total=$(wc -l <"$out/queue")
echo "orderrun: $total entries, in their own order and shuffled with seeds $seeds, $workers workers; logs in $out/logs"
: >"$out/results"

pids=()
for n in $(seq 1 "$workers"); do
  mkdir -p "$out/w$n"
  unshare --net bash "$self" --worker "$build" "$out" "$out/w$n" "$seeds" &
  pids+=($!)
done
for p in "${pids[@]}"; do
  wait "$p" || true
done

sort -k2,2 -k3,3 "$out/results" >"$out/summary.txt"
runs=$(grep -c '^PASS\|^FAIL' "$out/summary.txt" || true)
failed=$(grep -c '^FAIL\|^SERVICES' "$out/summary.txt" || true)
grep '^FAIL\|^SERVICES' "$out/summary.txt" || true
left=$(wc -l <"$out/queue")
[ "$left" -gt 0 ] && echo "orderrun: $left entries not run"
echo "orderrun: $runs runs of $total entries, $failed failed (summary: $out/summary.txt)"
[ "$failed" -eq 0 ] && [ "$left" -eq 0 ]
