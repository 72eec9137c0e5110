# Journey 9: Booking Mode "Despatch Sales Manager", the receipt printer
# hxpos on the Receipts tab, a sale and a refund at the till, the receipts
# read back from the raw queue.
source "$(dirname "$0")/common.sh"
first_start
add_records                                 # the customer 000001
items "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield29) VALUES ('T100', 'Hammer', 'IN', '1')"
booking_mode 8
"$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5
"$W" click "$D" 746 70; sleep 0.8; "$W" click "$D" 695 274; sleep 0.7; "$W" click "$D" 560 319; sleep 0.4   # POS Printer hxpos
"$W" click "$D" 985 480; sleep 1
till() { "$W" in "$D" xdotool windowraise "$1" windowfocus --sync "$1"; }
# One transaction on the till: the customer, the product, its price, then
# the tender in the payment window (card, cash) and Return.
transaction() {
  "$W" click "$D" 266 64; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 1
  "$W" type "$D" T100; "$W" key "$D" Return; sleep 1
  "$W" click "$D" 1070 134; "$W" key "$D" ctrl+a; "$W" type "$D" 12.50; "$W" click "$D" 1055 423; sleep 1
  shot "09-$4-line"
  "$W" click "$D" 826 634; sleep 1.5          # Finish Transaction / Finish Refund
  local pay
  pay="$("$W" wins "$D" | awk '$2=="400,140"{print $1}')"
  [ -n "$pay" ] || { echo "no payment window"; return 1; }
  till "$pay"
  "$W" click "$D" 707 296; "$W" key "$D" ctrl+a; "$W" type "$D" "$2"
  "$W" click "$D" 707 337; "$W" key "$D" ctrl+a; "$W" type "$D" "$3"
  shot "09-$4-tender"
  "$W" key "$D" Return; sleep 2
}
"$W" click "$D" 600 68; sleep 0.7; "$W" click "$D" 700 78; sleep 2   # Book Items Out to Users: the till
shot 09-till
"$W" click "$D" 743 143; sleep 1            # no operator, OK
sales="$("$W" wins "$D" | awk '/Mercatto/{print $1}')"
till "$sales"
transaction 000001 5.00 10.00 sale
till "$sales"
"$W" click "$D" 1054 634; sleep 1.5         # Refund
transaction 000001 0.00 15.00 refund
"$W" jobs "$D"
for f in "$D"/services/cups/jobs/8/*; do cat -v "$f"; echo; done
logdb -line "SELECT * FROM transdata" | grep -v '= $'
