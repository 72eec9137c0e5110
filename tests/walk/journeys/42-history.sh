# Journey 42: the history lists after a day's changes. Items booked out and
# in, the due dates of a user's loans extended ("+++1"), an item moved twice,
# an item and a user renamed, then an item and users that have history
# deleted, once keeping their log rows and once with them; after each step
# the item page's "Item Booking History" and "Item Location History" (its
# History menu), its "Status" and "Details" tabs, the date range, and the
# user page's "User Booking History", "User Current" and "User
# Reservations", each shot beside the log database's rows it should show.
# The lists offer no report or export of their own: the item page's Print
# menu is shot to show what it offers.
source "$(dirname "$0")/common.sh"

over() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1}' | tail -n 1; }
focus_over() {
  local w; w="$(over)"
  [ -n "$w" ] || { echo "no window over the main window"; return 1; }
  "$W" in "$D" xdotool windowfocus --sync "$w"
}
mkey() { "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" "$@"; }
find_items() { mkey ctrl+g; sleep 0.3; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
find_users() { mkey ctrl+f; sleep 0.3; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
# The first hit of a find opened on its details page.
open_item() { find_items "$1"; "$W" click "$D" 300 182 2; sleep 1.5; }
open_user() { find_users "$1"; "$W" click "$D" 300 182 2; sleep 1.5; }
# The item page's History menu: 0 booking history, 1 location history,
# 2 component list, 3 reservation list.
item_list() { "$W" click "$D" 797 137; sleep 0.8; "$W" click "$D" 888 $(( 147 + 22 * $1 )); sleep 1; }
# The user page's History menu: 0 booking history, 1 current, 2 reservations.
user_list() { "$W" click "$D" 630 281; sleep 0.8; "$W" click "$D" 720 $(( 292 + 22 * $1 )); sleep 1; }
# The history page's date range, typed, then Return in the end box.
range() {
  "$W" click "$D" 846 257; "$W" key "$D" ctrl+a BackSpace; [ -z "$1" ] || "$W" type "$D" "$1"
  "$W" click "$D" 958 257; "$W" key "$D" ctrl+a BackSpace; [ -z "$2" ] || "$W" type "$D" "$2"
  "$W" key "$D" Return; sleep 1
}
# The rows each list should show, from the log database.
item_log() { echo "log of item $1 (newest first):"; logdb "SELECT date, time, userid, username, status, units, dispnum FROM log WHERE itemid = '$1' ORDER BY rowid DESC" | sed 's/^/  /'; }
item_moves() { echo "moves of item $1 (newest first):"; logdb "SELECT date, time, locid, username FROM loclist WHERE itemid = '$1' ORDER BY rowid DESC" | sed 's/^/  /'; }
user_log() { echo "log of user $1 (as stored):"; logdb "SELECT date, time, itemid, dispnum, units FROM log WHERE userid = '$1' ORDER BY rowid" | sed 's/^/  /'; }
loans() { echo "current loans:"; logdb "SELECT itemid, userid, username, date, time, seconds, units, dispnum FROM curlist" | sed 's/^/  /'; }

first_start
add_records                                 # item 000001 drill, user 000001 Emile Prêt, location L01
new_item "Laser level" "LX-2"               # 000002
new_user "Mr" "paul" "Dubois"               # 000002
main_menu
"$W" click "$D" 298 284; sleep 1; "$W" focus "$D" '^HalvexPro$'   # Locations: New
"$W" type "$D" "L02"; "$W" key "$D" Return; "$W" type "$D" "Paint store"
"$W" click "$D" 266 597; sleep 1
items "SELECT itemfield0, itemfield1, itemfield4 FROM items"
users "SELECT userfield0, userfield1, userfield2, userfield3 FROM users"

# ---- The day's bookings ----
book 000001 000001 42-out-drill-emile
book_on_page 000002 000002 42-out-laser-paul
book_on_page 000001 000001 42-in-drill-emile
book_on_page 000002 000001 42-out-drill-paul
shot 42-booked
# Extend all of Paul's loans: "+++1" in the item box. The due dates are
# the Due Back box's, empty here: the loans are due again a loan period
# (thirty days) from today, as a booking made today is.
loans
ids 000002 +++1; sleep 1
shot 42-extended
loans

# ---- Two moves of the drill ----
bookmenu 102                                # Set An Items Location
ids L01 000001; sleep 1
ids L02 000001; sleep 1
shot 42-moved
items "SELECT itemfield0, itemfield35 FROM items"

# ---- The lists before any rename ----
open_item drill; shot 42-drill-booking-history    # "itemdefault" Status: the booking history
item_log 000001
item_list 1; shot 42-drill-location-history
item_moves 000001
"$W" click "$D" 630 137; sleep 1; shot 42-drill-details   # Details: the current holder
item_list 0; shot 42-drill-booking-history-menu

# ---- Renames: the laser's description, Emile's name ----
open_item laser
"$W" click "$D" 385 171; "$W" key "$D" ctrl+a; "$W" type "$D" "Rotary laser"
"$W" click "$D" 348 597; sleep 1
open_user emile
"$W" click "$D" 387 191; "$W" key "$D" ctrl+a; "$W" type "$D" "Emilie"
"$W" click "$D" 387 211; "$W" key "$D" ctrl+a; "$W" type "$D" "Martin"
"$W" click "$D" 266 597; sleep 1
items "SELECT itemfield0, itemfield1 FROM items"
users "SELECT userfield0, userfield1, userfield2, userfield3 FROM users"
user_list 0; shot 42-emilie-booking-history        # the drill described as it is now
user_log 000001
user_list 1; shot 42-emilie-current
user_list 2; shot 42-emilie-reservations
open_item drill; shot 42-drill-after-renames      # the names as they were booked
book 000002 000002 42-in-laser-paul               # the laser back
open_item laser; shot 42-laser-booking-history
item_log 000002
open_user paul; user_list 0; shot 42-paul-booking-history
user_log 000002

# ---- The date range (typed as the user's dates are typed) ----
open_item drill
today="$(date +%d/%m/%Y)"; yesterday="$(date -d yesterday +%d/%m/%Y)"
range "$today" "$today"; shot 42-range-today
range "$yesterday" "$yesterday"; shot 42-range-yesterday
range "$today" ""; shot 42-range-start-only
range "" ""; shot 42-range-cleared
"$W" click "$D" 510 597; sleep 0.8; shot 42-item-print-menu; "$W" key "$D" Escape; sleep 0.3

# ---- Deletes that keep the log rows ----
open_item laser
"$W" click "$D" 266 597; sleep 1                  # Delete
focus_over; "$W" click "$D" 813 130; sleep 1      # Yes
focus_over; "$W" click "$D" 721 130; sleep 1      # No: its log rows stay
shot 42-laser-deleted
open_user paul; user_list 0; shot 42-paul-history-laser-gone   # the laser's rows with no description
user_log 000002
"$W" click "$D" 700 320 2; sleep 1.5; shot 42-open-deleted-item   # its row opened
open_user emilie
"$W" click "$D" 184 597; sleep 1                  # Delete
focus_over; "$W" click "$D" 813 130; sleep 1
focus_over; "$W" click "$D" 721 130; sleep 1      # No
shot 42-emilie-deleted
users "SELECT userfield0, userfield2, userfield3 FROM users"
open_item drill; shot 42-drill-emilie-gone          # her rows, under the name booked
item_log 000001
"$W" click "$D" 700 356 2; sleep 1.5; shot 42-open-deleted-user

# ---- Deletes that take the log rows with them ----
new_item "Step ladder" "SL-5"                     # 000003
new_user "Dr" "anna" "Klein"                      # 000003
book 000003 000003 42-out-ladder-anna
book_on_page 000003 000003 42-in-ladder-anna
book_on_page 000002 000003 42-out-ladder-paul
book_on_page 000002 000003 42-in-ladder-paul
item_log 000003
open_user klein
"$W" click "$D" 184 597; sleep 1
focus_over; "$W" click "$D" 813 130; sleep 1
focus_over; "$W" click "$D" 813 130; sleep 1      # Yes: her log rows too
shot 42-anna-deleted-linked
open_item ladder; shot 42-ladder-anna-gone       # Paul's two rows only
item_log 000003
"$W" click "$D" 266 597; sleep 1
focus_over; "$W" click "$D" 813 130; sleep 1
focus_over; "$W" click "$D" 813 130; sleep 1      # Yes
shot 42-ladder-deleted-linked
open_user paul; user_list 0; shot 42-paul-history-ladder-gone
user_log 000002
echo "log rows left:"; logdb "SELECT itemid, userid, username, status, dispnum FROM log ORDER BY rowid" | sed 's/^/  /'
echo "moves left:"; logdb "SELECT itemid, locid, username FROM loclist ORDER BY rowid" | sed 's/^/  /'
