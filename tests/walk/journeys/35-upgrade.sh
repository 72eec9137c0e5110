# Journey 35: the move of a whole installation's data to new databases.
# A dataset made through the program: items, users and locations imported
# from CSV files (accented and non-Latin letters, an emoji, commas, quotes,
# line breaks, empty fields, a 6,000-character text, "$" and "£", a
# backslash, a ten-character ISBN as an item id), loans out and in, one
# overdue, a reservation, a late return's fine, moves to locations, a
# picture on an item. Then the settings window's "Export Databases For
# Upgrade" (the "Exports" folder: one file per database; a second export
# beside the first), and a new installation on a fresh support folder with
# that folder: "Setup Database", the offer answered No (nothing stored),
# "Import Upgrade Databases", every table of the old and new databases
# compared row by row (lines "lost:", "added:" in the walk's output), the
# import pressed again (doubled rows), the item that was out booked in.
# Then an export onto an Exports folder that cannot be written, a third
# installation whose Exports folder has a file cut in half and one removed
# (the message, what was stored), and a fourth on the walk's MariaDB
# server (as journey 11) with the whole folder, its tables compared too.
source "$(dirname "$0")/common.sh"

over() { "$W" wins "$D" | awk '$3!="1280x1024" && !($2=="128,0" && $4=="HalvexPro") && $3!="813x501" {print $1}' | tail -n 1; }
# Any window left over the main window and the settings window (a
# message), shot and answered with Return.
messages() {
  local w
  for _ in 1 2 3 4; do
    w="$(over)"; [ -n "$w" ] || return 0
    shot "$1-message"; "$W" wins "$D" | grep "^$w "
    "$W" in "$D" xdotool windowfocus --sync "$w"; "$W" key "$D" Return; sleep 0.8
  done
}
settings_win() { "$W" wins "$D" | awk '$3=="813x501"{print $1}' | tail -n 1; }
raise() { "$W" in "$D" xdotool windowraise "$1" windowfocus --sync "$1" 2>/dev/null; sleep 0.3; }

first_start
python3 - "$D" <<'PY'
import os, sys
D = sys.argv[1]
LONG = ("Long text, with commas 'and quotes' " + "abcdefghij" * 600)[:6000]
def cell(v):
    if any(c in v for c in ',"\r\n') or v != v.strip():
        return '"' + v.replace('"', '""') + '"'
    return v
def write(name, rows, eol):
    data = "".join(",".join(cell(c) for c in r) + eol for r in rows).encode("utf-8")
    open(os.path.join(D, "home", name), "wb").write(data)
# Asset Number, Description, Category, Manufacturer, Model, Serial Number,
# Notes, Supplier, Condition, Purchase Order, Warranty Expires, Department.
items = [
 ["0306406152", "Le Petit Prince, édition « spéciale »", "Book", "Gallimard, Paris", "Poche", "ISBN 0-306-40615-2", "Ω 漢字 🔧", "Müller & Söhne", "Good", "PO-0045", "31/12/2027", "Bibliothèque"],
 ["000201", 'Drill 12" bit', "Tool", "Makita", '5" \'quoted\'', "0042", "line one\nline two", "Acme", "", "", "", "Âmbito"],
 ["000202", "漢字 ラベル プリンタ", "Computer", "Brother", "QL-800", "", LONG, "", "New", "", "", "IT"],
 ["000203", "O'Brien's ladder", "Furniture", "$5 and £3 and €2", "", "", "C:\\new\\rack \\, end\\", "", "", "", "", ""],
 ["000204", "", "", "", "", "", "", "", "", "", "", ""],
]
write("items.csv", items, "\r\n")
users = [
 ["U001", "Mme", "Émilie", "Dupré", "Ingénieure", "12 rue de l'Église, Bât. B", "Zürich", "R&D", "08001", "+44 (0)20 7946 0958", "", "", "", "", "", "emilie@example.com", "Ω 漢字 🔧"],
 ["U002", "Herr", "Jürgen", "Weiß", "", '"Old" house\nSecond line', "Köln", "", "01234", "", "", "", "", "", "", "", ""],
 ["U003", "", "Анна", "Иванова", "", "", "Москва", "", "", "", "", "", "", "", "", "", ""],
]
write("users.csv", users, "\n")
locs = [
 ["L001", "Büro Straße", "Haus Ω", "2", "2.14", "漢字"],
 ["L002", 'Store, "north"', "Block A", "-1", "", "line one\r\nline two"],
]
write("locations.csv", locs, "\r\n")
PY
# A picture for the item page's well.
convert -size 120x80 gradient:red-blue "$D/home/picture.png"

# ---- The imports (as journey 22): the menu's row, the file, Next through
# the preview, the first-line box left unticked, Import ----
import_file() {   # ROW FILE NAME
  main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 "$1"; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5
  "$W" click "$D" 1050 591; sleep 1.5
  local ticked
  ticked="$("$W" in "$D" bash -c 'import -window root png:- | convert png:- -crop 14x14+170+250 -colorspace gray -threshold 40% -format "%[fx:int(w*h*(1-mean))]" info:')"
  [ "$(( ticked > 5 ))" = 0 ] || { "$W" click "$D" 177 257; sleep 0.3; }
  shot "35-$3-options"
  "$W" click "$D" 1050 591; sleep 3
  shot "35-$3-imported"
  messages "35-$3"
}
import_file 476 items.csv items
import_file 497 users.csv users
import_file 519 locations.csv locations

# ---- A fine of 0.50 a day (Preferences > Email Settings) ----
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 315 339; sleep 1
"$W" click "$D" 627 122; "$W" key "$D" ctrl+a; "$W" type "$D" "0.50"
"$W" click "$D" 729 122; "$W" key "$D" ctrl+a; "$W" type "$D" "1"
"$W" click "$D" 985 481; sleep 1.5

# ---- Loans: the booking page's two boxes, then what the page asks ----
bookmenu 78                                  # Book Items In/Out to Users
ids U001 000201; "$W" key "$D" Return; sleep 1; shot 35-out-000201        # stays out
ids U001 000202; "$W" key "$D" Return; sleep 1                            # out
ids U001 000202; sleep 1; messages 35-in-000202; shot 35-in-000202        # and in
ids U002 0306406152; "$W" key "$D" ctrl+a; "$W" type "$D" "01 Dec 2026"; "$W" key "$D" Return; sleep 1
shot 35-out-overdue                          # out, overdue
ids U003 000204; "$W" key "$D" ctrl+a; "$W" type "$D" "10 Dec 2026"; "$W" key "$D" Return; sleep 1
ids U003 000204; sleep 1; shot 35-late-return; messages 35-late-return    # in late: fined
bookmenu 172                                 # Reserve Items for Users
ids U002 000203; shot 35-reserved; messages 35-reserve
bookmenu 102                                 # Set An Items Location
ids L001 000203; shot 35-location-1; messages 35-location
ids L002 000202; messages 35-location

# ---- A picture on item 000203: its page, the well's menu, Image From File ----
main_menu
"$W" click "$D" 220 224; sleep 0.7; "$W" click "$D" 273 234; sleep 2      # Items > Item List
shot 35-item-list
aside() { "$W" in "$D" xdotool mousemove 640 900; }
aside; "$W" click "$D" 300 247 2; sleep 1.5                              # 000203
"$W" click "$D" 630 137; sleep 1                                          # Details
"$W" click "$D" 949 194; sleep 1.5                                        # From File
"$W" focus "$D" '^Open$'; "$W" key "$D" ctrl+a; "$W" type "$D" "$D/home/picture.png"; "$W" key "$D" Return; sleep 1.5
"$W" click "$D" 348 597; sleep 1.5                                        # Update
shot 35-item-picture
items "SELECT ID, length(Picture) FROM Pictures"

# ---- Every table of the four databases, each row as text (pictures as
# their hex): DIR/snap-NAME.json ----
snapshot() {   # NAME SUPPORTFOLDER
  python3 - "$2" "$D/snap-$1.json" <<'PY'
import json, sqlite3, sys
out = {}
for db in ("halvxitems", "halvxusers", "halvxlog", "halvxloc"):
    c = sqlite3.connect("file:%s/%s.hdb?mode=ro" % (sys.argv[1], db), uri=True)
    for (t,) in c.execute("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"):
        cols = [r[1] for r in c.execute('PRAGMA table_info("%s")' % t)]
        rows = []
        for r in c.execute('SELECT * FROM "%s"' % t):
            rows.append({k: (v.hex() if isinstance(v, bytes) else v) for k, v in zip(cols, r)})
        out["%s.%s" % (db, t)] = rows
json.dump(out, open(sys.argv[2], "w"), ensure_ascii=False, indent=0)
print("snapshot %s: %s" % (sys.argv[2].rsplit("/", 1)[1], ", ".join("%s %d" % (k, len(v)) for k, v in out.items() if v)))
PY
}
# Row by row: each row of A missing from B ("lost:"), each row of B not in
# A ("added:"), each row B holds more often than A ("doubled:").
compare() {   # A B
  python3 - "$D/snap-$1.json" "$D/snap-$2.json" <<'PY'
import json, sys
from collections import Counter
a, b = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
# The file writes a missing value (NULL) and an empty text alike: both
# read back as an empty text, counted apart.
nulls = 0
for snap in (a, b):
    for rows in snap.values():
        for r in rows:
            for k, v in r.items():
                if v is None:
                    r[k] = ""; nulls += 1
same = True
for t in sorted(set(a) | set(b)):
    ca = Counter(json.dumps(r, ensure_ascii=False, sort_keys=True) for r in a.get(t, []))
    cb = Counter(json.dumps(r, ensure_ascii=False, sort_keys=True) for r in b.get(t, []))
    for r in ca - cb:
        same = False
        if r in cb: continue
        print("lost: %s %s" % (t, r[:600]))
    for r in cb - ca:
        same = False
        print(("doubled: " if r in ca else "added: ") + "%s %s" % (t, r[:600]))
print("compare %s %s: %s (%d NULL values read as empty texts)" % (sys.argv[1].rsplit("/", 1)[1], sys.argv[2].rsplit("/", 1)[1], "the same" if same else "differ", nulls))
PY
}
snapshot before "$support"

# ---- Preferences > General Preferences > Screens: Export Databases For Upgrade ----
prefs_screens() {
  "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
  "$W" click "$D" 632 69; sleep 1
}
prefs_screens
shot 35-prefs-screens
"$W" click "$D" 530 331; sleep 4                                          # Export Databases For Upgrade
shot 35-exported
messages 35-export
ls -l "$support/Exports"
mkdir -p "$D/exports-1"; cp -a "$support/Exports/." "$D/exports-1/"
"$W" click "$D" 530 331; sleep 4                                          # again
messages 35-export-again
for f in "$D"/exports-1/*; do cmp -s "$f" "$support/Exports/$(basename "$f")" || echo "the second export differs: $(basename "$f")"; done
ls "$support/Exports" | diff <(ls "$D/exports-1") - || echo "the second export left other files"
raise "$(settings_win)"; "$W" click "$D" 876 481; sleep 1                # Cancel
# What the files hold of the ISBN item and the picture.
for f in halvxitems halvxlog; do echo "$f.TXT: $(grep -a -o "0306406152" "$support/Exports/$f.TXT" | wc -l) times 0306406152"; done
tr '\r' '\n' <"$support/Exports/halvxitems.TXT" | grep -a -E '^(Table|Record Count)' | paste -sd' '

# ---- A new installation on a fresh support folder with the Exports folder ----
kind() {
  "$W" click "$D" 674 144; sleep 0.5
  "$W" key "$D" Home
  for _ in $(seq 1 "$1"); do "$W" key "$D" Down; done
  "$W" key "$D" Return; sleep 0.5
}
to_the_end() {
  for _ in 1 2 3 4 5 6 7 8; do "$W" click "$D" 985 450; sleep 0.7; done
  shot "$1-setup-done"
  "$W" click "$D" 985 481; sleep 1.5
}
quit_program() {
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q; sleep 3
  kill -0 "$(cat "$D/program.pid")" 2>/dev/null && { echo "the program did not quit"; kill "$(cat "$D/program.pid")"; sleep 1; }
}
# A fresh support folder: the old one moved aside as OLD, the program
# started, the Exports folder FROM put in while the quick-start window shows.
new_installation() {   # OLD FROM
  quit_program
  rm -rf "$D/$1"; mv "$support" "$D/$1"
  # Right after a quit the X server may not take the first start (as
  # journey 12 found): started again until its quick-start window shows.
  local tries
  for tries in 1 2 3; do
    "$W" start "$D"
    for _ in $(seq 1 100); do
      "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1 && break 2
      kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break
      sleep 0.2
    done
  done
  "$W" wait "$D" 'Getting Started' 10
  [ -z "$2" ] || { mkdir -p "$support/Exports"; cp -a "$2/." "$support/Exports/"; }
  "$W" click "$D" 1022 582; sleep 1           # Close
  "$W" click "$D" 490 399; sleep 1            # Setup Halvex
  kind 0                                      # local files
  "$W" click "$D" 955 386; sleep 3            # Setup Database
}
# The yes/no box over the windows, answered with Escape (it stays) and
# then the button at the point given (No 721 130, Yes 813 130).
answer_offer() {   # NAME X Y
  local w
  w="$(over)"
  if [ -z "$w" ]; then echo "$1: no question was asked"; return 0; fi
  shot "$1"; "$W" wins "$D" | grep "^$w "
  "$W" in "$D" xdotool windowfocus --sync "$w"; "$W" key "$D" Escape; sleep 0.5
  [ "$(over)" = "$w" ] && echo "$1: Escape leaves the question standing"
  "$W" click "$D" "$2" "$3"; sleep 3
  messages "$1-after"
}
new_installation support-old "$D/exports-1"
answer_offer 35-offer-no 721 130
raise "$(settings_win)"; to_the_end 35-second
snapshot after-no "$support"
echo "after No: $(compare before after-no | grep -c "^lost:") rows of the old databases missing"
prefs_screens
shot 35-prefs-before-import
"$W" click "$D" 780 331; sleep 4                                          # Import Upgrade Databases
shot 35-imported; messages 35-import
raise "$(settings_win)"; "$W" click "$D" 876 481; sleep 1                # Cancel
snapshot after-import "$support"
compare before after-import

# ---- The press again: what the second import adds ----
prefs_screens
"$W" click "$D" 780 331; sleep 4                                          # Import Upgrade Databases again
messages 35-import-again
raise "$(settings_win)"; "$W" click "$D" 876 481; sleep 1
snapshot after-second-import "$support"
compare after-import after-second-import | grep -v "^compare" | cut -c1-160
logdb "SELECT itemid, userid, status FROM curlist"

# ---- The item that was out before the move, booked in ----
"$W" focus "$D" '^HalvexPro$'
bookmenu 78
ids U001 000201; sleep 1; shot 35-in-after-move; messages 35-in-after-move
items "SELECT itemfield0, itemfield7, itemfield9, itemfield12 FROM items WHERE itemfield0 = '000201'"
logdb "SELECT date, itemid, userid, status, dispnum FROM log WHERE itemid = '000201'"
logdb "SELECT itemid, userid, status FROM curlist"

# ---- An export onto an Exports folder that cannot be written (made
# immutable: the walk runs as root, whom modes do not stop) ----
cp -a "$support/Exports" "$D/exports-2"
chattr +i "$support/Exports"
prefs_screens
"$W" click "$D" 530 331; sleep 4                                          # Export Databases For Upgrade
shot 35-export-read-only; messages 35-export-read-only
raise "$(settings_win)"; "$W" click "$D" 876 481; sleep 1
chattr -i "$support/Exports"
diff -r "$D/exports-2" "$support/Exports" >/dev/null && echo "read-only export: the files stay as they were" || echo "read-only export: the files changed"
ls -a "$support/Exports" | paste -sd' '

# ---- A third installation whose Exports folder has the items file cut
# in half and the users file removed; Yes to the offer ----
rm -rf "$D/exports-cut"; cp -a "$D/exports-1" "$D/exports-cut"
head -c "$(( $(stat -c %s "$D/exports-1/halvxitems.TXT") / 2 ))" "$D/exports-1/halvxitems.TXT" >"$D/exports-cut/halvxitems.TXT"
rm "$D/exports-cut/halvxusers.TXT"
new_installation support-second "$D/exports-cut"
answer_offer 35-offer-damaged 813 130
raise "$(settings_win)"; to_the_end 35-third
snapshot after-damaged "$support"
compare before after-damaged | cut -c1-140

# ---- A fourth installation, on the walk's MariaDB (as journey 11), with
# the whole Exports folder; Yes to the offer; the server's tables compared ----
logon() {
  "$W" click "$D" 912 210; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"
  "$W" click "$D" 912 238; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"
  "$W" click "$D" 912 267; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"
  "$W" click "$D" 955 386; sleep 4
}
env_of() { sed -n "s/^$1=//p" "$D/env"; }
cat >"$D/mysnap.py" <<'PY'
import json, os, subprocess, sys
# The client's own character set is utf8mb3 (no emoji): the rows are read
# in utf8mb4, as the program stores them.
def my(sql):
    return subprocess.run(["mariadb", "--no-defaults", "--default-character-set=utf8mb4", "--socket=" + os.environ["HX_MYSQL_SOCKET"], "-uroot", "-N", "-B", "--raw", "-e", sql],
                          check=True, capture_output=True).stdout.decode("utf-8")
out = {}
cols = {}
for line in my("SELECT table_schema, table_name, column_name FROM information_schema.columns WHERE table_schema IN ('halvxitems','halvxusers','halvxlog','halvxloc') ORDER BY table_schema, table_name, ordinal_position").splitlines():
    s, t, c = line.split("\t")
    cols.setdefault((s, t), []).append(c)
for (s, t), cs in sorted(cols.items()):
    parts = ", ".join("'%s', %s" % (c, "LOWER(HEX(`%s`))" % c if c.lower() == "picture" else "`%s`" % c) for c in cs)
    rows = [json.loads(l) for l in my("SELECT JSON_OBJECT(%s) FROM `%s`.`%s`" % (parts, s, t)).splitlines() if l]
    out["%s.%s" % (s, t)] = rows
json.dump(out, open(sys.argv[1], "w"), ensure_ascii=False, indent=0)
print("snapshot %s: %s" % (sys.argv[1].rsplit("/", 1)[1], ", ".join("%s %d" % (k, len(v)) for k, v in out.items() if v)))
PY
quit_program
rm -rf "$D/support-third"; mv "$support" "$D/support-third"
"$W" start "$D"
for _ in $(seq 1 100); do "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1 && break; sleep 0.2; done
"$W" wait "$D" 'Getting Started' 10
mkdir -p "$support/Exports"; cp -a "$D/exports-1/." "$support/Exports/"
"$W" click "$D" 1022 582; sleep 1              # Close
"$W" click "$D" 490 399; sleep 1               # Setup Halvex
kind 1                                         # mySQL
logon "$(env_of HX_MYSQL_HOST)" "$(env_of HX_MYSQL_USER)" "$(env_of HX_MYSQL_PASSWORD)"
answer_offer 35-offer-mariadb 813 130
raise "$(settings_win)"; to_the_end 35-mariadb
"$W" in "$D" python3 "$D/mysnap.py" "$D/snap-mariadb.json"
compare before mariadb | cut -c1-300
quit_program
grep -v '^lpoptions' "$D/program.log" | grep -iv 'thermal printer backend\|XDG_RUNTIME\|could not connect to display\|platform plugin\|^$\|Available platform' || true
