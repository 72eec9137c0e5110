# Journey 10: a reservation, a book-out to another user refused for it,
# the holder's book-out with a due date typed in the past, the fine and the
# mail server set in the settings window, Send Now and the reminder mail
# caught by the walk's SMTP server, the late return, and a move of the item
# to a location.
source "$(dirname "$0")/common.sh"
first_start
add_records                                 # item 000001, user 000001, location L01

# A second user, with an e-mail address, through the user page.
main_menu
"$W" click "$D" 298 254; sleep 1            # Users: New
"$W" click "$D" 387 171
"$W" type "$D" "Mr"; "$W" key "$D" Return
"$W" type "$D" "paul"; "$W" key "$D" Return
"$W" type "$D" "Dubois"
"$W" click "$D" 387 471                     # Email
"$W" type "$D" "paul@reader.test"
"$W" click "$D" 266 597; sleep 1            # Update
users "SELECT userfield0, userfield1, userfield2, userfield3, userfield19 FROM users"

# The settings window's Email Settings: a fine of 0.50 a day, the walk's
# plain SMTP port, a sender.
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 315 339; sleep 1            # Email Settings
"$W" click "$D" 627 122; "$W" key "$D" ctrl+a; "$W" type "$D" "0.50"
"$W" click "$D" 729 122; "$W" key "$D" ctrl+a; "$W" type "$D" "1"
"$W" click "$D" 667 153; "$W" type "$D" "127.0.0.1:$(sed -n "s/^HX_SMTP_PLAIN_PORT=//p" "$D/env")"
"$W" click "$D" 667 256; "$W" type "$D" "desk@halvex.test"
shot 10-email-settings
"$W" click "$D" 985 481; sleep 1.5          # OK

# The one message box over the main window, answered with Return.
answer() {
  local w
  w="$("$W" wins "$D" | awk '$4=="HalvexPro" && $2!="128,0"{print $1}' | tail -n 1)"
  [ -n "$w" ] || { echo "no box to answer"; return 0; }
  "$W" in "$D" xdotool windowfocus --sync "$w" key Return; sleep 0.6
}

# Reserve the drill for user 000001.
bookmenu 172                                # Reserve Items for Users
shot 10-reserve-page
ids 000001 000001
shot 10-reserved
logdb "SELECT itemid, userid, username, usernamef, status FROM reservelist"

# Book it out to user 000002: the page refuses.
bookmenu 78                                 # Book Items In/Out to Users
ids 000002 000001
shot 10-bookout-other                       # the instructions of this page, not the reservation's
"$W" key "$D" Return; sleep 1
shot 10-bookout-refused
answer

# Book it out to its holder, due back on a day already past.
ids 000001 000001
"$W" key "$D" ctrl+a; "$W" type "$D" "20 Dec 2026"
shot 10-bookout-late-typed
"$W" key "$D" Return; sleep 1
shot 10-bookout-late
logdb "SELECT itemid, userid, status, seconds FROM curlist"
logdb "SELECT count(*) FROM reservelist"

# A second late loan, to the user with an address.
main_menu
"$W" click "$D" 298 224; sleep 1            # Items: New
"$W" click "$D" 385 171; "$W" type "$D" "Laser level"
"$W" click "$D" 348 597; sleep 1            # Update
bookmenu 78
ids 000002 000002
"$W" key "$D" ctrl+a; "$W" type "$D" "01 Dec 2026"; "$W" key "$D" Return; sleep 1
shot 10-bookout-late-2
logdb "SELECT itemid, userid, status, seconds FROM curlist"

# Send Now, Yes: one reminder per user; 000001 has no address.
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 315 339; sleep 1
"$W" click "$D" 968 69; sleep 1.5           # Send Now
shot 10-send-question
"$W" click "$D" 813 130; sleep 3            # Yes
shot 10-sent
answer
ls "$D/services/smtp/mail"
for f in "$D"/services/smtp/mail/*; do [ -f "$f" ] && python3 -c 'import json,sys; m=json.load(open(sys.argv[1])); print(json.dumps(m, indent=1, ensure_ascii=False)[:1500])' "$f"; done

# The late return of the drill.
bookmenu 78
ids 000001 000001
shot 10-bookin-late
answer
logdb "SELECT itemid, userid, status, seconds FROM log"
items "SELECT itemfield0, itemfield7, itemfield9 FROM items"

# Move the drill to location L01.
bookmenu 102                                # Set An Items Location
shot 10-location-page
ids L01 000001
shot 10-location-set
items "SELECT itemfield0, itemfield35 FROM items"
logdb "SELECT itemid, locid, username FROM loclist"
