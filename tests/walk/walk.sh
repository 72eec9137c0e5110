#!/usr/bin/env bash
# Walks the program as a new user would: the test services in a private
# network namespace, the program from the build on an X server of its own
# (Xvfb) with a fresh home, so its support folder is made new, and every step
# a key or click through xdotool, with screenshots. A tool for a person at
# the keyboard, not run by ./test.sh.
#
#   tests/walk/walk.sh up BUILD DIR     start the services and the program (DIR: the walk's files)
#   tests/walk/walk.sh start DIR        start the program again (after a Quit)
#   tests/walk/walk.sh in DIR CMD...    run a command beside the program (sqlite3, lpstat...)
#   tests/walk/walk.sh wins DIR         the visible windows: id, geometry, title
#   tests/walk/walk.sh shot DIR NAME    screenshot of the screen as DIR/shots/NAME.png
#   tests/walk/walk.sh key DIR KEY...   keys to the focused window (xdotool names: ctrl+q Return Tab)
#   tests/walk/walk.sh type DIR TEXT    text typed into the focused window
#   tests/walk/walk.sh click DIR X Y [N]  click (N times) at a point of the screen
#   tests/walk/walk.sh focus DIR TITLE  focus the visible window whose title matches (a regex)
#   tests/walk/walk.sh wait DIR TITLE [SECONDS]  wait until such a window is visible
#   tests/walk/walk.sh log DIR          the program's output so far
#   tests/walk/walk.sh jobs DIR         the print jobs the raw queues caught, by queue
#   tests/walk/walk.sh down DIR         stop the program and the services
#   tests/walk/walk.sh journey BUILD DIR N...  run the scripted journeys tests/walk/journeys/N-*.sh
#                                       (each one's output also in DIR/journey-N/journey.log; the exit
#                                       status is 1 when one ended badly or printed a FAIL line)
#
# There is no window manager on the test machine: windows have no frames,
# and the focus is given with xdotool (windowfocus), as a click would.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

die() { echo "walk: $*" >&2; exit 1; }

# Runs a command in the walk's network namespace with its environment.
walk_in() {
  local dir="$1"; shift
  [ -f "$dir/serve.pid" ] || die "no walk running in $dir"
  nsenter --net="/proc/$(cat "$dir/serve.pid")/ns/net" -- \
    env -i PATH="$PATH" bash -c 'set -a; source "$1/env"; set +a; shift; "$@"' _ "$dir" "$@"
}

walk_display() { sed -n 's/^DISPLAY=//p' "$1/env"; }

# X clients run in the namespace too: the X server's abstract socket is the
# namespace's own, and a display of the same number may live outside it.
xdo() {
  local dir="$1"; shift
  walk_in "$dir" xdotool "$@"
}

# The program, started in the namespace with the walk's home and services.
# Another walk's X server on this machine can take the display's socket for
# a moment; a program that could not connect to it is started again.
walk_start_program() {
  local dir="$1" from try
  for try in 1 2 3; do
    from="$(stat -c %s "$dir/program.log" 2>/dev/null || echo 0)"
    # The program alone in the background, its output in program.log: a
    # shell left waiting on it would hold the journey's output pipe open, and
    # the journey would not end until the program did.
    walk_in "$dir" bash -c 'cd "$HOME" || exit 1; nohup "$HX_WALK_BIN" >>"$HX_WALK_DIR/program.log" 2>&1 </dev/null & echo $! >"$HX_WALK_DIR/program.pid"' </dev/null >/dev/null 2>&1
    # Under load the program can take seconds to reach its display: it is
    # watched for 3 s, until it has said something else or has ended.
    local said=""
    for _ in $(seq 1 30); do
      sleep 0.1
      said="$(tail -c +"$((from + 1))" "$dir/program.log" 2>/dev/null)"
      printf '%s' "$said" | grep -q 'could not connect to display' && break
      printf '%s' "$said" | grep -qv '^qt\.qpa' && return 0
      kill -0 "$(cat "$dir/program.pid" 2>/dev/null)" 2>/dev/null || break
    done
    printf '%s' "$said" | grep -q 'could not connect to display' || return 0
    echo "walk: the program could not connect to the display; started again" >&2
    sleep 1
  done
}

cmd="${1:-}"; shift || true
case "$cmd" in
  up)
    build="$(cd "$1" && pwd)"; dir="$(mkdir -p "$2" && cd "$2" && pwd)"
    [ -x "$build/src/app/HalvexPro" ] || die "no program in $build/src/app"
    rm -rf "$dir/services" "$dir/home" "$dir/shots" "$dir/env" "$dir/ready"
    mkdir -p "$dir/shots"
    : >"$dir/program.log"
    unshare --net bash "$here/walk.sh" _serve "$build" "$dir" >"$dir/serve.log" 2>&1 &
    echo $! >"$dir/serve.pid"
    for _ in $(seq 1 300); do
      [ -f "$dir/ready" ] && break
      kill -0 "$(cat "$dir/serve.pid")" 2>/dev/null || { cat "$dir/serve.log"; die "the services did not start"; }
      sleep 0.2
    done
    [ -f "$dir/ready" ] || die "the services did not start in time (see $dir/serve.log)"
    walk_start_program "$dir"
    echo "walk: up in $dir (display $(walk_display "$dir"))"
    ;;
  _serve)
    # Inside the namespace: the services stay up until the file "stop" appears.
    build="$1"; dir="$2"
    ip link set lo up
    # shellcheck source=scripts/services.sh
    source "$root/scripts/services.sh"
    trap hx_services_stop EXIT
    hx_services_start "$dir/services"
    mkdir -p "$dir/home"
    # The keyring of the walk, in a D-Bus session of its own.
    eval "$(dbus-launch --sh-syntax)"
    HOME="$dir/home" hx_keyring_start || true
    {
      echo "HOME=$dir/home"
      echo "DISPLAY=$HX_XVFB_DISPLAY"
      echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
      echo "CUPS_SERVER=$HX_CUPS_SERVER"
      echo "HX_WALK_BIN=$build/src/app/HalvexPro"
      echo "HX_WALK_DIR=$dir"
      echo "LANG=C.UTF-8"
      echo "QT_QPA_PLATFORM=xcb"
      env | grep -E '^(HX_|ODBC)' | grep -v '^HX_CUPS_QUEUES='
    } >"$dir/env"
    # The tools of the program (lpr, lpstat) find the private scheduler
    # through the home's client.conf as well.
    mkdir -p "$dir/home/.cups"
    echo "ServerName $HX_CUPS_SERVER" >"$dir/home/.cups/client.conf"
    touch "$dir/ready"
    while [ ! -f "$dir/stop" ]; do sleep 0.5; done
    rm -f "$dir/stop"
    kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
    ;;
  start) walk_start_program "$1" ;;
  in) dir="$1"; shift; walk_in "$dir" "$@" ;;
  wins)
    dir="$1"
    for w in $(xdo "$dir" search --onlyvisible --name '.*' 2>/dev/null); do
      g="$(walk_in "$dir" xwininfo -id "$w" | awk '/Absolute upper-left X/{x=$4}/Absolute upper-left Y/{y=$4}/Width/{wd=$2}/Height/{h=$2}END{print x","y" "wd"x"h}')"
      echo "$w $g $(xdo "$dir" getwindowname "$w")"
    done
    ;;
  shot)
    dir="$1"; name="$2"
    # ImageMagick's import has once hung on the screen for minutes while
    # the program quit: a shot given up after 20 s lets the walk go on.
    walk_in "$dir" timeout 20 import -window root "$dir/shots/$name.png" ||
      echo "walk: no shot $name (import gave up)" >&2
    echo "$dir/shots/$name.png"
    ;;
  key) dir="$1"; shift; for k in "$@"; do xdo "$dir" key --delay 60 "$k"; sleep 0.15; done ;;
  type) xdo "$1" type --delay 60 -- "$2"; sleep 0.2 ;;
  click)
    dir="$1"
    # A synchronous move to the point the pointer already rests on waits
    # for a movement that never comes (some 15 s): then it is not moved.
    if [ "$(xdo "$dir" getmouselocation | awk '{print $1, $2}')" = "x:$2 y:$3" ]; then
      xdo "$dir" click --repeat "${4:-1}" --delay 120 1
    else
      xdo "$dir" mousemove --sync "$2" "$3" click --repeat "${4:-1}" --delay 120 1
    fi
    sleep 0.3
    ;;
  focus)
    dir="$1"
    w="$(xdo "$dir" search --onlyvisible --name "$2" | tail -n 1)"
    [ -n "$w" ] || die "no window titled $2"
    xdo "$dir" windowraise "$w" windowfocus --sync "$w"
    ;;
  wait)
    dir="$1"
    for _ in $(seq 1 $(( ${3:-20} * 5 ))); do
      xdo "$dir" search --onlyvisible --name "$2" >/dev/null 2>&1 && exit 0
      sleep 0.2
    done
    die "no window titled $2 after ${3:-20} s"
    ;;
  log) cat "$1/program.log" ;;
  jobs)
    dir="$1"
    walk_in "$dir" bash -c 'n=0; while read -r q; do [ -n "$q" ] || continue; for f in "$HX_CUPS_JOBS/$n"/*; do [ -f "$f" ] && echo "$q $f $(stat -c %s "$f")"; done; n=$((n+1)); done <<<"$(printf "Office_Laser\nLab;x\$y\nhxraw\nhxtalk\nhxtalki\nhxptmarg\nhxwin\nhxletter\nhxpos\n")"'
    ;;
  down)
    dir="$1"
    if [ -f "$dir/program.pid" ]; then kill "$(cat "$dir/program.pid")" 2>/dev/null || true; fi
    touch "$dir/stop"
    for _ in $(seq 1 50); do kill -0 "$(cat "$dir/serve.pid")" 2>/dev/null || break; sleep 0.2; done
    rm -f "$dir/serve.pid" "$dir/program.pid"
    ;;
  journey)
    build="$1"; dir="$2"; shift 2
    failed=0
    for n in "$@"; do
      f="$(ls "$here"/journeys/"$n"-*.sh 2>/dev/null | head -n 1)"
      [ -n "$f" ] || die "no journey $n"
      sub="$dir/journey-$n"
      "$here/walk.sh" up "$build" "$sub"
      set +e
      W="$here/walk.sh" D="$sub" bash "$f" 2>&1 | tee "$sub/journey.log"
      rc=${PIPESTATUS[0]}
      set -e
      # A journey's checks print FAIL and go on to the next step, so that one
      # failed step still leaves the rest of the walk's screenshots; the
      # journey has failed all the same.
      if [ "$rc" = 0 ] && grep -q '^FAIL' "$sub/journey.log"; then rc=1; fi
      [ "$rc" = 0 ] || failed=1
      "$here/walk.sh" down "$sub"
      echo "walk: journey $n ($(basename "$f")) ended with $rc; screenshots in $sub/shots"
    done
    exit "$failed"
    ;;
  *) sed -n '2,26p' "$0"; exit 2 ;;
esac
