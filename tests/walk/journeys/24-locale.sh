# Journey 24: the program in another country and at the year's end. The
# walk runs twice, each time on a fresh support folder: under German
# (de_DE.UTF-8: decimal comma, day-first dates) and under US English
# (en_US.UTF-8: month-first dates). In each: the settings window's pages
# (does it offer a date form or a currency?), the fine typed with a comma
# and with a point, book-outs with due dates typed in the local form and in
# the other forms (31.12.2026, 12/31/2026, 2026-12-31, 29.02.2027,
# 31/02/2027, empty, letters), a loan over the new year, a late loan, the
# reminder with its fine, the late return, an import of a CSV file with
# "12,50" and local dates, a label with the date, a due date, a price and
# the fine printed to a PDF file (read with pdftotext), and the current
# loans' list sorted by a date column. The databases are read after each
# step (lines "db: ..."); compare them with what was typed.
#
# The locales are generated when missing (localedef, from Debian's
# "locales" data); without them the program would fall back to C.
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"

for l in de_DE en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    localedef -i "$l" -f UTF-8 "$l.UTF-8" || echo "walk: the locale $l.UTF-8 cannot be generated here"
  fi
done
locale -a | grep -Ei '^(de_DE|en_US)' | sed 's/^/locale: /'

# The program stopped and started again under LOCALE on a fresh support
# folder (the walk's first start was under C.UTF-8).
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
  rm -rf "$support" "$D/home/.config/HalvexPro"
  rm -f "$D"/services/smtp/mail/* 2>/dev/null
  # A start that finds no X server for a moment (the walks of the machine
  # share /tmp/.X11-unix) ends at once: then it is started again.
  for _ in 1 2 3; do
    "$W" start "$D"
    "$W" wait "$D" 'Getting Started' 20 && return 0
    grep -a 'could not connect to display' "$D/program.log" | tail -n 1
  done
}

# The one window over the main window (a message box, a question).
over() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1}' | tail -n 1; }
# Each box over the main window: its picture, then Return.
answer() {
  local w n=0
  while w="$(over)"; [ -n "$w" ] && [ $n -lt 3 ]; do
    shot "$T-box-$1-$n"
    "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.6
    n=$((n+1))
  done
}
db() { echo "db: $*"; }

# Book ITEM out to USER with the due date TEXT typed over the proposed one.
book_due() {
  local user="$1" item="$2" text="$3" tag="$4"
  bookmenu 78
  ids "$user" "$item"
  shot "$T-due-$tag-proposed"
  "$W" key "$D" ctrl+a BackSpace
  [ -z "$text" ] || "$W" type "$D" "$text"
  shot "$T-due-$tag-typed"
  "$W" key "$D" Return; sleep 1
  shot "$T-due-$tag-booked"
  answer "due-$tag"
  db "due '$text': curlist $(logdb "SELECT itemid || ' date=' || date || ' due=' || seconds FROM curlist WHERE itemid = '$item'")" \
     "| item $(items "SELECT 'status=' || itemfield7 || ' due=' || itemfield9 || ' dueseconds=' || itemfield17 FROM items WHERE itemfield0 = '$item'")"
}

# Preferences > General Preferences: the section buttons on its left.
settings_open() { "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5; }
settings_ok() { "$W" click "$D" 985 481; sleep 1.5; answer settings; }

walk_in_locale() {
  loc="$1"; T="$2"
  echo "=== $loc"
  restart_in "$loc"
  first_start
  "$W" in "$D" bash -c 'echo "program locale: LANG=$LANG LC_ALL=$LC_ALL"'

  # --- The settings window: what it offers for dates and money.
  settings_open
  shot "$T-settings-default-booking"
  "$W" click "$D" 632 69; sleep 0.5; shot "$T-settings-default-screens"
  "$W" click "$D" 746 69; sleep 0.5; shot "$T-settings-default-receipts"
  "$W" click "$D" 803 69; sleep 0.5; shot "$T-settings-default-extras"
  "$W" click "$D" 315 225; sleep 1; shot "$T-settings-organisation"
  # Email Settings: the fine typed with a comma, every day; the walk's
  # SMTP server and a sender.
  "$W" click "$D" 315 339; sleep 1
  "$W" click "$D" 627 122; "$W" key "$D" ctrl+a; "$W" type "$D" "12,50"
  "$W" click "$D" 729 122; "$W" key "$D" ctrl+a; "$W" type "$D" "1"
  "$W" click "$D" 667 153; "$W" type "$D" "127.0.0.1:$(sed -n "s/^HX_SMTP_PLAIN_PORT=//p" "$D/env")"
  "$W" click "$D" 667 256; "$W" type "$D" "desk@halvex.test"
  shot "$T-settings-email-fine"
  settings_ok
  db "fine typed 12,50: $(grep -a -o '<!!!fineamount!!!>[^<]*\|<!!!fineperiod!!!>[^<]*' "$support/Preferences/HXEPrefs.prf" | tr '\n' ' ')"

  # --- Records: the drill, its user, a location; a second user with an
  # address (the reminder goes there); one item per due date.
  add_records
  main_menu
  "$W" click "$D" 298 254; sleep 1            # Users: New
  "$W" click "$D" 387 171
  "$W" type "$D" "Mr"; "$W" key "$D" Return
  "$W" type "$D" "paul"; "$W" key "$D" Return
  "$W" type "$D" "Dubois"
  "$W" click "$D" 387 471; "$W" type "$D" "paul@reader.test"
  "$W" click "$D" 266 597; sleep 1
  for i in $(seq 2 10); do new_item "Item $i"; done
  db "items: $(items "SELECT group_concat(itemfield0 || '=' || itemfield1, ', ') FROM items WHERE itemfield0 <> '*****'")"
  db "the drill's warranty typed 31/12/2027 and dates: $(items "SELECT itemfield20 || ' created=' || itemfield13 FROM items WHERE itemfield0 = '000001'")"

  # --- Due dates typed in every form. Today is the walk machine's date.
  echo "today: $(date +%F) ($(LC_ALL=$loc date +%x))"
  book_due 000002 000002 "31.12.2026" dotted
  book_due 000002 000003 "12/31/2026" us
  book_due 000002 000004 "2026-12-31" iso
  book_due 000002 000005 "29.02.2027" dotted-impossible
  book_due 000002 000006 "31/02/2027" slashed-impossible
  book_due 000002 000007 "" empty
  book_due 000002 000008 "bald" letters
  # Over the new year in the local form, and one already past (late).
  if [ "$T" = de ]; then over_year="05.01.2027"; past="20.12.2026"; else over_year="01/05/2027"; past="12/20/2026"; fi
  book_due 000002 000009 "$over_year" over-the-year
  book_due 000002 000010 "$past" late
  db "log: $(logdb "SELECT group_concat(itemid || ' ' || date || ' ' || status, ', ') FROM log")"

  # --- The current loans on the booking page, their list sorted by a
  # date column (the heading clicked twice).
  bookmenu 78
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" 000002; "$W" key "$D" Return; sleep 1
  shot "$T-loans-list"
  "$W" click "$D" 859 193; sleep 0.8; shot "$T-loans-sorted-date"
  "$W" click "$D" 859 193; sleep 0.8; shot "$T-loans-sorted-date-again"

  # --- Send Now: the reminder with its fine (12,50 a day).
  settings_open
  "$W" click "$D" 315 339; sleep 1
  "$W" click "$D" 968 69; sleep 1.5            # Send Now
  shot "$T-send-question"
  "$W" click "$D" 813 130; sleep 3             # Yes
  shot "$T-sent"
  answer sent
  for f in "$D"/services/smtp/mail/*; do
    [ -f "$f" ] && python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); print(json.dumps(m, ensure_ascii=False)[:1200])' "$f"
  done

  # --- A CSV import with a price "12,50" (quoted) and local dates: the
  # columns go to the item's fields in their order.
  if [ "$T" = de ]; then d1="31.12.2026"; d2="01.02.2027"; else d1="12/31/2026"; d2="02/01/2027"; fi
  printf 'T100,"Hammer 12,50","12,50",%s\r\nT101,Saw 7.25,7.25,%s\r\n' "$d1" "$d2" >"$D/home/prices.csv"
  main_menu
  "$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 476; sleep 1.5   # Import > Import Items
  "$W" click "$D" 410 346; sleep 1.5
  "$W" type "$D" "prices.csv"; "$W" key "$D" Return; sleep 1
  shot "$T-import-file"
  "$W" click "$D" 1050 591; sleep 1.5; shot "$T-import-fields"
  "$W" click "$D" 1050 591; sleep 1.5; shot "$T-import-dates"
  "$W" click "$D" 1050 591; sleep 2.5; shot "$T-import-done"
  answer import
  db "imported: $(items "SELECT group_concat(itemfield0 || ' [' || itemfield1 || '|' || itemfield2 || '|' || itemfield3 || ']', ', ') FROM items WHERE itemfield0 IN ('T100', 'T101')")"

  # --- A label with today's date, the due date, the price and the fine,
  # printed to a PDF file. The price field and a purchase date are put on
  # the late item first.
  items "UPDATE items SET itemfield31 = '12,50' WHERE itemfield0 = '000010'"
  main_menu
  "$W" click "$D" 298 389; sleep 1.5           # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "Dates $T"
  "$W" click "$D" 350 217; sleep 0.5           # A4 8 per sheet
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 814 219                      # Built In Database
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235                      # Items
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 389 204; "$W" click "$D" 912 401
  "$W" click "$D" 939 452; sleep 2             # Create
  "$W" click "$D" 588 120; sleep 0.7           # the text tool
  "$W" click "$D" 669 152; sleep 1             # New Item In Body
  "$W" click "$D" 195 283; sleep 0.3
  "$W" click "$D" 303 376; "$W" key "$D" ctrl+a
  # Today's date (a literal code), the due date, the price and the fine,
  # joined with "^".
  "$W" type "$D" '"/d"^ due ^[itemfield9]^ price ^%Price1%^ fine ^%/F%'
  # Arrange: 5 mm in, 90 x 40 mm, so that every part shows.
  "$W" click "$D" 411 283; sleep 0.3
  for f in "244 320 5" "321 320 5" "244 364 90" "321 364 40"; do
    set -- $f; "$W" click "$D" "$1" "$2"; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; "$W" key "$D" Return
  done
  sleep 0.5; shot "$T-label-design"
  "$W" click "$D" 380 214; sleep 1             # Preview asks to save
  "$W" click "$D" 813 130; sleep 1.5           # Yes
  shot "$T-label-preview"
  tr '\r' '\n' <"$support/LabelTemplates/Dates $T" | grep -a '^<' | head -20
  "$W" click "$D" 229 214; sleep 1             # Design
  "$W" click "$D" 383 183; sleep 2             # Print: Select Items To Print
  shot "$T-label-records"
  local geo x y
  geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
  x="${geo%,*}"; y="${geo#*,}"
  if [ -n "$geo" ]; then
    # The late item's row: the list's rows in id order, the tenth.
    "$W" click "$D" $((x + 60)) $((y + 158))
    for _ in $(seq 2 10); do "$W" key "$D" Down; done
    shot "$T-label-record-chosen"
    "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2   # Print Selected
  fi
  if "$W" wait "$D" '^Print$' 10; then
    "$W" focus "$D" '^Print$'
    geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
    x="${geo%,*}"; y="${geo#*,}"
    "$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8    # Options >>
    "$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5    # Name
    "$W" type "$D" "Print to File"; "$W" key "$D" Return; sleep 0.5
    "$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a
    "$W" type "$D" "$out/label-$T.pdf"; "$W" key "$D" Tab
    shot "$T-label-print"
    "$W" click "$D" $((x + 301)) $((y + 328)); sleep 5     # Print
  fi
  answer label
  if [ -f "$out/label-$T.pdf" ]; then
    echo "label pdf ($T):"; pdftotext -layout "$out/label-$T.pdf" - | grep -v '^\s*$' | head -10
  else
    echo "label pdf ($T): none written"
  fi
  # --- The late return of item 000010.
  bookmenu 78
  ids 000002 000010
  shot "$T-late-return"
  answer late-return
  db "late return: $(logdb "SELECT group_concat(itemid || ' ' || status || ' ' || date, ', ') FROM log WHERE itemid = '000010'")" \
     "| item $(items "SELECT itemfield7 || ' due=' || itemfield9 FROM items WHERE itemfield0 = '000010'")"
  shot "$T-end"
}

walk_in_locale de_DE.UTF-8 de
walk_in_locale en_US.UTF-8 us
