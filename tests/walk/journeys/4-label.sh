# Journey 4: a label designed in the editor (text, its size box, duplicate
# and move, Quit with the edits unsaved), previewed and printed on the
# Letter queue the print dialog starts on, and to a PDF file.
source "$(dirname "$0")/common.sh"
first_start
add_records
main_menu
"$W" click "$D" 298 389; sleep 1.5        # Reports/Labels: New, the new-layout wizard
"$W" focus "$D" 'Create A Label'
"$W" type "$D" "Tool tags"                 # A4 21 per sheet is chosen
"$W" click "$D" 939 452; sleep 1           # Next
"$W" click "$D" 814 219                    # Built In Database
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 402 235                    # Items
"$W" click "$D" 939 452; sleep 1
"$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field chosen and removed
"$W" click "$D" 939 452; sleep 2           # Create
"$W" click "$D" 588 120; sleep 0.7         # the text tool
"$W" click "$D" 669 152; sleep 1           # New Item In Body
"$W" click "$D" 303 376; "$W" key "$D" ctrl+a
"$W" type "$D" '"Prêt à emile"'
"$W" click "$D" 293 509; "$W" key "$D" ctrl+a   # the size box
"$W" type "$D" "10"; "$W" key "$D" Return; sleep 0.5
shot 04-size
"$W" click "$D" 977 120; sleep 0.5         # Duplicate
"$W" in "$D" xdotool mousemove 700 345 mousedown 1 sleep 0.2 mousemove 700 400 sleep 0.1 mousemove 700 460 sleep 0.2 mouseup 1
sleep 0.5
shot 04-moved
layout="$support/LabelTemplates/Tool tags"
before="$(md5sum <"$layout")"
"$W" key "$D" ctrl+q; sleep 1
shot 04-quit-asks
"$W" click "$D" 629 130; sleep 0.5         # Cancel: the program stays
[ "$before" = "$(md5sum <"$layout")" ] && echo "layout unchanged after Cancel"
"$W" click "$D" 380 214; sleep 1           # Preview asks to save
"$W" click "$D" 813 130; sleep 1.5         # Yes
tr '\r' '\n' <"$layout"
"$W" click "$D" 229 214; sleep 1; "$W" click "$D" 380 214; sleep 1
"$W" wins "$D"                              # no question this time
"$W" click "$D" 383 183; sleep 2           # Print: Select Items To Print
shot 04-records-to-print
# The records window by where it stands: its first row, Print Selected.
geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
x="${geo%,*}"; y="${geo#*,}"
"$W" click "$D" $((x + 60)) $((y + 158)); "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2
shot 04-print-dialog                        # starts on hxletter, Letter paper
"$W" click "$D" 661 337; sleep 4
"$W" jobs "$D"
for f in "$D"/services/cups/jobs/7/*; do pdfinfo "$f" | grep 'Page size'; pdftotext -layout "$f" - | head -5; done
