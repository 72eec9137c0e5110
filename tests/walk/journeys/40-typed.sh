# Journey 40: what the details pages store of what the user typed. From a
# fresh start: a new item whose description is typed in lower case and
# Update clicked while the box still has the focus (the automatic capitals
# must reach the database, not only the screen); impossible dates and a
# word typed into the date box Warranty Expires; letters, spaces and a long
# number in the stock boxes; a model with leading and trailing spaces; the
# item found again and each box compared with what the database holds. A
# user whose last typed box is its surname, Update at once; a Notes text of
# the box's 1,023 characters. New user and item pages left without a key
# typed: through the Main Menu button, through another page, and by Quit;
# the tables counted after each.
source "$(dirname "$0")/common.sh"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
note() { echo "note: $1: '$2'"; }
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && $3 != "1023x619"'; }
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
item_page() { main_menu; "$W" click "$D" 298 224; sleep 1; }     # Items: New
user_page() { main_menu; "$W" click "$D" 298 254; sleep 1; }     # Users: New
update_item() { "$W" click "$D" 348 597; sleep 1.2; }
update_user() { "$W" click "$D" 266 597; sleep 1.2; }
box_type() { "$W" click "$D" "${3:-385}" "$1"; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; }
item_of() { items "SELECT $1 FROM items WHERE itemfield0 = '$2'"; }
user_of() { users "SELECT $1 FROM users WHERE userfield0 = '$2'"; }
find_item() { "$W" click "$D" 972 38; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1.5
              "$W" click "$D" 300 182 2; sleep 1.5; }             # the first row, opened
# Any message box: photographed, read out by its window title, answered.
answer() {
  local w
  w="$(others | awk '{print $1}' | tail -n 1)"
  [ -n "$w" ] || return 0
  shot "$1"; others; "$W" key "$D" Return; sleep 0.6
}
DESC=171 MODEL=231 WARRANTY=397
UNITS_X=724 UNITS=176 PRICE_X=723 PRICE=221 COST=243

first_start

# --- The description typed in lower case, Update with the focus still in it.
item_page
box_type $DESC "cordless drill"
update_item
shot 40-01-item-update-focused
answer 40-01b-message
check "the description capitalised before it is stored" "$(item_of itemfield1 000001)" "Cordless Drill"
main_menu
check "the description after leaving the page" "$(item_of itemfield1 000001)" "Cordless Drill"

# --- Impossible dates and a word in the date box.
find_item "Cordless"
for typed in "31/02/2027" "00/13/2026" "soon"; do
  box_type $WARRANTY "$typed"
  update_item
  shot "40-02-date-${typed//\//-}"
  answer "40-02b-date-message-${typed//\//-}"
  note "Warranty Expires typed as $typed, stored" "$(item_of itemfield20 000001)"
done
box_type $WARRANTY ""
"$W" key "$D" BackSpace
update_item
note "Warranty Expires emptied, stored" "$(item_of itemfield20 000001)"

# --- A model with leading and trailing spaces.
box_type $MODEL "  XR 18  "
update_item
check "the model as typed, spaces kept" "$(item_of "'[' || itemfield4 || ']'" 000001)" "[  XR 18  ]"

# --- The stock boxes: letters, spaces, a long number.
"$W" click "$D" 631 146; sleep 0.8                              # the Details tab
shot 40-03-details-tab
box_type $UNITS "abc" $UNITS_X
box_type $PRICE " 12.50 " $PRICE_X
box_type $COST "99999999999999999999999999999999999999999999999999999999999999" $PRICE_X
update_item
shot 40-04-stock-typed
answer 40-04b-stock-message
note "Units In Stock 'abc' stored" "$(item_of "itemfield29 || '|' || coalesce(itemfield30, '')" 000001)"
note "Price ' 12.50 ' stored" "$(item_of "'[' || itemfield31 || ']'" 000001)"
note "Cost of 62 digits stored, length" "$(item_of "length(itemfield32)" 000001)"

# --- Found again: the page shows what the database holds.
main_menu
find_item "Cordless"
shot 40-05-found-again
"$W" click "$D" 631 146; sleep 0.8
shot 40-06-found-details

# --- A user: the last box typed is the surname, Update at once.
user_page
"$W" click "$D" 387 171; "$W" type "$D" "mr"; "$W" key "$D" Return
"$W" type "$D" "anton"; "$W" key "$D" Return
"$W" type "$D" "de la cruz"
update_user
shot 40-07-user-update-focused
answer 40-07b-message
check "the user's names capitalised before they are stored" "$(user_of "userfield1 || '|' || userfield2 || '|' || userfield3" 000001)" "Mr|Anton|De La Cruz"
# Notes, the tall last box: its 1,023 characters.
long="$(printf 'x%.0s' $(seq 1 1100))"
"$W" click "$D" 387 491; "$W" key "$D" ctrl+a; "$W" type "$D" "$long"
update_user
shot 40-08-user-notes
check "the user's notes: the box's 1,023 characters" "$(user_of "length(userfield20)" 000001)" 1023

# --- New pages left untouched: Main Menu, another page, Quit. The commit
# stores a new record whatever it holds (the page made it with its
# automatic id): each leaving stores one, with no name.
count_users() { users "SELECT count(*) FROM users WHERE userfield0 <> '*****'"; }
count_items() { items "SELECT count(*) FROM items WHERE itemfield0 <> '*****'"; }
quit_program() {
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q
  for _ in $(seq 1 100); do running || break; sleep 0.1; done
  running && { echo "FAIL: the program did not end on Quit"; fail=1; others; shot "$1"; "$W" key "$D" Escape; }
}
restart() {
  "$W" start "$D"
  "$W" wait "$D" 'Getting Started' 30
  "$W" click "$D" 1022 582; sleep 1
  "$W" focus "$D" '^HalvexPro$'
}
users_before="$(count_users)" items_before="$(count_items)"
user_page
shot 40-09-new-user-untouched
main_menu
note "users after a new user page left by Main Menu (before $users_before)" "$(count_users)"
user_page
item_page
shot 40-10-left-for-item-page
note "users after a new user page left for the item page" "$(count_users)"
main_menu
note "items after a new item page left by Main Menu (before $items_before)" "$(count_items)"
user_page
quit_program 40-11-quit
note "users after a new user page left by Quit" "$(count_users)"
users "SELECT userfield0 || '|' || userfield1 || '|' || userfield2 || '|' || userfield3 || '|' || userfield21 FROM users"

# --- Quit with the keyboard still in a box typed into: its capitals stored.
restart
user_page
"$W" click "$D" 387 211; "$W" type "$D" "pending at quit"     # Surname, not left
quit_program 40-12-quit-typed
check "the surname typed when Quit was pressed" "$(users "SELECT userfield3 FROM users WHERE userfield3 LIKE 'pending%'")" "Pending At Quit"
exit $fail
