# Journey 33: the label editor's inspector and its field-data editor. Three
# items made on the item page; a new layout on A4 8 per sheet that keeps its
# print-time field; a text whose data is composed in the field-data editor
# ("Get Data From" > "Calculation") from the lists and typing: two fields
# with a literal between, the print-time field, today's date, and a literal
# with brackets, "&" and non-ASCII letters; the editor opened again (does it
# show what was stored?), an edit Cancelled, an edit undone, a missing quote
# refused; the inspector's position and size typed with Return and Tab,
# letters, a negative and a huge number; its size, bold and rotation; a
# Code 128 barcode composed the same way; a second text of the functions
# (a substring, the time, the label id, the expiry and numeric dates, the
# organisation); Control-S (the inspector goes with the selection); Preview
# with the print-time value typed, and two records printed to a PDF file,
# read with pdftotext and zbarimg; Quit, start again, the layout reopened
# and its data text shown as stored.
source "$(dirname "$0")/common.sh"
out="$D/out"; mkdir -p "$out"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
has() { case "$2" in *"$3"*) echo "ok: $1";; *) echo "FAIL: $1: '$3' not in '$2'"; fail=1;; esac; }

layout="$support/LabelTemplates/Field tags"
elements() { tr '\r' '\n' <"$layout" | grep -E '^<(Text|Barcode)'; }
# A property of the Nth element line of a kind (1 the front one).
prop() { elements | grep "^<$1" | sed -n "${2}p" | tr '|' '\n' | sed -n "s/^$3=//p"; }
num() { local k="$1" n="$2"; shift 2; for f in "$@"; do prop "$k" "$n" "$f"; done | awk '{printf "%s%g", (NR > 1 ? " " : ""), $1 + 0}'; }
visible() { "$W" in "$D" xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# Windows of the program besides the screen and the main window.
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && $3 != "1023x619"'; }

# The label's corner at (537, 227) on the screen, 5.12 points a millimetre.
at() { "$W" click "$D" "$(awk -v m="$1" 'BEGIN { printf "%d", 537 + m * 5.12 + 0.5 }')" \
                        "$(awk -v m="$2" 'BEGIN { printf "%d", 227 + m * 5.12 + 0.5 }')"; sleep 0.5; }
format_tab() { "$W" click "$D" 195 283; sleep 0.3; }
source_tab() { "$W" click "$D" 303 283; sleep 0.3; }
arrange_tab() { "$W" click "$D" 411 283; sleep 0.3; }
design() { "$W" click "$D" 229 214; sleep 1; }
preview() { "$W" click "$D" 380 214; sleep 1.5; }
# A tool of the strip, then "New Item In Body" of its menu.
tool() { "$W" click "$D" "$1" 120; sleep 0.7; "$W" click "$D" $(( $1 + 81 )) 152; sleep 1; }
# A box of the inspector typed over, left with a key (Return or Tab).
box() { "$W" click "$D" "$1" "$2"; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; "$W" key "$D" "${4:-Return}"; sleep 0.4; }
LEFT="244 320"; TOP="321 320"; WIDTH="244 364"; HEIGHT="321 364"; SIZE="293 509"
# "Get Data From" > "Calculation" (the fifth entry with a print-time field),
# and "Show Editor" beside it afterwards.
calculation() { source_tab; "$W" click "$D" 347 344; sleep 0.5; "$W" click "$D" 408 442; sleep 1; }
show_editor() { source_tab; "$W" click "$D" 348 389; sleep 1; }

# The field-data editor, at its place over the main window (points of the window).
fde_at() { others | awk '$NF == "Data" {print $2; exit}'; }
fde() { local g; g="$(fde_at)"; "$W" click "$D" $(( ${g%,*} + $1 )) $(( ${g#*,} + $2 )); sleep 0.3; }
fde_row() { local g; g="$(fde_at)"; "$W" in "$D" xdotool mousemove $(( ${g%,*} + 200 )) $(( ${g#*,} + 139 + 25 * $1 )) click --repeat 2 --delay 80 1; sleep 0.4; }
fde_source() { fde 200 105; sleep 0.4; "$W" key "$D" Home; for _ in $(seq 1 "$1"); do "$W" key "$D" Down; done; "$W" key "$D" Return; sleep 0.5; }
fde_clear() { fde 60 551; }
fde_amp() { fde 70 318; }
fde_text() { fde 260 500; }                   # a press in the text area puts the caret at its end
fde_type() { fde_text; "$W" type "$D" "$1"; }
fde_ok() { fde 460 551; sleep 0.8; }
fde_cancel() { fde 368 551; sleep 0.8; }
fde_shot() { local g; g="$(fde_at)"; "$W" in "$D" import -window root -crop "540x600+$(( ${g%,*} - 10 ))+0" +repage "$D/shots/$1.png"; echo "shot: $D/shots/$1.png"; }
# What the editor's text area holds, copied to the clipboard.
fde_read() { fde_text; "$W" key "$D" ctrl+a ctrl+c; sleep 0.3; "$W" in "$D" xclip -o -selection clipboard 2>/dev/null; "$W" key "$D" End; }
# Control-S and Yes: the layout written.
save() {
  local before; before="$(md5sum <"$layout")"
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+s; sleep 1
  others | grep -q HalvexPro && { "$W" click "$D" 813 130; sleep 1; }
  [ "$(md5sum <"$layout")" != "$before" ] || echo "note: the save ($1) changed nothing"
}

# === steps
first_start
new_item "Cordless drill" "Makita DF333"
new_item "Spirit level" "Stabila 80"
new_item "Ladder" "Zarges"
check "three items made" "$(items "SELECT count(*) FROM items WHERE itemfield0 <> '*****'")" 3

# --- The new-label wizard: A4 8 per sheet, the items table, the print-time field kept.
main_menu
"$W" click "$D" 298 389; sleep 1.5
"$W" focus "$D" 'Create A Label'
"$W" type "$D" "Field tags"
"$W" click "$D" 350 217; sleep 0.5                 # A4 8 per sheet
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 814 219                            # Built In Database
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 402 235                            # Items
"$W" click "$D" 939 452; sleep 1
shot 33-01-printtime
"$W" click "$D" 939 452; sleep 2                   # Create, "Print Time Field 1" kept
"$W" click "$D" 496 609; sleep 0.8                 # zoom out one step
shot 33-02-new

# --- A text composed in the field-data editor.
tool 588
calculation
shot 33-03-editor
check "the editor opens over the window" "$(others | awk '{print $NF}' | head -1)" Data
fde_clear
fde_source 0; fde_row 1; fde_amp                   # Item: Description
fde_type '" – "'; fde_amp
fde_row 4; fde_amp                                 # Model
fde_type '" / "'; fde_amp
fde_source 6; fde_row 0; fde_amp                   # On Screen Fields: Print Time Field 1
fde_type '" / "'; fde_amp
fde_source 5; fde_row 2; fde_amp                   # Other Functions: Today's Date
fde_type '" [Größe & Maß]"'
composed="$(fde_read)"
fde_shot 33-04-composed
check "the composed text" "$composed" '[Item.Description]&" – "&[Item.Model]&" / "&{Print Time Field 1}&" / "&{Today'"'"'s Date}&" [Größe & Maß]"'
fde_ok
check "OK closes the editor" "$(others | wc -l)" 0
save "the text"
prop Text 1 Data
has "stored: the fields, literals, print-time field and date" "$(prop Text 1 Data)" \
  '[itemfield1]^" {\u8211} "^[itemfield4]^" / "^%f2%^" / "^"//DATE"^" [Gr{\u246}{\u223}e & Ma{\u223}]"'

# --- Opened again: the text as stored; an edit Cancelled; an edit undone.
design; at 10 8
show_editor
check "the editor shows what was stored" "$(fde_read)" "$composed"
before="$(md5sum <"$layout")"
fde_text; "$W" key "$D" BackSpace BackSpace BackSpace; "$W" type "$D" 'XYZ'
fde_cancel
save "after Cancel"
check "Cancel changes nothing" "$(md5sum <"$layout")" "$before"
design; at 10 8
show_editor
fde_text; "$W" type "$D" '&"XYZ"'; "$W" key "$D" ctrl+z; sleep 0.3
check "Control-Z takes the typing back" "$(fde_read)" "$composed"
fde_shot 33-05-undone
# A literal without its closing quote: refused with the reason, the editor stays.
fde_text; "$W" type "$D" '&"open'
fde_ok; shot 33-06-missing-quote
others
check "the missing quote refused, the editor open" "$(others | awk '{print $NF}' | sort | tr '\n' ' ')" "Data HalvexPro "
"$W" key "$D" Return; sleep 0.5
fde_cancel
check "the refused text left nothing open" "$(others | wc -l)" 0

# --- The inspector's numbers: typed with Return and Tab, letters, a
# negative and a huge number (the panel reads what is no number as 0 and
# keeps a position at 0 or more and a size at 1 or more).
design; at 10 8; arrange_tab
box $LEFT abc; box $TOP -4 Tab; box $WIDTH 99999 Tab; shot 33-07-huge
box $WIDTH 60 Tab; box $HEIGHT 0 Tab; shot 33-08-bad-values
save "bad values"
check "letters 0, negative 0, height 0 made 1" "$(num Text 1 X Y W H)" "0 0 60 1"
design; at 10 0.5; arrange_tab
box $LEFT 5; box $TOP 3 Tab; box $HEIGHT 16
format_tab; box $SIZE 14; "$W" click "$D" 240 543; sleep 0.5   # 14 points, B
arrange_tab; "$W" click "$D" 303 439; sleep 0.5; shot 33-09-turned      # 90
"$W" click "$D" 243 439; sleep 0.5                                    # back to 0
save "place, size, bold"
check "the text's place and size" "$(num Text 1 X Y W H)" "5 3 60 16"
check "14 points bold" "$(prop Text 1 Size) $(prop Text 1 Style)" "14 Bold"
has "its data kept through the format changes" "$(prop Text 1 Data)" '^" [Gr{\u246}{\u223}e & Ma{\u223}]"'

# --- A Code 128 barcode composed the same way.
design; tool 560; arrange_tab; box $LEFT 5; box $TOP 35
format_tab
"$W" click "$D" 341 413; sleep 0.5; "$W" in "$D" xdotool mousemove 417 467; sleep 0.5
"$W" click "$D" 560 467; sleep 0.5                 # Code Type > Industrial > Code 128
calculation
fde_clear; fde_type '"HX-"'; fde_amp
fde_source 0; fde_row 0; fde_amp                   # Asset Number
fde_type '"/"'; fde_amp
fde_source 6; fde_row 0                            # Print Time Field 1
check "the barcode's text" "$(fde_read)" '"HX-"&[Item.Asset Number]&"/"&{Print Time Field 1}'
fde_ok
# --- A second text of the functions.
tool 588; arrange_tab; box $LEFT 5; box $TOP 22; box $WIDTH 90 Tab; box $HEIGHT 8
calculation
fde_clear
fde_type '{Mid([Item.Description],1,4)}&"|"&{Time Now}&"|ok|"&{Label ID}&"|"&{Expiry Date}&"|"&{Today'"'"'s Date (Numeric)}'
fde_shot 33-10-functions
fde_ok
save "barcode and functions"
check "the barcode" "$(prop Barcode 1 Type) $(prop Barcode 1 Data)" 'Code 128 "HX-"^[itemfield0]^"/"^%f2%'
has "the functions stored" "$(prop Text 1 Data)" 'mids([itemfield1],1,4)^"\'"'"'7c"^"/\\"^"\'"'"'7cok\'"'"'7c"^%label-id%'

# --- After Control-S the editor is in print mode: the inspector offers the
# print-time fields, not the panels of the element that was selected.
shot 33-11-after-save
"$W" click "$D" 348 389; sleep 1
check "no data editor from print mode" "$(others | wc -l)" 0

# --- Preview with the print-time value, and two records printed to a PDF file.
preview
"$W" click "$D" 360 317; sleep 0.5; "$W" type "$D" "B7"; "$W" key "$D" Return; sleep 1
shot 33-12-preview
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; sleep 2
geo="$(others | awk '$NF == "HalvexPro" {print $2; exit}')"; x="${geo%,*}"; y="${geo#*,}"
"$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" shift+Down; sleep 0.3
shot 33-13-records
"$W" click "$D" $((x + 663)) $((y + 439)); sleep 1     # Print Selected
"$W" wait "$D" '^Print$' 10
"$W" focus "$D" '^Print$'
geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"; x="${geo%,*}"; y="${geo#*,}"
"$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8   # Options >>
"$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5
"$W" type "$D" "Print to File"; "$W" key "$D" Return; sleep 0.5
"$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a
"$W" type "$D" "$out/tags.pdf"; "$W" key "$D" Tab; sleep 0.3
shot 33-14-print
"$W" click "$D" $((x + 301)) $((y + 328))             # Print
for _ in $(seq 1 100); do [ -s "$out/tags.pdf" ] && pdfinfo "$out/tags.pdf" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
pdftotext -layout "$out/tags.pdf" - | tee "$out/tags.txt"
words="$(tr -s ' \n' ' ' <"$out/tags.txt")"
# The item page's automatic capitals (on by default) put a box's text in
# title case when it is left, the other letters small: "DF333" is stored
# as "Df333".
has "PDF: the first record's fields, literal and print-time value" "$words" "Cordless Drill – Makita Df333 / B7 /"
has "PDF: the second record's" "$words" "Spirit Level – Stabila 80 / B7 /"
has "PDF: the substring and the time, the literal after it" "$words" "Cord|"
has "PDF: the part after the time" "$words" "|ok|"
case "$words" in *"\\'7c"*|*"}"*) echo "FAIL: PDF: an RTF escape printed"; fail=1;; esac
has "PDF: the non-ASCII letters" "$words" "[Größe"
rm -f "$out"/pg-*.png; pdftoppm -r 300 -png "$out/tags.pdf" "$out/pg"
check "PDF: the barcodes read" "$(zbarimg -q --raw "$out"/pg-1.png 2>/dev/null | sort | tr '\n' ' ')" "HX-000001/B7 HX-000002/B7 "

# --- Quit, start again, the layout reopened: its data text as stored.
before="$(md5sum <"$layout")"
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q
for _ in $(seq 1 100); do running || break; sleep 0.1; done
running && { echo "FAIL: the program did not end on Quit"; fail=1; "$W" key "$D" Escape; }
"$W" start "$D"
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" focus "$D" '^HalvexPro$'
main_menu
"$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1   # Reports/Labels > Show Label Screen
"$W" click "$D" 225 155; sleep 1.5                                   # Choose Layout
shot 33-15-library
"$W" click "$D" 692 133; "$W" click "$D" 886 321; sleep 1.5          # "Field tags" (the second row), Open
check "the file as it was saved" "$(md5sum <"$layout")" "$before"
design; "$W" click "$D" 496 609; sleep 0.8
at 10 6
shot 33-17-reopened
show_editor
check "reopened: the editor shows what was stored" "$(fde_read)" "$composed"
fde_cancel
"$W" log "$D" | grep -v lpoptions | tail -n 5
exit $fail
