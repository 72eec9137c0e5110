# Journey 6: Items > "Create new Popular List", and the quick report of
# Layout Options > "Create or Edit QuickReport/Label", printed.
source "$(dirname "$0")/common.sh"
first_start
add_records
"$W" click "$D" 319 68; sleep 0.7; "$W" click "$D" 418 148; sleep 1.5   # Items > Create new Popular List
"$W" click "$D" 395 135; "$W" click "$D" 628 136; "$W" click "$D" 395 135; "$W" click "$D" 628 136
shot 06-popular-columns
"$W" click "$D" 778 458; sleep 0.5          # Cancel (its OK does nothing)
main_menu
"$W" click "$D" 215 389; sleep 0.7; "$W" click "$D" 302 400; sleep 1   # Reports/Labels > Show Label Screen
"$W" click "$D" 385 155; sleep 0.7; "$W" click "$D" 480 258; sleep 1.5  # Layout Options > QuickReport
"$W" click "$D" 961 547; sleep 1            # Items, Next
"$W" click "$D" 702 223; "$W" click "$D" 824 226   # Asset Number >>
"$W" click "$D" 695 223; "$W" click "$D" 824 226   # Description >>
"$W" click "$D" 961 549; sleep 1; "$W" click "$D" 961 547; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "Tools out"
"$W" click "$D" 961 547; sleep 2            # Create
tr '\r' '\n' <"$support/LabelTemplates/Tools out" | head -3
