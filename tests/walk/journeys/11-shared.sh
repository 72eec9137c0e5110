# Journey 11: the databases on the walk's MariaDB server, as two stations
# share them. From the first start's "Setup Halvex": "mySQL" on the
# database page, a wrong password and a closed port first (the messages,
# nothing stored), then the right logon; an item, a user and a location, a
# booking out, in and out again, the item list and the item's history. A
# second station (a home of its own on the same X screen and server) sets
# itself up the same way, sees the first one's records and loan and books
# the item in; the first one sees that. Then the first station, through
# Preferences > Database Settings, tries a wrong password (its settings stay
# on the server) and goes back to local files (the server keeps
# everything); last the second station starts while the server does not
# answer (the messages, then the database page), and goes on once it does.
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

# -- Station 1: the first start, onto the server.
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1           # Close
"$W" click "$D" 490 399; sleep 1            # Setup Halvex
kind 1                                      # mySQL
shot 11-mysql-page
logon "$host" "$user" wrongpass
answer_messages 11-wrong-password
echo "after a wrong password: settings '$(settings_file "$support")', databases: $(my 'SHOW DATABASES LIKE "halvx%"' | paste -sd' ')"
raise "$(win_of_size 813x501)"
logon 127.0.0.1:1 "$user" "$pass"
answer_messages 11-closed-port
raise "$(win_of_size 813x501)"
logon "$host" "$user" "$pass"
answer_messages 11-right-logon 2
shot 11-connected
echo "connected: settings '$(settings_file "$support")', databases: $(my 'SHOW DATABASES LIKE "halvx%"' | paste -sd' ')"
grep -c "$pass" "$support/Preferences/"* 2>/dev/null | grep -v ':0$' && echo "the password is in a file"
to_the_end 11-station1
station1="$(win_of_size 1023x619)"
raise "$station1"

add_records
book 000001 000001 11-out
book_on_page 000001 000001 11-in
book_on_page 000001 000001 11-out-again
my "SELECT date, time, itemid, userid, status, units, dispnum FROM halvxlog.log"
my "SELECT itemfield0, itemfield1, itemfield2, itemfield7 FROM halvxitems.items"
item_list; shot 11-item-list
"$W" click "$D" 200 182 2; sleep 1.5; shot 11-item-history

# -- Station 2: another home, the same server.
start_second
"$W" wait "$D" 'Getting Started' 30
answer_messages 11-station2-start 3         # the scanner port the first one holds
"$W" click "$D" 1022 582; sleep 1
"$W" click "$D" 490 399; sleep 1
kind 1
logon "$host" "$user" "$pass"
answer_messages 11-station2-logon 2
echo "numbering rows before station 2's first run ends: $(my 'SELECT itemfield2 FROM halvxitems.items WHERE itemfield0="*****"') $(my 'SELECT userfield2 FROM halvxusers.users WHERE userfield0="*****"')"
to_the_end 11-station2
echo "numbering rows after: $(my 'SELECT itemfield2 FROM halvxitems.items WHERE itemfield0="*****"') $(my 'SELECT userfield2 FROM halvxusers.users WHERE userfield0="*****"')"
station2="$(win_of_size 1023x619 "$station1")"
raise "$station2"
item_list; shot 11-station2-item-list
"$W" click "$D" 200 182 2; sleep 1.5; shot 11-station2-item-history
book 000001 000001 11-station2-in
my "SELECT date, time, itemid, userid, status, dispnum FROM halvxlog.log"

# -- Station 1 again: the second one's booking, then its database settings.
raise "$station1"
item_list; "$W" click "$D" 200 182 2; sleep 1.5; shot 11-station1-sees-in
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1023 100; sleep 1.5   # Preferences > Database Settings
shot 11-database-settings
logon "$host" "$user" wrongpass
answer_messages 11-prefs-wrong-password
echo "after a wrong password in the preferences: settings '$(settings_file "$support")'"
raise "$(win_of_size 813x501)"; "$W" click "$D" 876 481; sleep 1    # Cancel
shot 11-prefs-cancelled
raise "$station1"
item_list; shot 11-still-on-the-server
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1023 100; sleep 1.5
raise "$(win_of_size 813x501)"
kind 0                                      # Halvex: local files
shot 11-back-to-local
"$W" click "$D" 955 386; sleep 3
answer_messages 11-local 2
shot 11-local-setup
"$W" click "$D" 985 481; sleep 1.5           # OK
"$W" wins "$D" | grep -q 813x501 && echo "the settings window is still open"
echo "local again: settings '$(settings_file "$support")', files: $(cd "$support" && ls -- *.hdb 2>/dev/null | paste -sd' ')"
raise "$station1"
item_list
answer_messages 11-local-list 2
shot 11-local-item
echo "the server still holds: $(my 'SELECT count(*) FROM halvxitems.items') item rows, $(my 'SELECT count(*) FROM halvxlog.log') log rows"

# -- Station 2 starts while the server does not answer, then it does.
quit_second
server="$(cat "$D/services/mariadb/pid")"
kill -STOP "$server"
"$W" wins "$D" | grep -q 813x501 && echo "a settings window is open already"
start_second
start="$(date +%s)"
for _ in $(seq 1 40); do
  answer_messages 11-no-server 1 0
  "$W" wins "$D" | grep -q 813x501 && break
  sleep 3
done
echo "the database page after $(( $(date +%s) - start )) s"
kill -CONT "$server"
answer_messages 11-server-back 4
raise "$(win_of_size 813x501)"; shot 11-no-server-page
"$W" key "$D" ctrl+q; sleep 2
kill -0 "$(cat "$D/program2.pid")" 2>/dev/null && kill "$(cat "$D/program2.pid")"
raise "$station1"; "$W" key "$D" ctrl+q; sleep 2
grep -v '^lpoptions' "$D/program.log" "$D/program2.log" | grep -iv 'thermal printer backend\|XDG_RUNTIME' || true
