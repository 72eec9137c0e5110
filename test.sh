#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the services the tests
# need (MariaDB on loopback, an ODBC source, a Secret Service keyring), runs
# ctest, and stops the services again. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"

build="${HX_BUILD_DIR:-$root/build}"
svc="$build/services"
rm -rf "$svc"
mkdir -p "$svc"

# shellcheck source=scripts/services.sh
source "$root/scripts/services.sh"
trap hx_services_stop EXIT
hx_services_start "$svc"

# The tests run with a home of their own so that nothing touches the
# developer's support folder or keyring.
export HOME="$svc/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
export QT_QPA_PLATFORM=offscreen

jobs="${HX_TEST_JOBS:-$(nproc)}"
set +e
dbus-run-session -- bash -c '
  set -e
  printf "hxtest" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || true
  cd "'"$build"'"
  ctest --output-on-failure -j '"$jobs"'
'
rc=$?
set -e
exit $rc
