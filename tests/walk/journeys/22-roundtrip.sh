# Journey 22: import and export with real-world data. Items, users and
# locations are imported (Import > Import Items / Users / Locations) from CSV
# files made here as a spreadsheet writes them: accented and non-Latin
# letters and an emoji, commas, double quotes and line breaks (LF and CR LF)
# inside quoted fields, ids with leading zeros, leading and trailing spaces,
# empty fields, a 6,000-character text, dates and numbers in several
# spellings, a file with a byte-order mark and one without, Windows and Unix
# line ends, a heading line, a duplicate id, rows with too few and too many
# columns. The records are then looked at (lists and details pages),
# exported again (each list as CSV and TSV, the "Item List" layout as CSV)
# and the exports compared with the files field by field: lines "changed:"
# in the walk's output. The import offers CSV and tab files only, so there
# is no spreadsheet (.xlsx) to try.
source "$(dirname "$0")/common.sh"

over() { "$W" wins "$D" | awk '$3!="1280x1024" && !($2=="128,0" && $4=="HalvexPro"){print $1}' | tail -n 1; }
# Any window left over the main window (a message), shot and closed with Return.
messages() {
  local w
  for _ in 1 2 3 4; do
    w="$(over)"; [ -n "$w" ] || return 0
    shot "$1-message"; "$W" wins "$D" | grep "^$w "
    "$W" in "$D" xdotool windowfocus --sync "$w"; "$W" key "$D" Return; sleep 0.8
  done
}
aside() { "$W" in "$D" xdotool mousemove 640 900; }
rm -f "$D"/export-*
first_start
python3 - "$D" <<'PY'
import json, os, sys
D = sys.argv[1]
LONG = ("Long text " + "abcdefghij" * 600)[:6000]
def cell(v):
    # As a spreadsheet saves it: quoted when it holds a separator, a quote,
    # a line end or a blank at either end.
    if any(c in v for c in ',"\r\n') or v != v.strip():
        return '"' + v.replace('"', '""') + '"'
    return v
def write(name, rows, eol, bom):
    data = "".join(",".join(cell(c) for c in r) + eol for r in rows).encode("utf-8")
    open(os.path.join(D, "home", name), "wb").write((b"\xef\xbb\xbf" if bom else b"") + data)
# Asset Number, Description, Category, Manufacturer, Model, Serial Number,
# Notes, Supplier, Condition, Purchase Order, Warranty Expires, Department:
# the order of the item fields on the import's second step.
items = [
 ["000123", "Perceuse sans fil é", "Tool", "Bosch GmbH, Stuttgart", "GSR 18V", "SN-0001", "Ω ohm meter; 漢字 label 🔧", "Müller & Söhne", "Good", "PO-000045", "31/12/2027", "Straße 5"],
 ["000124", 'Drill 12" bit', "Tool", "Makita", '5" \'quoted\'', "0042", "line one\nline two (LF)", "Acme", "", "", "2027-12-31", "Âmbito"],
 ["000125", "  padded description  ", "Computer", " Dell ", "XPS 13", "  007  ", "line one\r\nline two (CRLF)", "", "New", "1,234.50", "12/31/2027", "IT"],
 ["000126", "Long notes item", "Furniture", "Ikea", "", "", LONG, "", "", "€1.234,50", "31.12.2027", ""],
 ["000127", "", "", "", "", "", "", "", "", "", "", ""],
 ["000123", "Duplicate of 000123", "Tool", "Other maker", "", "", "", "", "", "", "", ""],
 ["000128", "Too few columns"],
 ["000129", "Too many columns", "Tool", "Makita", "M1", "S1", "N1", "Sup", "Cond", "PO1", "01/02/2028", "Dept"] + ["extra%d" % i for i in range(1, 15)],
]
write("items.csv", items, "\r\n", False)
# User ID, Title, Name, Surname, Job Title, Address, Town, Department,
# Postcode, Telephone, Mobile, four unnamed fields, Email, Notes; a heading
# line first, a byte-order mark, LF line ends.
users = [
 ["User ID", "Title", "Name", "Surname", "Job Title", "Address", "Town", "Department", "Postcode", "Telephone", "Mobile", "", "", "", "", "Email", "Notes"],
 ["U001", "Mme", "Émilie", "Dupré", "Ingénieure", "12 rue de l'Église, Bât. B", "Zürich", "R&D", "08001", "+44 (0)20 7946 0958", "07700 900123", "", "", "", "", "emilie@example.com", "Ω 漢字 🔧"],
 ["U002", "Herr", "Jürgen", "Weiß", "", '"Old" house\nSecond line', "Köln", "", "01234", "0049 221 12345", "", "", "", "", "", "jw@example.de", ""],
 ["000003", " Ms ", " Anna ", " O'Brien ", "", "", "", "", "", "", "", "", "", "", "", "", ""],
 ["U001", "Mr", "Dup", "Licate", "", "", "", "", "", "", "", "", "", "", "", "", ""],
 ["U004", "Dr"],
]
write("users.csv", users, "\n", True)
# Location ID, Name, Building, Floor, Room, Notes; a byte-order mark before
# the first id, CR LF line ends.
locs = [
 ["L001", "Büro Straße", "Haus Ω", "2", "2.14", "漢字 🔧"],
 ["0007", " Store, north ", 'Block "A"', "-1", "", "line one\r\nline two"],
 ["L003", "", "", "", "", ""],
 ["0007", "Duplicate", "", "", "", ""],
 ["L004", "Extra cols", "B", "1", "R", "N", "x", "y"],
]
write("locations.csv", locs, "\r\n", True)
json.dump({"items": items, "users": users, "locations": locs}, open(os.path.join(D, "imported.json"), "w"), ensure_ascii=False)
PY

# ---- The imports: the menu's row (476 items, 497 users, 519 locations),
# the file, the preview stepped through, the options, Import ----
import_file() {   # ROW FILE NAME LINES FIRSTLINE(0/1)
  main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 "$1"; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5; shot "22-$3-line1"
  for n in $(seq 2 "$4"); do "$W" click "$D" 530 183; sleep 0.5; shot "22-$3-line$n"; done
  # Back to the first line: the map is the preview's rows, and a longer
  # line would line its extra columns up with fields of their own.
  for n in $(seq 2 "$4"); do "$W" click "$D" 422 183; sleep 0.3; done
  shot "22-$3-back-to-line1"
  "$W" click "$D" 1050 591; sleep 1.5
  # The first-line box keeps its tick from one import to the next: it is
  # clicked only when it has to change (told by the screen's pixel).
  local ticked
  ticked="$("$W" in "$D" bash -c 'import -window root png:- | convert png:- -crop 14x14+170+250 -colorspace gray -threshold 40% -format "%[fx:int(w*h*(1-mean))]" info:')"
  [ "$(( ticked > 5 ))" = "$5" ] || { "$W" click "$D" 177 257; sleep 0.3; }
  shot "22-$3-options"
  "$W" click "$D" 1050 591; sleep 3
  shot "22-$3-imported"
  messages "22-$3"
}
import_file 476 items.csv items 8 0
import_file 497 users.csv users 6 1
import_file 519 locations.csv locations 5 0
for t in items users; do sqlite3 -header "$support/halvx$t.hdb" "SELECT * FROM $t" | cut -c1-300; done
sqlite3 -header "$support/halvxloc.hdb" "SELECT hex(substr(locfield0,1,4)) AS idhex, * FROM locations"

# ---- The lists and a few records' details ----
row_y() { echo $(( 181 + 22 * $1 )); }
list_of() { main_menu; "$W" click "$D" 220 "$1"; sleep 0.7; "$W" click "$D" 273 $(( $1 + 10 )); sleep 2; }
details() {   # LISTROW ROW NAME
  list_of "$1"; aside
  "$W" click "$D" 300 "$(row_y "$2")" 2; sleep 1.5; shot "22-details-$3"
}
list_of 224; shot 22-list-items
list_of 254; shot 22-list-users
list_of 284; shot 22-list-locations
details 224 0 000123; details 224 1 000124; details 224 2 000125; details 224 3 000126
details 254 0 U001; details 254 1 U002; details 254 2 000003
details 284 0 L001; details 284 1 0007

# ---- The exports: each list as CSV and as TSV, all fields, heading line ----
export_list() {   # LISTROW MENUROW NAME
  list_of "$1"
  "$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 "$2"; sleep 1
  shot "22-export-fields-$3"
  "$W" click "$D" 828 383; sleep 1.5                         # OK
  "$W" focus "$D" 'Export to'; "$W" key "$D" ctrl+a; "$W" type "$D" "$D/$3"
  "$W" key "$D" Return; sleep 2
  messages "22-export-$3"
}
export_list 224 607 export-items-list.csv
export_list 224 629 export-items-list.tab
export_list 254 607 export-users-list.csv
export_list 254 629 export-users-list.tab
export_list 284 607 export-locations-list.csv
export_list 284 629 export-locations-list.tab

# ---- The "Item List" layout: Export As CSV File ----
main_menu
"$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1.5   # Show Label Screen
"$W" click "$D" 225 155; sleep 1.5                                       # Choose Layout
"$W" click "$D" 688 162; sleep 0.3; "$W" click "$D" 886 320; sleep 2     # Item List, Open
shot 22-layout-open
"$W" click "$D" 708 68; sleep 0.8; "$W" click "$D" 771 214; sleep 2; shot 22-layout-view-as-list
"$W" click "$D" 148 68; sleep 1
"$W" click "$D" 708 68; sleep 0.8; "$W" click "$D" 790 236; sleep 1.5
"$W" focus "$D" 'Save As'; "$W" key "$D" ctrl+a; "$W" type "$D" "$D/export-items-layout.csv"
"$W" key "$D" Return; sleep 2
messages 22-layout-export

# ---- The comparison, field by field ----
python3 - "$D" <<'PY'
import csv, io, json, os, sqlite3, sys
D = sys.argv[1]
sup = os.path.join(D, "home/.local/share/HalvexPro")
imp = json.load(open(os.path.join(D, "imported.json")))
# kind: database file, table, column prefix, file column -> field number,
# captions, heading lines in the file
kinds = {
  "items": ("halvxitems.hdb", "items", "itemfield", [0, 1, 2, 3, 4, 5, 6, 36, 16, 19, 20, 21],
            ["Asset Number", "Description", "Category", "Manufacturer", "Model", "Serial Number", "Notes",
             "Supplier", "Condition", "Purchase Order", "Warranty Expires", "Department"], 0),
  "users": ("halvxusers.hdb", "users", "userfield", [0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19],
            ["User ID", "Title", "Name", "Surname", "Job Title", "Address", "Town", "Department", "Postcode",
             "Telephone", "Mobile", "", "", "", "", "Email", "Notes"], 1),
  "locations": ("halvxloc.hdb", "locations", "locfield", list(range(18)),
                ["Location ID", "Name", "Building", "Floor", "Room", "Notes"], 0),
}
def s(v, n=50):
    r = repr(v)
    return r if len(r) <= n else r[:n] + "... (%d chars)" % len(v)
for kind, (dbf, table, pre, cols, caps, skip) in kinds.items():
    rows = imp[kind][skip:]
    first = {}
    for r in rows:
        first.setdefault(r[0], r)      # the row a user means is the first of its id
    con = sqlite3.connect(os.path.join(sup, dbf))
    names = [d[0] for d in con.execute(f"SELECT * FROM {table} LIMIT 0").description]
    stored = {r[0]: dict(zip(names, r)) for r in con.execute(f"SELECT * FROM {table} WHERE {pre}0 <> '*****'")}
    print(f"==== {kind}: {len(rows)} rows in the file, {len(first)} ids; stored ids {sorted(stored)}")
    for sid in stored:
        if sid not in first:
            print(f"changed: {kind} stored id {s(sid)} is no id of the file")
    for fid, r in first.items():
        if fid not in stored:
            print(f"changed: {kind} id {s(fid)} not stored"); continue
        for i, v in enumerate(r):
            if i >= len(cols):
                print(f"changed: {kind} {fid} file column {i + 1} {s(v)}: no field takes it"); continue
            got = stored[fid].get(f"{pre}{cols[i]}")
            got = "" if got is None else str(got)
            if got != v:
                print(f"changed: {kind} {fid} {caps[i] if i < len(caps) else ''} ({pre}{cols[i]}) stored: file {s(v)} table {s(got)}")
    for name in sorted(os.listdir(D)):
        if not name.startswith(f"export-{kind}"):
            continue
        raw = open(os.path.join(D, name), "rb").read()
        print(f"-- {name}: {len(raw)} bytes, BOM {raw[:3] == bytes([0xef, 0xbb, 0xbf])}, "
              f"CR {raw.count(bytes([13]))}, LF {raw.count(bytes([10]))}")
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            print(f"changed: {name} is not UTF-8: {e}"); text = raw.decode("utf-8", "replace")
        text = text.lstrip("\ufeff")
        out = [o for o in csv.reader(io.StringIO(text, newline=""), delimiter="\t" if name.endswith(".tab") else ",") if o]
        if not out:
            print(f"changed: {name} holds no records"); continue
        # The layout's export has no heading line: its columns are the
        # layout's fields, in the order of the file's own columns.
        head, body = (out[0], out[1:]) if caps[0] in out[0] else (caps[:max(map(len, out))], out)
        idcol = head.index(caps[0])
        print(f"   heading {head}; {len(body)} records")
        for fid, r in first.items():
            if fid not in stored:
                continue
            match = [o for o in body if idcol < len(o) and o[idcol] == fid]
            if not match:
                print(f"changed: {name} id {s(fid)} not in the export"); continue
            for k, h in enumerate(head):
                if h and h in caps and caps.index(h) < len(r):
                    v = r[caps.index(h)]
                    e = match[0][k] if k < len(match[0]) else None
                    if e != v:
                        print(f"changed: {name} {fid} {h}: file {s(v)} export {s(e)}")
PY
