# Journey 8: an ODBC layout through the new-label wizard, over a table of
# the test run's SQLite ODBC source.
source "$(dirname "$0")/common.sh"
first_start
"$W" in "$D" bash -c 'sqlite3 "$HX_ODBC_FILE" "CREATE TABLE spares(code TEXT, name TEXT); INSERT INTO spares VALUES (\"P-1\", \"Pièce à café\"), (\"P-2\", \"Écrou\");"'
main_menu
"$W" click "$D" 298 389; sleep 1.5
"$W" focus "$D" 'Create A Label'; "$W" type "$D" "Spares odbc"
"$W" click "$D" 939 452; sleep 1; "$W" click "$D" 532 219; "$W" click "$D" 939 452; sleep 1.5   # ODBC Database
"$W" click "$D" 939 452; sleep 2            # Create: the source is asked for once
shot 08-source
"$W" click "$D" 707 231; sleep 1.5          # Connect
"$W" click "$D" 729 271; sleep 0.5; "$W" click "$D" 729 271; sleep 0.3   # the table
"$W" click "$D" 873 325; sleep 2            # OK
shot 08-editor
head -c 200 "$support/LabelTemplates/Spares odbc"; echo
"$W" key "$D" ctrl+q; sleep 2
grep -i odbc "$D/program.log" || echo "no ODBC messages at quit"
