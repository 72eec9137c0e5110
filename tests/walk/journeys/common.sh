# Steps shared by the journeys, sourced by each. $W is tests/walk/walk.sh and
# $D the journey's folder (walk.sh journey sets both). Points are screen
# points of the 1280 x 1024 X screen with the main window where the program
# puts it (its left edge at 128); without a window manager nothing moves it.
set -u
support="$D/home/.local/share/HalvexPro"
items() { sqlite3 "$support/halvxitems.hdb" "$@"; }
users() { sqlite3 "$support/halvxusers.hdb" "$@"; }
logdb() { sqlite3 "$support/halvxlog.hdb" "$@"; }
shot() { "$W" shot "$D" "$1" >/dev/null; echo "shot: $D/shots/$1.png"; }

# The settings window's Email Settings page.
email_page() {
  "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
  "$W" click "$D" 315 339; sleep 1
}
# Every message box over the program answered with Return, its text kept
# in the shot named NAME-boxN; SECONDS (0.8 unless given) after each.
boxes() {
  local w n=0
  while :; do
    w="$("$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0" && $2!="233,0"{print $1}' | tail -n 1)"
    [ -n "$w" ] || break
    n=$((n + 1)); shot "$1-box$n"
    "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep "${2:-0.8}"
    [ "$n" -lt 12 ] || { echo "boxes: still boxes after 12"; break; }
  done
  echo "boxes: $1: $n box(es)"
}

# The first start on the fresh support folder: the quick-start window
# closed, "Use Default Settings" in the set-up window.
first_start() {
  "$W" wait "$D" 'Getting Started' 30
  shot 01-quickstart
  "$W" click "$D" 1022 582          # Close
  sleep 1
  shot 01-setup
  "$W" click "$D" 490 364           # Use Default Settings
  sleep 1.5
  shot 01-mainmenu
  "$W" focus "$D" '^HalvexPro$'
}

main_menu() { "$W" click "$D" 220 68; sleep 0.7; }

# Book In/Out menu's row at that height (78: "Book Items In/Out to Users",
# 102: "Set An Items Location", 172: "Reserve Items for Users").
bookmenu() { "$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 "$1"; sleep 1; }

# A new item through its page: the description, and the model when given.
new_item() {
  main_menu
  "$W" click "$D" 298 224; sleep 1              # Items: New
  "$W" click "$D" 385 171; "$W" type "$D" "$1"
  [ -z "${2:-}" ] || { "$W" click "$D" 387 231; "$W" type "$D" "$2"; }   # Model
  "$W" click "$D" 348 597; sleep 1              # Update
}

# A new user typed into its page, not stored: title, first name, last name.
type_new_user() {
  main_menu
  "$W" click "$D" 298 254; sleep 1              # Users: New
  "$W" click "$D" 387 171
  "$W" type "$D" "$1"; "$W" key "$D" Return
  "$W" type "$D" "$2"; "$W" key "$D" Return
  "$W" type "$D" "$3"
}

# A new user through its page, stored with Update.
new_user() {
  type_new_user "$@"
  "$W" click "$D" 266 597; sleep 1              # Update
}

# Reports/Labels > Show Label Screen, Layout Options > QuickReport, Items,
# Next, and the Asset Number and Description fields moved across.
quick_report_fields() {
  main_menu
  "$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1   # Reports/Labels > Show Label Screen
  "$W" click "$D" 385 155; sleep 0.7; "$W" click "$D" 480 258; sleep 1.5  # Layout Options > QuickReport
  "$W" click "$D" 961 547; sleep 1            # Items, Next
  "$W" click "$D" 702 223; "$W" click "$D" 824 226   # Asset Number >>
  "$W" click "$D" 695 254; "$W" click "$D" 824 226   # Description >>
}

# One item, one user and one location through the details pages.
add_records() {
  main_menu
  "$W" click "$D" 298 224; sleep 1  # Items: New
  "$W" click "$D" 385 171           # Description
  "$W" type "$D" "Cordless drill"
  "$W" key "$D" Return              # on to Category, a pick-only box
  "$W" type "$D" "xyz"              # swallowed: the box takes only its list
  "$W" key "$D" Return
  "$W" type "$D" "Makita"
  "$W" click "$D" 370 191; "$W" key "$D" space; sleep 0.5
  shot 02-category-list
  "$W" key "$D" Down Down Down Down Down Return   # "Tool"
  "$W" click "$D" 370 397           # Warranty Expires, a date box
  "$W" type "$D" "31/12/2027"
  "$W" key "$D" Tab
  "$W" click "$D" 505 397; sleep 0.7  # its calendar button
  shot 02-warranty-calendar
  "$W" key "$D" Escape
  "$W" click "$D" 348 597; sleep 1  # Update
  main_menu
  "$W" click "$D" 298 254; sleep 1  # Users: New
  "$W" click "$D" 385 171
  "$W" type "$D" "Ms"; "$W" key "$D" Return
  "$W" type "$D" "emile"; "$W" key "$D" Return   # capitalised on leaving the box
  "$W" type "$D" "Prêt"
  "$W" click "$D" 266 597; sleep 1  # Update
  main_menu
  "$W" click "$D" 298 284; sleep 1  # Locations: New
  "$W" focus "$D" '^HalvexPro$'
  "$W" type "$D" "L01"; "$W" key "$D" Return
  "$W" type "$D" "Tool store"; "$W" key "$D" Return
  "$W" type "$D" "North"
  "$W" click "$D" 266 597; sleep 1
}

# Book In/Out > "Book Items In/Out to Users", then the user and the item typed.
book() {
  "$W" click "$D" 600 68; sleep 0.7
  "$W" click "$D" 700 78; sleep 1
  book_on_page "$@"
}

# The booking page's two boxes: the first id in the top box, Return, the
# second, Return; what the page asks next is the caller's. A refused
# booking leaves the user and the item in their boxes: each box is emptied
# before it is typed into.
ids() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.5
  "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.8
}

# The user and the item typed on the booking page, then Return in the boxes
# the page asks with (the quantity with "Book Multiples Of The Same Item",
# the due date of a booking out) until the log has the booking.
book_on_page() {
  local before
  before="$(logdb "SELECT count(*) FROM log")"
  ids "$1" "$2"
  shot "booking-$3"
  for _ in 1 2 3; do
    [ "$(logdb "SELECT count(*) FROM log")" != "$before" ] && break
    "$W" key "$D" Return; sleep 0.8
  done
}

# Preferences > General Preferences, the Booking tab's mode (0 Book In/Out,
# 8 Despatch Sales Manager), OK.
booking_mode() {
  "$W" click "$D" 940 68; sleep 0.7
  "$W" click "$D" 1027 78; sleep 1.5
  "$W" click "$D" 784 110; sleep 0.7
  if [ "$1" = 8 ]; then "$W" click "$D" 690 288; else "$W" key "$D" Home Return; fi
  sleep 0.5
  shot "prefs-mode-$1"
  "$W" click "$D" 985 480; sleep 1
}
