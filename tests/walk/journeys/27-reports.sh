# Journey 27: every report and printed list against the databases. From a
# fresh start a known dataset made through the program: 30 items, 10 users
# and 4 locations imported from CSV files (Import > Import Items, Users,
# Locations); items booked out (four due on days already past), two booked
# in, one reserved, four moved to locations, a late return with a fine of
# 0.50 a day set. Then each report and list the menus offer is printed to a
# PDF file (the print dialog's "Print to File") and its text (pdftotext
# -layout, -bbox) checked against sqlite3 on the support folder's files:
# the rows that should be there and no others, none twice, their order, the
# words of each row, the title inside the margins and above the rows, the
# page breaks; each page is made a picture (pdftoppm) to look at. The
# reports: "Show Overdue Items" and "Show Out Items" (the main menu's
# Popular), the item, user and location lists (Reports/Labels > Choose
# Layout), a quick report made with its wizard, a user's label from the
# user page's Print, the overdue list of Navigation > List Overdue Items
# and its CSV export, and the overdue report once nothing is overdue (it
# says so). Lines "check: ok|WRONG: what" in the walk's output.
source "$(dirname "$0")/common.sh"
out="$D/reports"
rm -rf "$out"; mkdir -p "$out"

over() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1, $2}' | tail -n 1; }
# The one message box over the main window: its text, then Return.
answer() {
  local w; w="$(over | cut -d' ' -f1)"
  [ -n "$w" ] || { echo "no box to answer"; return 0; }
  shot "27-box-$1"
  "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.6
}
# The booking page's boxes: the first id, Return, the second, Return; a due
# date typed over the one offered when given, and Return.
ids() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.5
  "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.8
  if [ -n "${3:-}" ]; then "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; "$W" key "$D" Return; sleep 1; fi
}
# Import > row at that height (78 items, 100 users, 122 locations): the
# file typed into the chooser, Next, Next, Import.
import_csv() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 805 68; sleep 0.8; "$W" click "$D" 870 "$1"; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5; shot "27-import-$2"
  "$W" click "$D" 1050 591; sleep 1.5
  "$W" click "$D" 1050 591; sleep 3
}
# The print dialog: Options >>, "Print to File" typed into its Name box,
# the output file, Print.
print_to() {
  "$W" wait "$D" '^Print$' 10
  "$W" focus "$D" '^Print$'
  local geo; geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8
  "$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5
  "$W" type "$D" "Print to File"; "$W" key "$D" Return; sleep 0.5
  "$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Tab
  sleep 0.3; shot "27-print-$(basename "$1" .pdf)"
  "$W" click "$D" $((x + 301)) $((y + 328)); sleep 4
}
# The editor page's Print, every record chosen in "Select Items To Print"
# (a click on the first row, Control-A), Print Selected, to the file.
print_records() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 384 183; sleep 2
  local geo; geo="$(over | cut -d' ' -f2)"
  [ -n "$geo" ] || { echo "check: WRONG: $1: no record chooser"; shot "27-nochooser-$1"; return 1; }
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" ctrl+a; sleep 0.3
  shot "27-records-$1"
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2
  print_to "$out/$1.pdf"
  pdftoppm -r 60 -png "$out/$1.pdf" "$out/$1-page"
}
# The main menu's Popular: the report at that height (370 "Show Out
# Items", 391 "Show Overdue Items").
popular() { main_menu; "$W" click "$D" 220 359; sleep 0.8; "$W" click "$D" 290 "$1"; sleep 2; }
# Reports/Labels > Show Report/Label Screen, Choose Layout, the layout
# found by its name in the Main group's search box, Open.
open_layout() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 708 68; sleep 0.8; "$W" click "$D" 784 78; sleep 1.5
  "$W" click "$D" 225 155; sleep 1.5
  "$W" click "$D" 777 71; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.8
  "$W" click "$D" 688 102; sleep 0.3; shot "27-choose-$1"
  "$W" click "$D" 886 320; sleep 2
}

# The printed rows against the rows the databases give: CHECK NAME PDF
# SQL-DB SQL [ordered]. The ids are the first word of each line that starts
# with one; the title is what stands above the first row.
check() {
  python3 - "$@" <<'PY'
import re, subprocess, sys
name, pdf, db, sql = sys.argv[1:5]
ordered = len(sys.argv) > 5
want = [r for r in subprocess.run(["sqlite3", db, sql], capture_output=True, text=True).stdout.splitlines() if r]
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
pages = text.split("\f")
got = []
for page in pages:
    for line in page.splitlines():
        f = line.split()
        if f and re.fullmatch(r"[TUL][0-9]{2,3}", f[0]):
            got.append(line.strip())
ids = [g.split()[0] for g in got]
problems = []
wanted_ids = [w.split("|")[0] for w in want]
missing = [i for i in wanted_ids if i not in ids]
extra = [i for i in ids if i not in wanted_ids]
twice = sorted({i for i in ids if ids.count(i) > 1})
if missing: problems.append("missing " + ",".join(missing))
if extra: problems.append("not to be there " + ",".join(extra))
if twice: problems.append("printed twice " + ",".join(twice))
if ordered and not missing and not extra and ids != wanted_ids:
    problems.append("order " + ",".join(ids) + " (the database's " + ",".join(wanted_ids) + ")")
# Each row's words as the database holds them.
for w in want:
    cells = w.split("|")
    line = next((g for g in got if g.split()[0] == cells[0]), None)
    if line is None:
        continue
    flat = " ".join(line.split())
    for c in cells[1:]:
        if c and " ".join(c.split()) not in flat:
            problems.append(f"{cells[0]}: \"{c}\" not printed whole (row: {flat})")
# The title's words inside the margins (10 mm) and above the first row.
bbox = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"], capture_output=True, text=True).stdout
words = [(float(a) / 72 * 25.4, float(b) / 72 * 25.4, float(c) / 72 * 25.4, t)
         for a, b, c, t in re.findall(r'xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)<', bbox)]
rows = [wd for wd in words if re.fullmatch(r"[TUL][0-9]{2,3}", wd[3])]
first = min((wd[1] for wd in rows), default=1e9)
title = [wd for wd in words if wd[1] < first]
for x, top, bottom, t in title:
    if x < 5 or top < 4:
        problems.append(f"title word \"{t}\" at {x:.1f}, {top:.1f} mm: at the paper's edge")
    if bottom > first:
        problems.append(f"title word \"{t}\" runs into the first row")
print(f"{name}: {len(pages) - (1 if pages[-1].strip() == '' else 0)} page(s), {len(ids)} rows; title: " + " ".join(t for *_, t in title))
print(f"check: {name}: " + ("ok" if not problems else "WRONG: " + "; ".join(problems)))
PY
}

# === The dataset
first_start
python3 - "$D/home" <<'EOF'
import sys
home = sys.argv[1]
kinds = ["Saw", "Laptop", "Camera", "Ladder", "Drill"]
with open(f"{home}/items.csv", "w", newline="") as f:
    for i in range(1, 31):
        f.write(f"T{i:03d},Item {i} {kinds[i % 5]},Tool,Maker{i % 4}\r\n")
users = [("Mr", "Paul", "Dubois"), ("Dr", "Anna", "Klein"), ("Ms", "Émile", "Prêt"), ("Mr", "Jon", "Smith"),
         ("Mrs", "Kate", "Long-Surname-Hyphenated"), ("Mr", "Ali", "Khan"), ("Ms", "Zoë", "Brown"),
         ("Dr", "Li", "Wei"), ("Mr", "Tom", "Hardy"), ("Ms", "Eve", "Stone")]
with open(f"{home}/users.csv", "w", newline="") as f:
    for i, (t, a, b) in enumerate(users, 1):
        f.write(f"U{i:02d},{t},{a},{b}\r\n")
with open(f"{home}/locations.csv", "w", newline="") as f:
    for i, (a, b) in enumerate([("Tool store", "North"), ("Paint store", "South"), ("Van 1", "Yard"), ("Office", "HQ")], 1):
        f.write(f"L{i:02d},{a},{b}\r\n")
EOF
import_csv 78 items.csv
import_csv 100 users.csv
import_csv 122 locations.csv
items "SELECT 'items', count(*) FROM items WHERE itemfield0 <> '*****'"
users "SELECT 'users', count(*) FROM users WHERE userfield0 <> '*****'"
sqlite3 "$support/halvxloc.hdb" "SELECT 'locations', count(*) FROM locations WHERE locfield0 <> '*****'"

# A fine of 0.50 a day (Preferences > General Preferences > Email Settings).
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 315 339; sleep 1
"$W" click "$D" 627 122; "$W" key "$D" ctrl+a; "$W" type "$D" "0.50"
"$W" click "$D" 729 122; "$W" key "$D" ctrl+a; "$W" type "$D" "1"
"$W" click "$D" 985 481; sleep 1.5

# Book-outs, in an order that is not that of their due dates: T001, T002,
# T003, T004 and T009 due on days already past.
past() { date -d "$1 days ago" '+%-d %b %Y'; }
ahead() { date -d "$1 days" '+%-d %b %Y'; }
bookmenu 78
ids U01 T001 "$(past 16)"
ids U02 T002 "$(past 30)"
ids U02 T003 "$(past 11)"
ids U03 T004 "$(past 31)"
ids U04 T005 "$(ahead 15)"
ids U05 T006 "$(ahead 20)"
ids U05 T007 "$(ahead 41)"
ids U06 T008 "$(ahead 2)"
ids U07 T009 "$(past 6)"
ids U01 T010 "$(ahead 5)"
shot 27-booked-out
# Two back: T006 in time, T004 late (a fine).
ids U05 T006; ids U03 T004; answer late-return
shot 27-booked-in
# T015 reserved for U08; T011 to T014 moved.
bookmenu 172; ids U08 T015; shot 27-reserved
bookmenu 102
ids L01 T011; ids L01 T012; ids L02 T013; ids L03 T014
shot 27-moved
logdb "SELECT 'curlist', itemid, userid, seconds FROM curlist ORDER BY itemid"
logdb "SELECT 'log', itemid, userid, status, price FROM log ORDER BY rowid"
logdb "SELECT 'reserved', itemid, userid FROM reservelist"
items "SELECT 'moved', itemfield0, itemfield35 FROM items WHERE itemfield35 <> ''"

# === The reports
today="$(date +%F)"
I="$support/halvxitems.hdb"
popular 391; shot 27-overdue-preview
print_records overdue
check "Show Overdue Items" "$out/overdue.pdf" "$I" \
  "SELECT itemfield0, itemfield1, itemfield12, itemfield9 FROM items WHERE itemfield7 = 'OUT' AND itemfield9 < '$today' ORDER BY itemfield9" ordered
popular 370; shot 27-out-preview
print_records out
check "Show Out Items" "$out/out.pdf" "$I" \
  "SELECT itemfield0, itemfield1, itemfield12, itemfield9 FROM items WHERE itemfield7 = 'OUT' ORDER BY rowid"
open_layout "Item List"; print_records items
check "Item List" "$out/items.pdf" "$I" \
  "SELECT itemfield0, itemfield1, itemfield2, itemfield3 FROM items WHERE itemfield0 <> '*****' ORDER BY rowid" ordered
open_layout "User List"; print_records users
check "User List" "$out/users.pdf" "$support/halvxusers.hdb" \
  "SELECT userfield0, userfield2, userfield3 FROM users WHERE userfield0 <> '*****' ORDER BY rowid" ordered
open_layout "Location List"; print_records locations
check "Location List" "$out/locations.pdf" "$support/halvxloc.hdb" \
  "SELECT locfield0, locfield1, locfield2 FROM locations WHERE locfield0 <> '*****' ORDER BY rowid" ordered

# A quick report of the asset numbers and descriptions (two pages of 20).
quick_report_fields
"$W" click "$D" 961 549; sleep 1; "$W" click "$D" 961 547; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "All tools"
"$W" click "$D" 961 547; sleep 2
open_layout "All tools"; print_records quick
check "Quick report" "$out/quick.pdf" "$I" \
  "SELECT itemfield0, itemfield1 FROM items WHERE itemfield0 <> '*****' ORDER BY rowid" ordered

# A user's label from the user page's Print (Users > User List, the third
# user opened).
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 417 68; sleep 0.8; "$W" click "$D" 470 78; sleep 1.5
"$W" click "$D" 300 225 2; sleep 1.5; shot 27-user-page
"$W" click "$D" 428 597; sleep 0.8; "$W" click "$D" 485 629; sleep 2
print_to "$out/userlabel.pdf"
echo "user label: $(pdftotext "$out/userlabel.pdf" - | tr -s '\n' ' ') (the database: $(users "SELECT userfield2 || ' ' || userfield3 || ' ' || userfield0 FROM users WHERE userfield0 = 'U03'"))"

# Navigation > List Overdue Items: the list, its count, its CSV export.
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+o; sleep 2; shot 27-overdue-list
"$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 607; sleep 1.5
"$W" click "$D" 828 383; sleep 1.5
"$W" focus "$D" 'Export to'; "$W" key "$D" ctrl+a; "$W" type "$D" "$out/overdue.csv"; "$W" key "$D" Return; sleep 2
echo "overdue export: $(tr '\r' '\n' <"$out/overdue.csv")"

# Nothing overdue: the four late items booked in; the report says so.
bookmenu 78
ids U01 T001; answer late-1; ids U02 T002; answer late-2; ids U02 T003; answer late-3; ids U07 T009; answer late-4
items "SELECT 'still overdue', count(*) FROM items WHERE itemfield7 = 'OUT' AND itemfield9 < '$today'"
popular 391; shot 27-overdue-none
"$W" focus "$D" '^HalvexPro$'; "$W" click "$D" 384 183; sleep 2; shot 27-overdue-none-print
answer overdue-none
echo "pages to look at: $out/*-page-*.png"
