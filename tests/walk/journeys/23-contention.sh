# Journey 23: two stations on one database of the walk's MariaDB, working on
# the same records at the same moment. Both are set up as journey 11 sets
# them up (two homes, two programs on the same X screen and server); then
# each step prepares both windows and sends the two last keys back to back
# in one xdotool run: both book the same item out to different users; one
# books an item in while the other books it out; both edit the same item and
# store; one deletes an item the other has open, which then stores; both
# import the same file; last one program is killed (SIGKILL) in the middle
# of a booking. The server's rows are read after each step.
source "$(dirname "$0")/common.sh"
support2="$D/home2/.local/share/HalvexPro"

my() { "$W" in "$D" bash -c 'mariadb --no-defaults --socket="$HX_MYSQL_SOCKET" -uroot -N -B -e "$1"' _ "$1"; }
logdb() { my "SELECT count(*) FROM halvxlog.log"; }
env_of() { sed -n "s/^$1=//p" "$D/env"; }
host="$(env_of HX_MYSQL_HOST)"; user="$(env_of HX_MYSQL_USER)"; pass="$(env_of HX_MYSQL_PASSWORD)"

win_of_size() { "$W" wins "$D" | awk -v s="$1" -v not="${2:-}" '$3 == s && $1 != not {print $1}' | tail -n 1; }
raise() { "$W" in "$D" xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null; sleep 0.3; }
# Windows other than the two main windows, the settings and progress windows.
others() { "$W" wins "$D" | awk -v a="$station1" -v b="${station2:-x}" 'NR > 0 && $1 != a && $1 != b && $3 != "408x88" && $3 != "813x501" && $3 != "906x599" {print}'; }
messages=0
answer_messages() {
  local name="$1" n=0 w
  for _ in $(seq 1 "${2:-6}"); do
    w="$("$W" wins "$D" | awk -v a="${station1:-x}" -v b="${station2:-x}" 'NR > 1 && $1 != a && $1 != b && $3 != "408x88" && $3 != "813x501" && $3 != "1023x619" && $3 != "906x599" {print $1}' | tail -n 1)"
    if [ -z "$w" ]; then sleep "${3:-0.7}"; continue; fi
    n=$((n + 1)); messages=$((messages + 1)); shot "$name-$messages"
    echo "  box $messages: $("$W" wins "$D" | awk -v w="$w" '$1 == w')"
    raise "$w"; "$W" key "$D" Return; sleep 0.7
  done
  [ "$n" = 0 ] || echo "$name: $n message(s)"
}
kind() {
  "$W" click "$D" 674 144; sleep 0.5
  "$W" key "$D" Home
  for _ in $(seq 1 "$1"); do "$W" key "$D" Down; done
  "$W" key "$D" Return; sleep 0.5
}
logon() {
  "$W" click "$D" 912 210; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"
  "$W" click "$D" 912 238; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"
  "$W" click "$D" 912 267; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"
  "$W" click "$D" 955 386; sleep 3
}
to_the_end() {
  for _ in 1 2 3 4 5 6 7 8; do "$W" click "$D" 985 450; sleep 0.7; done
  shot "$1-setup-done"
  "$W" click "$D" 985 481; sleep 1.5
}
start_second() {
  mkdir -p "$D/home2/.cups"; cp "$D/home/.cups/client.conf" "$D/home2/.cups/"
  "$W" in "$D" bash -c 'export HOME="$HX_WALK_DIR/home2"; cd "$HOME" || exit 1; nohup "$HX_WALK_BIN" >>"$HX_WALK_DIR/program2.log" 2>&1 </dev/null & echo $! >"$HX_WALK_DIR/program2.pid"' </dev/null >/dev/null 2>&1
}
# The two last keys, one to each station, back to back in one xdotool run.
both() {
  "$W" in "$D" xdotool windowfocus --sync "$station1" key "$1" windowfocus --sync "$station2" key "$2"
}
both_click() {
  "$W" in "$D" xdotool windowraise "$station1" windowfocus --sync "$station1" mousemove --sync "$1" "$2" click 1 \
    windowraise "$station2" windowfocus --sync "$station2" click 1
}
book_page() { "$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 78; sleep 1; }
# A station's booking page with the user typed (Return) and the item typed;
# with "due" its Return too, which for an item that is in moves on to the
# due-back box, where the next Return books it out.
prepare_booking() {
  raise "$1"; book_page
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.5
  "$W" key "$D" ctrl+a; "$W" type "$D" "$3"
  [ "${4:-}" != due ] || { "$W" key "$D" Return; sleep 1; }
}
find_items() { raise "$1"; "$W" key "$D" ctrl+g; sleep 0.3; "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1; }
rows() {
  echo "--- $1"
  echo "log:";   my "SELECT time, itemid, userid, status, units, dispnum FROM halvxlog.log"
  echo "loans:"; my "SELECT time, itemid, userid, status, units, dispnum FROM halvxlog.curlist"
  echo "items:"; my "SELECT itemfield0, itemfield1, itemfield7, itemfield12, itemfield29, itemfield30 FROM halvxitems.items"
}

# -- Station 1: the first start, onto the server; records.
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" click "$D" 490 399; sleep 1
kind 1
logon "$host" "$user" "$pass"
answer_messages 23-logon 2
to_the_end 23-station1
station1="$(win_of_size 1023x619)"
raise "$station1"
add_records                                   # 000001 drill, user 000001, location L01
new_item "Laser level" "LX-2"                 # 000002
new_item "Step ladder" "SL-5"                 # 000003
new_user "Mr" "paul" "Dubois"                 # 000002

# -- Station 2.
start_second
"$W" wait "$D" 'Getting Started' 30
answer_messages 23-station2-start 3
"$W" click "$D" 1022 582; sleep 1
"$W" click "$D" 490 399; sleep 1
kind 1
logon "$host" "$user" "$pass"
answer_messages 23-station2-logon 2
to_the_end 23-station2
station2="$(win_of_size 1023x619 "$station1")"
echo "stations: $station1 $station2"
rows "before the steps"
my "SHOW COLUMNS FROM halvxlog.log" | head -20 | cut -f1 | paste -sd' '
my "SHOW COLUMNS FROM halvxitems.items" | head -20 | cut -f1 | paste -sd' '

# -- 1. Both book 000001 out, to 000001 and to 000002.
prepare_booking "$station1" 000001 000001 due
prepare_booking "$station2" 000002 000001 due
shot 23-1-prepared
both Return Return; sleep 2
shot 23-1-after
answer_messages 23-1 4
raise "$station1"; shot 23-1-station1
raise "$station2"; shot 23-1-station2
rows "1. both booked 000001 out"

# -- 2. 000002 out to 000001 from station 1; station 2 has it on its page,
# ready to book out to 000002, as it was seen in before that; then station 1
# books it in (Return in the item box) while station 2 books it out.
prepare_booking "$station2" 000002 000002 due
raise "$station1"; book_page
book_on_page 000001 000002 23-2-first-out
answer_messages 23-2-first 2
rows "2. before"
prepare_booking "$station1" 000001 000002
shot 23-2-prepared
both Return Return; sleep 2
answer_messages 23-2 4
raise "$station1"; shot 23-2-station1
raise "$station2"; shot 23-2-station2
rows "2. one booked in while the other booked out"

# -- 3. Both edit 000003 and store: station 1 the model, station 2 the
# description.
find_items "$station1" ladder; "$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 387 231; "$W" key "$D" End; "$W" type "$D" "-ONE"
find_items "$station2" ladder; "$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 385 171; "$W" key "$D" End; "$W" type "$D" " TWO"
shot 23-3-prepared
both_click 348 597; sleep 2
answer_messages 23-3 4
raise "$station1"; shot 23-3-station1
raise "$station2"; shot 23-3-station2
my "SELECT itemfield0, itemfield1, itemfield4, itemfield13, itemfield14 FROM halvxitems.items WHERE itemfield0 = '000003'"

# -- 3b. A multi-unit item open on station 1 while station 2 books a unit
# out; then station 1 stores an edit of its description.
my "UPDATE halvxitems.items SET itemfield29 = '3', itemfield30 = 'M' WHERE itemfield0 = '000001'"
my "SELECT itemfield0, itemfield7, itemfield29, itemfield30 FROM halvxitems.items WHERE itemfield0 = '000001'"
find_items "$station1" drill; "$W" click "$D" 300 182 2; sleep 1
shot 23-3b-station1-open
raise "$station2"; book_page
book_on_page 000002 000001 23-3b-out
answer_messages 23-3b-out 4
my "SELECT itemfield0, itemfield7, itemfield29, itemfield30 FROM halvxitems.items WHERE itemfield0 = '000001'"
raise "$station1"
"$W" click "$D" 385 171; "$W" key "$D" End; "$W" type "$D" " (red)"
"$W" click "$D" 348 597; sleep 1.5
answer_messages 23-3b-store 3
shot 23-3b-stored
rows "3b. stock after station 1 stored"

# -- 4. Station 2 has 000003 open; station 1 deletes it; station 2 edits
# and stores.
find_items "$station2" ladder; "$W" click "$D" 300 182 2; sleep 1
shot 23-4-station2-open
find_items "$station1" ladder; "$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 266 597; sleep 1; shot 23-4-delete
answer_messages 23-4-delete 3
my "SELECT itemfield0, itemfield1 FROM halvxitems.items"
raise "$station2"
"$W" click "$D" 387 231; "$W" key "$D" End; "$W" type "$D" "-AFTER"
"$W" click "$D" 348 597; sleep 1.5
shot 23-4-store
answer_messages 23-4-store 3
my "SELECT itemfield0, itemfield1, itemfield4, itemfield7 FROM halvxitems.items"

# -- 5. Both import the same file of three items at once.
printf 'T100,Hammer,Tool\r\nT101,Saw,Tool\r\nT102,Ladder,Furniture\r\n' >"$D/home/tools.csv"
cp "$D/home/tools.csv" "$D/home2/tools.csv"
prepare_import() {
  raise "$1"; main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 476; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "tools.csv"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5
  "$W" click "$D" 1050 591; sleep 1.5
  shot "23-5-prepared-$2"
}
# The wizard is a page of the main window: its Import button on each.
prepare_import "$station1" 1
prepare_import "$station2" 2
both_click 1050 591
sleep 4
answer_messages 23-5 6
raise "$station1"; shot 23-5-station1
raise "$station2"; shot 23-5-station2
my "SELECT itemfield0, itemfield1, itemfield2 FROM halvxitems.items"
my "SELECT itemfield0, count(*) FROM halvxitems.items GROUP BY itemfield0 HAVING count(*) > 1"

# -- 6. Station 2 killed just after the Return of a booking, of a new item.
raise "$station1"; new_item "Wheelbarrow"
my "SELECT itemfield0, itemfield1 FROM halvxitems.items WHERE itemfield1 = 'Wheelbarrow'"
prepare_booking "$station2" 000002 000004 due
rows "6. before"
"$W" in "$D" xdotool windowfocus --sync "$station2" key Return
sleep 0.05; kill -9 "$(cat "$D/program2.pid")"; sleep 1
rows "6. after the kill"
my "SHOW PROCESSLIST"
prepare_booking "$station1" 000001 000004 due
"$W" key "$D" Return; sleep 2
answer_messages 23-6 4
shot 23-6-station1
rows "6. station 1 booked after the kill"

raise "$station1"; "$W" key "$D" ctrl+q; sleep 2
grep -v '^lpoptions' "$D/program.log" "$D/program2.log" | grep -iv 'thermal printer backend\|XDG_RUNTIME' || true
