# Journey 16: access control as a new user meets it. The passwords of the
# six user levels set on the settings window's "Access Passwords" page,
# the program quit and started again, a login at each level (letter case
# changed for one, a wrong password for another) and what each level may
# not do tried through the menus, the buttons and the keys: new records,
# edits, deletes, the settings window, the reports page, a booking. Then a
# password changed and one cleared, password access switched off, and
# where the passwords are kept: the Secret Service items (secret-tool), the
# preferences file, and a start whose credential store cannot be reached
# (the passwords cannot be checked: the start says so and ends).
source "$(dirname "$0")/common.sh"
prefs="$support/Preferences/HXEPrefs.prf"
first_start
add_records                                 # item 000001, user 000001, location L01
new_item "Laser level"                      # 000002

# Preferences > General Preferences, the "Passwords" section.
passwords_page() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
  "$W" click "$D" 315 262; sleep 1
}
# The level fields, rows 0 (Admin (Full) Access) to 5 (Read Only Access).
level_field() { "$W" click "$D" 724 $(( 233 + 30 * $1 )); }
settings_ok() { "$W" click "$D" 984 481; sleep 1.5; }

where_kept() {
  echo "-- $1: the preferences file"
  grep -a -o '<!!!\(enablepass\|readonly\|fullaccess\|reportsadmin\|editing\|reports\|editimport\|readonlyp\|supervisor\)!!!>[^<]*' "$prefs"
  ls "$support/Preferences"
  for p in Boss1x Rep4dm Ed1tor Ed1tor2 R3ports EdImp0rt V1ewer nokeys; do
    grep -r -a -l -i -F "$p" "$support/Preferences" && echo "PLAIN PASSWORD $p IN A FILE"
  done
  echo "-- $1: the credential store"
  for a in fullaccess reportsadmin editing reports editimport readonlyp; do
    echo "$a: $("$W" in "$D" secret-tool lookup service 'HalvexPro Preferences' account "$a" | cut -c1-24)"
  done
}

passwords_page
shot 16-passwords-page
"$W" click "$D" 418 196                     # Enable Password Access
n=0
for p in Boss1x Rep4dm Ed1tor R3ports EdImp0rt V1ewer; do level_field $n; "$W" type "$D" "$p"; n=$((n + 1)); done
shot 16-passwords-typed
settings_ok
where_kept "set"

# The main window's visible windows other than itself and the root.
others() { "$W" wins "$D" | awk '$3!="1280x1024" && $3!="1023x619"'; }
program_ended() {
  for _ in $(seq 1 50); do kill -0 "$(cat "$D/program.pid")" 2>/dev/null || return 0; sleep 0.2; done
  return 1
}
# Started again (with ENV=... before the program when given), until the
# password prompt (421 x 171) shows; 2 when the start shows the message
# that the passwords cannot be checked (500 x 86) instead, and waits on it.
# The X server resets when its last client leaves and turns a client away
# meanwhile: a start that finds no display is tried again.
start_to_prompt() {
  local tries
  for tries in 1 2 3; do
    sleep 2
    if [ -n "${1:-}" ]; then
      "$W" in "$D" bash -c 'cd "$HOME" || exit 1; env '"$1"' nohup "$HX_WALK_BIN" >>"$HX_WALK_DIR/program.log" 2>&1 </dev/null & echo $! >"$HX_WALK_DIR/program.pid"' </dev/null >/dev/null 2>&1
    else
      "$W" start "$D"
    fi
    for _ in $(seq 1 60); do
      "$W" wins "$D" 2>/dev/null | grep -q ' 421x171 ' && return 0
      others 2>/dev/null | grep -q ' 500x86 ' && return 2
      kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break
      sleep 0.5
    done
  done
  echo "no password prompt"; return 1
}
quit_program() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" key "$D" ctrl+q
  program_ended
}
# Quit, started again, the password typed at the prompt; the quick-start
# window that follows a login closed.
login() {
  quit_program
  local started=0
  start_to_prompt "${2:-}" || started=$?
  if [ "$started" = 2 ]; then
    shot "16-unchecked-$1"
    "$W" in "$D" xdotool windowfocus --sync "$(others | awk '$3 == "500x86" {print $1}' | tail -n 1)" key Return
    program_ended && echo "login $1: the passwords cannot be checked, the program ended" ||
      echo "login $1: the passwords cannot be checked, the program still runs"
    return 0
  fi
  [ "$started" = 0 ] || return 1
  shot "16-prompt-$1"
  "$W" focus "$D" '^HalvexPro$'
  [ -z "$1" ] || "$W" type "$D" "$1"
  "$W" key "$D" Return; sleep 2
  if others | grep -q ' 256x72 '; then
    shot "16-refused-$1"
    "$W" key "$D" Return; sleep 1
    program_ended && echo "login $1: refused, the program ended" || echo "login $1: refused, the program still runs"
    return 0
  fi
  "$W" wait "$D" 'Getting Started' 20 && { "$W" click "$D" 1022 582; sleep 1; }
  "$W" focus "$D" '^HalvexPro$'
  echo "login $1: in, readonly $(grep -a -o '<!!!readonly!!!>[^<]*' "$prefs" | sed 's/.*>//')"
}

# What a level may do: the main menu and the Navigation menu as seen, then
# a new item (Ctrl+N), the settings window (Ctrl+.), the reports page
# (Ctrl+R), the import page (the toolbar's Import button, when shown).
try_level() {
  local before after
  "$W" key "$D" ctrl+m; sleep 1
  shot "16-$1-menu"
  "$W" click "$D" 242 8; sleep 0.7; shot "16-$1-navmenu"; "$W" key "$D" Escape
  "$W" click "$D" 147 8; sleep 0.7; shot "16-$1-filemenu"; "$W" key "$D" Escape
  before="$(items "SELECT count(*) FROM items")"
  "$W" key "$D" ctrl+n; sleep 1
  "$W" click "$D" 385 171; "$W" type "$D" "New at $1"
  shot "16-$1-ctrl-n"
  "$W" click "$D" 348 597; sleep 1          # Update
  others | grep -q ' 201x72 ' && { shot "16-$1-ctrl-n-box"; "$W" key "$D" Return; sleep 0.5; }
  after="$(items "SELECT count(*) FROM items")"
  echo "$1: new item by Ctrl+N: $before -> $after rows"
  "$W" key "$D" ctrl+m; sleep 0.5
  "$W" key "$D" ctrl+period; sleep 1.5
  if others | grep -q ' 813x501 '; then echo "$1: settings window opens"; shot "16-$1-settings"; "$W" key "$D" Escape; sleep 1;
  else echo "$1: no settings window"; fi
  others | grep -q ' 813x501 ' && { "$W" click "$D" 875 481; sleep 1; }   # Cancel
  "$W" focus "$D" '^HalvexPro$'
  "$W" key "$D" ctrl+r; sleep 1.5
  shot "16-$1-ctrl-r"
  "$W" key "$D" ctrl+m; sleep 0.5
}

# A wrong password: the message, and the program ends.
login wrong
login Boss1x; try_level full
login REP4DM; try_level reportsadmin       # letter case ignored
login Ed1tor; try_level editing
login R3ports; try_level reports
login EdImp0rt; try_level editimport
login V1ewer; try_level readonly

# Read only: an edit typed into the item page and Update, Delete on the
# item list, a booking.
main_menu
"$W" click "$D" 215 224; sleep 0.7; "$W" click "$D" 268 234; sleep 1.5   # Items > Item List
shot 16-readonly-list
"$W" click "$D" 280 204; "$W" click "$D" 184 596; sleep 1               # 000002, Delete
shot 16-readonly-delete
others | grep -q ' 201x72 ' && { "$W" key "$D" Return; sleep 0.5; }
"$W" click "$D" 280 204 2; sleep 1.5                                     # opened by a double click
"$W" click "$D" 385 171; "$W" type "$D" " EDITED"
shot 16-readonly-edit
"$W" click "$D" 348 597; sleep 1                                        # Update
others | grep -q ' 201x72 ' && { shot 16-readonly-update-box; "$W" key "$D" Return; sleep 0.5; }
"$W" click "$D" 266 597; sleep 1                                        # Delete
shot 16-readonly-itemdelete
others | grep -q ' 201x72 ' && { "$W" key "$D" Return; sleep 0.5; }
items "SELECT itemfield0, itemfield1 FROM items"
book 000001 000001 readonly
logdb "SELECT itemid, userid, status FROM log"

# A password changed (Editing) and one cleared (Read Only: Backspace in its
# empty "unchanged" field).
login boss1x
passwords_page
shot 16-passwords-unchanged
level_field 2; "$W" type "$D" "Ed1tor2"
level_field 5; "$W" key "$D" BackSpace
shot 16-passwords-changed
settings_ok
where_kept "changed"
login Ed1tor                                # the old one: refused
login ""                                    # empty: the first level without a password, Read Only
login Ed1tor2; try_level editing2

# Without a credential store: the session bus out of reach. The level
# passwords cannot be read to check one, so the start shows why and ends
# once it is answered, before any prompt (a blank password no longer opens
# the first level).
login Boss1x DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
login "" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
grep -a 'credential store' "$D/program.log" | sort | uniq -c
where_kept "no store"

# Password access switched off: the next start asks nothing.
login Boss1x
passwords_page
"$W" click "$D" 418 196                     # Enable Password Access, off
shot 16-passwords-off
settings_ok
quit_program
sleep 2; "$W" start "$D"
"$W" wait "$D" 'Getting Started' 30 || { sleep 2; "$W" start "$D"; "$W" wait "$D" 'Getting Started' 30; }
shot 16-no-prompt
others
where_kept "off"
