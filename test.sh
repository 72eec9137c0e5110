#!/usr/bin/env bash
# Installs what is missing, builds everything, then runs the whole suite in a
# private network namespace, so that the fixed ports the tests use (the
# scanner-input server's 6789) and the services' ports are the run's own:
# scripts/testrun.sh starts every service the tests need (MariaDB on
# loopback, an ODBC source, a mail server, a Secret Service keyring, an X
# server), runs ctest and stops the services again. Ends non-zero when a
# service cannot start, a test fails or a test was skipped.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
# What the test run needs first; the benchmarks build beside the run below.
"$root/scripts/build.sh" --target hx_test_run
# The ZPL renderer of the thermal tests, pinned by its lock file; installed
# here, since the test run itself has no network. Its one package is fetched
# and checked by install.py, as npm ci would: Debian's nodejs has no npm.
zpl="$root/tests/thermal/zpl"
if [ ! -d "$zpl/node_modules" ]; then
  if ! python3 "$zpl/install.py"; then
    echo "./test.sh: cannot install the ZPL renderer (tests/thermal/zpl/install.py)" >&2
    exit 1
  fi
fi

build="${HX_BUILD_DIR:-$root/build}"
# Root (as in CI) makes the namespace directly; anyone else through a user
# namespace of their own.
if [ "$(id -u)" -eq 0 ]; then
  netns=(unshare --net)
else
  netns=(unshare --map-root-user --net)
fi
if ! "${netns[@]}" true 2>/dev/null; then
  echo "./test.sh: cannot make a private network namespace (${netns[*]})" >&2
  exit 1
fi
# The benchmarks (built by the default build, run by hand) compile while the
# tests run, at the lowest priority: the tests leave part of the cores idle
# waiting on their services, and the benchmarks' compiles take only that.
# A benchmark that does not compile fails the run as a test does.
benchlog="$build/bench-build.log"
nice -n 19 "$root/scripts/build.sh" >"$benchlog" 2>&1 &
benchpid=$!
set +e
"${netns[@]}" -- bash "$root/scripts/testrun.sh" "$build"
rc=$?
wait "$benchpid"
benchrc=$?
set -e
if [ "$benchrc" -ne 0 ]; then
  tail -n 40 "$benchlog" >&2
  echo "./test.sh: the benchmarks did not build (see $benchlog)" >&2
  [ "$rc" -eq 0 ] && rc=1
fi
exit "$rc"
