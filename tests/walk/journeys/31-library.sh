# Journey 31: the layout library and the new-layout wizard, from a fresh
# start. The wizard "Create A Label" with names that are empty, hold a
# slash, exist already in other letter case, hold accents, are 256 and 255
# bytes long, or are a group's name; each of its questions answered No and
# the wizard cancelled. The library ("Open Label"): a duplicate given up with
# Escape, named as an existing layout in other letter case (No), as a group,
# then made and edited (the original unchanged), the copy deleted while it
# is the editor's layout (No, then Yes); groups added with a slash, in
# other letter case, and cancelled. "Paper Setup" (Layout Options > Edit
# Layout Settings) renames the open layout: a name in other letter case
# (No, then the window cancelled) and a new name. Quit, start again, the
# library shown. After each step the templates folder is listed ("folder:"
# lines); "LOST:", "TWIN:" and "KEPT:" lines mark what the journey checks.
# (xdotool types "É" as "é": the accented name is typed in lower case.)
source "$(dirname "$0")/common.sh"
lt="$support/LabelTemplates"
# (The 255-byte name shows as "L*255".)
folder() { echo "folder after $1: $(ls -1 "$lt" | sed -E 's/^L{255}$/L*255/' | tr '\n' '|')"; }
# The windows over the main window (the screen-sized one and the main
# window aside).
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && !($2 == "128,0" && $NF == "HalvexPro" && NF == 4)'; }
top_window() { others | tail -n 1; }
# A message or question: a screenshot of it and its place.
said() {
  sleep 0.8
  shot "$1"
  echo "  $1: $(top_window)"
}
# The Yes/No question on top answered by its button (Escape does not
# answer a question without Cancel).
answer() {
  local id x y
  read -r id xy _ <<<"$(top_window)"
  x="${xy%,*}"; y="${xy#*,}"
  if [ "$1" = Yes ]; then "$W" click "$D" $((x + 399)) $((y + 130)); else "$W" click "$D" $((x + 307)) $((y + 130)); fi
  sleep 1
}
# A message's OK (its default button) by Return.
ok() {
  local id
  id="$(top_window | awk '{print $1}')"
  "$W" in "$D" xdotool windowfocus --sync "$id" 2>/dev/null
  "$W" key "$D" Return; sleep 0.6
}
# Twins: two entries of the templates folder for one name, letter case aside.
twins() { ls -1 "$lt" | sort -f | uniq -di | sed 's/^/TWIN: /'; }

# The wizard's pages: the name typed over what the field holds, Next; the
# built-in database, Next; Items, Next; Create.
wizard_name() {
  "$W" focus "$D" 'Create A Label'
  "$W" click "$D" 635 62; "$W" key "$D" ctrl+a
  [ -z "$1" ] && "$W" key "$D" BackSpace || "$W" type "$D" "$1"
  "$W" click "$D" 939 452; sleep 1
}
wizard_rest() {
  "$W" click "$D" 814 219; "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235; "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 939 452; sleep 2
}
wizard_cancel() { "$W" focus "$D" 'Create A Label'; "$W" click "$D" 338 453; sleep 1; }
new_from_menu() { main_menu; "$W" click "$D" 298 389; sleep 1.5; }     # Reports/Labels: New
label_screen() { main_menu; "$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1.5; }
choose_layout() { "$W" focus "$D" '^HalvexPro$'; "$W" click "$D" 225 155; sleep 1.5; }
# The library's controls, the window at (339, 0): row N of the layouts.
row() { "$W" click "$D" 779 $((102 + 30 * $1)); sleep 0.3; }
group_row() { "$W" click "$D" 470 $((76 + 30 * $1)); sleep 0.5; }
dupe() { "$W" click "$D" 715 276; sleep 1; }
delete() { "$W" click "$D" 900 276; sleep 1; }
open_btn() { "$W" click "$D" 887 321; sleep 1.5; }
close_btn() { "$W" click "$D" 793 321; sleep 1; }
dupe_name() { "$W" focus "$D" 'Name Duplicate'; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
new_group() { "$W" click "$D" 377 276; sleep 0.5; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
design() { "$W" click "$D" 229 214; sleep 1; }

first_start
folder start
addr="$(md5sum <"$lt/Address Label")"

# --- The wizard from the library's "+": refused names, a question, Cancel.
label_screen
choose_layout
shot 31-01-library
"$W" click "$D" 678 276; sleep 1.5
shot 31-02-wizard
wizard_name ""
said 31-03-empty-name; ok
wizard_name "Shelf/tags"
said 31-04-slash-name; ok
wizard_name "address label"
wizard_rest
said 31-05-exists-other-case
answer No
[ "$(md5sum <"$lt/Address Label")" = "$addr" ] && echo "KEPT: Address Label after No" || echo "LOST: Address Label changed after No"
others
wizard_cancel
others
folder "the wizard cancelled"

# --- Accents, length, a group's name.
new_from_menu
wizard_name "étiquettes été"; wizard_rest
shot 31-06-accented
folder "the accented name"
new_from_menu
wizard_name "$(printf 'L%.0s' $(seq 1 256))"
said 31-07-256-bytes; ok
"$W" focus "$D" 'Create A Label'; "$W" click "$D" 635 62; "$W" key "$D" End BackSpace
"$W" click "$D" 939 452; sleep 1; wizard_rest
shot 31-08-255-bytes
echo "  longest name on disk: $(ls -1 "$lt" | awk '{print length($0)}' | sort -n | tail -1) bytes"
new_from_menu
wizard_name "currentitem"; wizard_rest
said 31-09-group-name; ok
wizard_cancel
folder "a group's name in the wizard"; twins

# --- Duplicate: Escape, a name in other letter case, a group's name, a copy.
choose_layout
row 0; dupe
"$W" focus "$D" 'Name Duplicate'; "$W" type "$D" "Esc test"; "$W" key "$D" Escape; sleep 0.7
[ -e "$lt/Esc test" ] && echo "LOST: Escape made a copy" || echo "KEPT: Escape made no copy"
choose_layout
row 0; dupe
dupe_name "address label"
said 31-10-dupe-other-case
answer No
dupe_name "currentitem"
said 31-11-dupe-group-name; ok
dupe_name "Address copy"
shot 31-12-copy-open
folder "the duplicate"; twins
tr '\r' '\n' <"$lt/Address copy" | grep '^<Title'
design
"$W" click "$D" 588 120; sleep 0.7; "$W" click "$D" 669 152; sleep 1   # the text tool, New Item In Body
shot 31-13-copy-edited
choose_layout
said 31-14-save-asks
answer Yes
[ "$(md5sum <"$lt/Address Label")" = "$addr" ] && echo "KEPT: the original unchanged by the copy's edit" || echo "LOST: the original changed"
echo "  the copy's text elements: $(tr '\r' '\n' <"$lt/Address copy" | grep -c '^<Text')"

# --- Delete the copy, the editor's layout: No, then Yes.
row 0; delete
said 31-15-delete-asks
answer No
[ -e "$lt/Address copy" ] && echo "KEPT: No kept the copy" || echo "LOST: No deleted the copy"
row 0; delete; answer Yes
shot 31-16-deleted
folder "the delete"
close_btn
design
said 31-17-design-after-delete; ok

# --- Groups: a slash, a name in other letter case, a new one, cancel.
choose_layout
new_group "Shelf/A"
said 31-18-group-slash; ok
"$W" click "$D" 585 276; sleep 0.5        # the add row's cancel
new_group "CURRENTITEM"
shot 31-19-group-other-case
new_group "Bins"
shot 31-20-group-added
folder "the groups"; twins

# --- Paper Setup renames the open layout.
group_row 0; row 0; open_btn
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 385 155; sleep 0.8; "$W" click "$D" 470 189; sleep 1.5   # Layout Options > Edit Layout Settings
shot 31-21-paper-setup
"$W" focus "$D" 'Paper Setup'; "$W" click "$D" 694 24; "$W" key "$D" ctrl+a; "$W" type "$D" "invoice"
"$W" click "$D" 891 498
said 31-22-rename-other-case
answer No
folder "the rename answered No"; twins
"$W" focus "$D" 'Paper Setup'; "$W" click "$D" 694 24; "$W" key "$D" ctrl+a; "$W" type "$D" "Renamed label"
"$W" click "$D" 891 498; sleep 1.5
shot 31-23-renamed
folder "the rename"; twins
tr '\r' '\n' <"$lt/Renamed label" | grep '^<Title'

# --- Quit, start again, the library.
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q; sleep 2
others
"$W" start "$D"
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" focus "$D" '^HalvexPro$'
folder "the start again"; twins
label_screen
choose_layout
shot 31-24-library-again
for g in 1 2 3 4 5; do group_row "$g"; shot "31-25-group-$g"; done
