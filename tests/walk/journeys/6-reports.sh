# Journey 6: Items > "Create new Popular List", and the quick report of
# Layout Options > "Create or Edit QuickReport/Label", printed.
source "$(dirname "$0")/common.sh"
first_start
add_records
"$W" click "$D" 319 68; sleep 0.7; "$W" click "$D" 418 148; sleep 1.5   # Items > Create new Popular List
"$W" click "$D" 395 135; "$W" click "$D" 628 136; "$W" click "$D" 395 135; "$W" click "$D" 628 136
shot 06-popular-columns
"$W" click "$D" 778 458; sleep 0.5          # Cancel (its OK does nothing)
quick_report_fields
"$W" click "$D" 961 549; sleep 1; "$W" click "$D" 961 547; sleep 1
"$W" click "$D" 527 248; "$W" type "$D" "Tools out"
"$W" click "$D" 961 547; sleep 2            # Create
tr '\r' '\n' <"$support/LabelTemplates/Tools out" | head -3
