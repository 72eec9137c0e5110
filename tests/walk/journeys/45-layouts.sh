# Journey 45: label layouts moved between installations. Two layouts are
# designed from a fresh start ("étiquettes bureau": a literal, an item
# field, a Code 128 barcode and a picture; "Bin tags €": a literal with
# accents and an item field), printed to the Letter queue, and sent out by
# Import > "Import/Export Label Layouts" > "Export Layout". A second
# installation (the support folder made anew) takes them back: "Import
# Multiple Layouts" on the export folder as it is, then the files named
# ".lbl" as the open dialog asks, one by "Import Single Layout" and one by
# "Import Multiple Layouts"; each printed again and the jobs compared
# (pdftotext, pdftoppm, zbarimg). Then: a layout whose name exists (No,
# then Yes), a folder import answered No half way, the picture the new
# installation lacks, a truncated layout, a picture and a text named ".lbl",
# a file without ".lbl" (Wrong File Type), the dialogs cancelled, an import
# into a group folder that cannot be written and an export into a folder
# that cannot be written. "OK:", "DIFF:", "LOST:" and "SAID:" lines mark
# what the journey checks; the screenshots show each message.
# (xdotool types "É" as "é": the accented names are typed in lower case.)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
out="$D/out"; mkdir -p "$out"
# The folders made read-only (chattr +i, which binds root too) are made
# writable again however the journey ends, or the next walk cannot clear
# its folder.
trap 'chattr -i "$D/home/locked" "$support/LabelTemplates/CurrentItem" 2>/dev/null || true' EXIT
moved="$D/home/moved"; mkdir -p "$moved"
lt() { echo "$support/LabelTemplates"; }
check() { if [ "$2" = "$3" ]; then echo "OK: $1 ($2)"; else echo "DIFF: $1: got '$2', want '$3'"; fi; }

# The windows over the main window (the screen-sized one and the main
# window aside), the top one, and its text after a pause with a shot.
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && !($2 == "128,0" && $NF == "HalvexPro" && NF == 4)'; }
top_window() { others | tail -n 1; }
said() { sleep 0.8; shot "$1"; echo "SAID: $1: $(top_window)"; }
# A message's OK (its default button) by Return.
ok() {
  local id
  id="$(top_window | awk '{print $1}')"
  "$W" in "$D" xdotool windowfocus --sync "$id" 2>/dev/null
  "$W" key "$D" Return; sleep 0.6
}
# A Yes/No question on top answered by its button.
answer() {
  local id xy x y
  read -r id xy _ <<<"$(top_window)"
  x="${xy%,*}"; y="${xy#*,}"
  if [ "$1" = Yes ]; then "$W" click "$D" $((x + 399)) $((y + 130)); else "$W" click "$D" $((x + 307)) $((y + 130)); fi
  sleep 1
}
# Messages left open (the notices, 72 or 86 points high, whatever their
# title) closed by Return, each shot first; a question is answered instead.
close_messages() {
  local n=0
  # (With no window over the main one, awk reads no line: that is no
  # message, and no Return is sent to the main window.)
  while top_window | awk '{split($3, s, "x"); m = (s[2] == 72 || s[2] == 86)} END {exit !m}' && [ $n -lt 5 ]; do
    shot "$1-$n"; ok; n=$((n + 1))
  done
}

# ---- The layout editor (journey 19's points) ----
sx() { awk -v m="$1" 'BEGIN { printf "%d", 537 + m * 5.12 + 0.5 }'; }
sy() { awk -v m="$1" 'BEGIN { printf "%d", 227 + m * 5.12 + 0.5 }'; }
zoom_out() { "$W" click "$D" 496 609; sleep 0.8; }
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
tool() { "$W" click "$D" "$1" 120; sleep 0.7; "$W" click "$D" $(( $1 + 81 )) 152; sleep 1; }
BARCODE=560; TEXT=588; PICTURE=618
# Control-S and Yes to its question.
save() { "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+s; sleep 1; "$W" click "$D" 813 130; sleep 1.5; }

# The new-label wizard: the name, a sheet (its point), the items table, no
# print-time field, Create.
wizard() {
  main_menu
  "$W" click "$D" 298 389; sleep 1.5                 # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "$1"
  [ -z "$2" ] || { "$W" click "$D" $2; sleep 0.5; }
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 814 219                            # Built In Database
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235                            # Items
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field removed
  "$W" click "$D" 939 452; sleep 2.5                 # Create
}
open_layout() {   # SEARCH
  "$W" focus "$D" '^HalvexPro$'; "$W" click "$D" 225 155; sleep 1.5
  "$W" click "$D" 780 72; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 779 102; sleep 0.3; "$W" click "$D" 887 321; sleep 2
}
print_both() {
  "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; sleep 1.5
  local geo x y
  geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 == "744x468" {print $2; exit}')"
  [ -n "$geo" ] || { echo "  no records window: $(top_window)"; return 1; }
  x="${geo%,*}"; y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" shift+Down; sleep 0.3
  "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2
  "$W" wait "$D" '^Print$' 10 >/dev/null || { echo "  no print dialog: $(top_window)"; return 1; }
  geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"
  x="${geo%,*}"; y="${geo#*,}"
  "$W" click "$D" $((x + 201)) $((y + 159)); sleep 4
}

# ---- The import/export window (at 342, 0 over the main window) ----
impexp() { "$W" focus "$D" '^HalvexPro$'; "$W" click "$D" 805 68; sleep 0.8; "$W" click "$D" 918 168; sleep 1.5; }
group_row() { "$W" click "$D" 492 $((224 + 30 * $1)); sleep 0.5; }   # 0 Main, 1 CurrentItem
export_btn() { "$W" click "$D" 783 449; sleep 1.5; }
single_btn() { "$W" click "$D" 783 491; sleep 1.5; }
folder_btn() { "$W" click "$D" 783 532; sleep 1.5; }
close_impexp() { "$W" click "$D" 402 532; sleep 1; }
# A path typed into the file or folder dialog (pasted when it holds letters
# xdotool cannot type one after another), then Return.
xclips=()
give_path() {
  sleep 0.5
  if printf %s "$1" | LC_ALL=C grep -q '[^ -~]'; then
    printf %s "$1" >"$D/clip.txt"
    xclips+=("$("$W" in "$D" bash -c 'xclip -quiet -selection clipboard -loops 2 -i "$1" >/dev/null 2>&1 & echo $!' _ "$D/clip.txt")")
    sleep 0.3; "$W" key "$D" ctrl+a ctrl+v; sleep 0.3
  else
    "$W" key "$D" ctrl+a; "$W" type "$D" "$1"
  fi
  "$W" key "$D" Return; sleep 1.5
}
# The layout rows of the export window's list, as the templates folder has them.
listed() { echo "folder: $(ls -1 "$(lt)" | tr '\n' '|')"; }

# The hxletter queue's newest job, copied to out/NAME.pdf, its words and
# pages at 100 dpi, the barcode read.
letter="$D/services/cups/jobs/7"
jobs_before=0
print_job() {   # NAME
  local f
  f="$(ls -t "$letter" 2>/dev/null | head -n 1)"
  [ -n "$f" ] && [ "$(ls "$letter" | wc -l)" -gt "$jobs_before" ] || { echo "LOST: no job for $1"; return 1; }
  jobs_before="$(ls "$letter" | wc -l)"
  cp "$letter/$f" "$out/$1.pdf"
  pdftotext -layout "$out/$1.pdf" "$out/$1.txt"
  rm -f "$out/$1"-*.png; pdftoppm -r 100 -png "$out/$1.pdf" "$out/$1"
  echo "  $1: $(pdfinfo "$out/$1.pdf" | sed -n 's/^Pages: *//p') page(s), $(pdfinfo "$out/$1.pdf" | sed -n 's/^Page size: *//p'), words: $(tr -s ' \n' ' ' <"$out/$1.txt" | cut -c1-80)"
  echo "  $1 barcode: $(zbarimg -q --raw "$out/$1"-1.png 2>/dev/null | sort -u | tr '\n' ' ')"
}
same_print() {   # BEFORE AFTER
  check "$2: the same words as $1" "$(md5sum <"$out/$2.txt")" "$(md5sum <"$out/$1.txt")"
  check "$2: the same barcode as $1" "$(zbarimg -q --raw "$out/$2"-1.png 2>/dev/null | sort -u)" "$(zbarimg -q --raw "$out/$1"-1.png 2>/dev/null | sort -u)"
  check "$2: the same pixels as $1" "$(compare -metric AE "$out/$1-1.png" "$out/$2-1.png" null: 2>&1)" 0
}

first_start
# === The first installation
items "DELETE FROM items WHERE itemfield0 <> '*****'"
items "INSERT INTO items (itemfield0, itemfield1) VALUES ('DK1001', 'Desk A'), ('DK1002', 'Desk B')"
convert -size 200x200 xc:white -fill red -draw "circle 100,100 100,10" -fill blue -draw "rectangle 60,60 140,140" "$D/home/logo.png"

# --- "étiquettes bureau": A4 8 per sheet; a literal, the item's id, a
# Code 128 barcode, the picture.
wizard "étiquettes bureau" "350 217"
zoom_out
tool $TEXT; format_tab
"$W" click "$D" 303 376; "$W" key "$D" ctrl+a; "$W" type "$D" '"Bureau à Zoë"'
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
tool $PICTURE; source_tab
"$W" click "$D" 175 395; sleep 0.5; "$W" click "$D" 248 417; sleep 1.5   # Choose Other > Choose
"$W" type "$D" logo.png; "$W" key "$D" Return; sleep 1
place 80 30 10 10
shot 45-01-desk
save
# --- "Bin tags été": A4 21 per sheet; a literal and the item's name.
wizard "Bin tags été" ""
zoom_out
tool $TEXT; format_tab
"$W" click "$D" 303 376; "$W" key "$D" ctrl+a; "$W" type "$D" '"Prêt à emile"'
place 3 3
tool $TEXT; source_tab
"$W" click "$D" 347 344; sleep 0.5; "$W" click "$D" 408 376; sleep 0.7   # Get Data From > Database Field
place 3 15
shot 45-02-bins
save
desk="étiquettes bureau"; bins="Bin tags été"
cp "$(lt)/$desk" "$out/desk.orig"; cp "$(lt)/$bins" "$out/bins.orig"

# --- Both printed to the Letter queue.
echo "--- printed in the first installation"
open_layout bureau; print_both; close_messages 45-03-desk-printed; print_job desk-before
open_layout "Bin tags"; print_both; close_messages 45-04-bins-printed; print_job bins-before

# --- Exported; the second export into the same folder asks (No), one into
# a folder that cannot be written.
echo "--- export"
impexp; shot 45-05-impexp
group_row 0
# A layout of the list chosen by its first letters (the list's own
# type-ahead, after a click on its first row): a new layout is listed last
# until the list is read from the folder again.
pick() { "$W" click "$D" 781 224; sleep 0.3; "$W" type "$D" "$1"; sleep 0.5; }
pick é; shot 45-06-desk-chosen
export_btn; shot 45-07-export-chooser; give_path "$moved"
pick Bin; export_btn; give_path "$moved"
close_messages 45-08-exported
echo "  exported: $(ls -1 "$moved" | tr '\n' '|')"
check "the exported file of $desk" "$(cmp "$out/desk.orig" "$moved/$desk.lbl" 2>&1 && echo same)" same
check "the exported file of $bins" "$(cmp "$out/bins.orig" "$moved/$bins.lbl" 2>&1 && echo same)" same
cp "$moved/$bins.lbl" "$out/bins.moved"; printf '\r' >>"$moved/$bins.lbl"   # the copy there differs from the layout now
pick Bin; export_btn; give_path "$moved"
said 45-09-export-again
answer No
check "No keeps the file in the export folder" "$(cmp "$out/bins.orig" "$moved/$bins.lbl" >/dev/null 2>&1 && echo replaced || echo kept)" kept
pick Bin; export_btn; give_path "$moved"
said 45-10-export-again-yes
answer Yes
check "Yes replaces it" "$(cmp "$out/bins.orig" "$moved/$bins.lbl" >/dev/null 2>&1 && echo replaced || echo kept)" replaced
mkdir -p "$D/home/locked"; chattr +i "$D/home/locked"
pick Bin; export_btn; give_path "$D/home/locked"
said 45-11-export-locked; close_messages 45-11-export-locked
chattr -i "$D/home/locked"
check "nothing in the folder that cannot be written" "$(ls -A "$D/home/locked" | wc -l)" 0
close_impexp

# === The second installation: the support folder made anew.
echo "--- the second installation"
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q
for _ in $(seq 1 100); do running || break; sleep 0.1; done
running && { shot 45-12-quit; echo "LOST: the program did not end on Quit"; }
mv "$support" "$support.first"
# The X server resets when its last client goes: a start in that moment
# finds no display ("could not connect to display"), and is made again.
sleep 3
for _ in 1 2 3; do
  "$W" start "$D"
  "$W" wait "$D" 'Getting Started' 15 >/dev/null 2>&1 && break
  echo "  the start found no display: again"; sleep 3
done
first_start
items "DELETE FROM items WHERE itemfield0 <> '*****'"
items "INSERT INTO items (itemfield0, itemfield1) VALUES ('DK1001', 'Desk A'), ('DK1002', 'Desk B')"
check "the new installation has neither layout" "$(ls "$(lt)" | grep -c -e bureau -e 'Bin tags')" 0

# --- "Import Multiple Layouts" on the export folder as it is: the export
# names its files with ".lbl", which the folder import takes and drops (a
# folder of exported layouts imports back under the layouts' names). The
# two are removed again, so that the ".lbl" imports below start from a
# folder without them.
impexp; group_row 0
folder_btn; shot 45-13-folder-chooser; give_path "$moved"
said 45-14-folder-as-exported; close_messages 45-14-folder-as-exported
check "both taken from the export folder as it is" "$(ls "$(lt)" | grep -c -e bureau -e 'Bin tags')" 2
rm -f "$(lt)/$desk" "$(lt)/$bins"

# --- Named ".lbl" as the open dialog asks: one by "Import Single Layout",
# one from a folder by "Import Multiple Layouts".
mkdir -p "$D/home/lbl" "$D/home/lbl2"
cp "$moved/$desk.lbl" "$D/home/lbl/$desk.lbl"; cp "$moved/$bins.lbl" "$D/home/lbl2/$bins.lbl"
single_btn; shot 45-15-open-dialog; give_path "$D/home/lbl/$desk.lbl"
said 45-16-single-imported; close_messages 45-16-single-imported
folder_btn; give_path "$D/home/lbl2"
said 45-17-folder-imported; close_messages 45-17-folder-imported
shot 45-18-listed
listed
check "the round trip of $desk, byte for byte" "$(cmp "$out/desk.orig" "$(lt)/$desk" 2>&1 && echo same)" same
check "the round trip of $bins, byte for byte" "$(cmp "$out/bins.orig" "$(lt)/$bins" 2>&1 && echo same)" same
close_impexp

echo "--- printed in the second installation"
jobs_before="$(ls "$letter" 2>/dev/null | wc -l)"
open_layout bureau; print_both; close_messages 45-19-desk-printed; print_job desk-after
open_layout "Bin tags"; print_both; close_messages 45-20-bins-printed; print_job bins-after
same_print desk-before desk-after
same_print bins-before bins-after

# --- The picture the new installation lacks: the element is left empty,
# with no message (as its Part says); the rest prints as before.
mv "$D/home/logo.png" "$D/home/logo.away"
open_layout bureau; print_both; said 45-21-no-picture; close_messages 45-21-no-picture; print_job desk-nopicture
check "without its picture: the same words" "$(md5sum <"$out/desk-nopicture.txt")" "$(md5sum <"$out/desk-before.txt")"
echo "  without its picture: $(compare -metric AE "$out/desk-before-1.png" "$out/desk-nopicture-1.png" null: 2>&1) pixels differ"
mv "$D/home/logo.away" "$D/home/logo.png"

# --- A layout whose name is there already: No keeps it, Yes replaces it.
echo "--- names that exist"
impexp; group_row 0
printf '<Title=changed>\r' >>"$D/home/lbl2/$bins.lbl"
single_btn; give_path "$D/home/lbl2/$bins.lbl"
said 45-22-exists; answer No; close_messages 45-22-after-no
check "No leaves the layout as it was" "$(cmp "$out/bins.orig" "$(lt)/$bins" >/dev/null 2>&1 && echo kept || echo replaced)" kept
single_btn; give_path "$D/home/lbl2/$bins.lbl"
said 45-23-exists-yes; answer Yes; close_messages 45-23-after-yes
check "Yes replaces it" "$(cmp "$D/home/lbl2/$bins.lbl" "$(lt)/$bins" >/dev/null 2>&1 && echo replaced || echo kept)" replaced
# The same name as a Mac writes it ("é" as "e" and a combining accent).
mkdir -p "$D/home/mac"
nfd="$(python3 -c 'import sys, unicodedata; print(unicodedata.normalize("NFD", sys.argv[1]), end="")' "$desk")"
sed 's/Bureau/Mac/' "$D/home/lbl/$desk.lbl" >"$D/home/mac/$nfd.lbl"
folder_btn; give_path "$D/home/mac"
said 45-24-decomposed; answer Yes; close_messages 45-24-after-yes
check "one layout for the name however its accents are written" "$(ls "$(lt)" | python3 -c 'import sys, unicodedata; print(sum(unicodedata.normalize("NFC", l.rstrip("\n")) == sys.argv[1] for l in sys.stdin))' "$desk")" 1
listed

# --- A folder import answered No half way: the files before the question
# stay, those after it are not visited, and no notice follows.
mkdir -p "$D/home/half"
cp "$out/desk.orig" "$D/home/half/A first.lbl"; cp "$out/bins.orig" "$D/home/half/$bins.lbl"; cp "$out/desk.orig" "$D/home/half/C third.lbl"
folder_btn; give_path "$D/home/half"
said 45-25-half-way; answer No; sleep 0.5
echo "  after No half way: $(top_window)"
close_messages 45-25-after-no
check "the file before the question imported" "$([ -f "$(lt)/A first" ] && echo yes || echo no)" yes
check "the file after it not visited" "$([ -f "$(lt)/C third" ] && echo yes || echo no)" no
shot 45-26-list-after-no

# --- Bad files: a truncated layout, a picture and a text named ".lbl",
# a header with no label across or down, a text file without ".lbl".
echo "--- bad files"
mkdir -p "$D/home/bad"
head -c 300 "$out/desk.orig" >"$D/home/bad/cut.lbl"
cp "$D/home/logo.png" "$D/home/bad/photo.lbl"
printf 'just some notes\n' >"$D/home/bad/notes.lbl"
printf '<Label=|T=0|>\r' >"$D/home/bad/tiny.lbl"
printf '<Label=|T=0|>\r' >"$D/home/bad/notes.txt"
single_btn; give_path "$D/home/bad/notes.txt"
said 45-27-wrong-type; close_messages 45-27-wrong-type
check "notes.txt refused" "$([ -e "$(lt)/notes.txt" ] && echo imported || echo refused)" refused
for f in cut photo notes tiny; do
  single_btn; give_path "$D/home/bad/$f.lbl"; close_messages "45-28-$f"
done
close_impexp
for f in cut photo notes tiny; do
  echo "  $f:"
  jobs_before="$(ls "$letter" | wc -l)"
  open_layout "$f"; shot "45-29-$f-open"; close_messages "45-29-$f-open"
  print_both || { "$W" focus "$D" '^Print$' && "$W" key "$D" Return; sleep 3; }
  said "45-30-$f-printed"; close_messages "45-30-$f-printed"
  [ "$(ls "$letter" | wc -l)" -gt "$jobs_before" ] && print_job "bad-$f"
  running || { echo "LOST: the program ended with $f"; "$W" start "$D"; first_start; }
done

# --- The dialogs cancelled: nothing imported or exported, no notice.
echo "--- cancelled"
before="$(ls -1 "$(lt)" | md5sum)"
impexp; group_row 0
single_btn; "$W" key "$D" Escape; sleep 1; echo "  single cancelled: $(top_window)"
folder_btn; "$W" key "$D" Escape; sleep 1; echo "  folder cancelled: $(top_window)"
pick Bin; export_btn; "$W" key "$D" Escape; sleep 1; echo "  export cancelled: $(top_window)"
check "the cancelled dialogs changed nothing" "$(ls -1 "$(lt)" | md5sum)" "$before"

# --- A group folder that cannot be written.
echo "--- read-only group"
chattr +i "$(lt)/CurrentItem"
group_row 1
single_btn; give_path "$D/home/lbl/$desk.lbl"
said 45-31-read-only; close_messages 45-31-read-only
chattr -i "$(lt)/CurrentItem"
check "nothing written into the read-only group" "$(ls "$(lt)/CurrentItem" | grep -c bureau)" 0
close_impexp
for pid in "${xclips[@]}"; do "$W" in "$D" kill "$pid" 2>/dev/null || true; done
"$W" log "$D" | grep -v lpoptions | tail -n 5
