#!/usr/bin/env bash
# Times CI on a machine with nothing installed: a fresh copy of a bare
# Debian 12 root (debootstrap's minbase with git and ca-certificates), a
# clone of one branch in it, then the clone's .ci/run as CI runs it (as
# root, CI=true), pinned to two cores. A test tool, not part of the program.
#
#   scripts/ci-fresh.sh make-base <base dir>
#       makes the bare root once (debootstrap from deb.debian.org).
#   scripts/ci-fresh.sh run <base dir> <run dir> <repository> <branch> [cores]
#       one run: <run dir> gets the overlay's writable layer, the merged
#       root, run.log (each line with its wall-clock time) and time.txt
#       (GNU time's figures of the whole run). cores defaults to 0,1.
#
# The base is never written: each run gets an overlay of its own over it,
# with /proc, /sys, /dev and /dev/pts bound in, a /dev/shm of its own and
# the host's resolv.conf and local certificate authorities; everything is unmounted at the end, whatever the
# run's result.
set -euo pipefail

mirror="http://deb.debian.org/debian"

make_base() {
  local base="$1"
  if [ -e "$base" ]; then
    echo "ci-fresh: $base exists already" >&2
    exit 1
  fi
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$base" "$mirror"
  # The same sources as a stock Debian 12 machine: the release, its updates
  # and the security archive.
  rm -f "$base/etc/apt/sources.list"
  cat >"$base/etc/apt/sources.list.d/debian.sources" <<SRC
Types: deb
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  # The hosts file a Debian install writes (debootstrap writes none): the
  # loopback names and the machine's own name.
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' \
    "$(cat "$base/etc/hostname")" >"$base/etc/hosts"
  # As in a CI job's container image, installing a package starts no
  # service (mariadb-server's would listen on the host's network).
  printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
  chmod 755 "$base/usr/sbin/policy-rc.d"
  # What debootstrap downloaded is not part of a bare machine.
  rm -rf "$base/var/cache/apt/archives/"*.deb "$base/var/lib/apt/lists/"*
}

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  mounted=()
}

run_one() {
  local base="$1" dir="$2" repo="$3" branch="$4" cores="${5:-0,1}"
  if [ -e "$dir" ]; then
    echo "ci-fresh: $dir exists already" >&2
    exit 1
  fi
  mkdir -p "$dir/upper" "$dir/work" "$dir/root"
  local root="$dir/root"
  trap unmount_all EXIT
  mount -t overlay overlay -o "lowerdir=$base,upperdir=$dir/upper,workdir=$dir/work" "$root"
  mounted+=("$root")
  local m
  for m in proc sys dev dev/pts; do
    mount --bind "/$m" "$root/$m"
    mounted+=("$root/$m")
  done
  # A shared-memory folder of the run's own, as a container has.
  mount -t tmpfs -o mode=1777,size=2g tmpfs "$root/dev/shm"
  mounted+=("$root/dev/shm")
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # The certificate authorities this host's network adds (an egress proxy
  # that signs what it passes on) belong to the network, as resolv.conf does.
  if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
    cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    chroot "$root" update-ca-certificates >/dev/null
  fi
  git clone -q --branch "$branch" --single-branch "$repo" "$root/ci/main"
  echo "ci-fresh: $(git -C "$root/ci/main" log -1 --format='%h %s')" >"$dir/run.log"

  # A clean environment, as a CI job's shell has: no variables of this
  # host's session leak into the run.
  local rc=0
  set +e
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM=dumb \
    /usr/bin/time -v -o "$dir/time.txt" \
    taskset -c "$cores" chroot "$root" bash -c 'cd /ci/main && CI=true ./.ci/run' 2>&1 |
    while IFS= read -r line || [ -n "$line" ]; do printf '%(%H:%M:%S)T %s\n' -1 "$line"; done >>"$dir/run.log"
  rc=${PIPESTATUS[0]}
  set -e
  printf '%(%H:%M:%S)T ci-fresh: .ci/run ended with %s\n' -1 "$rc" >>"$dir/run.log"
  grep -E 'Elapsed|User time|System time|Maximum resident' "$dir/time.txt" >>"$dir/run.log" || true
  unmount_all
  trap - EXIT
  return "$rc"
}

case "${1:-}" in
  make-base) shift; make_base "$@" ;;
  run) shift; run_one "$@" ;;
  *)
    sed -n '2,13p' "$0" >&2
    exit 2
    ;;
esac
