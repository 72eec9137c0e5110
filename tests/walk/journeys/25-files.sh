# Journey 25: the program when its files fail it. The support folder is
# moved onto a small tmpfs of its own (in a mount namespace of the
# journey's: the journey starts itself again under unshare -m, and the
# program, started from it, shares the mount) and the disk filled; then an
# item stored, an item booked out, a preference changed with OK, a layout
# saved in the editor, the item list exported, a backup, Quit. With the disk
# freed: are the earlier records whole, does the program start, is the
# preferences file whole, do the databases pass "PRAGMA integrity_check"?
# Then, each from a good copy of the folder: the folder mounted read-only
# (root ignores the file modes, a read-only mount it cannot), one database
# read-only, the preferences file read-only, a database cut to half, a
# database replaced by garbage, the preferences file empty and garbage, a
# layout cut short, and the program started twice on one folder. Each
# message is a screenshot; "LOST:", "SILENT:" and "SAYS:" lines mark what
# the journey saw.
if [ -z "${HX_WALK25_NS:-}" ]; then
  HX_WALK25_NS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/common.sh"
here="$(cd "$(dirname "$0")/.." && pwd)"
prefs="$support/Preferences/HXEPrefs.prf"
layout="$support/LabelTemplates/Desk tags"

running() { kill -0 "$(cat "$D/program.pid")" 2>/dev/null; }
# The visible windows other than the screen-sized one and the main window.
# (The settings window, 813 x 501, and the getting-started window, 906 x
# 599, are not messages: they are left to the steps.)
others() { "$W" wins "$D" | awk '$3 != "1280x1024" && $3 != "813x501" && $3 != "906x599" && !($2 == "128,0" && $NF == "HalvexPro" && NF == 4)'; }
settings_open() { "$W" wins "$D" | awk '$3 == "813x501"' | grep -q .; }
# Each window over the main window: a screenshot, its title, then Return
# (the default button) until none is left.
boxes() {
  local name="$1" n=0 w
  for _ in $(seq 1 "${2:-6}"); do
    w="$(others | tail -n 1 | awk '{print $1}')"
    if [ -z "$w" ]; then sleep 0.6; w="$(others | tail -n 1 | awk '{print $1}')"; [ -n "$w" ] || break; fi
    n=$((n + 1)); shot "$name-box$n"
    echo "  $name box $n: $(others | tail -n 1)"
    "$W" in "$D" xdotool windowraise "$w" windowfocus --sync "$w" 2>/dev/null
    "$W" key "$D" Return; sleep 0.8
  done
  [ "$n" != 0 ] || echo "  $name: no message"
}
# Waits (10 s at most) for the program to end.
gone() {
  for _ in $(seq 1 50); do running || { echo "  ended"; return 0; }; sleep 0.2; done
  echo "  STILL RUNNING after $1"; "$W" wins "$D"
}
quit() {
  "$W" focus "$D" '^HalvexPro$' 2>/dev/null; "$W" key "$D" ctrl+q; sleep 1.5
  boxes "$1-quit" 4
  gone "$1 quit"
  if running; then kill -9 "$(cat "$D/program.pid")"; sleep 1; echo "  KILLED after $1 quit"; fi
  return 0
}
# A start: what shows first is a screenshot; boxes answered; the
# getting-started window closed.
start() {
  local name="$1"
  "$W" start "$D"
  for _ in $(seq 1 60); do
    [ -n "$(others)" ] && break
    running || break
    sleep 0.25
  done
  sleep 1
  shot "$name-start"
  echo "--- start ($name): $(running && echo running || echo NOT RUNNING)"
  "$W" wins "$D" | sed 's/^/  win: /'
  for _ in 1 2 3 4; do
    if "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1; then
      "$W" click "$D" 1022 582; sleep 1
    elif "$W" in "$D" xdotool search --onlyvisible --name 'Set Up|Setup|Welcome' >/dev/null 2>&1; then
      shot "$name-setup"; echo "  SAYS: the set-up window again"
      "$W" click "$D" 490 364; sleep 1.5
    elif [ -n "$(others)" ]; then
      boxes "$name-start" 1
    else
      break
    fi
  done
  shot "$name-started"
  "$W" focus "$D" '^HalvexPro$' 2>/dev/null || echo "  NO MAIN WINDOW ($name)"
}
general_prefs() { "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5; }
loan_period() { grep -a -o '!!!loanperiod!!!>[0-9]*<' "$prefs" | head -n 1; }
set_loan_period() {
  main_menu; general_prefs
  "$W" click "$D" 645 140 2; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"
  "$W" click "$D" 985 481; sleep 1.5              # OK
  boxes "$2-prefs" 3
  if settings_open; then
    shot "$2-prefs-still-open"; echo "  the settings window stays open after OK: Cancel"
    "$W" click "$D" 876 481; sleep 1
  fi
}
find_items() { "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+g; sleep 0.3; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1; }
export_list() {
  find_items "$1"
  "$W" click "$D" 352 597; sleep 0.7
  "$W" click "$D" 473 607; sleep 1               # Export File > CSV
  "$W" click "$D" 828 383; sleep 1.5             # the field chooser's OK
  shot "$3-export-save"
  "$W" in "$D" xdotool windowfocus --sync "$(others | tail -n 1 | awk '{print $1}')" 2>/dev/null
  "$W" key "$D" ctrl+a; "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 1.5
}
backup_now() { "$W" click "$D" 147 8; sleep 0.5; "$W" click "$D" 232 139; sleep 2; }
# Reports/Labels > Show Label Screen, Choose Layout, "Desk tags" (the
# second layout of the group Main), Open, then Design.
open_layout() {
  main_menu
  "$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1.5   # Show Label Screen
  "$W" click "$D" 225 155; sleep 1.5
  shot "$1-library"
  "$W" click "$D" 692 133; sleep 0.5; "$W" click "$D" 886 321; sleep 1.5
  shot "$1-opened"
  boxes "$1-open" 2
  "$W" click "$D" 229 214; sleep 1                  # Design
}
integrity() {
  local db
  for db in "$support"/*.hdb; do
    echo "  $(basename "$db"): $(sqlite3 -readonly "$db" 'PRAGMA integrity_check' 2>&1 | head -n 3 | paste -sd' ')"
  done
}
item_rows() { items -separator ' | ' "SELECT itemfield0, itemfield1, itemfield4, itemfield7 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0" 2>&1; }
state() {
  echo "--- $1"
  item_rows | sed 's/^/  item: /'
  logdb -separator ' | ' "SELECT itemid, userid, status FROM log" 2>&1 | sed 's/^/  log: /'
  echo "  prefs: $(stat -c %s "$prefs" 2>&1) bytes, $(loan_period)"
}
# An item stored through its page, then whether the table has it.
store_item() {
  new_item "$1"
  sleep 0.5
  boxes "$2-store" 3
  if [ -n "$(items "SELECT itemfield0 FROM items WHERE itemfield1 = '$1'" 2>/dev/null)" ]; then
    echo "  stored: $1"
  else
    echo "  not stored: $1"
  fi
  shot "$2-stored"
}

# === Records on the normal disk.
first_start
add_records                                     # 000001 drill, user 000001, L01
new_item "Laser level" "LX-2"                   # 000002
new_item "Step ladder" "SL-5"                   # 000003
new_user "Mr" "paul" "Dubois"                   # 000002
book 000001 000001 out0
# A label layout, made by the wizard, saved.
main_menu
"$W" click "$D" 298 389; sleep 1.5              # Reports/Labels: New
"$W" focus "$D" 'Create A Label'
"$W" type "$D" "Desk tags"
"$W" click "$D" 350 217; sleep 0.5; "$W" click "$D" 939 452; sleep 1
"$W" click "$D" 814 219; "$W" click "$D" 939 452; sleep 1
"$W" click "$D" 402 235; "$W" click "$D" 939 452; sleep 1
"$W" click "$D" 389 204; "$W" click "$D" 912 401
"$W" click "$D" 939 452; sleep 2.5
shot 25-layout-new
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+s; sleep 1; "$W" click "$D" 813 130; sleep 1
ls -l "$support/LabelTemplates" | grep -i desk
quit 25-before
state "before the disk is full"
mkdir -p "$D/good"; cp -a "$support/." "$D/good/"
md5_layout="$(md5sum <"$layout")"

# === The full disk.
used_kb="$(du -sk "$support" | cut -f1)"
mount -t tmpfs -o size=$(( used_kb + 2048 ))k hxfull "$support" || { echo "no tmpfs: $?"; exit 1; }
cp -a "$D/good/." "$support/"
df -k "$support" | tail -n 1
start 25-full
dd if=/dev/zero of="$support/.fill" bs=4k 2>/dev/null; sync
df -k "$support" | tail -n 1
book_on_page_full() {
  "$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 78; sleep 1
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a; "$W" type "$D" 000001; "$W" key "$D" Return; sleep 0.5
  "$W" key "$D" ctrl+a; "$W" type "$D" 000002; "$W" key "$D" Return; sleep 0.8
  shot 25-full-booking
  "$W" key "$D" Return; sleep 1
  shot 25-full-booked
  boxes 25-full-book 3
}
book_on_page_full
echo "  log after the booking: $(logdb "SELECT count(*) FROM log WHERE itemid = '000002'" 2>&1)"
set_loan_period 45 25-full
echo "  prefs after OK: $(stat -c %s "$prefs") bytes, $(loan_period)"
# The layout: a text added in the editor, Control-S, Yes.
open_layout 25-full
"$W" click "$D" 588 120; sleep 0.7; "$W" click "$D" 669 152; sleep 1   # Text: New Item In Body
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+s; sleep 1
shot 25-full-save-question
"$W" click "$D" 813 130; sleep 1.5
shot 25-full-saved
boxes 25-full-save 3
# The editor keeps the change it could not write: leaving it asks again
# ("Save Changes?"), answered No.
main_menu; shot 25-full-leave-editor
[ -z "$(others)" ] || { "$W" click "$D" 721 130; sleep 1; }
shot 25-full-left-editor
echo "  layout: $(stat -c %s "$layout") bytes, $([ "$(md5sum <"$layout")" = "$md5_layout" ] && echo unchanged || echo changed)"
ls -la "$support/LabelTemplates" | grep -iv '^total'
export_list "l" "$support/items.csv" 25-full
boxes 25-full-export 3
echo "  export: $(stat -c %s "$support/items.csv" 2>&1)"
backup_now
shot 25-full-backup
boxes 25-full-backup 3
ls -l "$support/Backups" 2>&1 | sed 's/^/  /'
store_item "Full disk tape" 25-full
quit 25-full
rm -f "$support/.fill"
df -k "$support" | tail -n 1
state "after the full disk, freed"
integrity
ls -la "$support" "$support/Preferences" | sed 's/^/  /'
start 25-freed
state "after the start on the freed disk"
quit 25-freed
umount "$support"

restore() { rm -rf "$support"; mkdir -p "$support"; cp -a "$D/good/." "$support/"; }

# === The support folder read-only (a read-only mount: root passes any mode).
restore
mount --bind "$support" "$support" && mount -o remount,bind,ro "$support"
start 25-rofolder
set_loan_period 46 25-rofolder
echo "  prefs: $(loan_period)"
store_item "Read-only tape" 25-rofolder
quit 25-rofolder
umount "$support"
state "after the read-only folder"

# === One database read-only.
restore
mount --bind "$support/halvxitems.hdb" "$support/halvxitems.hdb" && mount -o remount,bind,ro "$support/halvxitems.hdb"
start 25-rodb
store_item "Read-only db tape" 25-rodb
quit 25-rodb
umount "$support/halvxitems.hdb"
state "after the read-only items database"

# === The preferences file read-only.
restore
mount --bind "$prefs" "$prefs" && mount -o remount,bind,ro "$prefs"
start 25-roprefs
set_loan_period 47 25-roprefs
echo "  prefs: $(loan_period)"
quit 25-roprefs
umount "$prefs"
state "after the read-only preferences file"

# === A database cut to half, and one replaced by garbage.
restore
size="$(stat -c %s "$support/halvxitems.hdb")"
truncate -s $(( size / 2 )) "$support/halvxitems.hdb"
start 25-halfdb
store_item "Half db tape" 25-halfdb
find_items "l"; shot 25-halfdb-found; boxes 25-halfdb-find 2
quit 25-halfdb
state "after the items database cut to half"
integrity

restore
head -c 40000 /dev/urandom >"$support/halvxlog.hdb"
start 25-garbagedb
book_on_page_full
shot 25-garbagedb-booked
quit 25-garbagedb
ls -l "$support"/halvxlog* | sed 's/^/  /'
state "after the log database replaced by garbage"

# === The preferences file empty, then garbage.
restore
: >"$prefs"
start 25-emptyprefs
echo "  prefs at start: $(stat -c %s "$prefs") bytes, $(loan_period)"
store_item "Empty prefs tape" 25-emptyprefs
quit 25-emptyprefs
state "after the empty preferences file"

restore
head -c 3000 /dev/urandom >"$prefs"
start 25-garbageprefs
echo "  prefs at start: $(stat -c %s "$prefs") bytes, $(loan_period)"
quit 25-garbageprefs
state "after the garbage preferences file"

# === A layout cut short.
restore
size="$(stat -c %s "$layout")"
truncate -s $(( size / 2 )) "$layout"
start 25-halflayout
open_layout 25-halflayout
shot 25-halflayout-design
quit 25-halflayout
echo "  layout: $(stat -c %s "$layout") bytes (cut to $(( size / 2 )))"

# === Two starts on one folder.
restore
start 25-twice
"$W" in "$D" bash -c 'cd "$HOME" || exit 1; nohup "$HX_WALK_BIN" >>"$HX_WALK_DIR/program2.log" 2>&1 </dev/null & echo $! >"$HX_WALK_DIR/program2.pid"' </dev/null >/dev/null 2>&1
sleep 4
shot 25-twice-second
"$W" wins "$D" | sed 's/^/  win: /'
echo "  second: $(kill -0 "$(cat "$D/program2.pid")" 2>/dev/null && echo running || echo ended)"
cat "$D/program2.log" | grep -v lpoptions | tail -5
boxes 25-twice 3
kill -0 "$(cat "$D/program2.pid")" 2>/dev/null && kill "$(cat "$D/program2.pid")"
quit 25-twice
grep -v '^lpoptions' "$D/program.log" | grep -iv 'thermal printer backend\|XDG_RUNTIME' | tail -40 || true
