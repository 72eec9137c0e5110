# Journey 3: book out and in, and again after Booking Mode went to
# "Despatch Sales Manager" and back (in two openings of the settings
# window: "Book Multiples Of The Same Item" stays as saved, so the page asks
# for a quantity from then on).
source "$(dirname "$0")/common.sh"
first_start
add_records
book 000001 000001 out
booking_mode 8
booking_mode 0
grep -a -o '<!!!batchmode!!!>[^<]*\|<!!!bookingmode!!!>[^<]*' "$support/Preferences/HXEPrefs.prf"
book_on_page 000001 000001 in
book_on_page 000001 000001 out-again
logdb "SELECT date, time, itemid, userid, status, units FROM log"
items "SELECT itemfield0, itemfield7, itemfield29 FROM items"
