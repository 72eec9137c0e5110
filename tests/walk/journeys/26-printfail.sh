# Journey 26: printing when the printer fails the user. A sheet of labels
# and a quick report printed on the Letter page queue, a roll label on the
# ZPL label printer, first as they should go, then with the queue disabled
# (cupsdisable), rejecting jobs (cupsreject), deleted while the program runs
# (lpadmin -x), the scheduler stopped, and the system's default printer
# removed; a PDF to a read-only folder, to a folder that does not exist and
# under a name with spaces, quotes, ";", "$(...)" and non-Latin letters; a
# merge of thousands of labels. Each case tells what the user was shown (a
# screenshot), what reached the queue (the captured bytes: pdfinfo and
# pdftotext for a page job, the ZPL text for the label printer) and whether
# the program still answers.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out="$D/out"; mkdir -p "$out"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
cups() { "$W" in "$D" "$@"; }
LETTER=7; TALK=3                               # the queues' job folders
njobs() { ls "$D/services/cups/jobs/$1" 2>/dev/null | wc -l; }
lastjob() { ls -t "$D"/services/cups/jobs/"$1"/* 2>/dev/null | head -n 1; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
page_size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *//p' | head -n 1; }
# The program still runs and shows its main window within 5 s: no crash,
# no hang.
answers() {
  local bin; bin="$(sed -n 's/^HX_WALK_BIN=//p' "$D/env")"
  pgrep -f "^$bin\$" >/dev/null || { echo "FAIL: $1: the program is gone"; fail=1; return; }
  timeout 5 "$W" in "$D" xdotool search --onlyvisible --name '^HalvexPro$' >/dev/null || { echo "FAIL: $1: no main window"; fail=1; }
}
# The windows over the main one (messages, the print dialog), by title.
others() { "$W" wins "$D" | awk '$3 != "1023x619" && $3 != "1280x1024" {$1=""; print}'; }

# The new-label wizard: name, a stock row (its y) or the custom sizes, the
# built-in items table, no print-time field (as journey 13).
wizard() {
  main_menu
  "$W" click "$D" 298 389; sleep 1.5        # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "$1"
  if [ "$2" = custom ]; then
    "$W" click "$D" 569 98; sleep 0.5       # Create Custom Size
    f() { "$W" click "$D" "$1" "$2"; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; }
    f 408 285 "$5"; f 612 285 "$6"; f 408 152 "$3"; f 612 152 "$4"
    f 408 218 1; f 612 218 1; f 408 352 0; f 612 352 0; "$W" key "$D" Tab
  else
    "$W" click "$D" 350 "$2"
  fi
  sleep 0.5
  "$W" click "$D" 939 452; sleep 1          # Next
  "$W" click "$D" 814 219                   # Built In Database
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235                   # Items
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field removed
  "$W" click "$D" 939 452; sleep 2          # Create
}
# A text of the item's Asset Number at left, top (mm).
text_field() {
  "$W" click "$D" 588 120; sleep 0.7
  [ "$BODY" = 1 ] && { "$W" click "$D" 669 152; sleep 1; }
  "$W" click "$D" 303 283; sleep 0.3        # Data Source
  "$W" click "$D" 347 344; sleep 0.5
  "$W" click "$D" 408 376; sleep 0.7        # Database Field
  "$W" click "$D" 411 283; sleep 0.3        # Arrange
  "$W" click "$D" 244 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return
  "$W" click "$D" 321 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Return
  sleep 0.3
}
save_layout() {
  "$W" click "$D" 380 214; sleep 1          # Preview asks to save
  "$W" click "$D" 813 130; sleep 1.5        # Yes
  "$W" click "$D" 229 214; sleep 1          # back to Design
}
# Choose Layout (the editor is up): the layout found by its name in the
# list's Search box, Open.
open_layout() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 225 155; sleep 1.5
  "$W" click "$D" 777 71; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.7
  "$W" click "$D" 700 102; "$W" click "$D" 886 321; sleep 2
}
# "Select Items To Print" from the editor's Print button (or File > Print
# with "menu"): the first N rows (all with "all"), Print Selected.
choose_records() {
  if [ "${3:-}" = menu ]; then "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; else "$W" click "$D" 383 183; fi
  sleep 2
  local geo; geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158))
  if [ "$1" = all ]; then "$W" key "$D" ctrl+a; else for _ in $(seq 2 "$1"); do "$W" key "$D" shift+Down; done; fi
  sleep 0.3; shot "26-records-$2"
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2   # Print Selected
}
# The print dialog: Options >>, the printer typed into its Name box, an
# output file for Print to File, Print. Returns at once when no dialog came.
print_dialog() {
  "$W" wait "$D" '^Print$' "${DIALOG_WAIT:-10}" || { echo "no print dialog"; return 1; }
  "$W" focus "$D" '^Print$'
  local geo; geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8         # Options >>
  "$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5         # Name
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.5
  if [ -n "${2:-}" ]; then
    "$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a  # Output file
    "$W" type "$D" "$2"; "$W" key "$D" Tab
  fi
  sleep 0.3; shot "26-print-$3"
  [ -n "${PRESS_HOOK:-}" ] && eval "$PRESS_HOOK"
  "$W" click "$D" $((x + 301)) $((y + 328)); sleep 5           # Print
}
# The thermal window (the roll label's Print opens it): the Falconet 5
# (hxtalk) chosen from the arrow of Choose Printer, Print.
thermal_print() {
  "$W" wait "$D" 'Korvane Thermal Printing' 10 || { echo "no thermal window"; return 1; }
  "$W" click "$D" 726 228; sleep 0.8
  "$W" click "$D" 785 238; sleep 1
  shot "26-thermal-$1"
  [ -n "${PRESS_HOOK:-}" ] && eval "$PRESS_HOOK"
  "$W" click "$D" 779 257; sleep 4
}
# What the user is shown now: a screenshot and the windows over the main
# one. Return closes a message; a print dialog left open (its own message
# closed) is cancelled with Escape.
told() {
  shot "26-told-$1"
  others | sed "s/^/  window over the main one ($1):/"
  local n=0 left
  while [ $n -lt 6 ]; do
    left="$(others | grep -v 'Korvane Thermal Printing')"
    [ -n "$left" ] || break
    if [ "$(echo "$left" | wc -l)" = 1 ] && echo "$left" | grep -q '439x372 Print$'; then
      "$W" key "$D" Escape
    else
      "$W" key "$D" Return
    fi
    sleep 0.7; n=$((n + 1))
  done
}

# A queue put back as the services made it, at the device it had.
uri() { cups lpstat -v "$1" | sed 's/^device for [^:]*: //'; }
readd() {
  case $1 in
    hxletter) cups lpadmin -p hxletter -E -v "$2" -P "$D/services/cups/ppd/letter.ppd" -D 'Office printer, Letter paper' ;;
    hxtalk) cups lpadmin -p hxtalk -E -v "$2" -P "$D/services/cups/ppd/talk.ppd" -D $'Falconet 5 \xf0\x9f\x9a\xab - Tagora' ;;
  esac 2>/dev/null
}
cupsd_pid() { pgrep -f "^cupsd -f -c $D/services/cups/cupsd.conf"; }
# The scheduler started again as the services start it; stopped by this
# journey at its end (the services stop only the one they started).
cupsd_start() {
  "$W" in "$D" bash -c 'cd "$HX_WALK_DIR/services/cups" && nohup cupsd -f -c "$PWD/cupsd.conf" -s "$PWD/cups-files.conf" >>log/cupsd.out 2>&1 &'
  for _ in $(seq 1 50); do cups lpstat -r 2>/dev/null | grep -q 'is running' && return; sleep 0.2; done
}

# The page job of a case: the sheet of ten labels or the report of forty
# items, on hxletter through the print dialog; what reached the queue.
page_case() {  # what (label|report), case name, hook before Print
  local what="$1" name="$2" before; before=$(njobs $LETTER)
  if [ "$what" = label ]; then open_layout "Sheet A4"; choose_records 10 "$what-$name" menu
  else open_layout "Items out"; choose_records 40 "$what-$name"; fi
  PRESS_HOOK="${3:-}" print_dialog hxletter "" "$what-$name"
  told "$what-$name"
  sleep 2
  echo "$what $name: jobs on hxletter $before -> $(njobs $LETTER)"
}
# The thermal job of a case: two roll labels on hxtalk.
thermal_case() {
  local name="$1" before; before=$(njobs $TALK)
  open_layout "Roll 100x50"
  choose_records 2 "thermal-$name"
  PRESS_HOOK="${2:-}" thermal_print "$name"
  told "thermal-$name"
  "$W" wins "$D" | grep -q 'Korvane Thermal Printing' && { "$W" click "$D" 779 286; sleep 0.5; }   # Close
  sleep 2
  echo "thermal $name: jobs on hxtalk $before -> $(njobs $TALK)"
}
# The last job on hxletter: its paper, pages and the asset numbers on it.
page_job() {
  local f; f="$(lastjob $LETTER)"
  echo "$(page_size "$f"), $(pages "$f") pages, $(pdftotext "$f" - | grep -o 'HX[0-9]*' | sort -u | wc -l) asset numbers"
}
thermal_job() {
  local f; f="$(lastjob $TALK)"
  echo "$(grep -ao '\^PW[0-9]*' "$f" | sort -u | tr '\n' ' ')$(grep -ao '\^PQ[0-9]*' "$f" | wc -l) labels, ends $(tail -c 5 "$f" | tr -d '\r\n')"
}

# === steps
first_start
items "DELETE FROM items WHERE itemfield0 <> '*****'"
for i in $(seq 1001 1040); do items "INSERT INTO items (itemfield0, itemfield1) VALUES ('HX$i', 'Drill $i')"; done
BODY=1; wizard "Sheet A4" 217; text_field 5 20; save_layout      # A4 8 per sheet
BODY=0; wizard "Roll 100x50" custom 100 50 100 50; text_field 5 20; save_layout
quick_report_fields
"$W" click "$D" 961 549; sleep 1; "$W" click "$D" 961 547; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "Items out"
"$W" click "$D" 961 547; sleep 2            # Create
"$W" click "$D" 244 546; sleep 1            # the wizard's Cancel

# --- as they should go ---
page_case label ok;   check "label: on the queue" "$(page_job)" "595 x 842 pts (A4), 2 pages, 10 asset numbers"
page_case report ok;  check "report: on the queue" "$(page_job | sed 's/, [0-9]* pages//')" "595 x 842 pts (A4), 40 asset numbers"
thermal_case ok;      check "thermal: on the queue" "$(thermal_job)" "^PW800 2 labels, ends ^XZ"

# --- the queue rejecting jobs: the user is told, nothing printed ---
cups cupsreject -r "out of paper" hxletter; cups cupsreject -r "out of labels" hxtalk
page_case label reject; page_case report reject; thermal_case reject
cups cupsaccept hxletter; cups cupsaccept hxtalk

# --- the queue disabled: the job waits in the queue and prints whole when
# it is enabled ---
cups cupsdisable -r "paper jam" hxletter; cups cupsdisable -r "paper jam" hxtalk
page_case label disabled; thermal_case disabled
cups lpstat -o
cups cupsenable hxletter; cups cupsenable hxtalk
for _ in $(seq 1 30); do [ -z "$(cups lpstat -o)" ] && break; sleep 1; done; sleep 2
check "label: held job printed whole" "$(page_job)" "595 x 842 pts (A4), 2 pages, 10 asset numbers"
check "thermal: held job printed whole" "$(thermal_job)" "^PW800 2 labels, ends ^XZ"

# --- the queue deleted while the print dialog or the thermal window is up ---
u=$(uri hxletter); page_case label deleted 'cups lpadmin -x hxletter'; readd hxletter "$u"
u=$(uri hxtalk); thermal_case deleted 'cups lpadmin -x hxtalk'; readd hxtalk "$u"

# --- the scheduler stopped: the dialog offers Print to File alone; the
# thermal window's lpr says why ---
kill "$(cupsd_pid)"; sleep 1
page_case label nocupsd
open_layout "Roll 100x50"; choose_records 2 thermal-nocupsd
"$W" wait "$D" 'Korvane Thermal Printing' 10
"$W" click "$D" 726 228; sleep 3; shot 26-thermal-nocupsd-printers   # the install prompt
"$W" key "$D" Escape; sleep 0.5
"$W" click "$D" 779 257; sleep 5                                    # Print, the printer chosen before
told thermal-nocupsd
"$W" wins "$D" | grep -q 'Korvane Thermal Printing' && { "$W" click "$D" 779 286; sleep 0.5; }
cupsd_start; restarted=1
answers nocupsd

# --- no system default printer: the dialog starts on some queue, named ---
u=$(uri hxletter); cups lpadmin -d hxletter; cups lpadmin -x hxletter
open_layout "Sheet A4"; choose_records 2 nodefault menu
"$W" wait "$D" '^Print$' 10; shot 26-print-nodefault; "$W" key "$D" Escape; sleep 1
readd hxletter "$u"

# --- a queue whose name holds ";" and "$": no shell sees it ---
before=$(njobs 1)
open_layout "Sheet A4"; choose_records 2 shellqueue menu; print_dialog 'Lab;x$y' "" shellqueue; told shellqueue
sleep 2; echo "Lab;x\$y: jobs $before -> $(njobs 1)"

# --- PDF files: a folder that is not there, a read-only one (immutable:
# the walk runs as root), a name with quotes, ";", "$(...)", backquotes and
# non-Latin letters ---
mkdir -p "$out/ro"; chattr +i "$out/ro"
for case in missing ro name; do
  case $case in
    missing) f="$out/nothere/labels.pdf" ;;
    ro) f="$out/ro/labels.pdf" ;;
    name) f="$out/Tags \"it's\" ; \$(touch PWNED) \`touch PWNED2\` & Ярлыки ラベル.pdf" ;;
  esac
  open_layout "Sheet A4"; choose_records 10 "pdf-$case" menu
  print_dialog "Print to File" "$f" "pdf-$case"
  told "pdf-$case"
  [ -f "$f" ] && echo "pdf $case: $(page_size "$f"), $(pages "$f") pages"
done
chattr -i "$out/ro"
# xdotool types some non-Latin letters as others: the file is found by its
# start, and its name shown.
f="$(ls "$out"/Tags*.pdf 2>/dev/null | head -n 1)"; echo "pdf name: $(basename "$f")"
check "pdf: the odd name written" "$(pages "$f")" 2
check "pdf: no shell ran the name" "$(ls "$D"/home/PWNED* "$out"/PWNED* 2>/dev/null)" ""

# --- thousands of labels from a merge: 3040 items ---
{ echo "BEGIN;"; for i in $(seq 2001 5000); do echo "INSERT INTO items (itemfield0, itemfield1) VALUES ('HX$i', 'Bulk $i');"; done; echo "COMMIT;"; } | items
before=$(njobs $LETTER); t0=$(date +%s)
open_layout "Sheet A4"; choose_records all large menu
# The print dialog comes within a second of Print Selected at three thousand
# rows (journey 34 times each step); the longer wait is for a loaded machine.
# The seconds told below run from the library's Open to the job on the
# queue: some 20 s of them are the journey's own sleeps.
DIALOG_WAIT=60 print_dialog hxletter "" large
for _ in $(seq 1 60); do [ "$(njobs $LETTER)" != "$before" ] && break; sleep 2; done
echo "large page job: $(( $(date +%s) - t0 )) s"; told large; sleep 5
check "large: the whole merge on the queue" "$(page_job)" "595 x 842 pts (A4), 380 pages, 3040 asset numbers"
before=$(njobs $TALK); t0=$(date +%s)
open_layout "Roll 100x50"; choose_records all thermal-large
thermal_print large
for _ in $(seq 1 120); do [ "$(njobs $TALK)" != "$before" ] && break; sleep 2; done
echo "large thermal job: $(( $(date +%s) - t0 )) s"; told thermal-large; sleep 5
check "large: every label on the label printer" "$(thermal_job)" "^PW800 3040 labels, ends ^XZ"
answers large

[ "${restarted:-0}" = 1 ] && kill "$(cupsd_pid)"
exit $fail
