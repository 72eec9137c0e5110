# Journey 37: the details pages' value lists, typed values and record
# commands. From a fresh start: an item through its page with a value picked
# from the Category arrow's menu, a description with commas, quotes and
# accents, an impossible date typed into the date box (refused with its box,
# then a real one); its id changed to one that is stored (refused), then to
# one with a space and a slash (a second record after the "Add New Record"
# question); a description longer than its box; the item found, edited and
# Quit with the edit pending; after the restart the edit is there, "Duplicate Item with new id", Update, Delete of
# the duplicate; a user whose Department comes from its arrow's menu; a
# location with a slash in its id whose Building comes from its arrow. The
# databases and the value-list files are read after each step: the lists
# must come out byte for byte as they went in. (The value-list editor itself
# is walked in journey 17, a line at a time with Return.)
source "$(dirname "$0")/common.sh"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
lists="$support/Personalities/Default/English/DataList"
lists_sum() { (cd "$lists" && md5sum -- *) ; }
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && $3 != "1023x619"'; }
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
item_page() { main_menu; "$W" click "$D" 298 224; sleep 1; }     # Items: New
update_item() { "$W" click "$D" 348 597; sleep 1.2; }
find_item() { "$W" click "$D" 972 38; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1.5
              "$W" click "$D" 300 182 2; sleep 1.5; }             # the first row, opened
box_type() { "$W" click "$D" 385 "$1"; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Tab; }
ID=151 DESC=171 NOTES=271 WARRANTY=397

first_start
before_lists="$(lists_sum)"
ls "$lists"

# --- An item: Category from its arrow's menu, awkward text, an impossible date.
item_page
box_type $DESC 'Desk, oak "large" Ærø'
"$W" click "$D" 537 192; sleep 0.8                       # the Category arrow
shot 37-01-category-menu
"$W" click "$D" 591 268; sleep 0.5                       # Furniture
box_type $WARRANTY "31/02/2027"
update_item
shot 37-02-impossible-date
# Refused with its box ("Not a date"), nothing stored, the page kept; a
# real date then goes through.
check "the impossible date refused" "$(others | awk '{print $4, $5, $6}' | paste -sd' ')" "Not a date"
"$W" key "$D" Return; sleep 0.5
check "nothing stored with the impossible date" "$(items "SELECT count(*) FROM items WHERE itemfield0 = '000001'")" 0
box_type $WARRANTY "28/02/2027"
update_item
shot 37-02-item-saved
check "the value picked from the arrow" "$(items "SELECT itemfield2 FROM items WHERE itemfield0 = '000001'")" Furniture
# The stored text form doubles a double quote; the page shows it single.
check "commas, quotes and accents" "$(items "SELECT itemfield1 FROM items WHERE itemfield0 = '000001'")" 'Desk, Oak ""large"" Ærø'
echo "note: the date as stored: $(items "SELECT itemfield20 FROM items WHERE itemfield0 = '000001'")"
check "the value lists untouched by a pick" "$(lists_sum)" "$before_lists"

# --- A second item; its id changed to the first one's: refused, nothing overwritten.
item_page
box_type $DESC "Cordless drill"
update_item
box_type $ID "000001"
update_item
shot 37-03-duplicate-id
others
"$W" key "$D" Return; sleep 0.5
check "the stored id refused: the first item kept" "$(items "SELECT itemfield1 FROM items WHERE itemfield0 = '000001'")" 'Desk, Oak ""large"" Ærø'
check "no record doubled" "$(items "SELECT count(*) FROM items WHERE itemfield0 = '000001'")" 1

# --- An id with a space and a slash: "Add New Record", Yes; the loaded row stays.
box_type $ID "A 1/2"
update_item
shot 37-04-add-new-record
"$W" click "$D" 813 129; sleep 1.5                       # Yes
check "the id with a space and a slash stored" "$(items "SELECT itemfield1 FROM items WHERE itemfield0 = 'A 1/2'")" "Cordless Drill"
check "the record it was typed over kept" "$(items "SELECT itemfield1 FROM items WHERE itemfield0 = '000002'")" "Cordless Drill"

# --- A description longer than its box: the box takes its 100 characters.
long="$(printf 'Lorem ipsum dolor sit amet %.0s' $(seq 1 12))"
box_type $DESC "$long"
update_item
check "a long description: the box's 100 characters" "$(items "SELECT length(itemfield1) FROM items WHERE itemfield0 = 'A 1/2'")" 100

# --- Found, edited, Quit with the edit pending.
find_item "Desk"
shot 37-05-found
box_type $NOTES "pending at quit"                        # capitalised on leaving the box
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q
for _ in $(seq 1 100); do running || break; sleep 0.1; done
running && { echo "FAIL: the program did not end on Quit"; fail=1; others; shot 37-06-quit; "$W" key "$D" Escape; }
check "the edit pending at Quit stored" "$(items "SELECT itemfield6 FROM items WHERE itemfield0 = '000001'")" "Pending At Quit"

# --- Started again: the record as stored, duplicated with a new id, deleted.
"$W" start "$D"
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" focus "$D" '^HalvexPro$'
find_item "Desk"
shot 37-07-restart-item
"$W" click "$D" 319 69; sleep 0.8; "$W" click "$D" 420 147; sleep 1.5   # Items > Duplicate Item with new id
shot 37-08-duplicate
update_item
others
check "the duplicate stored once, under a new id" "$(items "SELECT count(*) FROM items WHERE itemfield1 LIKE 'Desk%'")" 2
dup="$(items "SELECT itemfield0 FROM items WHERE itemfield1 LIKE 'Desk%' AND itemfield0 <> '000001'")"
check "the duplicate keeps the fields" "$(items "SELECT itemfield2 || '|' || itemfield6 FROM items WHERE itemfield0 = '$dup'")" "Furniture|Pending At Quit"
"$W" click "$D" 266 597; sleep 1                          # Delete
shot 37-09-delete
"$W" click "$D" 813 129; sleep 1.5                        # Yes: Delete Item?
others | grep -q . && { shot 37-10-delete-linked; "$W" click "$D" 720 129; sleep 1.5; }   # No: the log kept
check "the duplicate deleted" "$(items "SELECT count(*) FROM items WHERE itemfield0 = '$dup'")" 0
check "the original kept" "$(items "SELECT count(*) FROM items WHERE itemfield0 = '000001'")" 1

# --- A user: Department from its arrow's menu (list 7 writes field 9).
main_menu
"$W" click "$D" 298 254; sleep 1                          # Users: New
"$W" click "$D" 385 171; "$W" type "$D" "Dr"; "$W" key "$D" Return; "$W" type "$D" "zoë"
"$W" click "$D" 537 291; sleep 0.8
shot 37-11-department-menu
"$W" click "$D" 580 325; sleep 0.5                        # Finance
"$W" click "$D" 266 597; sleep 1                          # Update
check "the user's value from the arrow" "$(users "SELECT userfield2 || '|' || userfield9 FROM users WHERE userfield0 = '000001'")" "Zoë|Finance"
# --- A location with a slash and a space in its id: Building from its arrow
# (location list 2 writes the location's second field).
main_menu
"$W" click "$D" 298 284; sleep 1                          # Locations: New
"$W" focus "$D" '^HalvexPro$'
"$W" type "$D" "L/01 A"; "$W" key "$D" Return; "$W" type "$D" "Tool store"
"$W" click "$D" 537 192; sleep 0.8
shot 37-12-building-menu
"$W" click "$D" 598 224; sleep 0.5                        # North Wing
"$W" click "$D" 266 597; sleep 1                          # Update
check "the location's value from the arrow" "$(sqlite3 "$support/halvxloc.hdb" "SELECT locfield1 || '|' || locfield2 FROM locations WHERE locfield0 = 'L/01 A'")" "Tool Store|North Wing"
check "the value lists untouched at the end" "$(lists_sum)" "$before_lists"
exit $fail
