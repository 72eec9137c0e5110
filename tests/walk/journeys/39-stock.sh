# Journey 39: a stock item of six units through partial returns and odd
# quantities, walked on "Book In/Out" with "Book Multiples Of The Same Item"
# ticked. Two users take units out (2 and 3), bring part back, then the
# rest, in different orders; between the steps the item is looked at where
# a store keeper looks: the booking page's status line and availability
# (the item scanned with the user), the item page's Status tab, the main
# menu's Popular > "Show Out Items", the user's current items on the booking
# page, the item's units in stock and its history. Then the quantities a
# hurried hand types: 0, -0.4, 1.5, abc, a huge number (out and in), a
# number written with an exponent, and more units out than are on the
# shelf. After each step the units on the shelf and lent are read against
# the six the item was given, and the loans against the history. Lines
# "check: ok|WRONG|NOTE: what" in the walk's output.
source "$(dirname "$0")/common.sh"

GIVEN=6
msgbox() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1, $2}' | tail -n 1; }
answer() {
  local w; w="$(msgbox | cut -d' ' -f1)"
  [ -n "$w" ] || return 1
  shot "39-box-$1"
  "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.6
}
ok() { echo "check: ok: $*"; }
wrong() { echo "check: WRONG: $*"; }
note() { echo "check: NOTE: $*"; }
logcount() { logdb "SELECT count(*) FROM log"; }
# qty NAME USER QUANTITY: S01 for USER, the quantity typed over the "1" the
# page offers, Return (on to the due date of a book-out), Return. Sets
# $rows to the log rows it made and $box to the message's shot, if any.
qty() {
  local name="$1" before; before="$(logcount)"
  ids "$2" S01
  shot "39-$name-scanned"
  "$W" key "$D" ctrl+a; "$W" type "$D" "$3"
  "$W" key "$D" Return; sleep 0.6
  [ -n "$(msgbox)" ] || { "$W" key "$D" Return; sleep 1; }
  shot "39-$name"
  box=""
  if [ -n "$(msgbox)" ]; then box="$D/shots/39-box-$name.png"; answer "$name"; fi
  for _ in 1 2; do [ -n "$(msgbox)" ] && answer "$name-more"; done
  rows=$(( $(logcount) - before ))
  echo "$name: $2 S01 quantity \"$3\": $rows log row(s)${box:+ (a message: $box)}"
}
# The item, its loans and its history, read against each other and the six
# units the item was given.
state() {
  local left lent hist
  left="$(items "SELECT itemfield29 FROM items WHERE itemfield0 = 'S01'")"
  lent="$(logdb "SELECT coalesce(sum(units), 0) FROM curlist WHERE itemid = 'S01'")"
  hist="$(logdb "SELECT coalesce(sum(CASE WHEN status = 'OUT' THEN units ELSE -units END), 0) FROM log WHERE itemid = 'S01'")"
  local what; what="S01 after $1: $(items "SELECT 'status ' || itemfield7 || ', holder \"' || coalesce(itemfield12, '') || '\", stock ' || itemfield29 || ', mark \"' || coalesce(itemfield30, '') || '\"' FROM items WHERE itemfield0 = 'S01'"); loans: $(logdb "SELECT group_concat(userid || '=' || units, ' ') FROM curlist WHERE itemid = 'S01'")"
  if [ "$(python3 -c "import sys; print(float(sys.argv[1] or 1) + int(sys.argv[2]))" "$left" "$lent")" = "$GIVEN.0" ]; then
    ok "$what"
  else
    wrong "$what: shelf $left + lent $lent is not $GIVEN"
  fi
  [ "$hist" = "$lent" ] || wrong "S01 after $1: the history lends $hist, the loans hold $lent"
}
# The booking page with USER and the item scanned: the status line and the
# availability as the page shows them; Clear Screen after.
look_page() {
  ids "$2" S01; sleep 0.3
  shot "39-$1-page-$2"
  "$W" click "$D" 1036 533; sleep 0.5          # Clear Screen
}
# The user's current items on the booking page (the user typed, Return).
look_user() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.8
  shot "39-$1-user-$2"
  "$W" click "$D" 1100 491 4; sleep 0.3         # the list scrolled on to its Units
  shot "39-$1-user-$2-units"
  echo "$1: $2's loans: $(logdb "SELECT group_concat(itemid || '=' || units, ' ') FROM curlist WHERE userid = '$2'")"
  "$W" click "$D" 1036 533; sleep 0.5
}
# Popular > "Show Out Items" on the record list page.
look_out() {
  main_menu; "$W" click "$D" 220 359; sleep 0.8; "$W" click "$D" 290 370; sleep 2
  shot "39-$1-out-items"
}
# Items > Item List, S01 opened, its Status tab, then its History tab
# (the booking history).
look_item() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 318 68; sleep 0.7; "$W" click "$D" 372 78; sleep 1.5
  "$W" click "$D" 300 182 2; sleep 1.5
  shot "39-$1-item-page"
  "$W" click "$D" 715 137; sleep 0.8
  shot "39-$1-item-status"
  "$W" click "$D" 797 137; sleep 0.8
  shot "39-$1-item-history"
  "$W" key "$D" Escape; sleep 0.3
}
look_all() {
  state "$1"
  logdb "SELECT '  log', userid, status, units FROM log WHERE itemid = 'S01' ORDER BY rowid"
  look_out "$1"
  look_item "$1"
  bookmenu 78
  look_page "$1" U01
  look_page "$1" U02
  look_user "$1" U01
  look_user "$1" U02
}

# === The records: S01 with six units, two users; the multiples ticked.
first_start
python3 - "$D/home" <<'PY'
import sys
home = sys.argv[1]
f = [''] * 20
f[0], f[1], f[2], f[19] = 'S01', 'AA batteries', 'Stock', '6'
open(home + '/items.csv', 'w').write(','.join(f) + '\r\n')
open(home + '/users.csv', 'w').write('U01,Mr,Ann,Archer\r\nU02,Ms,Bea,Baker\r\n')
PY
import_file() {   # $1: the Import menu's row (476 items, 497 users), $2: the file
  main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 "$1"; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5
  "$W" click "$D" 1050 591; sleep 1.5; "$W" click "$D" 1050 591; sleep 4
}
import_file 476 items.csv
import_file 497 users.csv
items "SELECT 'imported', itemfield0, itemfield7, itemfield29 FROM items WHERE itemfield0 <> '*****'"
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 418 354; sleep 0.3
shot 39-settings
"$W" click "$D" 985 480; sleep 1.5
grep -a -o '<!!!batchmode!!!>[^<]*\|<!!!bookingmode!!!>[^<]*' "$support/Preferences/HXEPrefs.prf" | tr '\n' ' '; echo

# === Order 1: both out, U01 back in part, U02 back in part, U01's rest, U02's rest.
bookmenu 78
qty a-u01-out2 U01 -2;  state a-u01-out2
qty a-u02-out3 U02 -3;  look_all a-both-out
qty a-u01-in1  U01 1;   look_all a-u01-part-back
qty a-u02-in2  U02 2;   look_all a-u02-part-back
qty a-u01-in1b U01 1;   state a-u01-all-back
qty a-u02-in1  U02 1;   look_all a-all-back

# === Order 2: U02 first out, U01 after; U02 brings all back while U01 holds
# some; U01 back in two steps.
qty b-u02-out1 U02 -1;  state b-u02-out1
qty b-u01-out4 U01 -4;  state b-u01-out4
qty b-u02-in1  U02 1;   look_all b-u02-back-u01-holds
qty b-u01-in3  U01 3;   state b-u01-part-back
qty b-u01-in1  U01 1;   state b-u01-all-back

# === More than the shelf holds, and the odd quantities.
qty c-u01-out7 U01 -7;  state c-more-than-shelf
[ "$rows" = 0 ] && [ -n "$box" ] && ok "7 out of 6 refused with a message" || wrong "7 out of 6: $rows rows, message: ${box:-none}"
qty c-u01-out6 U01 -6;  state c-whole-shelf-out
qty c-u02-out1 U02 -1;  state c-none-left
qty c-u01-in6  U01 6;   state c-shelf-back
for q in 0 -0.4 1.5 abc 99999999999 -99999999999 -1e400 1e3 " -2 " "-2x"; do
  name="d-u01-$(echo "$q" | tr -c 'a-z0-9.-' '_')"
  qty "$name" U01 "$q"; state "$name"
  logdb "SELECT '  last log', userid, status, units FROM log WHERE itemid = 'S01' ORDER BY rowid DESC LIMIT 1"
  # What U01 holds goes back, so the next quantity starts from a full shelf.
  held="$(logdb "SELECT units FROM curlist WHERE itemid = 'S01' AND userid = 'U01'")"
  [ -z "$held" ] || { qty "$name-back" U01 "$held"; state "$name-back"; }
done
look_all end
logdb "SELECT 'curlist', itemid, userid, units FROM curlist ORDER BY itemid, userid"
items "SELECT 'items', itemfield0, itemfield7, itemfield12, itemfield29, itemfield30 FROM items WHERE itemfield0 <> '*****'"
