# Journey 13: label and report paper. Three layouts made in the new-label
# wizard, on a sheet of A4 labels (A4 8 per sheet), a Letter sheet (Letter
# 10 per sheet) and a roll label of a custom size (100 x 50 mm, one across,
# one down), with texts, the barcode kinds a user picks from the Code Type
# menu (Code 128, Code 39, EAN 13, UPC A, QRCode, DataMatrix) and a picture;
# printed to PDF, to the page queues and to a thermal printer. Each output is
# checked for its paper (pdfinfo), its labels' places on the sheet
# (pdftotext -bbox), its barcodes (zbarimg on pdftoppm's pages) and its
# counts and copies. Then a quick report of forty items, over several pages.
source "$(dirname "$0")/common.sh"
here="$(cd "$(dirname "$0")/../.." && pwd)"
out="$D/out"; mkdir -p "$out"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }


# The new-label wizard: name, a stock row (its y) or the custom sizes, the
# built-in items table, no print-time field.
wizard() {
  main_menu
  "$W" click "$D" 298 389; sleep 1.5        # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "$1"
  if [ "$2" = custom ]; then
    "$W" click "$D" 569 98; sleep 0.5       # Create Custom Size
    f() { "$W" click "$D" "$1" "$2"; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; }
    # Page sizes first: one across and one down then lock them to the label.
    f 408 285 "$5"; f 612 285 "$6"; f 408 152 "$3"; f 612 152 "$4"
    f 408 218 1; f 612 218 1; f 408 352 0; f 612 352 0; "$W" key "$D" Tab
  else
    "$W" click "$D" 350 "$2"
  fi
  sleep 0.5; shot "13-wizard-$1"
  "$W" click "$D" 939 452; sleep 1          # Next
  "$W" click "$D" 814 219                   # Built In Database
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235                   # Items
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field removed
  "$W" click "$D" 939 452; sleep 2          # Create
}

# Arrange tab: left and top in mm of the selected element.
place() {
  "$W" click "$D" 411 283; sleep 0.3
  "$W" click "$D" 244 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return
  "$W" click "$D" 321 320; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Return
  sleep 0.3
}

# Data Source > Get Data From > Calculation, the expression typed in the
# Field Data Editor, OK.
calculation() {
  "$W" click "$D" 303 283; sleep 0.3
  "$W" click "$D" 347 344; sleep 0.5
  "$W" click "$D" 408 420; sleep 1          # Calculation: the editor opens
  "$W" click "$D" 638 465; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"
  "$W" click "$D" 838 551; sleep 0.7        # OK
}

# Data Source > Get Data From > Database Field: the item's Asset Number.
dbfield() {
  "$W" click "$D" 303 283; sleep 0.3
  "$W" click "$D" 347 344; sleep 0.5
  "$W" click "$D" 408 376; sleep 0.7
}

# A barcode: the tool, Code Type > group (its y) > kind (its y), the data,
# the place.
barcode() {
  "$W" click "$D" 560 120; sleep 0.7
  [ "$BODY" = 1 ] && { "$W" click "$D" 641 152; sleep 0.7; }
  "$W" click "$D" 195 283; sleep 0.3        # Format
  "$W" click "$D" 341 413; sleep 0.5
  "$W" in "$D" xdotool mousemove 417 "$1"; sleep 0.5
  "$W" click "$D" 560 "$2"; sleep 0.5
  if [ "$3" = field ]; then dbfield; else calculation "$3"; fi
  place "$4" "$5"
}
RETAIL=445; INDUSTRIAL=467; TWOD=555
EAN13=445; UPCA=489; CODE128=467; CODE39=489; DATAMATRIX=555; QRCODE=577

# A text: the tool, New Item In Body, the expression, the place.
text() {
  "$W" click "$D" 588 120; sleep 0.7
  [ "$BODY" = 1 ] && { "$W" click "$D" 669 152; sleep 1; }
  if [ "$1" = field ]; then dbfield; else
    "$W" click "$D" 195 283; sleep 0.3
    "$W" click "$D" 303 376; "$W" key "$D" ctrl+a
    "$W" type "$D" "$1"
  fi
  place "$2" "$3"
}

# A picture: the tool, Data Source > Choose Other > Choose, the file typed.
picture() {
  "$W" click "$D" 618 120; sleep 0.7
  [ "$BODY" = 1 ] && { "$W" click "$D" 699 152; sleep 1; }
  "$W" click "$D" 303 283; sleep 0.3
  "$W" click "$D" 175 395; sleep 0.5       # Choose Other
  "$W" click "$D" 248 417; sleep 1.5       # Choose: the file window
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1
  place "$2" "$3"
}

save_layout() {
  "$W" click "$D" 380 214; sleep 1          # Preview asks to save
  "$W" click "$D" 813 130; sleep 1.5        # Yes
  "$W" click "$D" 229 214; sleep 1          # back to Design
}


# Print: the records chosen in "Select Items To Print" (the first N rows,
# a click and a Shift-click), Print Selected.
# The editor's Print button sends a page that is neither A4 upright nor
# wider than 279 mm to the thermal printer window (an upright Letter sheet
# too); File > Print (Control-P) prints on a page printer: "menu" uses it.
choose_records() {
  if [ "${3:-}" = menu ]; then "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; else "$W" click "$D" 383 183; fi
  sleep 2
  local geo; geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
  local x="${geo%,*}" y="${geo#*,}"
  # The first row lies 158 points below the window's top; Shift+Down
  # extends the selection over the next rows.
  "$W" click "$D" $((x + 60)) $((y + 158))
  for _ in $(seq 2 "$1"); do "$W" key "$D" shift+Down; done
  sleep 0.3; shot "13-records-$2"
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2   # Print Selected
}

# The print dialog: Options >>, the printer typed into its Name box (the
# box finds the entry by its first letters), the copies, an output file
# for Print to File, Print.
print_dialog() {
  "$W" wait "$D" '^Print$' 10
  "$W" focus "$D" '^Print$'
  local geo; geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
  local x="${geo%,*}" y="${geo#*,}"
  "$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8         # Options >>
  "$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5         # Name
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.5
  "$W" click "$D" $((x + 365)) $((y + 223)); "$W" key "$D" ctrl+a   # Copies
  "$W" type "$D" "$2"; "$W" key "$D" Tab
  if [ -n "${3:-}" ]; then
    "$W" click "$D" $((x + 200)) $((y + 118)); "$W" key "$D" ctrl+a  # Output file
    "$W" type "$D" "$3"; "$W" key "$D" Tab
  fi
  sleep 0.3; shot "13-print-$1"
  "$W" click "$D" $((x + 301)) $((y + 328)); sleep 5           # Print
}

# OK on a message the print shows, if one is up.
dismiss() {
  "$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619"' | grep -q . || return 0
  shot "13-message-$1"
  "$W" key "$D" Return; sleep 0.5
}

# === steps
first_start
# Forty items, their asset numbers HX1001 on, each a label of its own.
items "DELETE FROM items WHERE itemfield0 <> '*****'"
for i in $(seq 1001 1040); do items "INSERT INTO items (itemfield0, itemfield1) VALUES ('HX$i', 'Drill $i')"; done
convert -size 200x200 xc:white -fill red -draw "circle 100,100 100,10" -fill blue -draw "rectangle 60,60 140,140" "$D/home/logo.png"

# --- A4 8 per sheet (99.1 x 67.7, 101.6 apart across, 2 across, 4 down), ten items on a Letter queue ---
BODY=1
wizard "Sheet A4" 217
barcode $INDUSTRIAL $CODE128 field 5 5
barcode $TWOD $QRCODE field 60 5
text field 5 45
shot 13-a4-design
save_layout
tr '\r' '\n' <"$support/LabelTemplates/Sheet A4" | grep '^<'
choose_records 10 a4
print_dialog hxletter 2
dismiss a4
"$W" jobs "$D"
# --- A4 8 per sheet: the checks ---
# The program lays out each copy itself and hands the queue one copy of
# pages that hold them all (a raw queue would send the whole file again
# for each copy the job option asks for).
copies() { grep -c '%%EOF' "$1"; }
page_size() { pdfinfo "$1" | sed -n 's/^Page size: *//p' | head -n 1; }
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
# The barcodes of each page, sorted, one line per page.
codes() {
  rm -f "$out"/pg-*.png
  pdftoppm -r 300 -png "$1" "$out/pg"
  # zbarimg reads the linear codes; the two-dimensional ones are read by
  # ZXingReader, which finds every one on a page (zbarimg misses some).
  for p in "$out"/pg-*.png; do
    { zbarimg -q --set '*.enable=0' --set code128.enable=1 --set code39.enable=1 --set ean13.enable=1 --set upca.enable=1 "$p" 2>/dev/null
      # ZXingReader misses a small symbol on a large page now and then: the
      # page's quarters are read too, and each symbol counted once.
      convert "$p" -crop 2x2+40+40@ +repage "$out/tile-%d.png"
      for t in "$p" "$out"/tile-*.png; do
        ZXingReader -1 -format QRCode,DataMatrix,PDF417 "$t" 2>/dev/null | sed -n 's/^[^ ]* \([^ ]*\) "\(.*\)"$/\1:\2/p'
      done | sort -u
      rm -f "$out"/tile-*.png
    } | sort | tr '\n' ' '; echo
  done
}
# Each word's page, left, top and height in points, rounded, in the order
# of the sheet (page, column, row).
words() { pdftotext -bbox "$1" - | awk -F'"' '/<page/{p++} /<word/{printf "%d %.0f %.0f %.0f %s\n", p, $2, $4, $8-$4, gensub(/.*>(.*)<.*/, "\\1", 1)}' | sort -n -k1,1 -k2,2 -k3,3; }
job="$(ls "$D"/services/cups/jobs/7/* | head -n 1)"
cp "$job" "$out/a4.pdf"
check "A4 sheet: one file on hxletter" "$(copies "$job")" 1
check "A4 sheet: paper" "$(page_size "$out/a4.pdf")" "595 x 842 pts (A4)"
check "A4 sheet: pages for ten labels, two copies collated" "$(pages "$out/a4.pdf")" 4
codes "$out/a4.pdf" >"$out/a4.codes"; cat "$out/a4.codes"
want1="$(for i in $(seq 1001 1008); do echo "CODE-128:HX$i"; done; for i in $(seq 1001 1008); do echo "QRCode:HX$i"; done)"
check "A4 sheet: page 1 codes" "$(sed -n 1p "$out/a4.codes")" "$(echo "$want1" | sort | tr '\n' ' ')"
check "A4 sheet: page 2 codes" "$(sed -n 2p "$out/a4.codes")" "CODE-128:HX1009 CODE-128:HX1010 QRCode:HX1009 QRCode:HX1010 "
check "A4 sheet: the second copy's pages" "$(sed -n 3,4p "$out/a4.codes")" "$(sed -n 1,2p "$out/a4.codes")"
# Down each column first: label n of a page at column n/4, row n%4; the
# text 45 mm below the label's top (the sheet's margins 4.65 and 13 mm).
# The 12-point text (the barcodes' own texts are smaller).
words "$out/a4.pdf" | awk '$4 >= 13 {print $1, $2, $3, $5}' >"$out/a4.words"; cat "$out/a4.words"
want="$(for n in $(seq 0 19); do awk -v n=$n 'BEGIN{k=n%10; p=int(n/10)*2+int(k/8)+1; m=k%8; c=int(m/4); r=m%4; printf "%d %.0f %.0f HX%d\n", p, (4.65+5+c*101.6)*72/25.4, (13+45+r*67.7)*72/25.4, 1001+k}'; done)"
check "A4 sheet: each text on its own label" "$(awk '{print $1, $4}' "$out/a4.words" | tr '\n' ' ')" "$(echo "$want" | awk '{print $1, $4}' | tr '\n' ' ')"
paste -d' ' "$out/a4.words" <(echo "$want") | awk '{ if (($2-$6)^2 > 4 || ($3-$7)^2 > 4) bad++ } END { print (bad ? "FAIL: A4 sheet: a text off its place by more than 2 pt" : "ok: A4 sheet: texts where the layout puts them") }'

# --- Letter 10 per sheet (101.6 x 50.8, 2 across, 5 down), three items to a PDF file ---
BODY=1
wizard "Sheet Letter" 367
barcode $INDUSTRIAL $CODE39 '"HX39"' 5 3
barcode $RETAIL $EAN13 '"501234567890"' 55 3
barcode $RETAIL $UPCA '"01234567890"' 55 25
text field 5 30
shot 13-letter-design
save_layout
tr '\r' '\n' <"$support/LabelTemplates/Sheet Letter" | grep '^<'
choose_records 3 letter menu
print_dialog "Print to File" 1 "$out/letter.pdf"
dismiss letter
check "Letter sheet: paper" "$(page_size "$out/letter.pdf")" "612 x 792 pts (letter)"
check "Letter sheet: pages" "$(pages "$out/letter.pdf")" 1
codes "$out/letter.pdf" >"$out/letter.codes"
# zbarimg tells a symbol found twice on a page once: the three labels are
# counted by their texts.
check "Letter sheet: codes" "$(cat "$out/letter.codes")" "CODE-39:HX39 EAN-13:5012345678900 UPC-A:012345678905 "
words "$out/letter.pdf" | awk '$4 >= 13 {print $1, $2, $3, $5}' >"$out/letter.words"; cat "$out/letter.words"
want="$(for n in 0 1 2; do awk -v n=$n 'BEGIN{printf "1 %.0f %.0f HX%d\n", (4.76+5)*72/25.4, (12.7+30+n*50.8)*72/25.4, 1001+n}'; done)"
check "Letter sheet: each text on its own label" "$(cat "$out/letter.words" | tr '\n' ' ')" "$(echo "$want" | tr '\n' ' ')"

# --- A roll label of 100 x 50 mm: to a PDF file, then to the label printer ---
BODY=0                                       # no top margin: no header to choose
wizard "Roll 100x50" custom 100 50 100 50
barcode $TWOD $DATAMATRIX '"HX-DM-0001"' 5 5
picture logo.png 70 5
text field 5 35
shot 13-roll-design
save_layout
tr '\r' '\n' <"$support/LabelTemplates/Roll 100x50" | grep '^<'
choose_records 2 roll menu
print_dialog "Print to File" 3 "$out/roll.pdf"
dismiss roll
check "roll: paper" "$(page_size "$out/roll.pdf")" "283 x 142 pts"
# Three copies asked for two labels: the file holds them all, six pages of
# one label each.
check "roll: pages (three copies in the PDF)" "$(pages "$out/roll.pdf")" 6
# ZXingReader finds this small Data Matrix only on a piece of the page
# around it (the symbol at 5 mm, 7 mm wide).
rm -f "$out"/pg-*.png; pdftoppm -r 300 -png "$out/roll.pdf" "$out/pg"
for p in "$out"/pg-*.png; do convert "$p" -crop 250x250+0+0 +repage "$out/dm.png"; ZXingReader -1 -format DataMatrix "$out/dm.png" | sed -n 's/^[^ ]* \([^ ]*\) "\(.*\)"$/\1:\2 /p'; done >"$out/roll.codes"; cat "$out/roll.codes"
check "roll: a Data Matrix on each page" "$(sort -u "$out/roll.codes")" "DataMatrix:HX-DM-0001 "
check "roll: pages read" "$(grep -c DataMatrix "$out/roll.codes")" "$(pages "$out/roll.pdf")"
words "$out/roll.pdf" | awk '$4 >= 13 {print $1, $2, $3, $5}' >"$out/roll.words"; cat "$out/roll.words"
# The picture: red and blue pixels at the right of the first page.
pdftoppm -r 72 -png -f 1 -l 1 "$out/roll.pdf" "$out/rollpic"
check "roll: the picture printed" "$(convert "$out"/rollpic-1.png -crop 40x40+200+14 +repage -format '%[fx:maxima.r > 0.9 && minima.g < 0.1 ? 1 : 0]' info:)" 1

# The same layout on the label printer: the Print button opens the thermal
# printer window for a label this size; two items, two duplicates each.
choose_records 2 roll-thermal
"$W" wait "$D" 'Korvane Thermal Printing' 10
shot 13-thermal-window
"$W" click "$D" 726 228; sleep 0.8; shot 13-thermal-printers
"$W" click "$D" 785 238; sleep 1             # Falconet 5 (hxtalk, ZPL)
"$W" click "$D" 670 286; "$W" key "$D" ctrl+a; "$W" type "$D" 2   # Number Of Duplicates To Print
shot 13-thermal-ready
"$W" click "$D" 779 257; sleep 4             # Print
dismiss thermal
"$W" jobs "$D"
zpl="$(ls "$D"/services/cups/jobs/3/* 2>/dev/null | head -n 1)"
if [ -n "$zpl" ]; then
  tr -d '\r' <"$zpl" | head -c 600; echo
  check "thermal: label width in dots (100 mm at 8 dots a mm)" "$(grep -ao '\^PW[0-9]*' "$zpl" | sort -u | tr '\n' ' ')" "^PW800 "
  # Two labels, each printed twice by the printer itself.
  check "thermal: labels and their duplicates" "$(grep -ao '\^PQ[0-9,YN]*' "$zpl" | tr '\n' ' ')" "^PQ2 ^PQ2 "
  node "$here/thermal/zpl/render.js" "$zpl" "$out/zpl" 100 50 8 >/dev/null 2>&1; ls "$out"/zpl
else
  echo "FAIL: thermal: no job on hxtalk"; fail=1
fi

# --- PDF417: the Code Type menu offers none, so the roll layout's copy with
# its Data Matrix made a PDF417 45 mm wide, printed by bench/printrun for
# the walk's support folder (every item, a label each) ---
sed 's/Type=DataMatrix/Type=PDF417/; s/Data="HX-DM-0001"/Data="HX-PDF-0001"/; s/Width=7.007/Width=45/; s/H=7.007|Data="HX-PDF/H=15|Data="HX-PDF/; s/Title=Roll 100x50/Title=Roll PDF417/' \
  "$support/LabelTemplates/Roll 100x50" >"$support/LabelTemplates/Roll PDF417"
"$W" in "$D" bash -c 'QT_QPA_PLATFORM=offscreen "$(dirname "$HX_WALK_BIN")/../../bench/printrun" --layout "$1" --output "$2"' _ \
  "$support/LabelTemplates/Roll PDF417" "$out/pdf417.pdf" 2>&1 | tail -n 1
check "PDF417: paper" "$(page_size "$out/pdf417.pdf")" "283 x 142 pts"
check "PDF417: a label an item" "$(pages "$out/pdf417.pdf")" 40
pdftoppm -r 300 -png -f 1 -l 1 "$out/pdf417.pdf" "$out/p417"
check "PDF417: read back" "$(ZXingReader -1 -format PDF417 "$out"/p417-*1.png | sed -n 's/^[^ ]* \([^ ]*\) "\(.*\)"$/\1:\2/p')" "PDF417:HX-PDF-0001"

# --- A quick report of the forty items, over several pages, to a PDF file ---
quick_report_fields
shot 13-report-fields
"$W" click "$D" 961 549; sleep 1; shot 13-report-page; "$W" click "$D" 961 547; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "Items out"
"$W" click "$D" 961 547; sleep 2            # Create
tr '\r' '\n' <"$support/LabelTemplates/Items out" | head -3
shot 13-report-created
# The wizard stays on its last step: Cancel, then the layout opened from
# Choose Layout.
"$W" click "$D" 244 546; sleep 1
"$W" click "$D" 225 155; sleep 1.5
"$W" click "$D" 691 192; "$W" click "$D" 886 321; sleep 2   # "Items out", Open
shot 13-report-open
choose_records 40 report
print_dialog "Print to File" 1 "$out/report.pdf"
dismiss report
check "report: paper" "$(page_size "$out/report.pdf")" "595 x 842 pts (A4)"
pdftotext -layout "$out/report.pdf" "$out/report.txt"
check "report: every item once" "$(grep -o 'HX10[0-9][0-9]' "$out/report.txt" | sort | uniq | wc -l) $(grep -o 'HX10[0-9][0-9]' "$out/report.txt" | wc -l)" "40 40"
check "report: every description" "$(grep -c 'Drill 10' "$out/report.txt")" 40
echo "report: $(pages "$out/report.pdf") pages"
# Nothing runs off a page: every word lies inside the paper.
words "$out/report.pdf" | awk '$2 < 0 || $3 < 0 || $3 + $4 > 842' | head -3 | grep . && { echo "FAIL: report: words off the page"; fail=1; }
[ "$(pages "$out/report.pdf")" -ge 2 ] || { echo "FAIL: report: one page"; fail=1; }
exit $fail
