# Journey 19: a designer's working session in the label editor. A new
# layout on A4 8 per sheet with two texts (a literal and an item field), a
# Code 128 barcode, a rectangle, a line and a picture; the rectangle moved by
# the mouse and the arrow keys and resized by its corner handle; the text's
# words, size and bold and the barcode's kind changed in the inspector; copy
# and paste, duplicate, cut and paste, delete; centring and the stacking
# buttons; a Shift-click and a rubber band (the editor selects one element at
# a time: neither may move or lose anything); zoom in and out; saved, the
# program quit and started again, the layout reopened (the file and the
# canvas as they were); previewed and printed to a PDF file, whose texts
# (pdftotext -bbox) lie where the layout and the screen put them and whose
# barcode zbarimg reads. The editor has no Undo (the Edit menu offers none).
# The steps a user waits on are timed ("time:" lines; "SLOW:" over a second).
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
# Two numbers equal within a tolerance.
near() { awk -v a="$2" -v b="$3" -v t="$4" 'BEGIN { exit !((a - b) ^ 2 <= t * t) }' && echo "ok: $1 ($2 ~ $3)" || { echo "FAIL: $1: got $2, want $3 (within $4)"; fail=1; }; }

layout="$support/LabelTemplates/Desk tags"
# The element lines of the saved layout, front first.
elements() { tr '\r' '\n' <"$layout" | grep -E '^<(Text|Barcode|Picture|Line|Rectangle|Circle)'; }
# A property of the Nth element line of a kind (1 the front one).
prop() { elements | grep "^<$1" | sed -n "${2}p" | tr '|' '\n' | sed -n "s/^$3=//p"; }
# Properties as numbers ("25.0" and "25." are 25), one line.
num() { local k="$1" n="$2"; shift 2; for f in "$@"; do prop "$k" "$n" "$f"; done | awk '{printf "%s%g", (NR > 1 ? " " : ""), $1 + 0}'; }
kinds() { elements | sed 's/[|=].*//; s/^<//' | tr '\n' ' '; }

# Timing: mark before the user's action, then waited NAME CONDITION... polls
# (every 50 ms, at most 20 s) until the condition holds.
mark() { T0=$(date +%s%N); }
waited() {
  local name="$1"; shift
  for _ in $(seq 1 400); do "$@" && break; sleep 0.05; done
  local t=$(( ($(date +%s%N) - T0) / 1000000 ))
  echo "time: $name $t ms"
  [ "$t" -le 1000 ] || echo "SLOW: $name $t ms"
}
# A click with no pause after it, for the timed steps.
# (A synchronous move to where the pointer rests waits for a movement that
# never comes: then it is not moved.)
press() {
  if [ "$("$W" in "$D" xdotool getmouselocation | awk '{print $1, $2}')" = "x:$1 y:$2" ]; then
    "$W" in "$D" xdotool click 1
  else
    "$W" in "$D" xdotool mousemove --sync "$1" "$2" click 1
  fi
}
visible() { "$W" in "$D" xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! visible "$1"; }
# A window of the program's besides the main one (a message, the records to print).
# (Visible windows: a blank-named one the size of the screen, the main
# window, then any other; the layout library's has a title of its own.)
second_window() { [ "$("$W" in "$D" xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)" -ge 3 ]; }
no_second_window() { ! second_window; }
pdf_written() { [ -s "$out/desk.pdf" ] && pdfinfo "$out/desk.pdf" >/dev/null 2>&1; }
changed() { [ "$(md5sum <"$layout" 2>/dev/null)" != "$1" ]; }

# The canvas zoomed out one step from where a layout opens: the label's
# corner at (537, 227) on the screen, 5.12 points a millimetre.
sx() { awk -v m="$1" 'BEGIN { printf "%d", 537 + m * 5.12 + 0.5 }'; }
sy() { awk -v m="$1" 'BEGIN { printf "%d", 227 + m * 5.12 + 0.5 }'; }
at() { "$W" click "$D" "$(sx "$1")" "$(sy "$2")"; sleep 0.3; }
# A drag with the mouse from one point (mm) by an offset (mm), in steps.
drag() {
  local x0 y0 x1 y1
  x0=$(sx "$1"); y0=$(sy "$2"); x1=$(sx "$(awk -v a="$1" -v b="$3" 'BEGIN{print a+b}')"); y1=$(sy "$(awk -v a="$2" -v b="$4" 'BEGIN{print a+b}')")
  "$W" in "$D" xdotool mousemove "$x0" "$y0" mousedown 1 sleep 0.2 \
    mousemove $(( x0 + 1 )) $(( y0 + 1 )) sleep 0.1 mousemove $(( (x0 + x1) / 2 )) $(( (y0 + y1) / 2 )) sleep 0.1 \
    mousemove "$x1" "$y1" sleep 0.1 mousemove "$x1" "$y1" sleep 0.2 mouseup 1
  sleep 0.5
}
zoom_out() { "$W" click "$D" 496 609; sleep 0.8; }
zoom_in() { "$W" click "$D" 510 609; sleep 0.8; }

# Inspector tabs and the Arrange tab's boxes.
format_tab() { "$W" click "$D" 195 283; sleep 0.3; }
source_tab() { "$W" click "$D" 303 283; sleep 0.3; }
arrange_tab() { "$W" click "$D" 411 283; sleep 0.3; }
place() {
  arrange_tab
  "$W" click "$D" 244 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return
  "$W" click "$D" 321 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Return
  if [ -n "${3:-}" ]; then
    "$W" click "$D" 244 364; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; "$W" key "$D" Return
    "$W" click "$D" 321 364; "$W" key "$D" ctrl+a; "$W" type "$D" "$4"; "$W" key "$D" Return
  fi
  sleep 0.3
}
# A tool of the strip, then "New Item In Body" of its menu.
tool() { "$W" click "$D" "$1" 120; sleep 0.7; "$W" click "$D" $(( $1 + 81 )) 152; sleep 1; }
BARCODE=560; TEXT=588; PICTURE=618; RECT=647; LINE=705
CENTRE_H=811; FRONT=869; BACK=898; DUPLICATE=978

# Ctrl-S: the question, Yes; the editor leaves edit mode. Design goes back.
save() {
  local before; before="$(md5sum <"$layout")"
  "$W" focus "$D" '^HalvexPro$'
  mark; "$W" key "$D" ctrl+s
  waited "the question on Control-S ($1)" second_window
  sleep 0.3
  mark; press 813 130                      # Yes
  waited "save ($1)" changed "$before"
  sleep 1
}
design() { "$W" click "$D" 229 214; sleep 1; }

# === steps
first_start
items "DELETE FROM items WHERE itemfield0 <> '*****'"
items "INSERT INTO items (itemfield0, itemfield1) VALUES ('DK1001', 'Desk A'), ('DK1002', 'Desk B')"
convert -size 200x200 xc:white -fill red -draw "circle 100,100 100,10" -fill blue -draw "rectangle 60,60 140,140" "$D/home/logo.png"

# --- The new-label wizard: A4 8 per sheet, the items table, no print-time field.
main_menu
"$W" click "$D" 298 389; sleep 1.5                 # Reports/Labels: New
"$W" focus "$D" 'Create A Label'
"$W" type "$D" "Desk tags"
"$W" click "$D" 350 217; sleep 0.5                 # A4 8 per sheet
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 814 219                            # Built In Database
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 402 235                            # Items
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field removed
mark; press 939 452                                # Create
waited "create the layout" gone 'Create A Label'
sleep 1.5
shot 19-01-new
zoom_out

# --- Six elements of five kinds.
tool $TEXT; format_tab
"$W" click "$D" 303 376; "$W" key "$D" ctrl+a; "$W" type "$D" '"Desk 1"'
place 5 5
tool $TEXT; source_tab
"$W" click "$D" 347 344; sleep 0.5; "$W" click "$D" 408 376; sleep 0.7   # Get Data From > Database Field
place 5 20
tool $BARCODE; format_tab
"$W" click "$D" 341 413; sleep 0.5; "$W" in "$D" xdotool mousemove 417 467; sleep 0.5
"$W" click "$D" 560 467; sleep 0.5                 # Code Type > Industrial > Code 128
source_tab
"$W" click "$D" 347 344; sleep 0.5; "$W" click "$D" 408 420; sleep 1   # Calculation
"$W" click "$D" 638 465; "$W" key "$D" ctrl+a; "$W" type "$D" '"DESK-0001"'
"$W" click "$D" 838 551; sleep 0.7
place 50 5
tool $RECT; place 5 35 25 10
tool $LINE; place 50 40 25 10
tool $PICTURE; source_tab
"$W" click "$D" 175 395; sleep 0.5; "$W" click "$D" 248 417; sleep 1.5   # Choose Other > Choose
"$W" type "$D" logo.png; "$W" key "$D" Return; sleep 1
place 80 30 10 10
shot 19-02-six
save "six elements"
tr '\r' '\n' <"$layout" | grep '^<'
check "six elements of five kinds" "$(kinds)" "Picture Line Rectangle Barcode Text Text "
check "the literal's text" "$(prop Text 2 Data | sed 's/.*"\(.*\)".*/\1/')" "Desk 1"
check "the field" "$(prop Text 1 Data | grep -o '\[itemfield0\]')" "[itemfield0]"
check "the barcode's kind" "$(prop Barcode 1 Type)" "Code 128"
check "the rectangle's place" "$(num Rectangle 1 X Y W H)" "5 35 25 10"
design

# --- The rectangle moved by the mouse (10 mm right, 5 down), then three
# presses of Right and two of Down (a point, 0.353 mm, each).
at 17.5 40; shot 19-03-rect-selected
drag 17.5 40 10 5; shot 19-04-rect-dragged
"$W" key "$D" Right Right Right Down Down; sleep 0.5
shot 19-05-rect-nudged
save "moved"
rx="$(prop Rectangle 1 X)"; ry="$(prop Rectangle 1 Y)"
near "the rectangle dragged and nudged: left" "$rx" "$(awk 'BEGIN{print 15 + 3 * 0.353}')" 1
near "the rectangle dragged and nudged: top" "$ry" "$(awk 'BEGIN{print 40 + 2 * 0.353}')" 1
check "its size unchanged by the move" "$(num Rectangle 1 W H)" "25 10"
# The keys alone, measured exactly: two presses of Left.
design; at "$(awk -v x="$rx" 'BEGIN{print x + 12}')" "$(awk -v y="$ry" 'BEGIN{print y + 5}')"
"$W" key "$D" Left Left; sleep 0.3
save "nudged"
near "two presses of Left: 0.706 mm" "$(prop Rectangle 1 X)" "$(awk -v x="$rx" 'BEGIN{print x - 0.706}')" 0.002
check "Left leaves the top" "$(prop Rectangle 1 Y)" "$ry"
rx="$(prop Rectangle 1 X)"

# --- Its bottom right handle dragged 5 mm right and down.
design; at "$(awk -v x="$rx" 'BEGIN{print x + 12}')" "$(awk -v y="$ry" 'BEGIN{print y + 5}')"
drag "$(awk -v x="$rx" 'BEGIN{print x + 25}')" "$(awk -v y="$ry" 'BEGIN{print y + 10}')" 5 5
shot 19-06-rect-resized
save "resized"
near "resized by its handle: width" "$(prop Rectangle 1 W)" 30 1
near "resized by its handle: height" "$(prop Rectangle 1 H)" 15 1
check "resizing keeps the corner" "$(prop Rectangle 1 X) $(prop Rectangle 1 Y)" "$rx $ry"

# --- The inspector: the literal's words, its size 18 and bold; the barcode
# made a Code 39.
design; at 20 10; format_tab
"$W" click "$D" 303 376; "$W" key "$D" ctrl+a; "$W" type "$D" '"Desk 42"'
"$W" click "$D" 293 509; "$W" key "$D" ctrl+a; "$W" type "$D" 18; "$W" key "$D" Return; sleep 0.5
"$W" click "$D" 240 543; sleep 0.5                 # B
shot 19-07-text-inspector
at 70 8; format_tab
"$W" click "$D" 341 413; sleep 0.5; "$W" in "$D" xdotool mousemove 417 467; sleep 0.5
"$W" click "$D" 560 489; sleep 0.5                 # Code Type > Industrial > Code 39
shot 19-08-barcode-inspector
save "inspector"
check "the new words" "$(prop Text 2 Data | sed 's/.*"\(.*\)".*/\1/')" "Desk 42"
check "size and style" "$(prop Text 2 Size) $(prop Text 2 Style)" "18 Bold"
check "the new words stored at 18 points bold" "$(prop Text 2 Data | grep -o '\\fs36\\b')" '\fs36\b'
check "the barcode's new kind" "$(prop Barcode 1 Type)" "Code 39"
check "the barcode's data kept" "$(prop Barcode 1 Data)" '"DESK-0001"'

# --- Copy and paste the rectangle (the copy lands on it), the copy dragged
# 20 mm down; Duplicate of the literal, dragged 50 mm down.
design; at "$(awk -v x="$rx" 'BEGIN{print x + 15}')" "$(awk -v y="$ry" 'BEGIN{print y + 7}')"
"$W" key "$D" ctrl+c; sleep 0.3; "$W" key "$D" ctrl+v; sleep 0.7
shot 19-09-pasted
drag "$(awk -v x="$rx" 'BEGIN{print x + 15}')" "$(awk -v y="$ry" 'BEGIN{print y + 7}')" 0 12
at 20 10; "$W" click "$D" $DUPLICATE 120; sleep 0.7
drag 20 10 0 50
shot 19-10-duplicated
save "copies"
check "copy, paste and duplicate" "$(kinds)" "Text Rectangle Picture Line Rectangle Barcode Text Text "
check "the pasted copy's size" "$(prop Rectangle 1 W) $(prop Rectangle 1 H)" "$(prop Rectangle 2 W) $(prop Rectangle 2 H)"
near "the pasted copy moved down" "$(prop Rectangle 1 Y)" "$(awk -v y="$ry" 'BEGIN{print y + 12}')" 1.5
check "the duplicate's words and size" "$(prop Text 1 Data | sed 's/.*"\(.*\)".*/\1/') $(prop Text 1 Size)" "Desk 42 18"
near "the duplicate moved down" "$(prop Text 1 Y)" 55 1.5

# --- Delete the picture (the Delete key), cut the line (Control-X) and
# paste it back (Control-V, with the barcode selected).
design; at 85 35; "$W" key "$D" Delete; sleep 0.5
shot 19-11-deleted
at 62.5 45; "$W" key "$D" ctrl+x; sleep 0.5
shot 19-12-cut
save "cut"
check "the picture deleted and the line cut" "$(kinds)" "Text Rectangle Rectangle Barcode Text Text "
design; at 70 8; "$W" key "$D" ctrl+v; sleep 0.5
shot 19-13-line-back
save "pasted"
check "the line pasted back, in front" "$(kinds)" "Line Text Rectangle Rectangle Barcode Text Text "
check "the line's place" "$(num Line 1 X Y W H)" "50 40 25 10"

# --- Centre the field across the label; the line sent to the back and the
# duplicate brought to the front.
design; at 20 25; "$W" click "$D" $CENTRE_H 120; sleep 0.5
at 62.5 45; "$W" click "$D" $BACK 120; sleep 0.5
shot 19-14-arranged
save "arranged"
near "the field centred on the label's place, 101.6 mm across" "$(prop Text 2 X)" "$(awk 'BEGIN{print (101.6 - 40) / 2}')" 0.01
check "the line at the back" "$(kinds)" "Text Rectangle Rectangle Barcode Text Text Line "

# --- A Shift-click on a second element and a rubber band over empty paper:
# one element selected at a time, and nothing moves or goes.
design; before="$(md5sum <"$layout")"
at 20 10; "$W" in "$D" xdotool keydown shift; at 45 25; "$W" in "$D" xdotool keyup shift
shot 19-15-shift-click
"$W" in "$D" xdotool mousemove "$(sx 60)" "$(sy 62)" mousedown 1 sleep 0.2 mousemove "$(sx 75)" "$(sy 50)" sleep 0.2 mousemove "$(sx 95)" "$(sy 28)" sleep 0.2 mouseup 1
sleep 0.5; shot 19-16-rubber-band
arrange_tab; shot 19-17-after-band
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+s; sleep 1
if second_window; then "$W" click "$D" 813 130; sleep 1; fi
check "Shift-click and rubber band change nothing" "$(md5sum <"$layout")" "$before"

# --- Zoom in twice and out again.
design
mark; zoom_in; zoom_in; shot 19-18-zoomed-in
zoom_out; zoom_out; shot 19-19-zoomed-back
"$W" click "$D" 300 500; sleep 0.3

# --- Quit, start again, reopen the layout.
"$W" in "$D" import -window root -crop 620x420+490+160 +repage "$out/canvas-before.png"
before="$(md5sum <"$layout")"
# (The program is watched by its process: xdotool's search can hang for a
# minute over the windows of a program that is going.)
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
ended() { ! running; }
"$W" focus "$D" '^HalvexPro$'; mark; "$W" key "$D" ctrl+q
waited "quit" ended
running && { echo "FAIL: the program did not end on Quit"; fail=1; shot 19-20-quit; "$W" key "$D" Escape; }
mark; "$W" start "$D"
waited "start again" visible 'Getting Started'
"$W" click "$D" 1022 582; sleep 1
"$W" focus "$D" '^HalvexPro$'
main_menu
"$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1   # Reports/Labels > Show Label Screen
mark; press 225 155                                # Choose Layout
waited "open the layout library" second_window
sleep 0.5
"$W" click "$D" 692 133; mark; press 886 321        # "Desk tags", Open
waited "open the layout" no_second_window
sleep 1.5
design; zoom_out; "$W" click "$D" 300 500; sleep 0.5
shot 19-21-reopened
"$W" in "$D" import -window root -crop 620x420+490+160 +repage "$out/canvas-after.png"
check "the file as it was saved" "$(md5sum <"$layout")" "$before"
check "the canvas as it was before Quit (pixels apart)" "$(compare -metric AE "$out/canvas-before.png" "$out/canvas-after.png" null: 2>&1)" 0

# --- Preview, then File > Print of both items to a PDF file.
"$W" click "$D" 380 214; sleep 1.5; shot 19-22-preview
second_window && { echo "FAIL: Preview asks to save an unchanged layout"; fail=1; "$W" click "$D" 813 130; sleep 1; }
"$W" focus "$D" '^HalvexPro$'
mark; "$W" key "$D" ctrl+p
waited "the records to print" second_window
sleep 1
geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
x="${geo%,*}"; y="${geo#*,}"
"$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" shift+Down; sleep 0.3
shot 19-23-records
mark; press $((x + 663)) $((y + 439))               # Print Selected
waited "the print dialog" visible '^Print$'
sleep 0.5
"$W" focus "$D" '^Print$'
geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
x="${geo%,*}"; y="${geo#*,}"
"$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8   # Options >>
"$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5
"$W" type "$D" "Print to File"; "$W" key "$D" Return; sleep 0.5
"$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a
"$W" type "$D" "$out/desk.pdf"; "$W" key "$D" Tab; sleep 0.3
shot 19-24-print
mark; press $((x + 301)) $((y + 328))               # Print
waited "print to the PDF file" pdf_written
sleep 1; shot 19-25-printed
"$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619"' | grep -q . && { shot 19-25-message; "$W" key "$D" Return; }

# --- The PDF against the layout and the screen.
check "PDF: paper" "$(pdfinfo "$out/desk.pdf" | sed -n 's/^Page size: *//p')" "595 x 842 pts (A4)"
check "PDF: pages" "$(pdfinfo "$out/desk.pdf" | sed -n 's/^Pages: *//p')" 1
pdftotext -bbox "$out/desk.pdf" - | awk -F'"' '/<word/{printf "%.2f %.2f %s\n", $2 * 25.4 / 72, $4 * 25.4 / 72, gensub(/.*>(.*)<.*/, "\\1", 1)}' >"$out/desk.words"
cat "$out/desk.words"
# A word's left and top in mm on the sheet (the sheet's margins 4.65 and 13 mm).
word() { awk -v w="$1" -v n="${2:-1}" '$3 == w && ++k == n {print $1, $2}' "$out/desk.words"; }
# The top of the word nearest to a place.
nearest_top() { awk -v w="$1" -v y="$2" '$3 == w { d = ($2 - y) ^ 2; if (!n++ || d < best) { best = d; t = $2 } } END { print t }' "$out/desk.words"; }
set -- $(word DK1001); near "PDF: the field of the first label, left" "$1" "$(awk -v x="$(prop Text 2 X)" 'BEGIN{print 4.65 + x}')" 0.5
near "PDF: the field of the first label, top" "$2" "$(awk -v y="$(prop Text 2 Y)" 'BEGIN{print 13 + y}')" 0.5
set -- $(word DK1002); near "PDF: the field of the second label (67.7 mm down), top" "$2" "$(awk -v y="$(prop Text 2 Y)" 'BEGIN{print 13 + 67.7 + y}')" 0.5
want="$(awk -v y="$(prop Text 1 Y)" 'BEGIN{print 13 + y}')"
near "PDF: the duplicate's top" "$(nearest_top Desk "$want")" "$want" 0.5
want="$(awk -v y="$(prop Text 3 Y)" 'BEGIN{print 13 + y}')"
near "PDF: the literal's top" "$(nearest_top Desk "$want")" "$want" 0.5
# The same word on the screen: the ink of the field's text inside its box
# on the reopened canvas (the crop's corner at 490, 160 on the screen).
fx="$(prop Text 2 X)"; fy="$(prop Text 2 Y)"
ink="$(convert "$out/canvas-after.png" -crop "$(( $(sx 40) - $(sx 0) ))x$(( $(sy 10) - $(sy 0) ))+$(( $(sx "$fx") - 490 + 2 ))+$(( $(sy "$fy") - 160 + 2 ))" +repage -threshold 50% -trim -format '%X %Y' info:)"
set -- $ink
screen_left="$(awk -v o="${1#+}" -v x="$fx" 'BEGIN{printf "%.2f", x + (o + 2) / 5.12}')"
set -- $(word DK1001)
near "screen and PDF: the field's text starts at the same place on the label" "$screen_left" "$(awk -v l="$1" 'BEGIN{print l - 4.65}')" 1
rm -f "$out"/pg-*.png; pdftoppm -r 300 -png "$out/desk.pdf" "$out/pg"
check "PDF: the barcode read" "$(zbarimg -q --raw --set '*.enable=0' --set code39.enable=1 "$out"/pg-1.png 2>/dev/null | sort -u)" "DESK-0001"
"$W" log "$D" | grep -v lpoptions | tail -n 5
exit $fail
