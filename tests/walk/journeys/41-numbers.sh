# Journey 41: the numbers a user types into "Paper Setup" and into the
# designer's boxes. The walk runs twice, each time on a fresh support
# folder: under US English (en_US.UTF-8, decimal point) and under German
# (de_DE.UTF-8, decimal comma). In each: a label layout made in the
# new-label wizard with the item's Asset Number at 5, 5 mm; then on the form
# sizes, margins, counts and page sizes typed as letters ("abc"), with a
# decimal comma and with a decimal point (70,5 and 70.5), below zero, zero,
# huge (99999999, 1e9 labels), and empty boxes; OK, the layout file's header
# read back (lines "header: ..."), the layout printed to a PDF file and the
# labels' places read with pdftotext -bbox (lines "places: page left top
# text", in mm), the paper with pdfinfo. Last a barcode in the designer: the
# inspector's Width box (what it shows, what typing into it stores), the
# layout's barcode line read after a save;
# then the preview of a sheet a billion labels across.
# The locales are generated when missing (localedef, as journey 24 does).
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
note() { echo "note: $*"; }

for l in de_DE en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^$l\.utf-\?8$"; then
    localedef -i "$l" -f UTF-8 "$l.UTF-8" || echo "walk: the locale $l.UTF-8 cannot be generated here"
  fi
done

# The program stopped and started again under LOCALE on a fresh support
# folder (journey 24's restart).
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
  for _ in 1 2 3; do
    "$W" start "$D"
    "$W" wait "$D" 'Getting Started' 20 && return 0
  done
}

# The new-label wizard (journey 32's): name, a stock row (its y), the
# built-in items table, no print-time field.
wizard() {
  main_menu
  "$W" click "$D" 298 389; sleep 1.5        # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "$1"
  "$W" click "$D" 350 "$2"; sleep 0.5
  "$W" click "$D" 939 452; sleep 1          # Next
  "$W" click "$D" 814 219                   # Built In Database
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235                   # Items
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field removed
  "$W" click "$D" 939 452; sleep 2          # Create
}
# A text of the item's Asset Number at left, top (mm) of the label.
text_field() {
  "$W" click "$D" 588 120; sleep 0.7
  "$W" click "$D" 669 152; sleep 1          # New Item In Body
  "$W" click "$D" 303 283; sleep 0.3        # Data Source
  "$W" click "$D" 347 344; sleep 0.5
  "$W" click "$D" 408 376; sleep 0.7        # Database Field
  "$W" click "$D" 411 283; sleep 0.3        # Arrange
  "$W" click "$D" 244 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return
  "$W" click "$D" 321 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Return
  sleep 0.3
}

# --- the form (journey 32's places) ---
ps_xy() { "$W" wins "$D" | awk '$(NF-1) == "Paper" && $NF == "Setup" {print $2; exit}'; }
ps_open() { [ -n "$(ps_xy)" ]; }
psclick() { local g; g="$(ps_xy)"; "$W" click "$D" $(( ${g%,*} + $1 )) $(( ${g#*,} + $2 )) "${3:-1}"; }
declare -A F=([topm]="245 278" [leftm]="456 278" [numacross]="245 312" [numdown]="456 312"
  [lwidth]="245 346" [lheight]="456 346" [pagew]="245 379" [pageh]="456 379" [footh]="245 412")
# A field emptied, then the text typed ("" leaves it empty).
sf() { psclick ${F[$1]}; "$W" key "$D" ctrl+a BackSpace; [ -z "$2" ] || "$W" type "$D" "$2"; }
sheet() {
  local n
  for n in topm leftm numacross numdown lwidth lheight pagew pageh; do sf "$n" "$1"; shift; done
}
box_up() { "$W" wins "$D" | awk '$3 == "449x153"' | grep -q .; }
msg_up() { "$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" && $(NF-1) != "Paper"' | grep -q .; }
ps_ok() {
  psclick 559 499; sleep 1.5
  if box_up; then shot "$T-ok-$1"; "$W" click "$D" 813 130; sleep 2; fi
  if msg_up; then shot "$T-ok-message-$1"; echo "message after OK ($1): see shot $T-ok-message-$1"; "$W" key "$D" Return; sleep 1; fi
  ps_open && { echo "the form stayed open after OK ($1)"; shot "$T-ok-stayed-$1"; ps_cancel; }
  return 0
}
ps_cancel() { psclick 465 499; sleep 1; }
ps_show() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 385 155; sleep 0.8; "$W" click "$D" 472 189; sleep 1.5
  box_up && { "$W" click "$D" 813 130; sleep 1.5; }
  "$W" wait "$D" 'Paper Setup' 5
}
header() { head -c 600 "$support/LabelTemplates/$L" | tr '\r' '\n' | head -n 1 | sed 's/^\xEF\xBB\xBF//'; }
sizes() { header | cut -d'|' -f2-7,10-11; }

# --- printing: File > Print, the first N records, the print dialog ---
choose_records() {
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; sleep 2
  local geo; geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
  [ -n "$geo" ] || { echo "no record chooser for $2"; shot "$T-nochooser-$2"; return 1; }
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158))
  for _ in $(seq 2 "$1"); do "$W" key "$D" shift+Down; done
  sleep 0.3
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2   # Print Selected
}
print_dialog() {
  "$W" wait "$D" '^Print$' 10 || { shot "$T-noprint-$(basename "$1")"; return 1; }
  "$W" focus "$D" '^Print$'
  local geo; geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8         # Options >>
  "$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5         # Name
  "$W" type "$D" "Print to File"; "$W" key "$D" Return; sleep 0.5
  "$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a  # Output file
  "$W" type "$D" "$1"; "$W" key "$D" Tab
  sleep 0.3; shot "$T-print-$(basename "$1" .pdf)"
  "$W" click "$D" $((x + 301)) $((y + 328))                    # Print
  for _ in $(seq 1 60); do [ -s "$1" ] && pdfinfo "$1" >/dev/null 2>&1 && break; sleep 0.5; done
  sleep 1
}
dismiss() {
  local n=0
  while msg_up && [ $n -lt 3 ]; do
    shot "$T-message-$1-$n"; echo "message: see shot $T-message-$1-$n"
    "$W" key "$D" Return; sleep 0.7; n=$((n + 1))
  done
}
page_size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *//p' | head -n 1; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
# Each word's page, left and top in mm (one decimal), sheet order.
words() {
  pdftotext -bbox "$1" - 2>/dev/null | awk -F'"' '/<page/{p++} /<word/{printf "%d %.1f %.1f %s\n", p, $2*25.4/72, $4*25.4/72, gensub(/.*>(.*)<.*/, "\\1", 1)}' |
    sort -n -k1,1 -k2,2 -k3,3
}
mm_pts() { awk -v w="$1" -v h="$2" 'BEGIN { printf "%d x %d pts", w * 72 / 25.4 + 0.5, h * 72 / 25.4 + 0.5 }'; }
size_of() { page_size "$1" | sed 's/ (.*)//; s/\.[0-9]*//g'; }
# The second column's first label: its text's left edge (mm).
second_column() { words "$1" | awk -v t="$2" '$4 == t {print $2; exit}'; }

# One case: the sheet typed (8 texts), OK, the header, a print of N records.
case_() {
  local tag="$1" n="$2"; shift 2
  ps_show || { echo "FAIL: $tag: no form"; fail=1; return; }
  sheet "$@"
  shot "$T-$tag-typed"
  ps_ok "$tag"
  echo "header ($tag, typed: $*): $(header)"
  local started; started=$(date +%s)
  rm -f "$out/$T-$tag.pdf"
  choose_records "$n" "$tag" && print_dialog "$out/$T-$tag.pdf"
  dismiss "$tag"
  echo "print ($tag): $(( $(date +%s) - started )) s, paper $(page_size "$out/$T-$tag.pdf"), $(pages "$out/$T-$tag.pdf") pages"
  echo "places ($tag): $(words "$out/$T-$tag.pdf" | head -n 12 | tr '\n' ';')"
  if [ -s "$out/$T-$tag.pdf" ]; then
    pdftoppm -r 30 -png -f 1 -l 1 "$out/$T-$tag.pdf" "$D/shots/$T-$tag-page" 2>/dev/null && echo "shot: $D/shots/$T-$tag-page-1.png"
  fi
}

# The barcode: the tool, Code 128, a fixed text, at 5, 30 mm.
BARCODE=560
barcode() {
  "$W" click "$D" $BARCODE 120; sleep 0.7; "$W" click "$D" $(( BARCODE + 81 )) 152; sleep 1
  "$W" click "$D" 195 283; sleep 0.3                       # Format
  "$W" click "$D" 341 413; sleep 0.5; "$W" in "$D" xdotool mousemove 417 467; sleep 0.5
  "$W" click "$D" 560 467; sleep 0.5                       # Code Type > Industrial > Code 128
  "$W" click "$D" 303 283; sleep 0.3                       # Data Source
  "$W" click "$D" 347 344; sleep 0.5; "$W" click "$D" 408 420; sleep 1   # Calculation
  "$W" click "$D" 638 465; "$W" key "$D" ctrl+a; "$W" type "$D" '"HX-41"'
  "$W" click "$D" 838 551; sleep 0.7
  "$W" click "$D" 411 283; sleep 0.3                       # Arrange
  "$W" click "$D" 244 320; "$W" key "$D" ctrl+a; "$W" type "$D" 5; "$W" key "$D" Return
  "$W" click "$D" 321 320; "$W" key "$D" ctrl+a; "$W" type "$D" 30; "$W" key "$D" Return
  sleep 0.5
}
barline() { tr '\r' '\n' <"$support/LabelTemplates/$L" | grep '^<Barcode' | head -n 1; }
bfield() { barline | tr '|' '\n' | sed -n "s/^$1=//p" | head -n 1; }
save() {
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+s; sleep 1.5
  box_up && { "$W" click "$D" 813 130; sleep 1.5; }
  msg_up && { shot "$T-save-message"; "$W" key "$D" Return; sleep 0.7; }
  return 0
}

walk_in_locale() {
  local loc="$1"; T="$2"
  echo "=== $loc"
  restart_in "$loc"
  first_start
  "$W" in "$D" bash -c 'echo "program locale: LANG=$LANG LC_ALL=$LC_ALL"'
  items "DELETE FROM items WHERE itemfield0 <> '*****'"
  for i in $(seq 1001 1012); do items "INSERT INTO items (itemfield0, itemfield1) VALUES ('HX$i', 'Drill $i')"; done
  L="Numbers"
  wizard "$L" 217
  text_field 5 5
  shot "$T-design"
  echo "header (wizard): $(header)"

  # A good sheet first: two across, five down of 90 x 50 on A4.
  case_ base 4 10 5 2 5 90 50 210 297
  check "$T base: stored" "$(sizes)" "T=10|L=5|A=2|D=5|W=90|H=50|PW=210|PH=297"
  check "$T base: paper" "$(size_of "$out/$T-base.pdf")" "595 x 842 pts"

  # The decimal comma and the decimal point in the label width: the second
  # column starts at left margin + width + 5.
  case_ comma 6 10 5 2 5 "70,5" 50 210 297
  note "$T width typed 70,5: stored $(header | cut -d'|' -f6), the second column at $(second_column "$out/$T-comma.pdf" HX1006) mm (70.5 puts it at 80.5)"
  case_ point 6 10 5 2 5 "70.5" 50 210 297
  note "$T width typed 70.5: stored $(header | cut -d'|' -f6), the second column at $(second_column "$out/$T-point.pdf" HX1006) mm (70.5 puts it at 80.5)"
  case_ pagecomma 1 10 5 2 5 90 50 "210,7" "297,4"
  note "$T page typed 210,7 x 297,4: stored $(header | cut -d'|' -f10-11), paper $(page_size "$out/$T-pagecomma.pdf")"

  # Letters, below zero, zero.
  case_ letters 4 10 5 2 5 abc 50 210 297
  note "$T width abc: stored $(header | cut -d'|' -f6)"
  case_ negative 4 10 -10 2 5 90 50 210 297
  note "$T left -10: stored $(header | cut -d'|' -f3)"
  case_ zero 4 10 5 2 5 90 0 210 297
  note "$T height 0: stored $(header | cut -d'|' -f7)"

  # Huge: a label 99999999 mm wide and a billion labels across (no page is
  # that large: refused at OK, the form left open).
  case_ hugewidth 2 10 5 1 5 99999999 50 210 297
  note "$T width 99999999: stored $(header | cut -d'|' -f6,10)"
  case_ hugecount 2 10 5 1000000000 5 90 50 210 297
  note "$T across 1000000000: stored $(header | cut -d'|' -f4,10)"

  # Every size box empty.
  case_ empty 2 "" "" "" "" "" "" "" ""
  note "$T all empty: stored $(sizes)"

  # Back to a good sheet for the barcode.
  case_ final 2 10 5 2 5 90 50 210 297

  # --- the barcode's boxes in the inspector: its Width box (Arrange tab)
  # while the new barcode is selected, 40 typed and Return; then saved ---
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 229 214; sleep 1                          # Design
  barcode
  shot "$T-barcode-arrange"
  "$W" click "$D" 244 364; "$W" key "$D" ctrl+a; "$W" type "$D" 40; "$W" key "$D" Return; sleep 0.5
  shot "$T-barcode-width-typed"
  "$W" click "$D" 195 283; sleep 0.5; shot "$T-barcode-format"
  save
  echo "barcode line after Width 40: $(barline)"
  check "$T barcode: its scale stays 100 (W= is the scale)" "$(bfield W)" 100
  check "$T barcode: at 5, 30" "$(bfield X) $(bfield Y)" "5 30.0"
  note "$T barcode: the drawn width (Width=) $(bfield Width) mm after 40 was typed into the Width box"

  # --- Preview after a billion labels across was typed (refused at OK, so
  # the sheet before it is shown): does the program still answer? (Last: a program that does not is ended by
  # the next start.)
  ps_show && { sf numacross 1000000000; ps_ok preview; }
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 380 214; sleep 10                         # Preview
  shot "$T-preview-billion"
  local t0; t0=$(date +%s)
  if ps_show; then
    echo "preview of a billion across: the program answered ($(( $(date +%s) - t0 )) s)"; ps_cancel
  else
    echo "FAIL: preview of a billion across: no answer within 15 s"; fail=1
  fi
}

walk_in_locale en_US.UTF-8 us
walk_in_locale de_DE.UTF-8 de
exit $fail
