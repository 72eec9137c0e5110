# Journey 12: finding, exporting, backing up and restoring records. A few
# items, users and locations; the find field and the Search menu (a hit, no
# hit, nothing typed); the record picker of the booking page worked with
# keys (a search, Tab, the arrows, Return; Escape chooses nothing); an item
# edited on its page and left unsaved by a find, by Quit and by closing the
# window (the edit is stored each time); the item list exported as CSV and
# TSV and read back; File > "Backup Databases Now", records changed, the
# backup copied back while the program is not running and the records read
# again; and deleting users and an item with booking history.
source "$(dirname "$0")/common.sh"

# The one window over the main window (a message, a question, the picker),
# focused as a click would focus it: there is no window manager to do it.
over() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1}' | tail -n 1; }
focus_over() {
  local w; w="$(over)"
  [ -n "$w" ] || { echo "no window over the main window"; return 1; }
  "$W" in "$D" xdotool windowfocus --sync "$w"
}
answer() { focus_over && "$W" key "$D" Return; sleep 0.6; }
# Keys to the program: the window a closed box leaves behind has no focus
# of its own, as no window manager hands it on.
mkey() { "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" "$@"; }
# The window manager's close box: WM_DELETE_WINDOW sent to the window.
close_box() {
  "$W" in "$D" python3 - "$1" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
class Msg(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_char * 64)]
m = Msg()
m.type = 33  # ClientMessage
m.window = int(sys.argv[1])
m.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
m.format = 32
m.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, m.window, 0, 0, ctypes.byref(m))
x.XFlush(d)
EOF
}
main_window() { "$W" wins "$D" | awk '$2=="128,0" && $4=="HalvexPro"{print $1}' | head -n 1; }
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
wait_gone() { for _ in $(seq 1 50); do running || return 0; sleep 0.2; done; echo "the program is still running"; }
# A later start: the getting-started window closed.
restart() {
  # Right after a quit the program's first start may find no X server to
  # connect to (program.log: "could not connect to display") and end: it
  # is started again until its getting-started window shows.
  local tries
  for tries in 1 2 3; do
    "$W" start "$D"
    for _ in $(seq 1 100); do
      "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1 && break 2
      running || break
      sleep 0.2
    done
  done
  "$W" wait "$D" 'Getting Started' 5
  "$W" click "$D" 1022 582; sleep 1
  "$W" focus "$D" '^HalvexPro$'
}
# The find field in the mode Search > "Find in Items" (Ctrl+G) or "Find in
# Users" (Ctrl+F) sets; a find in the field's own mode when none is given.
find_text() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 972 38; "$W" key "$D" ctrl+a
  [ -n "$1" ] && "$W" type "$D" "$1"
  "$W" key "$D" Return; sleep 1
}
find_items() { mkey ctrl+g; sleep 0.3; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
find_users() { mkey ctrl+f; sleep 0.3; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
# The item list's Export File > CSV (row 0) or TSV (row 1): the field
# chooser's OK, the file name typed into the save dialog.
export_list() {
  "$W" click "$D" 352 597; sleep 0.7
  "$W" click "$D" 473 $(( 607 + 22 * $1 )); sleep 1
  shot "12-export-fields-$1"
  "$W" click "$D" 828 383; sleep 1.5       # OK
  shot "12-export-save-$1"
  focus_over || "$W" focus "$D" 'Export to'
  "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
}
book_page() { "$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 78; sleep 1; }

first_start
add_records                                   # 000001 drill, user 000001, location L01
new_item "Laser level" "LX-2"                 # 000002
new_item "Step ladder" "SL-5"                 # 000003
new_user "Mr" "paul" "Dubois"                 # 000002
new_user "Dr" "anna" "Klein"                  # 000003
main_menu
"$W" click "$D" 298 284; sleep 1; "$W" focus "$D" '^HalvexPro$'
"$W" type "$D" "L02"; "$W" key "$D" Return; "$W" type "$D" "Paint store"
"$W" click "$D" 266 597; sleep 1
items "SELECT itemfield0, itemfield1, itemfield4 FROM items"
users "SELECT userfield0, userfield1, userfield2, userfield3 FROM users"
sqlite3 "$support/halvxloc.hdb" "SELECT locfield0, locfield1, locfield2 FROM locations"

# ---- Finding ----
find_items "ladder"; shot 12-find-item         # one hit, listed
find_text "zzz"; shot 12-find-none; answer    # "Unable to find ..."
find_text "   "; shot 12-find-blank; answer   # "Please enter something to search for"
find_users "klein"                            # Search > Find in Users
shot 12-find-user

# ---- The record picker, by keys ----
book_page
"$W" click "$D" 505 155; sleep 1              # the look-up beside User ID
focus_over; shot 12-picker-users
"$W" type "$D" "du"; "$W" key "$D" Return; sleep 0.5
"$W" key "$D" Tab Return; sleep 1             # on to the list, the one hit chosen
shot 12-picker-chosen
echo "picker left open: $(over)"
"$W" click "$D" 505 155; sleep 1
focus_over; "$W" key "$D" Tab Down Down; sleep 0.3
shot 12-picker-arrows
"$W" key "$D" Escape; sleep 0.7               # nothing chosen
shot 12-picker-escape
echo "picker left open after Escape: $(over)"
"$W" click "$D" 505 291; sleep 1              # the look-up beside Item ID
focus_over; "$W" key "$D" Tab Down; sleep 0.3
shot 12-picker-items
"$W" key "$D" Escape; sleep 0.7
echo "item picker left open after Escape: $(over)"
shot 12-picker-items-escape

# ---- An edit left unsaved ----
find_items "laser"; "$W" click "$D" 300 182 2; sleep 1   # the hit opened
"$W" click "$D" 387 231; "$W" key "$D" End; "$W" type "$D" "B"
find_items "ladder"                             # another record found
items "SELECT itemfield0, itemfield4 FROM items WHERE itemfield0 = '000002'"
"$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 387 231; "$W" key "$D" End; "$W" type "$D" "Q"
shot 12-edit-before-quit
mkey ctrl+q; sleep 2; wait_gone      # File > Quit
items "SELECT itemfield0, itemfield4 FROM items WHERE itemfield0 = '000003'"
restart
find_items "ladder"; "$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 387 231; "$W" key "$D" End; "$W" type "$D" "C"
close_box "$(main_window)"; sleep 2; wait_gone   # the window's close box
items "SELECT itemfield0, itemfield4 FROM items WHERE itemfield0 = '000003'"
restart

# ---- Export ----
find_items "l"; shot 12-found-list
export_list 0 "$D/items.csv"
shot 12-after-export
export_list 1 "$D/items.tsv"
for f in "$D/items.csv" "$D/items.tsv"; do
  python3 - "$f" <<'EOF'
import csv, sys
path = sys.argv[1]
raw = open(path, "rb").read()
print(path, len(raw), "bytes, CR line ends:", raw.count(b"\r"), "LF:", raw.count(b"\n"))
text = raw.decode("utf-8").replace("\r", "\n")
for row in csv.reader(text.splitlines(), delimiter="\t" if path.endswith(".tsv") else ","):
    print("  ", row)
EOF
done

# ---- Backup, a change, the restore ----
"$W" click "$D" 147 8; sleep 0.5; "$W" click "$D" 232 139; sleep 2   # File > Backup Databases Now
shot 12-backup
ls -l "$support/Backups"
# The day the program put in the names (the newest copies), and those
# copies kept aside, as a user keeps a backup.
today="$(ls -t "$support"/Backups/halvxitems*.bak | head -n 1 | sed 's/.*halvxitems\([0-9]*\)\.bak$/\1/')"
mkdir -p "$D/kept"; cp "$support"/Backups/*"$today".bak "$D/kept/"
sqlite3 -readonly "$D/kept/halvxusers$today.bak" "SELECT userfield0, userfield2 FROM users"
find_items "step"; "$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 385 171; "$W" key "$D" ctrl+a; "$W" type "$D" "Broken ladder"
"$W" click "$D" 348 597; sleep 1                                 # Update
find_users "klein"
"$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 184 597; sleep 1; shot 12-delete-anna            # Delete
focus_over; "$W" click "$D" 813 130; sleep 1                     # Yes
focus_over; "$W" click "$D" 721 130; sleep 1                     # No: the log stays
items "SELECT itemfield0, itemfield1 FROM items"; users "SELECT userfield0, userfield2 FROM users"
mkey ctrl+q; sleep 2; wait_gone
echo "the day's backup after the quit (the quit backs up again on the day of a backup):"
ls -l "$support/Backups"; cmp "$D/kept/halvxusers$today.bak" "$support/Backups/halvxusers$today.bak" && echo same || echo replaced
for db in halvxitems halvxusers halvxloc halvxlog; do
  [ -s "$D/kept/$db$today.bak" ] && cp "$D/kept/$db$today.bak" "$support/$db.hdb"
done
restart
items "SELECT itemfield0, itemfield1, itemfield4 FROM items"; users "SELECT userfield0, userfield2 FROM users"
find_items "a"; shot 12-restored-items
find_users "e"
shot 12-restored-users

# ---- Deleting records with booking history ----
book 000001 000001 out; book_on_page 000001 000001 in; book_on_page 000002 000002 out2
logdb "SELECT itemid, userid, status FROM log"; logdb "SELECT itemid, userid FROM curlist"
find_users "paul"
"$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 184 597; sleep 1; shot 12-delete-lender         # a user with an item out
answer
find_users "emile"
"$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 184 597; sleep 1; shot 12-delete-returned       # history, nothing out
focus_over; "$W" click "$D" 813 130; sleep 1; shot 12-delete-linked
focus_over; "$W" click "$D" 721 130; sleep 1                     # No: the log stays
users "SELECT userfield0, userfield2 FROM users"; logdb "SELECT itemid, userid, status FROM log"
find_items "drill"; "$W" click "$D" 300 182 2; sleep 1
"$W" click "$D" 266 597; sleep 1; shot 12-delete-item           # the item page's Delete
focus_over; "$W" click "$D" 813 130; sleep 1; shot 12-delete-item-linked
focus_over; "$W" click "$D" 813 130; sleep 1                     # Yes: its lists too
shot 12-deleted-item
items "SELECT itemfield0, itemfield1 FROM items"; logdb "SELECT itemid, userid, status FROM log"
