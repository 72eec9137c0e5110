# Journey 20: leaving every place a user edits without saving, each way the
# program offers (Ctrl+Q, File > Quit, the close box, the main menu's Quit,
# another page), then the program started again and what was stored read
# back: the record pages (an item, a user, a location), the label editor
# (its "Save Changes?" question answered Cancel, No and Yes), the settings
# window, the personality editor and the till. The slow steps a user waits
# on (start, quit, opening a layout) are timed; "slow:" marks those over a
# second.
source "$(dirname "$0")/common.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"

# The close box of a window, as a window manager presses it.
closebox() { "$W" in "$D" python3 "$here/closebox.py" "$1"; sleep 1.5; }
# The main window's id (its title is the program's name alone).
mainwin() { "$W" wins "$D" | awk '$NF=="HalvexPro" && NF==4 {print $1}' | head -n 1; }
# The window whose geometry is WxH.
win_sized() { "$W" wins "$D" | awk -v g="$1" '$3==g {print $1}' | tail -n 1; }
running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
now() { date +%s.%N; }
# Reports the seconds since $1 for the step $2, marked when over a second.
took() {
  local s
  s="$(echo "$(now) - $1" | bc)"
  if [ "$(echo "$s > 1" | bc)" = 1 ]; then echo "slow: $2 took ${s}s"; else echo "time: $2 took ${s}s"; fi
}
# Waits (10 s at most) for the program to end, and says how it ended.
gone() {
  local t0; t0="$(now)"
  for _ in $(seq 1 50); do running || break; sleep 0.2; done
  if running; then echo "STILL RUNNING after $1"; else took "$t0" "quit by $1"; fi
}
# A message box (500 x 86) shown: its text in a screenshot, then OK.
message() {
  local m; m="$(win_sized 500x86)"
  if [ -n "$m" ]; then echo "a message asks; answered $1"; shot "20-message-$(date +%s)"; "$W" click "$D" 828 288; sleep 1; fi
}
still_open() { if running; then echo "open after $1"; else echo "GONE after $1"; fi; }
restart() {
  local t0; t0="$(now)"
  "$W" start "$D"
  # Another walk's X server on this machine can take the display's socket
  # for a moment: a program that could not connect is started once more.
  if ! "$W" wait "$D" 'Getting Started' 15; then
    echo "start again: $(grep -c 'could not connect to display' "$D/program.log") failed connections so far"
    t0="$(now)"; "$W" start "$D"; "$W" wait "$D" 'Getting Started' 30
  fi
  took "$t0" "start"
  "$W" click "$D" 1022 582; sleep 1
  "$W" focus "$D" '^HalvexPro$'
}
# File > Quit.
file_quit() { "$W" click "$D" 147 8; sleep 0.7; "$W" click "$D" 188 162; sleep 1; }
# The record found through the find field and opened from the list.
open_found() {
  "$W" click "$D" 972 38; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1.5
  "$W" click "$D" 260 182 2; sleep 1.5
}
item_row() { items -separator ' | ' "SELECT itemfield0, itemfield1, itemfield4 FROM items WHERE itemfield0 <> '*****'"; }
user_row() { users -separator ' | ' "SELECT userfield0, userfield1, userfield2, userfield3 FROM users WHERE userfield0 <> '*****'"; }
loc_row() { sqlite3 "$support/halvxloc.hdb" -separator " | " "SELECT locfield0, locfield1, locfield2 FROM locations WHERE locfield0 <> '*****'"; }
# Reports/Labels > Show Label Screen, Choose Layout, the first layout of
# the group Main ("Address Label"), Open, then Design.
open_layout() {
  local t0
  main_menu
  "$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1.5
  "$W" click "$D" 225 155; sleep 1.5
  "$W" click "$D" 376 76; sleep 0.5; "$W" click "$D" 700 102; sleep 0.3
  t0="$(now)"
  "$W" click "$D" 886 321
  took "$t0" "opening a layout (with the click's own 0.3 s)"
  sleep 1
  "$W" click "$D" 229 214; sleep 1                  # Design
}
# A text element added to the body of the layout open in the editor.
add_text() {
  "$W" click "$D" 588 120; sleep 0.7                # the text tool
  "$W" click "$D" 669 152; sleep 1                  # New Item In Body
  "$W" click "$D" 303 376; "$W" key "$D" ctrl+a
  "$W" type "$D" "\"$1\""; "$W" key "$D" Tab; sleep 0.5
}
layout="$support/LabelTemplates/Address Label"
in_layout() { if grep -q "$1" "$layout"; then echo "layout holds $1"; else echo "layout lacks $1"; fi; }
# The question's buttons: Cancel, No, Yes.
cancel_btn() { "$W" click "$D" 629 130; sleep 1; }
no_btn() { "$W" click "$D" 721 130; sleep 1; }
yes_btn() { "$W" click "$D" 813 130; sleep 1; }
general_prefs() { "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5; }
loan_period() { grep -a -o '!!!loanperiod!!!>[0-9]*<' "$support/Preferences/HXEPrefs.prf"; }

first_start

echo "=== records"
# A new item, typed into, Ctrl+Q.
main_menu
"$W" click "$D" 298 224; sleep 1                  # Items: New
"$W" click "$D" 385 171; "$W" type "$D" "Leaving drill"
shot 20-item-new-typed
"$W" key "$D" ctrl+q
gone "Ctrl+Q on a new item"
echo "item: $(item_row)"
restart
# The item opened and its model typed, File > Quit.
open_found "Leaving drill"
"$W" click "$D" 387 231; "$W" type "$D" "DHP482"  # Model
shot 20-item-edited
file_quit
gone "File > Quit on an edited item"
echo "item: $(item_row)"
restart
# A new user, typed into, the main window's close box.
type_new_user Ms ada Lovelace
shot 20-user-new-typed
closebox "$(mainwin)"
gone "the close box on a new user"
echo "user: $(user_row)"
restart
# A new location, typed into, the main menu's Quit (the page change stores it).
main_menu
"$W" click "$D" 298 284; sleep 1                  # Locations: New
"$W" focus "$D" '^HalvexPro$'
"$W" type "$D" "L01"; "$W" key "$D" Return
"$W" type "$D" "Tool store"; "$W" key "$D" Return
"$W" type "$D" "North"
shot 20-location-new-typed
main_menu
shot 20-location-left-to-menu
"$W" click "$D" 220 578                           # Quit
gone "the main menu's Quit after a new location"
echo "location: $(loc_row)"
restart
# The item again, its description changed, then another page (Users: New)
# and back by the close box.
open_found "Leaving drill"
"$W" click "$D" 385 171; "$W" key "$D" End; "$W" type "$D" " 18V"
main_menu
"$W" click "$D" 298 254; sleep 1                  # Users: New
echo "item after another page: $(item_row)"
# The new user's page after a restart: its proposed id is the next one
# (a message here, shot and answered, is a fault), and the quit stores the
# empty record the page holds.
message OK
closebox "$(mainwin)"
sleep 1
shot 20-user-untouched-closebox
message OK
gone "the close box on an untouched new user"
echo "user: $(user_row)"

echo "=== label editor"
restart
open_layout
add_text "FirstTry"
shot 20-label-edited
t0="$(now)"; "$W" key "$D" ctrl+q; sleep 1
shot 20-label-ctrlq-asks
"$W" wins "$D"
cancel_btn
still_open "Cancel to Ctrl+Q"
shot 20-label-ctrlq-cancelled
in_layout FirstTry
closebox "$(mainwin)"
shot 20-label-closebox-asks
no_btn
gone "the close box, No"
in_layout FirstTry
restart
open_layout
add_text "SecondTry"
file_quit
shot 20-label-filequit-asks
yes_btn
gone "File > Quit, Yes"
in_layout SecondTry
restart
open_layout
shot 20-label-reopened
add_text "ThirdTry"
main_menu
shot 20-label-menu-asks
"$W" wins "$D"
no_btn
shot 20-label-menu-no
in_layout ThirdTry
"$W" click "$D" 220 578                           # Quit: nothing left to ask
gone "the main menu's Quit after No"
restart
open_layout
add_text "FourthTry"
"$W" key "$D" ctrl+i; sleep 1                     # Navigation > Item Details
shot 20-label-otherpage-asks
yes_btn
in_layout FourthTry
shot 20-label-otherpage-yes

echo "=== settings window"
"$W" focus "$D" '^HalvexPro$'
main_menu
general_prefs
echo "before: $(loan_period)"
"$W" click "$D" 645 140 2; "$W" key "$D" ctrl+a; "$W" type "$D" 45
"$W" key "$D" ctrl+q; sleep 1
still_open "Ctrl+Q in the settings window"
settingswin="$(win_sized 813x501)"
closebox "$settingswin"
still_open "the settings window's close box"
closebox "$(mainwin)"
still_open "the main window's close box behind the settings window"
shot 20-settings-after-closeboxes
"$W" click "$D" 876 481; sleep 1                  # Cancel
"$W" wins "$D"
echo "after Cancel: $(loan_period)"
general_prefs
shot 20-settings-reopened
"$W" click "$D" 645 140 2; "$W" key "$D" ctrl+a; "$W" type "$D" 45
"$W" click "$D" 985 481; sleep 1.5                # OK
echo "after OK: $(loan_period)"
"$W" focus "$D" '^HalvexPro$'
"$W" key "$D" ctrl+q
gone "Ctrl+Q after the settings"
restart
general_prefs
shot 20-settings-after-restart
"$W" click "$D" 876 481; sleep 1

echo "=== personality editor"
"$W" focus "$D" '^HalvexPro$'
general_prefs
"$W" click "$D" 316 148; sleep 1                  # Personalities
"$W" click "$D" 604 254; sleep 1.5                # Create New
shot 20-personality-editor
"$W" click "$D" 666 50; "$W" key "$D" ctrl+a; "$W" type "$D" "Workshop"
"$W" wins "$D"
pers="$(win_sized 600x541)"
[ -n "$pers" ] || pers="$("$W" wins "$D" | awk 'NR>1 {print $1}' | tail -n 1)"
# Escape and the close box leave the editor open with the name typed; its
# Cancel closes it with nothing written.
"$W" key "$D" Escape; sleep 0.5
closebox "$pers"
shot 20-personality-after-escape-and-closebox
"$W" wins "$D"
"$W" click "$D" 667 521; sleep 1                  # the editor's Cancel
shot 20-personality-closed
"$W" wins "$D"
ls "$support/Personalities"
"$W" click "$D" 876 481; sleep 1                  # the settings' Cancel

echo "=== till"
"$W" focus "$D" '^HalvexPro$'
booking_mode 8
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 78; sleep 2   # the till
"$W" click "$D" 743 143; sleep 1                  # no operator, OK
sales="$("$W" wins "$D" | awk '/Mercatto/{print $1}')"
"$W" in "$D" xdotool windowraise "$sales" windowfocus --sync "$sales"
user="$(users "SELECT userfield0 FROM users WHERE userfield0 <> '*****' LIMIT 1")"
"$W" click "$D" 266 64; "$W" key "$D" ctrl+a; "$W" type "$D" "$user"; "$W" key "$D" Return; sleep 1
"$W" type "$D" "$(items "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' LIMIT 1")"; "$W" key "$D" Return; sleep 1
shot 20-till-sale
"$W" key "$D" ctrl+q; sleep 1
still_open "Ctrl+Q at the till"
closebox "$sales"
# The close box asks before it drops the sale's line, as Main Menu does
# (the program's Yes/No window, 449 x 153): No keeps the till; its close
# box again, and Yes closes it.
ask_at() { "$W" wins "$D" | awk '$3=="449x153" {print $2}' | tail -n 1; }
answer_at() { local p="$1" dx="$2"; "$W" click "$D" $(( ${p%,*} + dx )) $(( ${p#*,} + 130 )); sleep 1; }
at="$(ask_at)"
if [ -n "$at" ]; then
  shot 20-till-asks
  answer_at "$at" 306                              # No
  still_open "No to the till's question"
  closebox "$sales"
  at="$(ask_at)"
  [ -n "$at" ] && answer_at "$at" 398              # Yes
else
  echo "the till's close box asked nothing"
fi
shot 20-till-closed
"$W" wins "$D"
still_open "the till's close box"
echo "transactions: $(logdb "SELECT count(*) FROM transdata" 2>&1)"
"$W" focus "$D" '^HalvexPro$'
"$W" key "$D" ctrl+q
gone "Ctrl+Q after the till"
