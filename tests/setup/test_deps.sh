#!/usr/bin/env bash
# scripts/deps.sh after the packages are in place: runs no package tool.
# The package tools (apt-get, apt, sudo, dpkg, aptitude) are replaced by
# stand-ins on PATH that note each call and succeed; dpkg-query, which deps.sh asks, stays
# the real one. First the stand-ins are shown to catch a run that does
# install (a copy of the script with one missing package), then the real
# script and list must leave them untouched.
set -uo pipefail
src="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/copy"
for t in apt-get apt sudo dpkg aptitude; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 0\n' "$t" "$tmp" > "$tmp/bin/$t"
  chmod +x "$tmp/bin/$t"
done
fail=0

cp "$src/scripts/deps.sh" "$tmp/copy/"
printf 'cmake\nhx-no-such-package\n' > "$tmp/copy/packages.txt"
PATH="$tmp/bin:$PATH" bash "$tmp/copy/deps.sh" > "$tmp/out1" 2>&1
if ! grep -q 'apt-get.*install.*hx-no-such-package' "$tmp/calls" 2>/dev/null; then
  echo "FAIL: a missing package did not reach apt-get install:"; cat "$tmp/out1"; fail=1
fi
rm -f "$tmp/calls"

PATH="$tmp/bin:$PATH" bash "$src/scripts/deps.sh" > "$tmp/out2" 2>&1
rc=$?
if [ $rc -ne 0 ] || [ -s "$tmp/calls" ]; then
  echo "FAIL: scripts/deps.sh (exit $rc) ran a package tool on a machine it had set up:"
  cat "$tmp/calls" 2>/dev/null; cat "$tmp/out2"; fail=1
fi
[ $fail -eq 0 ] && echo "deps.sh: second run touched no package tool"
exit $fail
