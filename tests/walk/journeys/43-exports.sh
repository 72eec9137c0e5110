# Journey 43: the exports a user opens in another program. Items and users
# imported from CSV files made here, whose fields hold commas, double
# quotes, line breaks, leading zeros, accented and non-Latin letters (é, ß,
# 日本), emoji, a long text, dates and numbers in both forms; then every
# export the asset edition offers: the record list's "Export File" as CSV
# and as TSV (all columns with the heading line; a column unticked and the
# heading line off), the user list's, the label editor's "Export As CSV
# File" of the Item List layout, and the settings window's "Export
# Databases For Upgrade". Each file is read back with Python's csv module
# by 43-check.py and compared with the records as the window shows them
# (lines "check:" and "FINDING"). The walk runs under de_DE.UTF-8 and
# en_US.UTF-8, each on a fresh support folder; under en_US also: a file
# that exists (the question, Yes), one that cannot be replaced (made
# immutable: the walk runs as root, whom modes do not stop), a folder that
# cannot be written and one that does not exist, the Exports folder in the
# way of a file and missing, and a list of 10,000 items: the time the list
# and its export take (lines "time:") and a record opened after it.
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"
check() { python3 "$(dirname "$0")/43-check.py" "$@" | tee -a "$D/findings"; }
: >"$D/findings"

for l in de_DE en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    localedef -i "$l" -f UTF-8 "$l.UTF-8" || echo "walk: the locale $l.UTF-8 cannot be generated here"
  fi
done

# The program stopped and started again under LOCALE on a fresh support
# folder (as journey 24).
restart_in() {
  local loc="$1" pid p
  pid="$(cat "$D/program.pid")"
  for p in "$pid" $(ps -o pid= --ppid "$pid" 2>/dev/null); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = HalvexPro ] && kill "$p"
  done
  for _ in $(seq 1 50); do
    ps -o pid= --ppid "$pid" >/dev/null 2>&1 || kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  sleep 1
  sed -i '/^LANG=/d; /^LC_ALL=/d' "$D/env"
  printf 'LANG=%s\nLC_ALL=%s\n' "$loc" "$loc" >>"$D/env"
  [ ! -d "$support" ] || chattr -R -i "$support" 2>/dev/null || true
  rm -rf "$support" "$D/home/.config/HalvexPro"
  for _ in 1 2 3; do
    "$W" start "$D"
    "$W" wait "$D" 'Getting Started' 20 && return 0
    grep -a 'could not connect to display' "$D/program.log" | tail -n 1
  done
}

# Any window over the main window and the settings window (a message, a
# question): its picture, then Return.
over() { "$W" wins "$D" | awk '$3!="1280x1024" && !($2=="128,0" && $4=="HalvexPro") && $3!="813x501" {print $1}' | tail -n 1; }
messages() {
  local w
  for n in 1 2 3 4; do
    w="$(over)"; [ -n "$w" ] || return 0
    shot "$1-message-$n"; "$W" wins "$D" | grep "^$w " | sed 's/^/window: /'
    "$W" in "$D" xdotool windowfocus --sync "$w"; "$W" key "$D" Return; sleep 0.8
  done
}
since() { printf '%.2f' "$(echo "$(date +%s.%N) - $1" | bc)"; }

# The imports (as journey 35): the menu's row, the file, Next through the
# preview, the first-line box left unticked, Import.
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
  "$W" click "$D" 1050 591; sleep 3
  shot "$T-$3-imported"
  messages "$T-$3"
}
list_items() { main_menu; "$W" click "$D" 220 224; sleep 0.7; "$W" click "$D" 273 234; sleep 2; }
list_users() { main_menu; "$W" click "$D" 220 254; sleep 0.7; "$W" click "$D" 273 264; sleep 2; }
# "Export File", its CSV (y 607) or TSV (y 630) row, the field chooser's
# OK, the save dialog with the path typed, Return.
list_export() {   # ROW TAG PATH [FIELD-CHOOSER CLICKS...]
  local row="$1" tag="$2" path="$3"; shift 3
  "$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 "$row"; sleep 1
  while [ $# -ge 2 ]; do "$W" click "$D" "$1" "$2"; shift 2; done
  shot "$T-$tag-fields"
  "$W" click "$D" 828 383; sleep 1.5
  "$W" focus "$D" 'Export to'; shot "$T-$tag-save"
  "$W" key "$D" ctrl+a; "$W" type "$D" "$path"; "$W" key "$D" Return; sleep 1.5
  shot "$T-$tag-after"
}
ITEMS="SELECT itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, itemfield5 FROM items"
ITEMH="headings=Asset Number|Description|Category|Manufacturer|Model|Serial Number"

walk_in_locale() {
  loc="$1"; T="$2"
  echo "=== $loc"
  restart_in "$loc"
  first_start
  "$W" in "$D" bash -c 'echo "program locale: LANG=$LANG LC_ALL=$LC_ALL"'
  python3 - "$D" <<'PY'
import os, sys
D = sys.argv[1]
LONG = ('Long text, with commas, "quotes" and ünïcödé ' + "abcdefghij" * 80)[:1000]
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
 ["000101", "Drill, cordless", "Tool", "Makita, Japan", "DF-333", "0042", "", "", "", "", "31/12/2027", ""],
 ["000102", 'Monitor 27" wide', "Computer", 'The "best" brand', '5" \'quoted\'', "007", "", "", "", "", "", ""],
 ["000103", "line one\nline two", "Tool", "Bosch", "two\r\nlines", "00000", "", "", "", "", "", ""],
 ["000104", "Café crème, Straße", "Furniture", "Müller & Söhne", "Größe XL", "ß-1", "", "", "", "", "", ""],
 ["000105", "日本 ラベル プリンタ", "Computer", "ブラザー", "QL-800", "日本", "", "", "", "", "", ""],
 ["000106", "Toolbox 🔧 and 🚐", "Tool", "🙂 Emoji Ltd", "🔧", "", "", "", "", "", "", ""],
 ["000107", LONG[:100], "Tool", LONG[100:200], LONG[200:300], "", LONG, "", "", "", "", ""],
 ["000108", "31.12.2026", "Tool", "12/31/2026", "1.234,56", "1,234.56", "", "", "", "", "2026-12-31", ""],
 ["000109", "", "", "", "", "", "", "", "", "", "", ""],
 ["000110", '"', "Tool", ",", '""', ",,", "", "", "", "", "", ""],
]
write("items.csv", items, "\r\n")
users = [
 ["U001", "Mme", "Émilie", "Dupré, Jr", "Ingénieure", "12 rue de l'Église, Bât. B", "Zürich", "R&D", "08001", "+44 (0)20 7946 0958"],
 ["U002", "Herr", "Jürgen", 'Weiß "Jo"', "", '"Old" house\nSecond line', "Köln", "", "01234", ""],
 ["U003", "", "花子", "山田 🙂", "", "", "東京", "", "", ""],
]
write("users.csv", users, "\n")
PY
  import_file 476 items.csv items
  import_file 497 users.csv users
  items "SELECT 'db: ' || itemfield0 || ' model=' || quote(itemfield4) FROM items WHERE itemfield0 = '000103'"

  # --- The item list: CSV, TSV, then Category unticked and no heading line.
  rm -f "$out/$T"-*
  list_items; shot "$T-items"
  list_export 607 items-csv "$out/$T-items.csv"
  check "$out/$T-items.csv" list-csv "$support" halvxitems "$ITEMS" "$ITEMH"
  list_export 630 items-tsv "$out/$T-items.tsv"
  check "$out/$T-items.tsv" list-tsv "$support" halvxitems "$ITEMS" "$ITEMH"
  list_export 607 items-some "$out/$T-items-some.csv" 411 139 416 381
  check "$out/$T-items-some.csv" list-csv "$support" halvxitems "$ITEMS" skip=2

  # --- The user list: the Part writes the query's first columns under
  # the list's headings; the window shows the layout's own fields.
  list_users; shot "$T-users"
  list_export 607 users-csv "$out/$T-users.csv"
  check "$out/$T-users.csv" list-csv "$support" halvxusers \
    "SELECT userfield0, userfield1, userfield2, userfield3, userfield4, userfield5 FROM users" \
    "headings=User ID|Name|Surname|Department|Telephone|Email"
  echo "compared with the columns the window shows:"
  check "$out/$T-users.csv" list-csv "$support" halvxusers \
    "SELECT userfield0, userfield2, userfield3, userfield9, userfield12, userfield19 FROM users" \
    "headings=User ID|Name|Surname|Department|Telephone|Email"

  # --- The label editor: the Item List layout, "Export As CSV File".
  main_menu
  "$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1.5   # Show Label Screen
  "$W" click "$D" 225 155; sleep 1.5                                        # Choose Layout
  "$W" click "$D" 688 162; sleep 0.3; "$W" click "$D" 886 320; sleep 2      # Item List, Open
  shot "$T-layout-open"
  "$W" click "$D" 708 68; sleep 0.8; shot "$T-layouts-menu"
  "$W" click "$D" 790 236; sleep 1.5                                        # Export As CSV File
  "$W" focus "$D" 'Save As'; shot "$T-layout-save"
  "$W" key "$D" ctrl+a; "$W" type "$D" "$out/$T-layout.csv"; "$W" key "$D" Return; sleep 2
  shot "$T-layout-after"; messages "$T-layout"
  check "$out/$T-layout.csv" layout-csv "$support" halvxitems "$ITEMS"
}

walk_in_locale de_DE.UTF-8 de
walk_in_locale en_US.UTF-8 us

# ---- The places a file cannot go (en_US) ----
list_items
cp "$out/us-items.csv" "$out/us-before.csv"
list_export 607 exists "$out/us-items.csv"
shot us-exists-question; "$W" wins "$D" | sed 's/^/window: /'
"$W" click "$D" 598 249; sleep 1.5                                          # Yes
messages us-exists
cmp -s "$out/us-items.csv" "$out/us-before.csv" && echo "check: the replaced file holds the same export"
chattr +i "$out/us-items.csv"
list_export 607 locked "$out/us-items.csv"
"$W" click "$D" 598 249; sleep 1.5                                          # Yes
messages us-locked
chattr -i "$out/us-items.csv"
cmp -s "$out/us-items.csv" "$out/us-before.csv" && echo "check: the file that could not be replaced is whole"
mkdir -p "$out/ro"; chattr +i "$out/ro"
list_export 607 read-only-folder "$out/ro/new.csv"; messages us-read-only-folder
chattr -i "$out/ro"
[ -e "$out/ro/new.csv" ] && echo "FINDING: a file appeared in the read-only folder"
ls -A "$out/ro" | sed 's/^/left in the read-only folder: /'
list_export 607 missing-folder "$out/nothere/new.csv"; messages us-missing-folder
[ -e "$out/nothere" ] && echo "FINDING: the missing folder was made"

# ---- Export Databases For Upgrade: the Exports folder in the way of a
# file, then missing ----
prefs_screens() {
  "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
  "$W" click "$D" 632 69; sleep 1
}
rm -rf "$support/Exports"; echo "not a folder" >"$support/Exports"
prefs_screens
"$W" click "$D" 530 331; sleep 4                                          # Export Databases For Upgrade
shot us-upgrade-file-in-the-way; messages us-upgrade-file-in-the-way
rm -f "$support/Exports"
t0=$(date +%s.%N)
"$W" click "$D" 530 331
for _ in $(seq 1 300); do [ -f "$support/Exports/halvxloc.TXT" ] && break; sleep 0.1; done
echo "time: $(since "$t0") s: Export Databases For Upgrade"
sleep 1; shot us-upgrade-exported; messages us-upgrade
ls -l "$support/Exports" | sed 's/^/exports: /'
python3 - "$support/Exports/halvxitems.TXT" <<'PY'
import sys
lines = open(sys.argv[1], "rb").read().decode("utf-8").split("\r")
for l in lines:
    if l[:9] in ("'000102',", "'000103',", "'000106',", "'000110',"):
        print("interchange:", repr(l[:120]))
PY
"$W" click "$D" 876 481; sleep 1                                           # Cancel

# ---- 10,000 items ----
python3 - "$support/halvxitems.hdb" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executemany("INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, itemfield5, itemfield36)"
              " VALUES (?, ?, ?, ?, ?, ?, '')",
              [(f"B{i:05d}", f'Bulk item {i}, "grade" é', "Tool", "Maker ß", f"M{i}", f"{i:08d}") for i in range(10000)])
c.commit()
print("db: items", c.execute("SELECT count(*) FROM items").fetchone()[0])
PY
t0=$(date +%s.%N); list_items; echo "time: $(since "$t0") s: Item List of 10,010 items (2 s of it the walk's pause)"
shot us-big-list
"$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 607; sleep 1
t0=$(date +%s.%N); "$W" click "$D" 828 383; "$W" wait "$D" 'Export to' 120
echo "time: $(since "$t0") s: the field chooser's OK until the save dialog"
"$W" focus "$D" 'Export to'; "$W" key "$D" ctrl+a; "$W" type "$D" "$out/us-big.csv"
t0=$(date +%s.%N); "$W" key "$D" Return
for _ in $(seq 1 600); do [ -s "$out/us-big.csv" ] && break; sleep 0.1; done
echo "time: $(since "$t0") s: the save dialog's Return until the file is there"
sleep 1; shot us-big-after; messages us-big
check "$out/us-big.csv" list-csv "$support" halvxitems "$ITEMS" "$ITEMH"
# The window after it: a record opened from the list.
"$W" in "$D" xdotool mousemove 640 900
t0=$(date +%s.%N); "$W" click "$D" 300 203 2; sleep 1.5
echo "time: $(since "$t0") s: a record opened from the list after the export (1.5 s of it the walk's pause)"
shot us-big-record-opened
grep -c FINDING "$D/findings" | sed 's/^/findings: /'
