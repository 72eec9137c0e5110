# Journey 32: the classic "Paper Setup" form of a label layout (Layout
# Options > Edit Layout Settings). A layout of A4 8 per sheet made in the
# new-label wizard, then on the form: its six pages; Cancel and Escape after
# typing (is anything stored?); a stock double-clicked; margins, counts,
# label and page sizes typed with a point; a comma, zero, below zero, too
# large for the page and letters refused at OK with the form left open;
# OK, the overwrite question, the form opened again. After each OK the layout file's header is read (lines
# "header: ..."), and the layout is printed to a PDF file and to the page
# queue hxletter, whose paper (pdfinfo) and labels' places (pdftotext
# -bbox, in mm) are compared with what the form said. Then a quit and a new
# start (is the layout as saved?), and the form on a quick report.
# The form offers millimetres only, no orientation and no gaps between
# labels: the journey types what there is.
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
note() { echo "note: $*"; }

# The new-label wizard: name, a stock row (its y), the built-in items
# table, no print-time field.
wizard() {
  main_menu
  "$W" click "$D" 298 389; sleep 1.5        # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "$1"
  "$W" click "$D" 350 "$2"
  sleep 0.5; shot "32-wizard"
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

# --- the form: its place on the screen, its fields by their centres ---
ps_xy() { "$W" wins "$D" | awk '$(NF-1) == "Paper" && $NF == "Setup" {print $2; exit}'; }
ps_open() { [ -n "$(ps_xy)" ]; }
psclick() { local g; g="$(ps_xy)"; "$W" click "$D" $(( ${g%,*} + $1 )) $(( ${g#*,} + $2 )) "${3:-1}"; }
declare -A F=([topm]="245 278" [leftm]="456 278" [numacross]="245 312" [numdown]="456 312"
  [lwidth]="245 346" [lheight]="456 346" [pagew]="245 379" [pageh]="456 379" [footh]="245 412")
sf() { psclick ${F[$1]}; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; }
# The sheet typed: top, left, across, down, width, height, page width, height.
sheet() {
  local n
  for n in topm leftm numacross numdown lwidth lheight pagew pageh; do sf "$n" "$1"; shift; done
}
# A small message over the main window (449 x 153): its Yes at the right
# answers an overwrite, its only button a message.
box_up() { "$W" wins "$D" | awk '$3 == "449x153"' | grep -q .; }
ps_ok() {
  psclick 559 499; sleep 1.5
  if box_up; then shot "32-ok-$1"; "$W" click "$D" 813 130; sleep 2; fi
  if box_up; then shot "32-ok-message-$1"; echo "message after OK ($1): see shot 32-ok-message-$1"; "$W" key "$D" Return; sleep 1; fi
}
ps_cancel() { psclick 465 499; sleep 1; }
# Layout Options > Edit Layout Settings; an edit-mode save answered Yes.
ps_show() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 385 155; sleep 0.8; "$W" click "$D" 472 189; sleep 1.5
  box_up && { "$W" click "$D" 813 130; sleep 1.5; }
  "$W" wait "$D" 'Paper Setup' 5
}
header() { head -c 600 "$support/LabelTemplates/$1" | tr '\r' '\n' | head -n 1 | sed 's/^\xEF\xBB\xBF//'; }
hfield() { header "$1" | tr '|' '\n' | sed -n "s/^$2=//p" | head -n 1; }

# --- printing: File > Print, the first N records, the print dialog ---
choose_records() {
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; sleep 2
  local geo; geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
  [ -n "$geo" ] || { echo "no record chooser for $2"; shot "32-nochooser-$2"; return 1; }
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158))
  for _ in $(seq 2 "$1"); do "$W" key "$D" shift+Down; done
  sleep 0.3; shot "32-records-$2"
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2   # Print Selected
}
print_dialog() {
  "$W" wait "$D" '^Print$' 10 || return 1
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
  sleep 0.3; shot "32-print-$(basename "${2:-$1}")"
  "$W" click "$D" $((x + 301)) $((y + 328)); sleep 5           # Print
}
# What the print said, if it said something: the box's shot, then OK.
dismiss() {
  "$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619"' | grep -q . || return 0
  shot "32-message-$1"; echo "message: see shot 32-message-$1"
  "$W" key "$D" Return; sleep 0.5
}
to_pdf() { rm -f "$out/$2.pdf"; choose_records "$1" "$2" && print_dialog "Print to File" "$out/$2.pdf"; sleep 2; dismiss "$2"; }
to_queue() { choose_records "$1" "$2" && print_dialog hxletter; sleep 3; dismiss "$2"; }
last_job() { ls -t "$D"/services/cups/jobs/7/* 2>/dev/null | head -n 1; }
page_size() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Page size: *//p' | head -n 1; }
pages() { pdfinfo "$1" 2>/dev/null | sed -n 's/^Pages: *//p'; }
# Each word's page, left and top in mm (one decimal), sheet order.
words() {
  pdftotext -bbox "$1" - 2>/dev/null | awk -F'"' '/<page/{p++} /<word/{printf "%d %.1f %.1f %s\n", p, $2*25.4/72, $4*25.4/72, gensub(/.*>(.*)<.*/, "\\1", 1)}' |
    sort -n -k1,1 -k2,2 -k3,3
}
# The places a sheet gives N labels (down each column first), the text at
# 5, 5 mm in each: "page left top HXnnnn".
places() {
  awk -v t="$1" -v l="$2" -v a="$3" -v d="$4" -v w="$5" -v h="$6" -v n="$7" 'BEGIN {
    for (i = 0; i < n; i++) { per = a * d; p = int(i / per) + 1; m = i % per; c = int(m / d); r = m % d;
      printf "%d %.1f %.1f HX%d\n", p, l + 5 + c * w, t + 5 + r * h, 1001 + i } }' | sort -n -k1,1 -k2,2 -k3,3
}
mm_pts() { awk -v w="$1" -v h="$2" 'BEGIN { printf "%d x %d pts", w * 72 / 25.4 + 0.5, h * 72 / 25.4 + 0.5 }'; }
size_of() { page_size "$1" | sed 's/ (.*)//; s/\.[0-9]*//g'; }

# === steps
first_start
items "DELETE FROM items WHERE itemfield0 <> '*****'"
for i in $(seq 1001 1012); do items "INSERT INTO items (itemfield0, itemfield1) VALUES ('HX$i', 'Drill $i')"; done
L="Sheet A4"
wizard "$L" 217
text_field 5 5
shot 32-design
echo "header: $(header "$L")"

# --- the form's six pages, through Next ---
ps_show
shot 32-page-size
for p in headings fields database relationships calculations; do psclick 442 63; sleep 0.5; shot "32-page-$p"; done
psclick 442 63; sleep 0.5            # Next after the last: Size again
echo "header (edit mode saved first): $(header "$L")"

# --- Cancel and Escape after typing: nothing stored ---
before="$(header "$L")"
sheet 20 20 3 3 50 50 100 100
shot 32-typed-cancel
ps_cancel
check "Cancel: the form closed" "$(ps_open && echo open || echo closed)" closed
check "Cancel: nothing stored" "$(header "$L")" "$before"
ps_show
shot 32-reopened-after-cancel
sf topm 20
"$W" key "$D" Escape; sleep 1
shot 32-escape
echo "Escape: the form is $(ps_open && echo still open || echo closed)"
check "Escape: nothing stored" "$(header "$L")" "$before"
ps_open && ps_cancel

# --- a stock double-clicked (the first row shown), OK ---
ps_show
psclick 200 158 2; sleep 0.5
shot 32-stock-chosen
ps_ok stock
echo "header (stock): $(header "$L")"

# --- a sheet typed with points: two across, five down of 90 x 50 on A4 ---
ps_show
sheet 10 5 2 5 90 50 210 297
ps_ok typed
echo "header (typed): $(header "$L")"
check "typed: stored" "$(header "$L" | cut -d'|' -f2-7,10-11)" "T=10|L=5|A=2|D=5|W=90|H=50|PW=210|PH=297"
ps_show; shot 32-reopened-typed; ps_cancel
to_pdf 10 typed
check "typed: paper" "$(size_of "$out/typed.pdf")" "595 x 842 pts"
check "typed: labels where the form put them" "$(words "$out/typed.pdf" | tr '\n' ';')" "$(places 10 5 2 5 90 50 10 | tr '\n' ';')"

# --- a custom page, 150 x 100, two by two labels of 70 x 45: to a PDF file
# and to the page queue ---
ps_show
sheet 5 5 2 2 70 45 150 100
ps_ok custom
echo "header (custom): $(header "$L")"
to_pdf 5 custom
check "custom: paper" "$(size_of "$out/custom.pdf")" "$(mm_pts 150 100)"
check "custom: labels" "$(words "$out/custom.pdf" | tr '\n' ';')" "$(places 5 5 2 2 70 45 5 | tr '\n' ';')"
to_queue 5 custom-queue
job="$(last_job)"
if [ -n "$job" ]; then
  check "custom on hxletter: paper" "$(size_of "$job")" "$(mm_pts 150 100)"
  check "custom on hxletter: labels" "$(words "$job" | tr '\n' ';')" "$(places 5 5 2 2 70 45 5 | tr '\n' ';')"
else
  echo "FAIL: custom: no job on hxletter"; fail=1
fi

# --- what cannot make a page is refused at OK: a message naming the box,
# the form left open as typed, nothing stored; Cancel then. A comma under
# a locale whose point is "." is no number; a label too wide for the page;
# a width of zero, below zero or letters; no place for a label (across or
# down 0, below 0, letters) ---
msg_up() { "$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619"' | grep -q .; }
refused() {
  local before; before="$(header "$L")"
  psclick 559 499; sleep 1.5
  if msg_up; then
    shot "32-refused-$1"; echo "refused ($1): see shot 32-refused-$1"
    "$W" key "$D" Return; sleep 1
  else
    echo "FAIL: $1: OK said nothing"; fail=1
  fi
  check "$1: the form still open" "$(ps_open && echo open || echo closed)" open
  check "$1: nothing stored" "$(header "$L")" "$before"
  ps_open && ps_cancel
  check "$1: closed by Cancel" "$(ps_open && echo open || echo closed)" closed
}
ps_show; sheet 5 5 2 2 70 45 150 100; sf lwidth "70,5"; refused comma
ps_show; sheet 5 5 2 2 100 45 150 100; refused too-wide
for v in 0 -20 abc; do ps_show; sheet 5 5 2 2 "$v" 45 150 100; refused "width$v"; done
for c in "numacross 0" "numdown -3" "numacross x"; do
  set -- $c
  ps_show; sheet 5 5 2 2 70 45 150 100; sf "$1" "$2"; refused "$1$2"
done
# The layout as the last good OK left it still prints as it did.
to_pdf 5 after-refusals
check "after the refusals: paper" "$(size_of "$out/after-refusals.pdf")" "$(mm_pts 150 100)"
check "after the refusals: labels" "$(words "$out/after-refusals.pdf" | tr '\n' ';')" "$(places 5 5 2 2 70 45 5 | tr '\n' ';')"

# --- back to a good sheet, then quit and start again ---
ps_show
sheet 10 5 2 5 90 50 210 297
ps_ok final
saved="$(header "$L")"
echo "header (final): $saved"
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q; sleep 3
shot 32-quit
for tries in 1 2 3; do
  "$W" start "$D"
  for _ in $(seq 1 100); do
    "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1 && break 2
    sleep 0.2
  done
done
"$W" wait "$D" 'Getting Started' 5
"$W" click "$D" 1022 582; sleep 1
"$W" focus "$D" '^HalvexPro$'
check "after a new start: the layout as saved" "$(header "$L")" "$saved"
shot 32-restarted

# --- the form on a quick report: its headings line has fewer than ten
# titles; OK must save it ---
quick_report_fields
"$W" click "$D" 961 549; sleep 1; "$W" click "$D" 961 547; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "Items out"
"$W" click "$D" 961 547; sleep 2            # Create
"$W" click "$D" 244 546; sleep 1            # the wizard's Cancel
"$W" click "$D" 225 155; sleep 1.5          # Choose Layout
shot 32-choose-layout
"$W" click "$D" 691 192; "$W" click "$D" 886 321; sleep 2   # "Items out", Open
shot 32-report-open
head -c 2000 "$support/LabelTemplates/Items out" | tr '\r' '\n' | grep '^<Headings'
ps_show
shot 32-report-setup
psclick 442 63; sleep 0.5; shot 32-report-headings; psclick 378 63; sleep 0.5
ps_ok report
check "quick report: the form closed on OK" "$(ps_open && echo open || echo closed)" closed
ps_open && ps_cancel
head -c 2000 "$support/LabelTemplates/Items out" | tr '\r' '\n' | grep '^<Headings'
exit $fail
