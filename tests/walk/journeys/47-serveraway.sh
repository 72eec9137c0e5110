# Journey 47: the server stops answering while a station shows a record.
# The first start onto the walk's MariaDB server, an item stored; then the
# server is stopped (it keeps its connections but answers nothing) and the
# user leaves the item's page for the main menu, having changed nothing: the
# page goes at once. Then a new item, stored, a box typed into, the server
# stopped for longer than the connection's 30 s wait: leaving says the
# record could not be stored and keeps the page with the edit; once the
# server answers again, leaving stores it.
source "$(dirname "$0")/common.sh"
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
  "$W" in "$D" bash -c 'export HOME="$HX_WALK_DIR/home2"; cd "$HOME" && nohup "$HX_WALK_BIN" >>"$HX_WALK_DIR/program2.log" 2>&1 & echo $! >"$HX_WALK_DIR/program2.pid"'
}
quit_second() {
  raise "$station2"; "$W" key "$D" ctrl+q; sleep 3
  kill -0 "$(cat "$D/program2.pid")" 2>/dev/null && echo "the second station did not quit"
}

# -- Station 1 on the server.
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" click "$D" 490 399; sleep 1
kind 1
logon "$host" "$user" "$pass"
answer_messages 47-logon 2
to_the_end 47-station1
station1="$(win_of_size 1023x619)"
raise "$station1"
new_item "Cordless drill" "DHP482"
shot 47-item-stored
echo "items: $(my 'SELECT itemfield1, itemfield3 FROM halvxitems.items WHERE itemfield0<>"*****"' | paste -sd' ')"
server="$(cat "$D/services/mariadb/pid")"
# 1. the server away, nothing edited: leave the page
kill -STOP "$server"
t0=$(date +%s)
main_menu; sleep 2
shot 47-away-noedit-left

answer_messages 47-away-noedit 2
echo "no-edit leave took $(( $(date +%s) - t0 )) s"
shot 47-away-noedit-after
kill -CONT "$server"; sleep 2
answer_messages 47-back-noedit 3
shot 47-back-noedit
# 2. an edit, then the server away: leave the page
new_item "Hammer"
shot 47-hammer
"$W" click "$D" 387 231; "$W" type "$D" "X1"
kill -STOP "$server"
t0=$(date +%s)
main_menu; sleep 35
shot 47-away-edit-left
answer_messages 47-away-edit 2
echo "edited leave took $(( $(date +%s) - t0 )) s"
shot 47-away-edit-after
kill -CONT "$server"; sleep 3
answer_messages 47-back-edit 3
shot 47-back-edit
main_menu; sleep 2
answer_messages 47-leave-again 2
shot 47-left-again
echo "items: $(my 'SELECT itemfield1, itemfield3 FROM halvxitems.items WHERE itemfield0<>"*****"' | paste -sd' ')"
raise "$station1"; "$W" key "$D" ctrl+q; sleep 2
