# Journey 47: the server stops answering while a station shows a record.
# The first start onto the walk's MariaDB server, an item stored; then the
# server is stopped (it keeps its connections but answers nothing) and the
# user leaves the item's page for the main menu, having changed nothing: the
# page goes at once. Then a new item, stored, a box typed into, the server
# stopped for longer than the connection's 30 s wait: leaving says the
# record could not be stored and keeps the page with the edit; once the
# server answers again, leaving stores it.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/stations.sh"

# -- Station 1 on the server.
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" click "$D" 490 399; sleep 1
kind 1
logon "$host" "$user" "$pass"
answer_messages 47-logon 2
to_the_end 47-station1
station1="$(win_of_size 1023x619)"
raise "$station1"
new_item "Cordless drill" "DHP482"
shot 47-item-stored
echo "items: $(my 'SELECT itemfield1, itemfield3 FROM halvxitems.items WHERE itemfield0<>"*****"' | paste -sd' ')"
server="$(cat "$D/services/mariadb/pid")"
# 1. the server away, nothing edited: leave the page
kill -STOP "$server"
t0=$(date +%s)
main_menu; sleep 2
shot 47-away-noedit-left

answer_messages 47-away-noedit 2
echo "no-edit leave took $(( $(date +%s) - t0 )) s"
shot 47-away-noedit-after
kill -CONT "$server"; sleep 2
answer_messages 47-back-noedit 3
shot 47-back-noedit
# 2. an edit, then the server away: leave the page
new_item "Hammer"
shot 47-hammer
"$W" click "$D" 387 231; "$W" type "$D" "X1"
kill -STOP "$server"
t0=$(date +%s)
main_menu; sleep 35
shot 47-away-edit-left
answer_messages 47-away-edit 2
echo "edited leave took $(( $(date +%s) - t0 )) s"
shot 47-away-edit-after
kill -CONT "$server"; sleep 3
answer_messages 47-back-edit 3
shot 47-back-edit
main_menu; sleep 2
answer_messages 47-leave-again 2
shot 47-left-again
echo "items: $(my 'SELECT itemfield1, itemfield3 FROM halvxitems.items WHERE itemfield0<>"*****"' | paste -sd' ')"
raise "$station1"; "$W" key "$D" ctrl+q; sleep 2
