# Journey 36: a new administrator sets the station up in the settings
# window (Preferences > General Preferences). From a fresh start, on each
# page: the loan period and loan options, the initial booking direction
# (chosen again as "OUT": with "IN" a book-in opens the loan and a book-out
# ends it, so the booking below would be a return),
# "Confirm When Booking" and the per-user limit (typed, then the page left
# for another before OK), the opening screen and auto-capitalise, the
# organisation's name and address, the transaction number's prefix and body
# (left with Tab, not Return), the e-mail reminders, the fine and the mail
# server, the default and POS printers and "Hide Print Dialog"; OK. The
# preferences file is read after each OK (lines "ok:"/"FAIL:"). Then OK
# with nothing changed (the file must not change), changes Cancelled
# (nothing kept, the window shows the stored values again), and the
# settings at work: a user typed in lower case (kept as typed), a booking
# (its due date from the loan period, its transaction number). Quit, start
# again: the opening screen and the stored values once more.
source "$(dirname "$0")/common.sh"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
prefs="$support/Preferences/HXEPrefs.prf"
pref() { grep -a -o "<!!!$1!!!>[^<]*" "$prefs" | sed 's/^<!!![^!]*!!!>//'; }
# The file's keys one a line, for a diff.
keys() { tr '<' '\n' <"$1"; }

settings_open() { "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5; }
settings_ok() { "$W" click "$D" 985 481; sleep 1.5; }
settings_cancel() { "$W" click "$D" 875 481; sleep 1.5; }
# The section buttons on the window's left, and the default page's tabs.
section() {
  case "$1" in
    default) "$W" click "$D" 315 73 ;; serials) "$W" click "$D" 315 186 ;;
    organisation) "$W" click "$D" 315 225 ;; email) "$W" click "$D" 315 339 ;;
  esac
  sleep 1
}
tab() {
  case "$1" in
    screens) "$W" click "$D" 632 69 ;; booking) "$W" click "$D" 688 69 ;;
    receipts) "$W" click "$D" 746 69 ;; extras) "$W" click "$D" 803 69 ;;
  esac
  sleep 0.5
}
retype() { "$W" click "$D" "$1" "$2"; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"; }
# Nothing but the main window may be left open.
no_dialog() { check "$1: windows left" "$("$W" wins "$D" | awk '$3 != "1280x1024" && $3 != "1023x619"' | wc -l)" 0; }

first_start

# --- Every page set as a new station's administrator sets it.
settings_open
shot 36-booking-default
retype 645 140 10                                   # Days Of Loan Period
"$W" click "$D" 710 170; sleep 0.7                  # Loan Options
shot 36-loan-options
"$W" click "$D" 640 150; sleep 0.4                  # "All Dates"
"$W" click "$D" 664 200; sleep 0.6                  # Initial Booking Direction
"$W" click "$D" 640 200; sleep 0.4                  # "OUT" kept ("IN" would make a book-out a return)
"$W" click "$D" 417 236                             # Confirm When Booking
shot 36-booking-set
tab screens
"$W" click "$D" 724 110; sleep 0.7                  # Opening Screen
shot 36-opening-list
"$W" click "$D" 680 200; sleep 0.5                  # "Item Register"
"$W" click "$D" 417 196                             # Auto Capitalise Fields off
shot 36-screens-set
tab receipts
"$W" click "$D" 694 200; sleep 0.7                  # Default Printer
shot 36-printer-list
"$W" click "$D" 580 399; sleep 0.5                  # "Office_Laser"
"$W" click "$D" 417 234                             # Hide Print Dialog
"$W" click "$D" 694 274; sleep 0.7                  # POS Printer
"$W" click "$D" 560 319; sleep 0.5                  # "hxpos"
shot 36-receipts-set
section organisation
"$W" click "$D" 652 136; "$W" type "$D" "Northfield Tool Library"
"$W" key "$D" Return; "$W" type "$D" "Unit 4"
"$W" key "$D" Return; "$W" key "$D" Return; "$W" type "$D" "Mill Lane"
"$W" key "$D" Return; "$W" type "$D" "Leeds"
shot 36-organisation-set
section serials
"$W" click "$D" 657 242; "$W" type "$D" "TX-"    # Next Transaction Number
retype 765 242 500; "$W" key "$D" Tab
shot 36-serials-set
section email
"$W" click "$D" 571 68; sleep 0.6; "$W" key "$D" Down Return   # Email Reminders On
retype 621 96 3                                     # Send Overdue notices every
retype 627 122 1.50; retype 729 122 2               # Fine, every
"$W" click "$D" 667 153; "$W" type "$D" "127.0.0.1:$(sed -n "s/^HX_SMTP_PLAIN_PORT=//p" "$D/env")"
"$W" click "$D" 667 256; "$W" type "$D" "desk@northfield.test"
"$W" click "$D" 667 282; "$W" type "$D" "office@northfield.test"
shot 36-email-set
# A value typed, then another page shown before OK.
section default; tab booking
retype 645 320 5                                    # Limit Number Items Per User To
section email
settings_ok
shot 36-after-ok
no_dialog "first OK"
check loanperiod "$(pref loanperiod)" 10
check loanoptions "$(pref loanoptions)" 0
check initialbooking "$(pref initialbooking)" OUT
check confirmbooking "$(pref confirmbooking)" True
check limititems "$(pref limititems)" 5
check openingscreen "$(pref openingscreen)" 4
check autocap "$(pref autocap)" False
check defaultprinter "$(pref defaultprinter)" Office_Laser
check hideprintdialog "$(pref hideprintdialog)" True
check posprinter "$(pref posprinter)" hxpos
check "organisation" "$(pref 'companyinfo(0)')|$(pref 'companyinfo(1)')|$(pref 'companyinfo(3)')|$(pref 'companyinfo(4)')" \
  "Northfield Tool Library|Unit 4|Mill Lane|Leeds"
check "transaction number" "$(pref dispnumpre)$(pref dispnumbody)" TX-500
check emailreminder "$(pref emailreminder)" 1
check emailOverNotice "$(pref emailOverNotice)" 3
check "fine" "$(pref fineamount) every $(pref fineperiod)" "1.50 every 2"
check emailFromAddr "$(pref emailFromAddr)" desk@northfield.test
check emailNotifCCAddr "$(pref emailNotifCCAddr)" office@northfield.test

# --- OK with nothing changed keeps the file as it was.
cp "$prefs" "$D/prefs-after-first-ok"
settings_open; shot 36-reopened; settings_ok
no_dialog "second OK"
check "second OK changes nothing" "$(diff <(keys "$D/prefs-after-first-ok") <(keys "$prefs") | wc -l)" 0

# --- Changes Cancelled: nothing kept, shown as stored at the next opening.
settings_open
retype 645 140 99
section organisation
retype 652 136 "Wrong Name"
settings_cancel
no_dialog "Cancel"
check "Cancel keeps nothing" "$(diff <(keys "$D/prefs-after-first-ok") <(keys "$prefs") | wc -l)" 0
settings_open; shot 36-after-cancel-booking
section organisation; shot 36-after-cancel-organisation
settings_cancel

# --- The settings at work.
add_records
check "user typed in lower case, auto-capitalise off" "$(users "SELECT userfield2 || ' ' || userfield3 FROM users WHERE userfield0 = '000001'")" "emile Prêt"
book 000001 000001 out
shot 36-booked
check "transaction number of the booking" "$(logdb "SELECT dispnum FROM log ORDER BY rowid DESC LIMIT 1")" TX-500
check "due date: 10 days, all dates" "$(logdb "SELECT seconds FROM curlist WHERE itemid = '000001'")" "$(date -d '+10 days' +%F)"

# --- Quit, start again: the opening screen, the values kept.
cp "$prefs" "$D/prefs-before-quit"
"$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+q; sleep 3
kill -0 "$(cat "$D/program.pid")" 2>/dev/null && { echo "FAIL: the program did not quit"; fail=1; kill "$(cat "$D/program.pid")"; sleep 1; }
# The program's first X connection sometimes fails under Xvfb: started
# again until its quick-start window shows.
for _ in 1 2 3; do
  "$W" start "$D"
  for _ in $(seq 1 100); do
    "$W" in "$D" xdotool search --onlyvisible --name 'Getting Started' >/dev/null 2>&1 && break 2
    kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break
    sleep 0.2
  done
done
"$W" wait "$D" 'Getting Started' 10
"$W" click "$D" 1022 582; sleep 1.5                 # Close
shot 36-restarted-opening-screen                    # the item list, not the menu
diff <(keys "$D/prefs-before-quit") <(keys "$prefs") | sed 's/^/restart changed: /'
check "after restart: loan period" "$(pref loanperiod)" 10
check "after restart: opening screen" "$(pref openingscreen)" 4
check "after restart: next transaction" "$(pref dispnumpre)$(pref dispnumbody)" TX-501
settings_open; shot 36-restarted-booking
tab screens; shot 36-restarted-screens
tab receipts; shot 36-restarted-receipts
section serials; shot 36-restarted-serials
section organisation; shot 36-restarted-organisation
section email; shot 36-restarted-email
settings_cancel
[ "$fail" = 0 ] && echo "journey 36: all checks passed" || echo "journey 36: some checks FAILED"
