# Journey 18: the record list with many records. Three thousand items
# imported from a CSV file made here (Import > Import Items); the item, user
# and location lists; a heading clicked twice (the order, then the reverse);
# Page Down, End, Home, the scroll bar's trough, thumb and arrow; the find
# field; a record opened from the list and the way back (is the place
# kept?); a group of records deleted, one on loan and one with history (the
# questions, what the tables hold after); the list exported as CSV and read
# back against what the list showed; the open layout's "View As List" and
# "Export As CSV File"; the layout printed. The waits a user sits through
# are timed: lines "time: N s: STEP" in the walk's output.
source "$(dirname "$0")/common.sh"

over() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1}' | tail -n 1; }
focus_over() {
  local w; w="$(over)"
  [ -n "$w" ] || { echo "no window over the main window"; return 1; }
  "$W" in "$D" xdotool windowfocus --sync "$w"
}
# The pointer put aside, so that a click at the point it rests on moves it
# (xdotool's synchronous move waits for a movement that never comes).
aside() { "$W" in "$D" xdotool mousemove 640 900; }
# Time until the screen last showed something new after a step: the screen
# is read every few hundredths of a second until nothing new shows for a
# while. A blinking caret brings back pictures seen before only, so it does
# not count after its first blink. The walk's own pauses (0.3 s after a
# click, 0.2 s after a key) are in the figure.
settle() {
  local t0 tl h quiet=0 seen
  seen=" $("$W" in "$D" bash -c 'import -window root rgb:- | md5sum | cut -c1-12') "
  t0=$(date +%s.%N); tl=$t0
  "$@"
  for _ in $(seq 1 400); do
    h="$("$W" in "$D" bash -c 'import -window root rgb:- | md5sum | cut -c1-12')"
    case "$seen" in
      *" $h "*) quiet=$((quiet+1)); [ $quiet -ge 8 ] && break ;;
      *) seen="$seen$h "; tl=$(date +%s.%N); quiet=0 ;;
    esac
    sleep 0.05
  done
  echo "time: $(printf '%.2f' "$(echo "$tl - $t0" | bc)") s: $step"
}
step=""
timed() { step="$1"; shift; settle "$@"; }
list_items() { main_menu; "$W" click "$D" 220 224; sleep 0.7; timed "Items > Item List (3000 items)" "$W" click "$D" 273 234; }
list_users() { main_menu; "$W" click "$D" 220 254; sleep 0.7; timed "Users > User List" "$W" click "$D" 273 264; }
list_locations() { main_menu; "$W" click "$D" 220 284; sleep 0.7; timed "Locations > Location List" "$W" click "$D" 273 294; }
heading() { aside; timed "sort by clicking $2" "$W" click "$D" "$1" 160; }
find_text() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 972 38; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; timed "find \"$1\"" "$W" key "$D" Return
}
# Row r (0 from the top) of the record list.
row_y() { echo $(( 181 + 22 * $1 )); }

# The exports of an earlier walk in this folder would be asked about.
rm -f "$D/list.csv" "$D/layout.csv"
first_start
python3 - "$D/home/items.csv" <<'EOF'
import random, sys
random.seed(18)
names = ["Drill", "Saw", "Laptop", "Chair", "Van", "Lens", "Ladder"]
cats = ["Tool", "Furniture", "Computer", "Vehicle", "Camera"]
makers = ["Makita", "Bosch", "Dell", "Canon", "Ikea", "Ford"]
with open(sys.argv[1], "w", newline="") as f:
    for i in range(3000):
        f.write(f"A{i:05d},{random.choice(names)} {i},{random.choice(cats)},{random.choice(makers)}\r\n")
EOF

# ---- The import ----
main_menu
"$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 476; sleep 1.5   # Import > Import Items
"$W" click "$D" 410 346; sleep 1.5
"$W" type "$D" "items.csv"; "$W" key "$D" Return; sleep 1
"$W" click "$D" 1050 591; sleep 1.5; shot 18-import-fields           # Next: the fields lined up
"$W" click "$D" 1050 591; sleep 1.5
t0=$(date +%s.%N)
"$W" click "$D" 1050 591                                              # Import
for _ in $(seq 1 600); do
  n="$(items "SELECT count(*) FROM items")"; sleep 0.2
  [ "$n" -ge 3001 ] && break
done
echo "time: $(printf '%.2f' "$(echo "$(date +%s.%N) - $t0" | bc)") s: import of 3000 items (until the table holds them)"
shot 18-import-done
items "SELECT count(*), min(itemfield0), max(itemfield0) FROM items WHERE itemfield0 <> '*****'"

# ---- Users, locations, and a loan history ----
new_user "Mr" "paul" "Dubois"       # 000001
new_user "Dr" "anna" "Klein"        # 000002
for l in "L01 Tool store" "L02 Paint store"; do
  main_menu; "$W" click "$D" 298 284; sleep 1; "$W" focus "$D" '^HalvexPro$'
  "$W" type "$D" "${l%% *}"; "$W" key "$D" Return; "$W" type "$D" "${l#* }"
  "$W" click "$D" 266 597; sleep 1
done
book 000001 A00010 out; book_on_page 000001 A00011 out2; book_on_page 000001 A00011 in
logdb "SELECT itemid, userid, status FROM log"; logdb "SELECT itemid, userid FROM curlist"

# ---- The lists ----
list_users; shot 18-users
heading 278 "Name (users)"; shot 18-users-sorted
list_locations; shot 18-locations
list_items; shot 18-items

# ---- Sorting ----
heading 400 "Description"; shot 18-sort-description
heading 400 "Description again (reverse)"; shot 18-sort-description-reverse
heading 620 "Category"; shot 18-sort-category

# ---- Paging and scrolling ----
heading 170 "Asset Number"                      # back to the number order
"$W" click "$D" 300 "$(row_y 2)"; shot 18-row-clicked
timed "Page Down" "$W" key "$D" Next; shot 18-pagedown
timed "End" "$W" key "$D" End; shot 18-end
timed "Home" "$W" key "$D" Home; shot 18-home
aside; timed "scroll bar trough" "$W" click "$D" 1121 400; shot 18-trough
timed "scroll bar thumb dragged" "$W" in "$D" xdotool mousemove 1121 190 mousedown 1 sleep 0.2 mousemove 1121 300 sleep 0.2 mousemove 1121 380 sleep 0.3 mouseup 1
shot 18-thumb
aside; timed "scroll bar arrow" "$W" click "$D" 1121 565; shot 18-arrow

# ---- A record opened and the way back ----
timed "a record opened from the list" "$W" click "$D" 300 "$(row_y 3)" 2; shot 18-opened
timed "back to the list" "$W" click "$D" 148 68; shot 18-back

# ---- The find field ----
find_text "Ladder 29"; shot 18-find
find_text "A0001"; shot 18-find-group

# ---- A group deleted: A00010 (on loan), A00011 (history), A00012, A00013 ----
"$W" click "$D" 300 "$(row_y 0)"
"$W" in "$D" xdotool keydown shift mousemove 300 "$(row_y 3)" click 1 keyup shift; sleep 0.4
shot 18-group-selected
"$W" click "$D" 184 597; sleep 1; shot 18-group-ask
focus_over; "$W" click "$D" 813 130; sleep 1; shot 18-group-ask-linked
focus_over; timed "group delete of 4 items, their history too" "$W" click "$D" 813 130
shot 18-group-deleted
items "SELECT itemfield0 FROM items WHERE itemfield0 BETWEEN 'A00009' AND 'A00014'"
logdb "SELECT 'log', itemid, userid, status FROM log"; logdb "SELECT 'curlist', itemid, userid FROM curlist"
items "SELECT count(*) FROM items WHERE itemfield0 <> '*****'"

# ---- The list exported after two clicks on Description (a column keeps
# its direction across listings, so the second click may give either) ----
list_items
heading 400 "Description"; heading 400 "Description again (reverse)"; shot 18-export-list
"$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 607; sleep 1   # Export File > CSV
shot 18-export-fields
"$W" click "$D" 828 383; sleep 1.5                                      # OK
"$W" focus "$D" 'Export to'; "$W" key "$D" ctrl+a; "$W" type "$D" "$D/list.csv"
timed "list export to CSV" "$W" key "$D" Return
python3 - "$D/list.csv" <<'EOF'
import csv, sys
raw = open(sys.argv[1], "rb").read()
rows = list(csv.reader(raw.decode("utf-8").replace("\r", "\n").splitlines()))
print(sys.argv[1], len(raw), "bytes,", len(rows), "lines; first:", rows[:3], "last:", rows[-1:])
EOF

# ---- The open layout: View As List, Export As CSV File, Print ----
main_menu
"$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1.5   # Show Label Screen
"$W" click "$D" 225 155; sleep 1.5; shot 18-choose-layout                 # Choose Layout
"$W" click "$D" 688 162; sleep 0.3
timed "the layout Item List opened" "$W" click "$D" 886 320; shot 18-layout-open
"$W" click "$D" 708 68; sleep 0.8; shot 18-layouts-menu
timed "View As List" "$W" click "$D" 771 214; shot 18-view-as-list
"$W" click "$D" 148 68; sleep 1; shot 18-back-to-layout
"$W" click "$D" 708 68; sleep 0.8
timed "Export As CSV File" "$W" click "$D" 790 236; shot 18-layout-export
"$W" focus "$D" 'Save As'; "$W" key "$D" ctrl+a; "$W" type "$D" "$D/layout.csv"
timed "the layout's export written" "$W" key "$D" Return
# The list's export (its heading line aside) and the layout's hold the same
# records in the same order: the data's, not the order the list was sorted in.
python3 - "$D/list.csv" "$D/layout.csv" <<'PY'
import csv, sys
def rows(p):
    text = open(p, "rb").read().decode("utf-8").replace("\r", "\n")
    return [[c for c in r if c] for r in csv.reader(text.splitlines())]
a, b = rows(sys.argv[1])[1:], rows(sys.argv[2])
print("layout export:", len(b), "lines; the list export's records in its order:", a == b)
PY
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 384 183; sleep 2; shot 18-print-select          # Print: the record chooser
"$W" click "$D" 330 201
"$W" in "$D" xdotool keydown shift mousemove 330 262 click 1 keyup shift; sleep 0.3
"$W" click "$D" 919 474; sleep 2; shot 18-print-dialog          # Print Selected
timed "printed 3 records" "$W" click "$D" 661 337                # Print
sleep 3
for f in $("$W" jobs "$D" | awk '{print $2}'); do echo "job $f:"; pdftotext -layout "$f" - | sed 's/^/  /'; done
