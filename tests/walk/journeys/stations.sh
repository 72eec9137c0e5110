# What the journeys of stations on the walk's MariaDB server share (sourced
# after common.sh): the server's own SQL, the settings' logon, the windows
# found by size, the message boxes answered, a second station's start.
support2="$D/home2/.local/share/HalvexPro"

# SQL as the server's root, over its socket (not through the program).
my() { "$W" in "$D" bash -c 'mariadb --no-defaults --socket="$HX_MYSQL_SOCKET" -uroot -N -B -e "$1"' _ "$1"; }
# The booking steps of common.sh count the log on the server here.
logdb() { my "SELECT count(*) FROM halvxlog.log"; }
env_of() { sed -n "s/^$1=//p" "$D/env"; }
host="$(env_of HX_MYSQL_HOST)"; user="$(env_of HX_MYSQL_USER)"; pass="$(env_of HX_MYSQL_PASSWORD)"

# Without a window manager nothing raises a window that is given the focus
# by the program: these find them by size. The settings window is 813 x
# 501, a station's main window 1023 x 619, the progress window 408 x 88.
win_of_size() { "$W" wins "$D" | awk -v s="$1" -v not="${2:-}" '$3 == s && $1 != not {print $1}' | tail -n 1; }
# (A message box may have gone by the time it is raised.)
raise() { "$W" in "$D" xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null; sleep 0.3; }
# The message boxes on screen, each photographed (numbered across the
# journey) and answered with OK; up to N looks, a pause between empty ones.
messages=0
answer_messages() {
  local name="$1" n=0 w
  for _ in $(seq 1 "${2:-6}"); do
    w="$("$W" wins "$D" | awk 'NR > 1 && $3 != "408x88" && $3 != "813x501" && $3 != "1023x619" && $3 != "906x599" {print $1}' | tail -n 1)"
    if [ -z "$w" ]; then sleep "${3:-0.7}"; continue; fi
    n=$((n + 1)); messages=$((messages + 1)); shot "$name-$messages"
    raise "$w"; "$W" key "$D" Return; sleep 0.7
  done
  [ "$n" = 0 ] || echo "$name: $n message(s)"
}
# The database page's kind menu: Home then Down N times in its list.
kind() {
  "$W" click "$D" 674 144; sleep 0.5
  "$W" key "$D" Home
  for _ in $(seq 1 "$1"); do "$W" key "$D" Down; done
  "$W" key "$D" Return; sleep 0.5
}
# Host, user name and password on the database page, then "Setup Database".
logon() {
  "$W" click "$D" 912 210; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"
  "$W" click "$D" 912 238; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"
  "$W" click "$D" 912 267; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"
  "$W" click "$D" 955 386; sleep 3
}
settings_file() { sed -n '1,2p' "$1/Preferences/HXdbase.prf" 2>/dev/null | paste -sd' '; }
item_list() { "$W" click "$D" 319 69; sleep 0.7; "$W" click "$D" 372 79; sleep 1.5; }
# "Next >" through the first run's pages, then OK on "Halvex Is Setup".
to_the_end() {
  for _ in 1 2 3 4 5 6 7 8; do "$W" click "$D" 985 450; sleep 0.7; done
  shot "$1-setup-done"
  "$W" click "$D" 985 481; sleep 1.5
}
start_second() {
  mkdir -p "$D/home2/.cups"; cp "$D/home/.cups/client.conf" "$D/home2/.cups/"
  "$W" in "$D" bash -c 'export HOME="$HX_WALK_DIR/home2"; cd "$HOME" || exit 1; nohup "$HX_WALK_BIN" >>"$HX_WALK_DIR/program2.log" 2>&1 </dev/null & echo $! >"$HX_WALK_DIR/program2.pid"' </dev/null >/dev/null 2>&1
}
quit_second() {
  raise "$station2"; "$W" key "$D" ctrl+q; sleep 3
  kill -0 "$(cat "$D/program2.pid")" 2>/dev/null && echo "the second station did not quit"
}
