# Journey 29: kits and stock quantities, walked as a store keeper does. From
# a fresh start: users and items imported from CSV files, some items with
# units in stock (10, 3, 2.5, -2 and none), one item made on its page with
# its units typed on the Details tab; "Book Multiples Of The Same Item"
# ticked. A kit made on the booking page's "Add An Item as a component of
# another" (a camera kit of three parts) and shown on the item page's
# Component List; the kit booked out and in (are its parts booked with it?),
# a part of the kit booked while the kit is out, a part taken off and a part
# renamed while the kit is out. Then a stock item booked out in several
# units to several users, a book-out of more units than are left, a
# quantity of 0, a fractional and a negative one, units back one at a time,
# more back than were lent, and all at once ("++++"). After each step the
# databases are read: the stock left against the stock entered less the
# units out, the loans against the history; the quick report of the units
# in stock is printed to a PDF file and read against the items table.
# Lines "check: ok|WRONG: what" in the walk's output.
source "$(dirname "$0")/common.sh"
out="$D/reports"
rm -rf "$out"; mkdir -p "$out"

msgbox() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1, $2}' | tail -n 1; }
# The one message box over the main window, if any: a screenshot, Return.
answer() {
  local w; w="$(msgbox | cut -d' ' -f1)"
  [ -n "$w" ] || return 1
  shot "29-box-$1"
  "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.6
}
ok() { echo "check: ok: $*"; }
wrong() { echo "check: WRONG: $*"; }
logcount() { logdb "SELECT count(*) FROM log"; }
# qty NAME USER ITEM QUANTITY: the quantity typed over the "1" the page
# offers, Return (on to the due date), Return (booked). Prints the rows the
# log gained and the message shown, if any.
qty() {
  local name="$1" before; before="$(logcount)"
  ids "$2" "$3"
  "$W" key "$D" ctrl+a; "$W" type "$D" "$4"; shot "29-$name-typed"
  "$W" key "$D" Return; sleep 0.6
  [ -n "$(msgbox)" ] || { "$W" key "$D" Return; sleep 1; }
  shot "29-$name"
  local box=""; [ -n "$(msgbox)" ] && { box=" (a message: $D/shots/29-box-$name.png)"; answer "$name"; }
  echo "$name: $2 $3 quantity \"$4\": $(( $(logcount) - before )) log row(s)$box"
}

# The stock an item was given (the file or its page), by item.
declare -A entered
# The stock check: what the item holds against what it was given less the
# units its loans hold; the loans against the history's OUT less IN.
stock() {
  local item="$1" left lent hist
  left="$(items "SELECT itemfield29 FROM items WHERE itemfield0 = '$item'")"
  lent="$(logdb "SELECT coalesce(sum(units), 0) FROM curlist WHERE itemid = '$item'")"
  hist="$(logdb "SELECT coalesce(sum(CASE WHEN status = 'OUT' THEN units ELSE -units END), 0) FROM log WHERE itemid = '$item'")"
  local want; want="$(python3 -c "import sys; e=sys.argv[1]; print(f'{(float(e) if e else 1.0) - int(sys.argv[2]):g}')" "${entered[$item]}" "$lent")"
  # An empty stock is the one unit the booking counts it as.
  local have; have="$(python3 -c "import sys; print(f'{float(sys.argv[1] or 1):g}')" "$left")"
  local what="$item: in store \"$left\", lent $lent (loans: $(logdb "SELECT group_concat(userid || '=' || units, ' ') FROM curlist WHERE itemid = '$item'")), given ${entered[$item]:-none}"
  if [ "$have" = "$want" ]; then ok "$what"; else wrong "$what: the store should hold $want"; fi
  [ "$hist" = "$lent" ] || wrong "$item: the history lends $hist, the loans hold $lent"
}
status() { items "SELECT itemfield0 || ' ' || itemfield7 || ' holder=' || coalesce(itemfield12, '') || ' stock=' || itemfield29 FROM items WHERE itemfield0 = '$1'"; }

# The quick report "Stock levels" (asset number, description, units in
# stock) printed to a PDF file, its units read against itemfield29.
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
  sleep 0.3
  "$W" click "$D" $((x + 301)) $((y + 328)); sleep 4
}
report() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 708 68; sleep 0.8; "$W" click "$D" 784 78; sleep 1.5      # Show Report/Label Screen
  "$W" click "$D" 225 155; sleep 1.5                                        # Choose Layout
  "$W" click "$D" 777 71; "$W" type "$D" "Stock levels"; "$W" key "$D" Return; sleep 0.8
  "$W" click "$D" 688 102; sleep 0.3; "$W" click "$D" 886 320; sleep 2       # Open
  "$W" click "$D" 384 183; sleep 2                                          # Print
  local geo; geo="$(msgbox | cut -d' ' -f2)"
  [ -n "$geo" ] || { wrong "report $1: no record chooser"; return 1; }
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" ctrl+a; sleep 0.3
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2                        # Print Selected
  print_to "$out/$1.pdf"
  pdftoppm -r 60 -png "$out/$1.pdf" "$out/$1-page"
  python3 - "$out/$1.pdf" "$support/halvxitems.hdb" "$1" <<'PY'
import re, sqlite3, subprocess, sys
pdf, db, name = sys.argv[1:4]
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
rows = sqlite3.connect(f"file:{db}?mode=ro", uri=True).execute(
    "SELECT itemfield0, itemfield1, itemfield29 FROM items WHERE itemfield0 <> '*****'").fetchall()
lines = {l.split()[0]: l for l in text.splitlines() if l.split() and re.fullmatch(r"[A-Z]?[0-9]{2,6}|[A-Z][0-9]{2}", l.split()[0])}
bad = []
for item, desc, units in rows:
    line = lines.get(item)
    if line is None:
        bad.append(f"{item} not printed")
        continue
    rest = line.split(None, 1)[1] if len(line.split()) > 1 else ""
    printed = rest.replace(desc, "", 1).strip()
    if printed != (units or ""):
        bad.append(f"{item} printed \"{printed}\" in Units In Stock, the item holds \"{units}\"")
print(f"check: report {name}: " + ("ok" if not bad else "WRONG: " + "; ".join(bad)))
PY
}

# === The records
first_start
python3 - "$D/home" <<'PY'
import sys
home = sys.argv[1]
rows = []
def item(i, d, cat, stock):
    # The import's field list has "Units In Stock" on its 20th row: the
    # units are in column 20.
    f = [''] * 20
    f[0], f[1], f[2], f[19] = i, d, cat, stock
    rows.append(','.join(f))
for i, d, c, s in [("K01", "Camera kit", "Kit", "1"), ("C01", "Camera body", "Kit part", "1"),
                   ("C02", "Lens 50mm", "Kit part", "1"), ("C03", "Tripod", "Kit part", "1"),
                   ("S01", "AA batteries", "Stock", "10"), ("S02", "Gaffer tape", "Stock", "3"),
                   ("S03", "Cable ties", "Stock", "2.5"), ("S04", "Markers", "Stock", "-2"),
                   ("S05", "Gloves", "Stock", "")]:
    item(i, d, c, s)
open(home + '/items.csv', 'w').write('\r\n'.join(rows) + '\r\n')
open(home + '/users.csv', 'w').write(''.join('U%02d,Mr,First%d,Last%d\r\n' % (i, i, i) for i in range(1, 4)))
PY
entered=([K01]=1 [C01]=1 [C02]=1 [C03]=1 [S01]=10 [S02]=3 [S03]=2.5 [S04]=-2 [S05]=)
import_file() {   # $1: the Import menu's row (476 items, 497 users), $2: the file
  main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 "$1"; sleep 1.5
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1050 591; sleep 1.5
  shot "29-import-$2"
  "$W" click "$D" 1050 591; sleep 1.5; "$W" click "$D" 1050 591; sleep 4
}
import_file 476 items.csv
import_file 497 users.csv
for i in "${!entered[@]}"; do
  got="$(items "SELECT quote(itemfield29) FROM items WHERE itemfield0 = '$i'")"
  [ "$got" = "'${entered[$i]}'" ] && ok "imported $i with $got" || wrong "imported $i with $got, the file gave '${entered[$i]}'"
done

# An item made on its page: Items New, the description, the Details tab's
# Units In Stock, Update.
main_menu
"$W" click "$D" 298 224; sleep 1
"$W" click "$D" 385 171; "$W" type "$D" "Drill bits"
"$W" click "$D" 630 137; sleep 0.7
"$W" click "$D" 723 168; "$W" key "$D" ctrl+a; "$W" type "$D" "6"
shot 29-new-item-units
"$W" click "$D" 348 597; sleep 1
N="$(items "SELECT itemfield0 FROM items WHERE itemfield1 LIKE 'Drill%'")"
entered[$N]=6
items "SELECT 'page item', itemfield0, itemfield29, itemfield30 FROM items WHERE itemfield0 = '$N'"

# "Book Multiples Of The Same Item" ticked (Preferences > General
# Preferences, the Booking tab), OK.
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 418 354; sleep 0.3
shot 29-settings
"$W" click "$D" 985 480; sleep 1.5
grep -a -o '<!!!batchmode!!!>[^<]*\|<!!!bookcomponents!!!>[^<]*' "$support/Preferences/HXEPrefs.prf" | tr '\n' ' '; echo

# The quick report: Asset Number, Description and, eleven rows below
# Status, Units In Stock; titled "Stock levels".
quick_report_fields
"$W" click "$D" 700 493; for _ in $(seq 1 11); do "$W" key "$D" Down; done
"$W" click "$D" 824 226; sleep 0.3
shot 29-report-fields
"$W" click "$D" 961 547; sleep 1; "$W" click "$D" 961 549; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "Stock levels"
"$W" click "$D" 961 547; sleep 2
shot 29-report-made
grep -a -o 'Data=\[itemfield[0-9]*\]' "$support/LabelTemplates/Stock levels" | tr '\n' ' '; echo
report imported
for i in S01 S02 S03 S04 S05 "$N"; do stock "$i"; done

# === The kit: K01 with C01, C02 and C03 as its parts; K01 into itself.
bookmenu 126                                   # Add An Item as a component of another
shot 29-kit-page
ids K01 C01; ids K01 C02; ids K01 C03
ids K01 k01; answer kit-itself || wrong "K01 put into itself: no message"
logdb "SELECT 'complist', masteritemid, itemid, itename FROM complist"
# The item page's History > Item Component List.
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 318 68; sleep 0.7; "$W" click "$D" 372 78; sleep 1.5   # Items > Item List
"$W" click "$D" 300 182 2; sleep 1.5                                  # K01
"$W" click "$D" 797 137; sleep 0.7; "$W" click "$D" 887 191; sleep 1
shot 29-kit-components

# The kit out to U01: are its parts booked with it?
bookmenu 78
qty kit-out U01 K01 -1
for i in K01 C01 C02 C03; do status "$i"; done
out_parts="$(items "SELECT count(*) FROM items WHERE itemfield0 IN ('C01','C02','C03') AND itemfield7 = 'OUT'")"
[ "$out_parts" = 3 ] && ok "the kit's parts went out with it" || echo "note: the kit went out, $out_parts of its 3 parts with it (\"Book Components Of Items Too\" is ticked)"
# A part of the kit that is out, booked to U02.
qty part-out U02 C01 -1
status C01
# A part taken off the kit while it is out (Remove An Item as a component
# of another), and another part renamed on its page.
bookmenu 148
ids K01 C02; shot 29-kit-part-off
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 318 68; sleep 0.7; "$W" click "$D" 372 78; sleep 1.5
"$W" click "$D" 300 245 2; sleep 1.5                                  # C03
"$W" click "$D" 385 171; "$W" key "$D" ctrl+a; "$W" type "$D" "Tripod carbon"
"$W" click "$D" 348 597; sleep 1
logdb "SELECT 'complist', masteritemid, itemid, itename FROM complist"
items "SELECT 'renamed', itemfield0, itemfield1 FROM items WHERE itemfield0 = 'C03'"
# The kit back in.
bookmenu 78
qty kit-in U01 K01 1
for i in K01 C01 C02 C03; do status "$i"; done
for i in K01 C01; do stock "$i"; done

# === A stock item out and in, in several units to several users.
qty s01-u01-out3 U01 S01 -3;   stock S01
qty s01-u02-out4 U02 S01 -4;   stock S01
qty s01-u03-out5 U03 S01 -5;   stock S01          # 3 left: refused
qty s01-u03-zero U03 S01 0;    stock S01
qty s01-u03-frac U03 S01 -1.5; stock S01
qty s01-u03-neg  U03 S01 "-0.4"; stock S01
qty s01-u01-in1  U01 S01 1;    stock S01
qty s01-u01-in1b U01 S01 1;    stock S01
report lent
bookmenu 78
qty s01-u03-in5  U03 S01 5;    stock S01          # U03 holds 3: more back than lent, refused
before="$(logcount)"
ids U02 "++++"; sleep 1; shot 29-s01-u02-allin
[ -n "$(msgbox)" ] && answer s01-u02-allin
echo "s01-u02-allin: $(( $(logcount) - before )) log row(s)"
left="$(logdb "SELECT group_concat(itemid || '=' || units, ' ') FROM curlist WHERE userid = 'U02'")"
[ -z "$left" ] && ok "book all in: U02 holds nothing" || wrong "book all in: U02 still holds $left"
stock S01
# The rest of the stock items: a fractional, a negative and an empty stock.
qty s03-out2 U01 S03 -2;  stock S03
qty s03-out1 U01 S03 -1;  stock S03             # 0.5 left: refused
qty s04-out1 U01 S04 -1;  stock S04             # -2 in store: refused
qty s05-out1 U01 S05 -1;  stock S05             # no stock given: one unit
qty s02-out3 U01 S02 -3;  stock S02
qty s02-u02  U02 S02 -1;  stock S02             # none left: the extend question
[ -n "$(msgbox)" ] && answer s02-u02-more
stock S02
qty n-out2 U02 "$N" -2; stock "$N"
qty n-in2  U02 "$N" 2;  stock "$N"
report end

logdb "SELECT 'curlist', itemid, userid, units FROM curlist ORDER BY itemid, userid"
logdb "SELECT 'log', itemid, userid, status, units FROM log ORDER BY rowid"
items "SELECT 'items', itemfield0, itemfield7, itemfield12, itemfield29, itemfield30 FROM items WHERE itemfield0 <> '*****'"
echo "pages to look at: $out/*-page-*.png"
