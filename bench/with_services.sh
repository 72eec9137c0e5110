#!/usr/bin/env bash
# Runs one benchmark with the test services started (MariaDB, CUPS, ...)
# as scripts/testrun.sh starts them, in a private network namespace:
#   unshare --net bash bench/with_services.sh <build dir> COMMAND [ARG ...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
shift
ip link set lo up
svc="$build/services-bench"
rm -rf "$svc"
mkdir -p "$svc"
# shellcheck source=scripts/services.sh
source "$root/scripts/services.sh"
trap hx_services_stop EXIT
hx_services_start "$svc" >/dev/null
export HOME="$svc/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR DISPLAY
export QT_QPA_PLATFORM=offscreen
"$@"
