# Journey 44: fines, from the overdue loans to the reminder. Under US
# English (en_US.UTF-8) and then German (de_DE.UTF-8), each on a fresh
# support folder: the fine amount typed in the local number form, the
# reminder's subject and letter given every fine tag ("<FineTotal>",
# "<FineAmount>", "<FineDays>", "<ItemCount>"), "Book Multiples Of The Same
# Item" ticked; items booked out to two users with due dates in the past
# (typed in the local date form: 10, 6, 3 and 1 days ago, and today), a
# stock item out in 3 units; then one late item back, the item due today
# back on its due day and one unit of the stock item back. Send Now with a
# fine period of 0, of 1 and of 3 days; each time what reached the walk's
# SMTP server (subject and letter), checked against the fines worked out
# here from the loans the databases hold (lines "check: ok|WRONG: ...").
# A label with the fine code ("/F") printed to a PDF file shows each
# loan's fine as the program works it out.
#
# The locales are generated when missing (localedef), as journey 24 does.
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"
mail="$D/services/smtp/mail"
plain="$(sed -n "s/^HX_SMTP_PLAIN_PORT=//p" "$D/env")"

for l in de_DE en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    localedef -i "$l" -f UTF-8 "$l.UTF-8" || echo "walk: the locale $l.UTF-8 cannot be generated here"
  fi
done

ok() { echo "check: ok: $*"; }
wrong() { echo "check: WRONG: $*"; }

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
  rm -f "$mail"/* 2>/dev/null
  for _ in 1 2 3; do
    "$W" start "$D"
    "$W" wait "$D" 'Getting Started' 20 && return 0
    grep -a 'could not connect to display' "$D/program.log" | tail -n 1
  done
}

# The one window over the main window (a message box, a question).
over() { "$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0" && $2!="233,0"{print $1}' | tail -n 1; }
# Each box over the main window: its picture, then Return.
answer() {
  local w n=0
  while w="$(over)"; [ -n "$w" ] && [ $n -lt 4 ]; do
    shot "$T-box-$1-$n"
    "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.6
    n=$((n+1))
  done
}

# The settings window lies at 233,0; a menu that did not open is tried again.
settings_open() {
  local n
  for n in 1 2 3; do
    "$W" focus "$D" '^HalvexPro$'
    "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
    "$W" wins "$D" | grep -q ' 233,0 ' && return 0
    "$W" key "$D" Escape; sleep 0.5
  done
  wrong "$T: the settings window did not open"
}
email_page() { settings_open; "$W" click "$D" 315 339; sleep 1; }
settings_ok() { "$W" click "$D" 985 481; sleep 1.5; answer settings; }
# The fine period typed on the Email Settings page.
period() { "$W" click "$D" 729 122; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; }
prefs_fine() {
  grep -a -o '<!!!fineamount!!!>[^<]*\|<!!!fineperiod!!!>[^<]*' "$support/Preferences/HXEPrefs.prf" | tr '\n' ' '
}

# A date DAYS days before today in the locale's short form, as a user
# there types it.
ago() { LC_ALL="$loc" date -d "$1 days ago" +%x; }
# out USER ITEM UNITS DAYS: UNITS out, due DAYS days ago (typed).
out() {
  ids "$1" "$2"
  "$W" key "$D" ctrl+a; "$W" type "$D" "-$3"; "$W" key "$D" Return; sleep 0.6
  "$W" key "$D" ctrl+a BackSpace; "$W" type "$D" "$(ago "$4")"
  shot "$T-out-$2-typed"
  "$W" key "$D" Return; sleep 1
  answer "out-$2"
}
# back USER ITEM UNITS: UNITS booked in.
back() {
  local before; before="$(logdb "SELECT count(*) FROM log")"
  ids "$1" "$2"
  "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; "$W" key "$D" Return; sleep 0.8
  [ "$(logdb "SELECT count(*) FROM log")" != "$before" ] || { "$W" key "$D" Return; sleep 0.8; }
  shot "$T-back-$2"
  answer "back-$2"
}

# A user through the users page with an e-mail address.
user_with() {
  type_new_user "$1" "$2" "$3"
  "$W" click "$D" 387 471; "$W" type "$D" "$4"
  "$W" click "$D" 266 597; sleep 1
}

# The fines the loans should give, worked out here from the databases: for
# each current loan due before today whose item is OUT, whole periods since
# the loan's own due date (curlist seconds) times the amount; each user's total and
# count. Then every message that reached the server since the last call,
# its subject and letter against those figures.
check_mail() {
  local tag="$1" per="$2" amount="$3" typed="$4"
  sleep 2
  python3 - "$mail" "$support" "$per" "$amount" "$typed" "$tag" "$loc" "$D/seen" <<'PY'
import datetime, glob, json, os, sqlite3, sys
maildir, support, per, amount, typed, tag, loc, seenf = sys.argv[1:9]
per, amount = int(per), float(amount)
seen = set(open(seenf).read().split()) if os.path.exists(seenf) else set()
new = [f for f in sorted(glob.glob(maildir + "/*.json"), key=os.path.getmtime) if f not in seen]
open(seenf, "a").write("".join(f + "\n" for f in new))
log = sqlite3.connect(f"file:{support}/halvxlog.hdb?mode=ro", uri=True)
items = sqlite3.connect(f"file:{support}/halvxitems.hdb?mode=ro", uri=True)
users = sqlite3.connect(f"file:{support}/halvxusers.hdb?mode=ro", uri=True)
today = datetime.date.today()
want = {}
for userid, itemid, seconds, units in log.execute(
        "SELECT userid, itemid, seconds, units FROM curlist WHERE seconds < ? ORDER BY usernamef, username",
        (today.isoformat(),)):
    row = items.execute("SELECT itemfield1, itemfield9 FROM items WHERE itemfield0 = ? AND itemfield7 = 'OUT'",
                        (itemid,)).fetchone()
    print(f"  loan {userid} {itemid} x{units} due {seconds}: item {'OUT, due ' + row[1] if row else 'not OUT: not listed'}")
    if not row:
        continue
    days = (today - datetime.date.fromisoformat(seconds)).days
    fine = amount * (days // per) if per >= 1 and days >= 1 else 0.0
    addr = users.execute("SELECT userfield19 FROM users WHERE userfield0 = ?", (userid,)).fetchone()[0]
    w = want.setdefault(addr, {"count": 0, "total": 0.0, "fines": []})
    w["count"] += 1; w["total"] += fine; w["fines"].append(f"{itemid} {days}d {fine:g}")
print(f"{tag}: expected " + "; ".join(f"{a}: {w['count']} item(s), fines {w['fines']}, total {w['total']:.2f}"
                                      for a, w in want.items()))
got = {}
for f in new:
    m = json.load(open(f))
    h = dict(m["headers"])
    body = (m.get("plain") or m.get("html") or "").replace("\r\n", "\n").replace("\r", "\n")
    print(f"  mail to {m['rcpt_tos']} | Subject: {h.get('Subject')}")
    for line in body.split("\n"):
        if line.strip():
            print("    | " + line)
    got[m["rcpt_tos"][0] if m["rcpt_tos"] else ""] = (h.get("Subject") or "", body)
days_text = "day" if per == 1 else f"{per} days"
for addr, w in want.items():
    if addr not in got:
        print(f"check: WRONG: {tag}: no reminder reached {addr}"); continue
    subject, body = got[addr]
    total = w["total"]
    # The totals are written in the locale's number form (a decimal comma
    # under German), beside an amount that stays as it was typed.
    point = "," if loc.startswith("de") else "."
    money = f"{total:.2f}".replace(".", point)
    plain = f"{total:g}".replace(".", point)
    checks = [
        (f"{w['count']} overdue" in subject, f"subject gives {w['count']} items"),
        (f"fine {plain}" in subject or f"fine {int(total)}" in subject, f"subject total of {plain}"),
        (f"Fine so far: {money}" in body, f"letter total {money}"),
        (f"\u00a3{typed} fine every {days_text}" in body, f"letter amount {typed} every {days_text}"),
        (body.count("Due Back:") == w["count"], f"letter lists {w['count']} item(s)"),
    ]
    for good, what in checks:
        print(f"check: {'ok' if good else 'WRONG'}: {tag}: {addr}: {what}")
for addr in got:
    if addr not in want:
        print(f"check: WRONG: {tag}: a reminder to {addr}, who has no overdue item out")
PY
}

# Send Now, Yes, the boxes, then the mail against the loans.
send_now() {
  email_page
  "$W" click "$D" 968 69; sleep 1.5
  shot "$T-$1-question"
  local q; q="$(over)"
  if [ -n "$q" ]; then
    "$W" click "$D" 813 130; sleep 4
  else
    wrong "$1: Send Now asked nothing"
  fi
  shot "$T-$1-sent"
  answer "$1"
}

# A label with the item's id, its due date and its fine ("/F"), printed
# for every item to a PDF file; the fines it prints against those worked
# out here.
fine_label() {
  local per="$1" amount="$2" name="Fines $T"
  main_menu
  "$W" click "$D" 298 389; sleep 1.5           # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "$name"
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
  "$W" type "$D" '[itemfield0]^ due ^[itemfield9]^ fine ^%/F%'
  "$W" click "$D" 411 283; sleep 0.3
  local f
  for f in "244 320 5" "321 320 5" "244 364 90" "321 364 40"; do
    set -- $f; "$W" click "$D" "$1" "$2"; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; "$W" key "$D" Return
  done
  sleep 0.5; shot "$T-label-design"
  "$W" click "$D" 380 214; sleep 1             # Preview asks to save
  "$W" click "$D" 813 130; sleep 1.5           # Yes
  shot "$T-label-preview"
  "$W" click "$D" 229 214; sleep 1             # Design
  "$W" click "$D" 383 183; sleep 2             # Print: Select Items To Print
  local geo x y
  geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
  x="${geo%,*}"; y="${geo#*,}"
  if [ -n "$geo" ]; then
    "$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" ctrl+a; sleep 0.3
    shot "$T-label-records"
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
    "$W" click "$D" $((x + 301)) $((y + 328)); sleep 5     # Print
  fi
  answer label
  if [ -f "$out/label-$T.pdf" ]; then
    pdftoppm -r 50 -png -f 1 -l 1 "$out/label-$T.pdf" "$out/label-$T"
    pdftotext "$out/label-$T.pdf" - | tr '\n' ' ' | grep -o '[0-9]\{6\} due [0-9-]* fine [^ ]*' |
      while read -r id _ due _ fine; do
        want="$(python3 -c "import datetime,sys; d=(datetime.date.today()-datetime.date.fromisoformat(sys.argv[1])).days; p=int(sys.argv[2]); print(f'{float(sys.argv[3])*(d//p) if p>=1 and d>=1 else 0:g}')" "$due" "$per" "$amount")"
        [ "$fine" = "$want" ] && ok "label $T: $id due $due fine $fine" || wrong "label $T: $id due $due fine \"$fine\", should be $want"
      done
  else
    wrong "label $T: no PDF written"
  fi
}

walk_in_locale() {
  loc="$1"; T="$2"; local typed="$3"
  echo "=== $loc (today $(date +%F))"
  restart_in "$loc"
  first_start

  # --- The settings: the fine typed in the local form, a period of 0 (the
  # default); the server, a sender; the subject and letter with every fine
  # tag; "Book Multiples Of The Same Item" on the Booking page.
  email_page
  "$W" click "$D" 627 122; "$W" key "$D" ctrl+a; "$W" type "$D" "$typed"
  period 0
  "$W" click "$D" 667 153; "$W" key "$D" ctrl+a; "$W" type "$D" "127.0.0.1:$plain"
  "$W" click "$D" 667 256; "$W" type "$D" "desk@halvex.test"
  "$W" click "$D" 590 312; "$W" key "$D" ctrl+a
  "$W" type "$D" "<ItemCount> overdue, fine <FineTotal> (<FineAmount> every <FineDays>)"
  "$W" click "$D" 648 387; "$W" key "$D" ctrl+End Return
  "$W" type "$D" "Fine so far: <FineTotal>"
  shot "$T-settings-email"
  settings_ok
  settings_open
  "$W" click "$D" 418 354; sleep 0.3           # Book Multiples Of The Same Item
  shot "$T-settings-booking"
  settings_ok
  echo "prefs: $(prefs_fine)"

  # --- Two users with addresses, five items and a stock item of 6.
  user_with Ms ann Lee "ann@reader.test"        # 000001
  user_with Mr bob Day "bob@reader.test"        # 000002
  for n in Drill Saw Ladder Level Sander; do new_item "$n"; done   # 000001..000005
  main_menu
  "$W" click "$D" 298 224; sleep 1
  "$W" click "$D" 385 171; "$W" type "$D" "Batteries"
  "$W" click "$D" 630 137; sleep 0.7
  "$W" click "$D" 723 168; "$W" key "$D" ctrl+a; "$W" type "$D" "6"
  "$W" click "$D" 348 597; sleep 1              # 000006
  items "SELECT 'item', itemfield0, itemfield1, itemfield29 FROM items WHERE itemfield0 <> '*****'"

  # --- Out, late: Ann the drill (10 days), the saw (3), the ladder
  # (today), 3 batteries (6); Bob the level (1) and the sander (6).
  bookmenu 78
  out 000001 000001 1 10
  out 000001 000002 1 3
  out 000001 000003 1 0
  out 000001 000006 3 6
  out 000002 000004 1 1
  out 000002 000005 1 6
  logdb "SELECT 'loan', userid, itemid, units, seconds FROM curlist ORDER BY userid, itemid"
  items "SELECT 'item', itemfield0, itemfield7, itemfield9, itemfield12, itemfield29 FROM items WHERE itemfield0 <> '*****'"
  # The current loans as the booking page shows them (late ones red).
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a; "$W" type "$D" 000001; "$W" key "$D" Return; sleep 1
  shot "$T-ann-loans"

  # --- Back: the saw late, the ladder on its due day, one battery.
  back 000001 000002 1
  back 000001 000003 1
  back 000001 000006 1
  logdb "SELECT 'loan', userid, itemid, units, seconds FROM curlist ORDER BY userid, itemid"
  items "SELECT 'item', itemfield0, itemfield7, itemfield9, itemfield12, itemfield29 FROM items WHERE itemfield0 <> '*****'"
  local stock; stock="$(items "SELECT itemfield29 FROM items WHERE itemfield0 = '000006'")"
  [ "$stock" = 4 ] && ok "$T: batteries in store after 3 out and 1 back: 4" || wrong "$T: batteries in store \"$stock\" after 3 out and 1 back"
  local units; units="$(logdb "SELECT units FROM curlist WHERE itemid = '000006'")"
  [ "$units" = 2 ] && ok "$T: Ann's battery loan holds 2" || wrong "$T: Ann's battery loan holds \"$units\", not 2"

  # --- Send Now with a fine period of 0, then 1, then 3 days.
  local amount; amount="$(printf %s "$typed" | tr , .)"
  for p in 0 1 3; do
    email_page; period "$p"; settings_ok
    echo "prefs: $(prefs_fine)"
    send_now "period$p"
    check_mail "$T period $p" "$p" "$amount" "$typed"
  done

  fine_label 3 "$amount"
}

walk_in_locale en_US.UTF-8 en "0.50"
walk_in_locale de_DE.UTF-8 de "0,50"
