# Journey 28: a long day at the booking page. 200 items (the last 50 stock
# items of 5 units) and 50 users imported from CSV files, then a few hundred
# bookings typed as a scanner types them (the id, Return), in the modes a
# library or tool store uses. After each block the databases are read and
# checked against each other and against the page; the program's memory and
# the time a booking takes are written to $D/day.csv.
source "$(dirname "$0")/common.sh"
first_start

# --- the imports -----------------------------------------------------------
# Items: the import's field list puts "Units In Stock" on its 20th row, so
# the file's 20th column goes there without dragging.
python3 - "$D/home" <<'PY'
import sys
home = sys.argv[1]
rows = []
for i in range(1, 201):
    f = [''] * 20
    f[0] = 'T%03d' % i; f[1] = 'Tool %d' % i; f[2] = 'Tool'
    f[19] = '5' if i > 150 else '1'
    rows.append(','.join(f))
open(home + '/items.csv', 'w').write('\r\n'.join(rows) + '\r\n')
rows = ['U%03d,Mr,First%d,Last%d' % (i, i, i) for i in range(1, 51)]
open(home + '/users.csv', 'w').write('\r\n'.join(rows) + '\r\n')
PY
import_file() {   # $1: the Import menu's row (476 items, 497 users), $2: the file
  main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 "$1"; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5
  shot "28-import-$2"
  "$W" click "$D" 1050 591; sleep 1.5; "$W" click "$D" 1050 591; sleep 4
}
import_file 476 items.csv
import_file 497 users.csv
items "SELECT count(*), sum(itemfield29) FROM items WHERE itemfield0 <> '*****'"
users "SELECT count(*) FROM users WHERE userfield0 <> '*****'"

# --- the driver --------------------------------------------------------------
# Every booking the journey means to make is written to $D/expected as
# "OUT user item units" or "IN user item units"; the checker replays them.
: >"$D/expected"
: >"$D/day.csv"
: >"$D/findings"
echo "n,block,user,item,ms,rss_kb" >>"$D/day.csv"
nbook=0
block=start
finding() { echo "FINDING [$block]: $*" | tee -a "$D/findings"; }
logcount() { logdb "SELECT count(*) FROM log"; }
# The program's resident memory in kB (program.pid names the shell that
# started it).
rss() {
  local p; p="$(cat "$D/program.pid")"
  ps -o rss= -p "$(pgrep -P "$p" -x HalvexPro || echo "$p")" | tr -d ' '
}
# The one message box over the main window, if any: its id.
msgbox() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1}' | tail -n 1; }
answer() {
  local w; w="$(msgbox)"
  [ -n "$w" ] || return 1
  "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.5
}
# Waits until the log holds more rows than $1 or a message box shows, for up
# to $2 polls; prints the milliseconds it took.
wait_log() {
  local t0 t1 i
  t0=$(date +%s%N)
  for i in $(seq 1 "$2"); do
    [ "$(logcount)" -gt "$1" ] && break
    [ -n "$(msgbox)" ] && break
    sleep 0.02
  done
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}
# The user box, then the item box, as a scanner types them.
type_ids() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.3
  "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.4
}
# scan USER ITEM DIRECTION [UNITS]: a booking the journey expects to be made.
# After the item's Return the page asks for the due date of a book-out (Return
# accepts it) or the quantity of a stock item (UNITS typed, Return).
scan() {
  local user="$1" item="$2" dir="$3" units="${4:-}" before ms
  before="$(logcount)"
  type_ids "$user" "$item"
  # The time a booking takes: from the last key the page needs to the log's
  # new row.
  ms=0
  if [ -n "$units" ]; then "$W" key "$D" ctrl+a; "$W" type "$D" "$units"; "$W" key "$D" Return; ms="$(wait_log "$before" 50)"; fi
  for _ in 1 2; do
    [ "$(logcount)" -gt "$before" ] && break
    [ -n "$(msgbox)" ] && break
    "$W" key "$D" Return; ms="$(wait_log "$before" 50)"
  done
  nbook=$((nbook + 1))
  echo "$nbook,$block,$user,$item,$ms,$(rss)" >>"$D/day.csv"
  local after; after="$(logcount)"
  if [ -n "$(msgbox)" ]; then
    shot "28-$block-$nbook-box"; finding "booking $dir $user $item: a message box ($D/shots/28-$block-$nbook-box.png)"; answer
  fi
  if [ "$after" -eq "$before" ]; then
    finding "booking $dir $user $item ${units:-}: no log row"
  elif [ "$after" -gt $((before + 1)) ]; then
    finding "booking $dir $user $item ${units:-}: $((after - before)) log rows"
  fi
  echo "$dir $user $item ${units:-1}" >>"$D/expected"
}
# refuse USER ITEM NAME: a booking the page must refuse with a message.
refuse() {
  local before; before="$(logcount)"
  type_ids "$1" "$2"
  for _ in 1 2; do [ -n "$(msgbox)" ] && break; "$W" key "$D" Return; sleep 0.5; done
  shot "28-$block-refused-$3"
  [ -n "$(msgbox)" ] || finding "$3: no message box"
  answer || true
  sleep 0.3
  answer || true
  [ "$(logcount)" -eq "$before" ] || finding "$3: refused booking wrote $(( $(logcount) - before )) log rows"
}
check() {
  python3 "$(dirname "$0")/28-check.py" "$support" "$D/expected" "$block" | tee -a "$D/findings"
}
# handover USER ITEM: an item out to another user, booked in by USER; the
# page asks "Book In With This User?" and Return answers Yes.
handover() {
  local before; before="$(logcount)"
  type_ids "$1" "$2"
  for _ in 1 2 3; do [ -n "$(msgbox)" ] && break; sleep 0.3; done
  shot "28-$block-handover-$2"
  if [ -z "$(msgbox)" ]; then finding "handover $1 $2: no question"; else answer; fi
  for _ in 1 2; do [ -n "$(msgbox)" ] || break; shot "28-$block-handover-$2-after"; answer; done
  echo "$(wait_log "$before" 20)" >/dev/null
  [ "$(logcount)" -eq $((before + 1)) ] || finding "handover $1 $2: $(( $(logcount) - before )) log rows"
  echo "IN $1 $2 1" >>"$D/expected"
}
# extend USER ITEM: an item already out to USER booked out again; the page
# asks "Extend Due Back Date?" and Return answers Yes: one more OUT row.
# handout USER ITEM HOLDER: an item out to HOLDER booked out to USER on the
# Book Out page; the same question, Yes books it in from HOLDER first.
extend() { askyes "$1" "$2" 1; echo "EXT $1 $2 1" >>"$D/expected"; }
handout() { askyes "$1" "$2" 2; echo "IN $3 $2 1" >>"$D/expected"; echo "OUT $1 $2 1" >>"$D/expected"; }
askyes() {
  local before; before="$(logcount)"
  type_ids "$1" "$2"
  for _ in 1 2 3; do [ -n "$(msgbox)" ] && break; "$W" key "$D" Return; sleep 0.4; done
  shot "28-$block-ask-$2"
  if [ -z "$(msgbox)" ]; then finding "$1 $2 again: no question"; else answer; fi
  for _ in 1 2; do [ -n "$(msgbox)" ] || break; shot "28-$block-ask-$2-after"; answer; done
  wait_log "$before" 50 >/dev/null
  sleep 0.3
  [ "$(logcount)" -eq $((before + $3)) ] || finding "$1 $2 again: $(( $(logcount) - before )) log rows, $3 meant"
}
clear_screen() { "$W" click "$D" 1036 533; sleep 0.5; }
change_user() { "$W" click "$D" 913 533; sleep 0.5; }
# The page's current items of a user: the user typed, Return, a screenshot.
show_user() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.8
  shot "28-$block-list-$1"
  logdb "SELECT itemid FROM curlist WHERE userid = '$1' ORDER BY itemid" | tr '\n' ' '; echo " <- $1's loans (compare $D/shots/28-$block-list-$1.png)"
}

# --- Block A: "Book In/Out", the page's own default ------------------------
block=A
bookmenu 78
for u in $(seq 1 20); do
  scan "$(printf 'U%03d' "$u")" "$(printf 'T%03d' $((2 * u - 1)))" OUT
  scan "$(printf 'U%03d' "$u")" "$(printf 'T%03d' $((2 * u)))" OUT
done
shot 28-A-after-40
scan U021 T041 OUT                 # the same item twice in a row: out, then in
scan U021 T041 IN
handover U002 T001                 # out to U001
refuse U003 NOSUCH unknown-item
refuse NOSUCH T042 unknown-user
for i in $(seq 100 129); do scan U050 "$(printf 'T%03d' "$i")" OUT; done
show_user U050
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a; "$W" type "$D" U005; "$W" key "$D" Return; sleep 0.4
clear_screen; shot 28-A-cleared
scan U006 T050 OUT
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a; "$W" type "$D" U007; "$W" key "$D" Return; sleep 0.4
change_user; shot 28-A-changed-user
scan U007 T051 OUT
for u in $(seq 3 10); do scan "$(printf 'U%03d' "$u")" "$(printf 'T%03d' $((2 * u)))" IN; done
show_user U004
check

# The settings window's Booking tab: the booking mode (its list's row) and
# "Book Multiples Of The Same Item", ticked or not; OK.
booking_settings() {   # $1: the mode's row in the list (0 Book In/Out, 4 Seperate), $2: multiples 0 or 1
  "$W" click "$D" 940 68; sleep 0.7
  "$W" click "$D" 1027 78; sleep 1.5
  # The list opens over its box at the row chosen before: the row is
  # reached with the keys, from the top.
  "$W" click "$D" 784 110; sleep 0.7
  "$W" key "$D" Home; for _ in $(seq 1 "$1"); do "$W" key "$D" Down; done
  "$W" key "$D" Return; sleep 0.5
  local on; on="$(grep -a -o '<!!!batchmode!!!>[^<]*' "$support/Preferences/HXEPrefs.prf" | sed 's/.*>//')"
  if { [ "$2" = 1 ] && [ "$on" != True ]; } || { [ "$2" = 0 ] && [ "$on" = True ]; }; then
    "$W" click "$D" 418 354; sleep 0.3
  fi
  shot "28-$block-settings"
  "$W" click "$D" 985 480; sleep 1.5
  grep -a -o '<!!!batchmode!!!>[^<]*\|<!!!bookingmode!!!>[^<]*' "$support/Preferences/HXEPrefs.prf" | tr '\n' ' '; echo
}

# --- Block B: "Seperate Book In/Out": a Book Out page and a Book In page ----
block=B
booking_settings 4 0
"$W" click "$D" 600 68; sleep 0.7; shot 28-B-menu; "$W" click "$D" 700 78; sleep 1   # Book Items Out to Users
shot 28-B-bookout-page
for i in $(seq 60 69); do scan U030 "$(printf 'T%03d' "$i")" OUT; done
extend U030 T060                          # already out to U030
handout U031 T061 U030                    # out to U030
"$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 100; sleep 1  # Book Items In from Users
shot 28-B-bookin-page
scan U030 T060 IN
scan U031 T061 IN
for i in $(seq 62 64); do scan U030 "$(printf 'T%03d' "$i")" IN; done
handover U031 T065
refuse U030 T070 in-when-in               # never out
for i in $(seq 66 69); do scan U030 "$(printf 'T%03d' "$i")" IN; done
check

# --- Block C: "Book In/Out" with "Book Multiples Of The Same Item": the
# quantity's sign decides, -n out and n in ---------------------------------
block=C
booking_settings 0 1
bookmenu 78
shot 28-C-page
scan U040 T151 OUT -2
scan U041 T151 OUT -3
# T151 has none left: the book-out asks "extend the Due Back Date?" of a
# user who holds none of it (Yes would book the last holder's units in and
# lend one to this user); No refuses.
type_ids U042 T151; "$W" key "$D" ctrl+a; "$W" type "$D" -1; "$W" key "$D" Return; sleep 0.3; "$W" key "$D" Return; sleep 0.8
shot 28-C-no-stock-left
if [ -n "$(msgbox)" ]; then "$W" click "$D" 721 130; sleep 0.6; else finding "no stock left: no question"; fi
for _ in 1 2; do [ -n "$(msgbox)" ] || break; shot 28-C-no-stock-left-after; answer; done
scan U040 T151 IN 2
scan U041 T151 IN 3
for r in 1 2 3; do
  for i in $(seq 152 160); do scan U043 "$(printf 'T%03d' "$i")" OUT -1; done
done
for i in $(seq 152 160); do scan U043 "$(printf 'T%03d' "$i")" IN 2; done
handout U044 T002 U001           # a single item out to U001: with the quantity box it goes out to U044
show_user U043
check

# --- Block D: a reservation honoured and one refused -----------------------
block=D
booking_settings 0 0
bookmenu 172                          # Reserve Items for Users
shot 28-D-reserve-page
type_ids U045 T080; sleep 0.5; shot 28-D-reserved
for _ in 1 2; do answer || true; done
logdb "SELECT itemid, userid, status FROM reservelist"
bookmenu 78
refuse U046 T080 reserved-for-other
scan U045 T080 OUT
logdb "SELECT count(*) FROM reservelist WHERE itemid = 'T080'"
check
