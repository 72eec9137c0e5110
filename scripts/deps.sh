#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# Quick when everything is present: only dpkg is asked, so a second ./run.sh
# runs no package tool (and asks nobody for root). Every name in the list must
# be a real package that dpkg then shows as installed (not a name another
# package merely provides): one that is still missing after the install would
# bring apt-get back on every start, so it stops here with its name.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s.*//' | grep -v '^$')
missing_packages() {
  local p
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}
mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  # A CI machine is thrown away after its run, so dpkg need not sync each
  # package to disk as it unpacks (a fifth of a bare machine's install).
  dpkg_opts=()
  [ "${CI:-}" = "true" ] && dpkg_opts=(-o Dpkg::Options::=--force-unsafe-io)
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${dpkg_opts[@]}" "${missing[@]}"
  mapfile -t still < <(missing_packages)
  if [ ${#still[@]} -gt 0 ]; then
    echo "scripts/deps.sh: still not installed after the install: ${still[*]}" >&2
    echo "scripts/deps.sh: name the real Debian package in scripts/packages.txt" >&2
    exit 1
  fi
fi
