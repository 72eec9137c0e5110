# Journey 21: every window a new user meets, driven by the keyboard alone.
# For each window: Tab and Shift+Tab through its controls (each press's
# screenshot, and where the screen changed: the focus frame moving; "same"
# is a stop whose focus cannot be seen, or a control the Tab never leaves),
# Escape (does the window go, and is nothing stored?), Return (which
# button?), the arrow keys in its lists and menus. The windows: the first
# start's getting-started and set-up windows, the menus, the settings window
# and its pages, the e-mail test prompt and its message, the personality
# editor, the new-label wizard, the find messages, the item list's delete
# question, the export field chooser and save dialog, the import file
# window, the record pickers of the booking and location pages, the
# reservation page and the late return's fine message.
source "$(dirname "$0")/common.sh"

# The windows other than the main window and the root.
over() { "$W" wins "$D" | awk '$3!="1280x1024" && $2!="128,0"'; }
top_over() { over | tail -n 1 | awk '{print $1}'; }
focus_over() {
  local w; w="$(top_over)"
  [ -n "$w" ] && "$W" in "$D" xdotool windowfocus --sync "$w"
}
mkey() { "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" "$@"; }
# Where the screen changed between two shots: the box of the pixels that
# differ, or "same".
diffbox() {
  local n
  n="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
  if [ "${n%% *}" = 0 ]; then echo same
  else convert "$1" "$2" -compose difference -composite -threshold 1% -trim -format '%wx%h%X%Y' info: 2>/dev/null; fi
}
# N presses of KEY with a shot after each: "NAME KEY: 1:box 2:box ...".
walkkeys() {
  local name="$1" key="$2" n="$3" i prev cur out=""
  "$W" shot "$D" "21-$name-0" >/dev/null; prev="$D/shots/21-$name-0.png"
  for i in $(seq 1 "$n"); do
    "$W" key "$D" "$key"; sleep 0.25
    "$W" shot "$D" "21-$name-$i" >/dev/null; cur="$D/shots/21-$name-$i.png"
    out="$out $i:$(diffbox "$prev" "$cur")"
    prev="$cur"
  done
  echo "$name $key:$out"
}
# A key to the window in front; whether it is still there after.
left_by() {
  local before after
  before="$(top_over)"; focus_over
  "$W" key "$D" "$2"; sleep 0.8
  after="$(top_over)"
  shot "21-$1-$2"
  if [ "$before" = "$after" ]; then echo "$1: $2 leaves it open"
  else echo "$1: $2 closes it (now in front: ${after:-the main window})"; fi
}
stamp() { find "$support" -type f -newer "$D/stamp" -printf '%P\n' | sort; }
mark() { touch "$D/stamp"; sleep 1; }

# ---- The first start ------------------------------------------------------
"$W" wait "$D" 'Getting Started' 30
focus_over
walkkeys started Tab 6
left_by started Escape
over | grep -q ' 1280x' && true
if "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1; then
  "$W" click "$D" 1022 582; sleep 1
fi
shot 21-setup
focus_over
walkkeys setup Tab 8
left_by setup Escape
left_by setup Return
"$W" click "$D" 490 364; sleep 1.5           # Use Default Settings
"$W" focus "$D" '^HalvexPro$'
add_records                                  # item 000001, user 000001, location L01

# ---- The main menu page and the menu bar ----------------------------------
main_menu
mkey Tab; walkkeys mainmenu Tab 6
"$W" click "$D" 147 8; sleep 0.7             # File
walkkeys filemenu Down 4
walkkeys filemenu-right Right 2
"$W" key "$D" Escape; sleep 0.4; shot 21-menu-escaped

# ---- The settings window --------------------------------------------------
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
focus_over
walkkeys settings Tab 18
walkkeys settings-back shift+Tab 3
left_by settings Escape
left_by settings Return
for s in 34:databases 72:default 110:internet 148:personalities 186:serials 224:organisation 262:passwords 300:mobile 339:email; do
  "$W" click "$D" 315 "${s%%:*}"; sleep 1
  walkkeys "settings-${s#*:}" Tab 10
done
# The e-mail test's prompt, left by Escape; its message left by Return.
"$W" click "$D" 967 406; sleep 1.5           # Test Now
shot 21-email-prompt
walkkeys email-prompt Tab 3
left_by email-prompt Escape
shot 21-email-message
left_by email-message Return
# The personality editor from "Create New", left by Escape: nothing written.
"$W" click "$D" 316 148; sleep 1
mark
"$W" click "$D" 604 254; sleep 1.5
focus_over
walkkeys personality Tab 8
walkkeys personality-back shift+Tab 2
left_by personality Escape
echo "written by the personality editor's Escape: $(stamp | tr '\n' ' ')"
"$W" click "$D" 875 481; sleep 1             # the settings window's Cancel

# ---- The new-label wizard -------------------------------------------------
main_menu
"$W" click "$D" 298 389; sleep 1.5           # Reports/Labels: New
"$W" focus "$D" 'Create A Label'
"$W" type "$D" "Keys"
walkkeys wizard Tab 4
"$W" key "$D" Tab                            # into the stock list
walkkeys wizard-arrows Down 3
walkkeys wizard-after Tab 2
shot 21-wizard-chosen                        # the stock the arrows chose
left_by wizard Escape
left_by wizard Return
"$W" click "$D" 338 453; sleep 1             # Cancel
ls "$support/Label Templates" 2>/dev/null

# ---- Find and its messages ------------------------------------------------
mkey ctrl+g; sleep 0.3; "$W" type "$D" "zzz"; "$W" key "$D" Return; sleep 1
shot 21-find-none
walkkeys find-message Tab 2
left_by find-message Escape
mkey ctrl+g; sleep 0.3; "$W" key "$D" Return; sleep 1
left_by find-blank Return

# ---- The item list: the delete question, the export ------------------------
new_item "Laser level"                       # 000002
main_menu
"$W" click "$D" 215 224; sleep 0.7; "$W" click "$D" 268 234; sleep 1.5   # Items > Item List
shot 21-item-list
"$W" click "$D" 280 182; sleep 0.3           # 000001
walkkeys item-list Down 2
before="$(items "SELECT count(*) FROM items")"
"$W" click "$D" 184 596; sleep 1             # Delete
shot 21-delete-question
walkkeys delete-question Tab 2
left_by delete-question Escape
echo "items after the question's Escape: $before -> $(items "SELECT count(*) FROM items")"
[ -n "$(top_over)" ] && { "$W" click "$D" 721 130; sleep 0.8; }   # No
echo "items after No: $before -> $(items "SELECT count(*) FROM items")"
over
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 607; sleep 1   # Export File > CSV
shot 21-export-fields
focus_over
walkkeys export-fields Tab 6
left_by export-fields Escape
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 352 597; sleep 0.7; "$W" click "$D" 473 607; sleep 1
"$W" click "$D" 828 383; sleep 1.5           # OK
shot 21-export-save
walkkeys export-save Tab 4
left_by export-save Escape
ls "$D/home"

# ---- The import file window ------------------------------------------------
main_menu
"$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 476; sleep 1.5
shot 21-import-page
"$W" click "$D" 410 346; sleep 1.5
shot 21-import-file
walkkeys import-file Tab 4
left_by import-file Escape

# ---- The record pickers ----------------------------------------------------
"$W" focus "$D" '^HalvexPro$'
bookmenu 78
"$W" click "$D" 505 155; sleep 1             # the look-up beside User ID
focus_over
walkkeys picker-users Tab 4
walkkeys picker-users-arrows Down 2
left_by picker-users Escape
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 505 291; sleep 1             # the look-up beside Item ID
focus_over
walkkeys picker-items Tab 4
left_by picker-items Escape
bookmenu 102                                 # Set An Items Location
shot 21-location-page
"$W" click "$D" 505 155; sleep 1
focus_over
walkkeys picker-locations Tab 4
left_by picker-locations Escape

# ---- The reservation page and a late return's fine -------------------------
bookmenu 172
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 650 155
walkkeys reserve Tab 2                       # on from an empty item box: the page asks for the user
shot 21-reserve-message
[ -n "$(top_over)" ] && left_by reserve-message Return
bookmenu 78
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a; "$W" type "$D" 000001; "$W" key "$D" Return; sleep 0.5
"$W" key "$D" ctrl+a; "$W" type "$D" 000001; "$W" key "$D" Return; sleep 0.8
"$W" key "$D" ctrl+a; "$W" type "$D" "20 Dec 2026"; "$W" key "$D" Return; sleep 1
shot 21-booked-late
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a; "$W" type "$D" 000001; "$W" key "$D" Return; sleep 0.5
"$W" key "$D" ctrl+a; "$W" type "$D" 000001; "$W" key "$D" Return; sleep 1
shot 21-late-return
over
[ -n "$(top_over)" ] && left_by fine-message Return
logdb "SELECT itemid, userid, status FROM log"
"$W" log "$D" | tail -n 5
