# Journey 30: record pictures, the online product lookup and depreciation.
# From a fresh start: pictures taken into the item, user and location wells
# of the details pages (a small PNG, a 6000 x 4000 JPEG, a file that is no
# picture, a clear PNG, names with accents and CJK letters, a picture pasted,
# a file deleted after it was chosen), removed, replaced, the item cloned
# and duplicated, a record deleted; the item lookup with no internet and
# with a service that never answers; the depreciation text for a cost typed
# several ways and purchase dates empty, day first, in the table form and in
# the future; a quit and a start again. After each step the picture tables
# and the support folder are read. "LEFT:", "LOST:", "WRONG:" and "HANG:"
# lines mark what the journey saw.
#
# Drag and drop onto the item well is not walked: xdotool has no file to
# drag from (no file manager runs on the walk's screen).
source "$(dirname "$0")/common.sh"
locs() { sqlite3 "$support/halvxloc.hdb" "$@"; }
pics="$D/home/pics"
mkdir -p "$pics"
now() { date +%s.%N; }
took() { echo "$(now) - $1" | bc; }

# ---- The files ----
convert -size 40x30 xc:red "$pics/small.png"
convert -size 6000x4000 plasma:fractal -quality 90 "$pics/large.jpg"
convert -size 300x200 xc:none -fill red -draw "circle 150,100 150,20" "$pics/clear.png"
printf 'just some text\n' >"$pics/notapicture.png"
cp "$pics/small.png" "$pics/Photo café 写真.png"
convert -size 300x200 xc:none -fill blue -draw "circle 150,100 150,20" "$pics/plan ñ 東.png"
convert -size 60x60 xc:green "$pics/gone.png"
convert -size 200x100 xc:blue "$pics/blue.png"
ls -la "$pics" | sed 's/^/  file: /'

# ---- What is stored ----
# The picture rows of a database: id, bytes, size, the top left pixel.
pictures() {   # NAME DATABASE
  local db="$support/$2" id
  for id in $(sqlite3 "$db" "SELECT ID FROM Pictures ORDER BY ID"); do
    sqlite3 "$db" "SELECT writefile('$D/stored.jpg', Picture) FROM Pictures WHERE ID = '$id'" >/dev/null
    local corner
    corner="$(convert "$D/stored.jpg" -format '%[pixel:p{2,2}]' info: 2>&1)"
    echo "  $1 picture $id: $(stat -c %s "$D/stored.jpg") bytes, $(identify -format '%m %wx%h' "$D/stored.jpg" 2>&1), corner $corner"
    case "$corner" in srgb\(0,0,0\)|black) echo "  WRONG: $1 picture $id has black margins";; esac
  done
  [ -n "$(sqlite3 "$db" "SELECT ID FROM Pictures")" ] || echo "  $1: no picture rows"
}
stored() {
  echo "--- stored after $1"
  pictures items halvxitems.hdb
  pictures users halvxusers.hdb
  pictures locations halvxloc.hdb
  # Files the program left in its support folder beside its own (the
  # shipped layouts are written again at each start).
  find "$support" -type f -newer "$D/mark" ! -name '*.hdb' ! -name '*.prf' ! -name '*.bak' ! -path '*/LabelTemplates/*' \
    -printf '  LEFT: %P (%s bytes)\n'
  touch "$D/mark"
}
# The screen's pixel at a point, as "#rrggbb".
pixel() { "$W" in "$D" bash -c "import -window root -crop 1x1+$1+$2 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1"; }

# ---- Windows over the main one ----
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && !($2 == "128,0" && $NF == "HalvexPro" && NF == 4)'; }
# Each window over the main one: a screenshot, its line, then Return.
boxes() {
  local name="$1" n=0 w
  for _ in $(seq 1 "${2:-4}"); do
    w="$(others | tail -n 1 | awk '{print $1}')"
    if [ -z "$w" ]; then sleep 0.5; w="$(others | tail -n 1 | awk '{print $1}')"; [ -n "$w" ] || break; fi
    n=$((n + 1)); shot "30-$name-box$n"
    echo "  $name box $n: $(others | tail -n 1)"
    "$W" in "$D" xdotool windowraise "$w" windowfocus --sync "$w" 2>/dev/null
    "$W" key "$D" Return; sleep 0.7
  done
  [ "$n" != 0 ] || echo "  $name: no message"
}
# The open-file dialog: the path typed (through the clipboard when it holds
# letters xdotool cannot type one after another), then Return.
xclips=()
to_clipboard() {   # TYPE FILE-OR-TEXT
  local pid
  if [ "$1" = text ]; then
    pid="$("$W" in "$D" bash -c 'printf %s "$1" | xclip -quiet -selection clipboard -loops 2 -i >/dev/null 2>&1 & echo $!' _ "$2")"
  else
    pid="$("$W" in "$D" bash -c 'xclip -quiet -selection clipboard -t "$1" -loops 2 -i "$2" >/dev/null 2>&1 & echo $!' _ "$1" "$2")"
  fi
  xclips+=("$pid"); sleep 0.3
}
choose() {   # FILE
  "$W" wait "$D" '^Open$' 10 || { echo "  no file dialog"; return 1; }
  sleep 0.5
  if printf %s "$1" | LC_ALL=C grep -q '[^ -~]'; then
    to_clipboard text "$1"; "$W" key "$D" ctrl+a ctrl+v
  else
    "$W" type "$D" "$1"
  fi
  local t; t="$(now)"
  "$W" key "$D" Return
  # Return to the dialog gone: the picture is read before it closes.
  for _ in $(seq 1 100); do dialog_open || break; sleep 0.1; done
  closed_after="$(took "$t")"; sleep 1
}
dialog_open() { "$W" wins "$D" | grep -q ' Open$'; }

# ---- The pages' buttons ----
item_update() { "$W" click "$D" 348 597; sleep 1.2; }
item_tab() { "$W" click "$D" "$1" 138; sleep 0.7; }   # 630 Details, 881 Depreciation
from_file() { "$W" click "$D" 950 194; sleep 1.2; }
item_remove() { "$W" click "$D" 950 271; sleep 0.5; }
well() { "$W" click "$D" 1050 220; sleep 1.2; }       # the user and location wells
page_update() { "$W" click "$D" 266 597; sleep 1.2; } # user and location pages
# The item well's top left corner on the screen: the page's paper around a
# small picture, not black.
well_corner() { echo "  well corner on screen: $(pixel 1000 172) (page paper is light)"; }
open_item() {   # TEXT found in Items, first row opened
  main_menu
  "$W" click "$D" 972 38; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1.5
  "$W" click "$D" 300 181 2; sleep 1.5
}
list_open() {   # MENU ROW (254 users, 284 locations): the list, its first row opened
  main_menu
  "$W" click "$D" 220 "$1"; sleep 0.7; "$W" click "$D" 273 $(( $1 + 10 )); sleep 2
  "$W" click "$D" 300 181 2; sleep 1.5
}

first_start
touch "$D/mark"

# ---- The item's well ----
main_menu
"$W" click "$D" 298 224; sleep 1                    # Items: New
"$W" click "$D" 385 171; "$W" type "$D" "Camera bag"
item_tab 630
shot 30-item-new
echo "--- not a picture"
from_file; choose "$pics/notapicture.png"; boxes notapicture
echo "--- 6000 x 4000 JPEG"
from_file; choose "$pics/large.jpg"
echo "  Return to the dialog closed: $closed_after s"
shot 30-item-large; boxes large
item_update; stored "the large JPEG"
echo "--- small PNG"
from_file; choose "$pics/small.png"; shot 30-item-small; well_corner
item_update; stored "the small PNG"
open_item "Camera"; item_tab 630; shot 30-item-small-reopened; well_corner
echo "--- clear PNG"
from_file; choose "$pics/clear.png"; item_update; stored "the clear PNG"
open_item "Camera"; item_tab 630; shot 30-item-clear-reopened; well_corner
echo "--- accents and CJK in the file name"
from_file; choose "$pics/Photo café 写真.png"; shot 30-item-nonascii; boxes nonascii
item_update; stored "the non-ASCII name"
echo "--- pasted (Edit > Paste with the well clicked)"
to_clipboard image/png "$pics/blue.png"
"$W" click "$D" 1050 220; sleep 0.3; "$W" key "$D" ctrl+v; sleep 1
shot 30-item-pasted; item_update; stored "the paste"
echo "--- a file deleted after it was chosen"
from_file
"$W" wait "$D" '^Open$' 10 && { "$W" type "$D" "$pics/gone.png"; rm -f "$pics/gone.png"; "$W" key "$D" Return; sleep 1.2; }
shot 30-item-gone
dialog_open && echo "  the dialog stays: $(others | tail -n 1)"
boxes gone 1
dialog_open && { "$W" key "$D" Escape; sleep 0.7; }
dialog_open && { "$W" click "$D" 889 451; sleep 0.7; }   # its Cancel
others | sed 's/^/  still open: /'
"$W" focus "$D" '^HalvexPro$'
stored "the deleted file (nothing should change)"

# ---- Copies of the item ----
echo "--- cloned (the id box's menu)"
"$W" in "$D" xdotool mousemove 387 152 click 3; sleep 0.8; shot 30-clone-menu
"$W" click "$D" 523 208; sleep 1.5; shot 30-cloned
items "SELECT itemfield0, itemfield1 FROM items" | sed 's/^/  item: /'
stored "the clone"
echo "--- duplicated (Items > Duplicate Item with new id)"
"$W" click "$D" 318 68; sleep 0.7; "$W" click "$D" 420 146; sleep 1.5
shot 30-duplicated; item_update
items "SELECT itemfield0, itemfield1 FROM items" | sed 's/^/  item: /'
stored "the duplicate's Update"
echo "--- the duplicate deleted (Delete, Yes, Yes)"
"$W" click "$D" 266 597; sleep 1; shot 30-delete-ask
"$W" click "$D" 813 129; sleep 1.2; "$W" click "$D" 721 129; sleep 1.5
shot 30-deleted; boxes deleted 2
items "SELECT itemfield0, itemfield1 FROM items" | sed 's/^/  item: /'
stored "the delete"
open_item "000002"; item_tab 630; echo "--- the clone deleted"
"$W" click "$D" 266 597; sleep 1; "$W" click "$D" 813 129; sleep 1.2; "$W" click "$D" 721 129; sleep 1.5
boxes deleted2 2; stored "the clone's delete"
echo "--- removed"
open_item "Camera"; item_tab 630; item_remove; shot 30-item-removed; item_update; stored "Remove"
from_file; choose "$pics/small.png"; item_update; stored "a picture again"

# ---- The user's and the location's wells ----
echo "--- user"
type_new_user Ms anna Pic; sleep 0.5; shot 30-user-new
well; choose "$pics/notapicture.png"; boxes user-notapicture
well; choose "$pics/large.jpg"; echo "  Return to the dialog closed: $closed_after s"
shot 30-user-large; page_update; stored "the user's large JPEG"
"$W" click "$D" 950 217; sleep 0.5; shot 30-user-removed; page_update; stored "the user's Remove"
well; choose "$pics/clear.png"; page_update; stored "the user's clear PNG"
echo "--- location"
main_menu; "$W" click "$D" 298 284; sleep 1; "$W" focus "$D" '^HalvexPro$'
"$W" type "$D" "L01"; "$W" key "$D" Return; "$W" type "$D" "Store room"
well; choose "$pics/plan ñ 東.png"; shot 30-location-picture; boxes location
page_update; stored "the location's picture"

# ---- Depreciation on the item page ----
echo "--- depreciation"
open_item "Camera"
depreciation() {   # NAME COST RATES BOUGHT
  item_tab 630
  "$W" click "$D" 722 235; "$W" key "$D" ctrl+a BackSpace; [ -z "$2" ] || "$W" type "$D" "$2"; "$W" key "$D" Tab
  item_tab 881
  "$W" click "$D" 933 175; "$W" key "$D" ctrl+a BackSpace; [ -z "$3" ] || "$W" type "$D" "$3"; "$W" key "$D" Tab
  "$W" click "$D" 725 177; "$W" key "$D" ctrl+a BackSpace; [ -z "$4" ] || "$W" type "$D" "$4"; "$W" key "$D" Tab
  sleep 0.7; shot "30-dep-$1"
  echo "  $1: cost '$2' rates '$3' bought '$4' -> see 30-dep-$1.png"
}
depreciation plain 1200 25,25,25,25 2025-03-15         # 300.00 twice, 600.00 left
depreciation dayfirst 1200 25,25,25,25 15/03/2025
depreciation nodate 1200 25,25,25,25 ""
depreciation future 1200 25,25,25,25 15/03/2027
depreciation zero 0 25,25,25,25 15/03/2025
depreciation comma "1,200" 25,25,25,25 15/03/2025
depreciation pound "£1,200.50" 25,25,25,25 15/03/2025
depreciation share 1000 50:10,10 2023-05-01
item_update
items "SELECT itemfield0, itemfield32, itemfield33, itemfield34 FROM items WHERE itemfield0 <> '*****'" | sed 's/^/  stored: /'

# ---- The online lookup with no internet ----
echo "--- lookup, no service"
"$W" click "$D" 185 597; sleep 0.8; shot 30-ilookup-menu
t="$(now)"; "$W" click "$D" 309 607
for _ in $(seq 1 150); do [ -n "$(others)" ] && break; sleep 0.2; done
echo "  first window after $(took "$t") s"; boxes lookup 3
"$W" click "$D" 185 597; sleep 0.8; t="$(now)"; "$W" click "$D" 309 629
for _ in $(seq 1 150); do [ -n "$(others)" ] && break; sleep 0.2; done
echo "  first window after $(took "$t") s"; boxes lookupall 3
stored "the lookups"

# ---- Quit, and start again ----
echo "--- quit"
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q; sleep 2
kill -0 "$(cat "$D/program.pid")" 2>/dev/null && echo "  HANG: still running after Quit"
stored "the quit"
# A service that takes the connection and never answers.
printf '%s' '<!!!lookupbase!!!>http://127.0.0.1:8099' >>"$support/Preferences/HXEPrefs.prf"
"$W" in "$D" bash -c 'python3 -c "
import socket
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((\"127.0.0.1\", 8099)); s.listen(5); held = []
while True: held.append(s.accept()[0])
" >/dev/null 2>&1 & echo $! >"$HX_WALK_DIR/silent.pid"'
"$W" start "$D"
"$W" wait "$D" 'Getting Started' 30 && { "$W" click "$D" 1022 582; sleep 1; }
"$W" focus "$D" '^HalvexPro$'
open_item "Camera"; item_tab 630; shot 30-restart-item; well_corner
for base in halvxitems halvxusers halvxloc; do
  [ "$(sqlite3 "$support/$base.hdb" "SELECT count(*) FROM Pictures")" = 1 ] || echo "  LOST: $base has no picture after the start"
done
list_open 254; shot 30-restart-user
list_open 284; shot 30-restart-location

echo "--- lookup, a service that never answers"
open_item "Camera"
"$W" click "$D" 185 597; sleep 0.8; t="$(now)"; "$W" click "$D" 309 607; sleep 2
shot 30-silent-waiting; others | sed 's/^/  waiting: /'
"$W" click "$D" 881 138; sleep 1; shot 30-silent-clicked   # Depreciation, while it waits
for _ in $(seq 1 90); do others | grep -q 'x72 ' && break; sleep 0.5; done
echo "  message after $(took "$t") s"; shot 30-silent-message; boxes silent 3
[ "$(took "$t" | cut -d. -f1)" -gt 60 ] && echo "  HANG: the lookup waited more than a minute"
kill "$(cat "$D/silent.pid")" 2>/dev/null
shot 30-silent-after
stored "the last lookup"
for p in "${xclips[@]}"; do "$W" in "$D" kill "$p" 2>/dev/null; done
"$W" log "$D" | tail -n 20 | sed 's/^/  log: /'
