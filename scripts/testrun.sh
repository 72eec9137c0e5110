#!/usr/bin/env bash
# The test run of ./test.sh, inside its private network namespace: starts
# every test service, runs ctest with the services required
# (HX_REQUIRE_SERVICES=1: a test that misses one fails), stops the services
# and prints how many tests ran, failed and were skipped.
#   scripts/testrun.sh <build dir> [ctest arguments, e.g. -R app_]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
shift

# A new network namespace starts with its loopback down.
ip link set lo up

svc="$build/services"
rm -rf "$svc"
mkdir -p "$svc"

# shellcheck source=scripts/services.sh
source "$root/scripts/services.sh"
trap hx_services_stop EXIT
if ! hx_services_start "$svc"; then
  echo "./test.sh: the test services above could not start" >&2
  exit 1
fi

# The tests run with a home of their own so that nothing touches the
# developer's support folder or keyring.
export HOME="$svc/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR DISPLAY
export QT_QPA_PLATFORM=offscreen
# The tests' texts are UTF-8, as a desktop session's locale is; a machine
# with no locale set (a fresh CI container) runs them in C.UTF-8, so that
# the ODBC drivers and the tools the tests run read them as UTF-8 too.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
  export LANG=C.UTF-8
  unset LC_ALL LC_CTYPE
fi
export HX_REQUIRE_SERVICES=1
results="$svc/results"
mkdir -p "$results/x11" "$results/mariadb" "$results/odbc"
export GTEST_OUTPUT="xml:$results/"
# Entries that run a program beside another entry of the same program write
# their reports in a folder of their own (x11/, mariadb/), so no two reports
# take one name.
export HX_GTEST_RESULTS="$results"

# Three tests to a core: most of a test's time is waiting on a service, a
# child program or a timer, not computing (on two cores, 4 jobs used 1.4
# cores' worth of CPU, and the run was as long as its entries' times
# packed into four slots).
jobs="${HX_TEST_JOBS:-$(( $(nproc) * 3 ))}"
set +e
dbus-run-session -- bash -c '
  set -e
  source "$1"
  hx_keyring_start
  cd "$2"
  jobs="$3"
  shift 3
  ctest --output-on-failure -j "$jobs" "$@"
' _ "$root/scripts/services.sh" "$build" "$jobs" "$@" 2>&1 | tee "$svc/ctest.log"
rc=${PIPESTATUS[0]}
set -e

# What ran, from ctest's summary and GoogleTest's reports.
python3 - "$svc/ctest.log" "$results" "$rc" <<'PY'
import glob, re, sys
import xml.etree.ElementTree as ET
log, results, rc = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(log, errors="replace").read()
m = re.search(r"tests passed, (\d+) tests? failed out of (\d+)", text)
entries = int(m.group(2)) if m else 0
entry_failures = int(m.group(1)) if m else 0
skipped_entries = re.findall(r"^\s*\d+ - (\S+) \(Skipped\)\s*$", text, re.M)
cases = skipped = failed = 0
skipped_cases = []
for f in sorted(glob.glob(results + "/**/*.xml", recursive=True)):
    try:
        root = ET.parse(f).getroot()
    except ET.ParseError:
        continue
    for case in root.iter("testcase"):
        if case.get("status") == "notrun":
            continue
        name = case.get("classname", "") + "." + case.get("name", "")
        if case.get("result") == "skipped" or case.find("skipped") is not None:
            skipped += 1
            skipped_cases.append(name)
        else:
            cases += 1
            if case.find("failure") is not None:
                failed += 1
print()
print(f"./test.sh: {entries} test programs, {cases} test cases ran, {failed} failed, {skipped} skipped"
      f" ({entry_failures} programs failed, {len(skipped_entries)} skipped).")
for name in skipped_cases + skipped_entries:
    print(f"  skipped: {name}")
if entries == 0:
    print("./test.sh: no tests ran")
    sys.exit(1)
if skipped or skipped_entries:
    print("./test.sh: every test must run here; a skipped test fails the run")
    sys.exit(1)
if rc == 0:
    print("./test.sh: all tests passed, none skipped")
sys.exit(rc)
PY
