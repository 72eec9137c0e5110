# Journey 7: Import > Import Items, a CSV file from the home folder, one
# "-Blank Line-" dragged up so the third column goes to Manufacturer, ">>"
# and "<<" between the lines, Next, Import.
source "$(dirname "$0")/common.sh"
first_start
printf 'T100,Hammer,Tool\r\nT101,Saw,Tool\r\nT102,Ladder,Furniture\r\n' >"$D/home/tools.csv"
main_menu
"$W" click "$D" 220 465; sleep 0.8; "$W" click "$D" 285 476; sleep 1.5
"$W" click "$D" 410 346; sleep 1.5; shot 07-file-window   # opens in the home folder
"$W" type "$D" "tools.csv"; "$W" key "$D" Return; sleep 1
"$W" click "$D" 1050 591; sleep 1.5
"$W" in "$D" xdotool mousemove 874 307 mousedown 1 sleep 0.2 mousemove 874 290 sleep 0.1 mousemove 874 272 sleep 0.1 mousemove 874 268 sleep 0.2 mouseup 1
sleep 0.5; shot 07-dragged
"$W" click "$D" 530 183; sleep 0.5; shot 07-line2
"$W" click "$D" 422 183; sleep 0.5; shot 07-line1
"$W" click "$D" 1050 591; sleep 1.5; "$W" click "$D" 1050 591; sleep 2.5
items "SELECT itemfield0, itemfield1, itemfield2, itemfield3 FROM items"
