#!/bin/bash
# The label safety net (see safetynet.py beside this file for what it prints
# and how it compares):
#
#   ./scripts/build.sh --target printrun safetynet_filldata
#   bench/safetynet/safetynet.sh capture OUTDIR
#   bench/safetynet/safetynet.sh compare BEFORE AFTER
#
# capture prints in a private network namespace (unshare --net, as root or
# through a user namespace, as ./test.sh does) with the test services' print
# scheduler and its captured raw queues (scripts/services.sh); compare needs
# no service. The build folder is HX_BUILD_DIR when set, else build/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
export HX_BUILD_DIR="$(cd "${HX_BUILD_DIR:-$root/build}" && pwd)"

case "${1:-}" in
capture)
  [ $# -eq 2 ] || { echo "usage: $0 capture OUTDIR" >&2; exit 2; }
  out="$(mkdir -p "$2" && cd "$2" && pwd)"
  if [ -z "${HX_SAFETYNET_INSIDE:-}" ]; then
    if [ "$(id -u)" = 0 ]; then
      exec env HX_SAFETYNET_INSIDE=1 unshare --net bash "$0" capture "$out"
    fi
    exec env HX_SAFETYNET_INSIDE=1 unshare --net --map-root-user bash "$0" capture "$out"
  fi
  ip link set lo up
  svc="$(mktemp -d /tmp/safetynet-services.XXXXXX)"
  chmod 755 "$svc"
  # shellcheck source=scripts/services.sh
  source "$root/scripts/services.sh"
  trap 'hx_cups_stop; rm -rf "$svc"' EXIT
  hx_cups_start "$svc" || { echo "safetynet: the print scheduler did not start" >&2; exit 1; }
  python3 "$here/safetynet.py" capture "$out"
  ;;
compare)
  [ $# -eq 3 ] || { echo "usage: $0 compare BEFORE AFTER" >&2; exit 2; }
  exec python3 "$here/safetynet.py" compare "$2" "$3"
  ;;
*)
  echo "usage: $0 capture OUTDIR | compare BEFORE AFTER" >&2
  exit 2
  ;;
esac
