# Journey 15: the handheld batch window ("Barcode Reader Batch Download
# Processing") as a user without a reader meets it: scans typed into its
# box as "user,item" lines, booked out and then in from "Process
# Barcodes", with an unknown item, an unknown user and an item already out
# (or already in) among them; then time-stamped scans in the attendance
# mode and new items from scans; last, the booking page's list of what a
# user holds.
#
# The booking commands open the window when the preference
# "mobilereaderscreen" is on. Its box in the settings window lies beyond the
# window's right edge (and this edition's import menu has no "Import from
# Mobile Reader"), so the walk sets it in the preferences file while the
# program is stopped, as a set-up carried over from a reader user would.
source "$(dirname "$0")/common.sh"
first_start
add_records                                 # item 000001, user 000001, location L01

new_item "Laser level"                      # 000002
new_item "Step ladder"                      # 000003
new_user "Mr" "paul" "Dubois"               # 000002
items "SELECT itemfield0, itemfield1, itemfield7 FROM items WHERE itemfield0 <> '*****'"
users "SELECT userfield0, userfield2, userfield3 FROM users WHERE userfield0 <> '*****'"

prefs="$support/Preferences/HXEPrefs.prf"
# Quit, the preference set in the file, and the program started again.
restart_with() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" key "$D" ctrl+q
  for _ in $(seq 1 50); do kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break; sleep 0.2; done
  sed -i "s/<!!!mobilereaderscreen!!!>[A-Za-z]*/<!!!mobilereaderscreen!!!>$1/" "$prefs"
  grep -a -o '<!!!mobilereaderscreen!!!>[^<]*' "$prefs"
  # The X server resets when its last client leaves and turns a client away
  # meanwhile: a start that finds no display is tried again.
  sleep 2
  "$W" start "$D"
  "$W" wait "$D" 'Getting Started' 30 || { sleep 2; "$W" start "$D"; "$W" wait "$D" 'Getting Started' 30; }
  "$W" click "$D" 1022 582; sleep 1         # Close
  "$W" focus "$D" '^HalvexPro$'
}
restart_with True

# Preferences > General Preferences, Booking Mode by its row (the list
# opens around the current row: Home first), OK.
mode() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
  "$W" click "$D" 784 110; sleep 0.7
  "$W" key "$D" Home
  for _ in $(seq 1 "$1"); do "$W" key "$D" Down; done
  "$W" key "$D" Return; sleep 0.5
  shot "15-mode-$1"
  "$W" click "$D" 985 480; sleep 1.5
  grep -a -o '<!!!bookingmode!!!>[^<]*' "$prefs"
}

# Every message box over the windows answered with Return, each shot first.
answer_all() {
  local n=0 w
  while [ $n -lt 12 ]; do
    w="$("$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0" && $3!="626x600" && $3!="793x520" && $3!="408x88"{print $1}' | tail -n 1)"
    [ -n "$w" ] || break
    n=$((n + 1))
    shot "$1-box$n"
    "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 1.2
  done
  echo "$1: $n message boxes"
}

# Book In/Out > the row at Y: the batch window; "Other Barcode Reader"; the
# lines typed into the scan list with Return between them.
batch_window() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 "$1"; sleep 1.5
  "$W" wait "$D" 'HalvexPro' 5 >/dev/null
  "$W" click "$D" 776 93; sleep 0.7          # 1. Choose a Barcode Reader Type
  "$W" click "$D" 727 117; sleep 0.7         # Other Barcode Reader: the focus goes to the list
  shift
  local first=1 l
  for l in "$@"; do
    [ $first = 1 ] || "$W" key "$D" Return
    first=0
    "$W" type "$D" "$l"
  done
  sleep 0.5
}
# "Process Barcodes" and its menu's row N (from 0).
process() {
  "$W" click "$D" 482 529; sleep 1
  shot "$2-menu"
  "$W" click "$D" 563 $((539 + 22 * $1)); sleep 2
}
state() {
  logdb "SELECT date, time, itemid, userid, status, units FROM log"
  logdb "SELECT itemid, userid, status, units FROM curlist"
  items "SELECT itemfield0, itemfield7, itemfield12, itemfield9 FROM items WHERE itemfield0 <> '*****'"
}

# "Seperate Book In/Out": the menu has a row for each direction.
mode 4

# Book-outs: two good lines, the level again to an unknown user (already
# out: handed over to "0000"), an unknown item, an unknown user, and the
# drill again, now to Paul (handed over, no question in a paired list).
batch_window 78 "000001,000001" "000002,000002" "000888,000002" "000001,999999" "000777,000003" "000002,000001"
shot 15-out-typed
process 0 15-out
answer_all 15-out
state

# Book-ins: the three loans back, an unknown item, an unknown user, and the
# drill again, already in.
batch_window 100 "000002,000001" "0000,000002" "0000,000003" "000001,999999" "000777,000002" "000002,000001"
shot 15-in-typed
process 1 15-in
answer_all 15-in
state

# Time-stamped scans, "Attendance Manager (No Book In)": date, time and code
# each; a "****" line and the user after it; an unknown item; a code-only
# line that takes the moment above it.
mode 12
batch_window 78 "28/12/2026,09:15,000001" "****" "000001" "28/12/2026,10:30,000009" "000002"
shot 15-timed-typed
process 0 15-timed
answer_all 15-timed
"$W" wins "$D"
shot 15-timed-missing                        # the ids the batch could not book
"$W" click "$D" 907 498; sleep 1            # Cancel
state

# New items from scans, without the internet: two new codes, one twice, and
# one that is already an item.
mode 4
batch_window 78 "NEW100" "NEW101" "NEW100" "000001"
process 3 15-newitems
answer_all 15-newitems
shot 15-newitems-after
items "SELECT itemfield0, itemfield7, itemfield13, itemfield15, itemfield29 FROM items WHERE itemfield0 <> '*****'"
"$W" click "$D" 868 529; sleep 1            # Close
answer_all 15-close                          # scans left in the list: drop them
"$W" wins "$D"

# The booking page again (the preference off): Paul's current items.
restart_with False
"$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 78; sleep 1.5
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a
"$W" type "$D" "000001"; "$W" key "$D" Return; sleep 1
shot 15-booking-page-emile
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a
"$W" type "$D" "000002"; "$W" key "$D" Return; sleep 1
shot 15-booking-page-paul
state
