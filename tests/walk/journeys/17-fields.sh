# Journey 17: the record words, field names, value lists and field types of
# a personality of the user's own, written in the personality editor
# (Preferences > General Preferences > Personalities > Create New), a book
# and a borrower saved with them, the program quit and started again, the
# words and captions on the pages, the record list, the booking page and a
# quick report, then the shipped personality chosen again and back.
source "$(dirname "$0")/common.sh"
pers="$support/Personalities/Library/English"
settings_personalities() {
  "$W" click "$D" 940 68; sleep 0.7; "$W" click "$D" 1027 78; sleep 1.5   # Preferences > General Preferences
  "$W" click "$D" 316 148; sleep 1                                        # Personalities
}
# The "Personality" button's list, the row at that height, then OK.
choose_personality() {
  settings_personalities
  "$W" click "$D" 470 201; sleep 0.8
  shot "17-personality-menu-$2"
  "$W" click "$D" 520 "$1"; sleep 2
  shot "17-personality-chosen-$2"
  "$W" click "$D" 984 481; sleep 2                                        # OK
}

first_start
settings_personalities
"$W" click "$D" 604 254; sleep 1.5                   # Create New
shot 17-editor
"$W" click "$D" 666 50;  "$W" key "$D" ctrl+a; "$W" type "$D" "Library"
"$W" click "$D" 666 111; "$W" key "$D" ctrl+a; "$W" type "$D" "Book"
"$W" click "$D" 666 145; "$W" key "$D" ctrl+a; "$W" type "$D" "Borrower"
"$W" click "$D" 666 180; "$W" key "$D" ctrl+a; "$W" type "$D" "Shelf"
"$W" key "$D" Tab; sleep 0.5
# The item fields: a caption longer than its box, a renamed one with a
# value list (one value longer than the box), a type changed twice.
"$W" click "$D" 517 333; sleep 0.5                   # Description
"$W" type "$D" "Title as printed on the spine and the cover page"; "$W" key "$D" Return
"$W" click "$D" 517 393; sleep 0.5                   # Manufacturer
"$W" type "$D" "Publisher"; "$W" key "$D" Return
"$W" click "$D" 692 393; sleep 1                     # its value list
"$W" type "$D" "Penguin"; "$W" key "$D" Return
"$W" type "$D" "Gallimard"; "$W" key "$D" Return
"$W" type "$D" "A publisher whose name is much longer than the value box on the details page can ever show"
shot 17-value-list
"$W" click "$D" 797 238; sleep 1                     # Ok
"$W" click "$D" 794 423; sleep 0.7; "$W" click "$D" 846 456; sleep 0.5   # Model: Numeric
"$W" click "$D" 794 393; sleep 0.7; "$W" click "$D" 855 447; sleep 0.5   # Publisher: Popup Only
shot 17-item-fields
# The borrower fields: the chooser's second row, then the surname renamed.
"$W" click "$D" 711 245; sleep 0.8; "$W" click "$D" 582 269; sleep 1
shot 17-borrower-fields
"$W" click "$D" 517 393; sleep 0.5
"$W" type "$D" "Family name"; "$W" key "$D" Return
# The shelf fields: the third row.
"$W" click "$D" 711 245; sleep 0.8; "$W" click "$D" 582 291; sleep 1
shot 17-shelf-fields
"$W" click "$D" 804 521; sleep 2                     # Create
shot 17-created
"$W" click "$D" 984 481; sleep 2                     # OK
shot 17-mainmenu-library
echo "--- the personality written"
cat -v "$pers/datanames.fil"; echo
cat -v "$pers/fieldnames.fil"; echo
cat -v "$pers/fieldtypes.fil"; echo
ls "$pers/DataList"; cat "$pers/DataList/datalist3"; echo

# A book through its page, without a restart: the types are in force.
main_menu
"$W" click "$D" 298 224; sleep 1                     # Books: New
shot 17-book-new
"$W" click "$D" 387 171
"$W" type "$D" "Les Miserables, tome premier"
"$W" click "$D" 387 211; sleep 0.8                   # Publisher: its list
shot 17-publisher-list
"$W" click "$D" 836 266; sleep 0.5                   # the long value
"$W" click "$D" 387 231; "$W" type "$D" "ab12.5c"    # Model, numbers only
shot 17-book-filled
"$W" click "$D" 348 597; sleep 1                     # Update
new_user "Ms" "ada" "Lovelace"
shot 17-borrower-saved
echo "--- stored"
items -line "SELECT itemfield0, itemfield1, itemfield3, itemfield4 FROM items WHERE itemfield0 <> '*****'"
users -line "SELECT userfield0, userfield1, userfield2, userfield3 FROM users WHERE userfield0 <> '*****'"

# Quit and start again.
main_menu
"$W" click "$D" 220 578; sleep 3                     # Quit
"$W" start "$D"
"$W" wait "$D" 'Getting Started' 30
"$W" click "$D" 1022 582; sleep 1
"$W" focus "$D" '^HalvexPro$'
shot 17-restart-menu
uid="$(users "SELECT userfield0 FROM users WHERE userfield0 <> '*****' LIMIT 1")"
iid="$(items "SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' LIMIT 1")"
# The book on its page through the find field, then the record list.
"$W" click "$D" 972 38; "$W" type "$D" "Miserables"; "$W" key "$D" Return; sleep 1.5
shot 17-find-list
"$W" click "$D" 319 69; sleep 0.8                    # Books menu
shot 17-books-menu
"$W" key "$D" Escape
book "$uid" "$iid" out
shot 17-booking
quick_report_fields
shot 17-quickreport-fields

# The shipped personality again, and back to the user's own.
main_menu
choose_personality 211 default
shot 17-mainmenu-default
main_menu
"$W" click "$D" 298 224; sleep 1
shot 17-item-page-default
choose_personality 232 library
shot 17-mainmenu-library-again
main_menu
"$W" click "$D" 298 224; sleep 1
shot 17-item-page-library-again
echo "--- after the switches"
cat -v "$pers/fieldnames.fil"; echo
items -line "SELECT itemfield0, itemfield1, itemfield3, itemfield4 FROM items WHERE itemfield0 <> '*****'"
