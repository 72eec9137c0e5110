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
source "$(dirname "$0")/stations.sh"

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
