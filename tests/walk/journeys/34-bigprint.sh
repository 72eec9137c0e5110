# Journey 34: the waits of a page print of many chosen rows. A sheet of
# eight labels a page ("Sheet A4", as journey 26 makes it) printed with
# 30, 300 and 3,000 items in the table: the layout opened through the
# library, the selection window (File > Print, Ctrl+P, then the editor's
# own Print button), Ctrl+A, Print Selected, the print dialog, the job
# typed onto hxletter and Print. Each step is timed from the click to what
# the user then sees: the selection window, the print dialog, the job's
# bytes on the queue (pdfinfo and pdftotext check them whole); screenshots
# while the user waits show whether the window is drawn.
#
# The times include the walk's own polling (each look at the windows runs
# xdotool in the namespace, some 0.2 s). To see where the program's time
# goes, attach `perf record -g -p PID` (the program is the child of the
# process in $D/program.pid) between two steps.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
fail=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 ($2)"; else echo "FAIL: $1: got '$2', want '$3'"; fail=1; fi; }
LETTER=7                                       # hxletter's job folder
njobs() { ls "$D/services/cups/jobs/$LETTER" 2>/dev/null | wc -l; }
lastjob() { ls -t "$D/services/cups/jobs/$LETTER"/* 2>/dev/null | head -n 1; }
page_job() {
  local f; f="$(lastjob)"
  echo "$(pdfinfo "$f" | sed -n 's/^Pages: *//p') pages, $(pdftotext "$f" - | grep -o 'HX[0-9]*' | sort -u | wc -l) asset numbers"
}
now() { date +%s.%N; }
took() { awk -v a="$1" -v b="$(now)" 'BEGIN{printf "%.2f", b-a}'; }
# The windows over the main one, by position and title.
over() { "$W" wins "$D" | awk '$3 != "1023x619" && $3 != "1280x1024" {$1=""; print}'; }

# The new-label wizard as journey 26 has it: an A4 stock of eight a sheet,
# the built-in items table, no print-time field; a text of the Asset Number.
wizard() {
  main_menu
  "$W" click "$D" 298 389; sleep 1.5        # Reports/Labels: New
  "$W" focus "$D" 'Create A Label'
  "$W" type "$D" "Sheet A4"
  "$W" click "$D" 350 217; sleep 0.5        # the A4 stock
  "$W" click "$D" 939 452; sleep 1          # Next
  "$W" click "$D" 814 219                   # Built In Database
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 402 235                   # Items
  "$W" click "$D" 939 452; sleep 1
  "$W" click "$D" 389 204; "$W" click "$D" 912 401   # the print-time field removed
  "$W" click "$D" 939 452; sleep 2          # Create
  "$W" click "$D" 588 120; sleep 0.7
  "$W" click "$D" 669 152; sleep 1
  "$W" click "$D" 303 283; sleep 0.3        # Data Source
  "$W" click "$D" 347 344; sleep 0.5
  "$W" click "$D" 408 376; sleep 0.7        # Database Field
  "$W" click "$D" 411 283; sleep 0.3        # Arrange
  "$W" click "$D" 244 320; "$W" key "$D" ctrl+a; "$W" type "$D" 5; "$W" key "$D" Return
  "$W" click "$D" 321 320; "$W" key "$D" ctrl+a; "$W" type "$D" 20; "$W" key "$D" Return
  sleep 0.3
  "$W" click "$D" 380 214; sleep 1          # Preview asks to save
  "$W" click "$D" 813 130; sleep 1.5        # Yes
  "$W" click "$D" 229 214; sleep 1          # back to Design
}

# One timed print of every row: how the selection window is asked for
# ("menu" or "button"), the rows the table holds.
measure() {
  local how="$1" n="$2" before geo x y t; before=$(njobs)
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 225 155; sleep 1.5         # Choose Layout
  "$W" click "$D" 777 71; "$W" key "$D" ctrl+a; "$W" type "$D" "Sheet A4"; "$W" key "$D" Return; sleep 0.7
  "$W" click "$D" 700 102
  t=$(now)
  "$W" click "$D" 886 321                    # Open
  if [ "$how" = menu ]; then "$W" focus "$D" '^HalvexPro$'; "$W" key "$D" ctrl+p; else "$W" click "$D" 383 183; fi
  geo=""
  for _ in $(seq 1 300); do
    geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" && $3 != "1280x1024" {print $2; exit}')"
    [ -n "$geo" ] && break
  done
  [ -n "$geo" ] || { echo "FAIL: $n $how: no selection window"; fail=1; return; }
  local open; open=$(took "$t")
  x="${geo%,*}"; y="${geo#*,}"
  "$W" click "$D" $((x + 60)) $((y + 158)); "$W" key "$D" ctrl+a; sleep 0.3
  shot "34-records-$how-$n"
  t=$(now)
  "$W" click "$D" $((x + 663)) $((y + 439))  # Print Selected
  "$W" wait "$D" '^Print$' 60 || { echo "FAIL: $n $how: no print dialog"; fail=1; return; }
  echo "$n rows, $how: Open to the selection window $open s, Print Selected to the print dialog $(took "$t") s"
  "$W" focus "$D" '^Print$'
  geo="$("$W" wins "$D" | awk '$NF == "Print" {print $2; exit}')"; x="${geo%,*}"; y="${geo#*,}"
  "$W" click "$D" $((x + 59)) $((y + 160)); sleep 0.8         # Options >>
  "$W" click "$D" $((x + 210)) $((y + 50)); sleep 0.5         # Name
  "$W" type "$D" hxletter; "$W" key "$D" Return; sleep 0.5
  shot "34-print-$how-$n"
  t=$(now)
  "$W" click "$D" $((x + 301)) $((y + 328))                   # Print
  ( for i in 1 2 3; do sleep 0.8; "$W" shot "$D" "34-printing-$how-$n-$i" >/dev/null 2>&1; done ) &
  local shots=$!
  for _ in $(seq 1 600); do [ "$(njobs)" != "$before" ] && break; sleep 0.1; done
  echo "$n rows, $how: Print to the job on hxletter $(took "$t") s"
  wait "$shots"
  sleep 2                                    # the job written whole
  check "$n rows, $how: the whole choice on the queue" "$(page_job)" "$(( (n + 7) / 8 )) pages, $n asset numbers"
  check "$n rows, $how: nothing over the main window" "$(over)" ""
}

# === steps
first_start
items "DELETE FROM items WHERE itemfield0 <> '*****'"
wizard
have=0
for n in 30 300 3000; do
  { echo "BEGIN;"; for i in $(seq $((have + 1)) $n); do echo "INSERT INTO items (itemfield0, itemfield1) VALUES ('HX$((10000 + i))', 'Bulk $i');"; done; echo "COMMIT;"; } | items
  have=$n
  measure menu $n
  measure button $n
done
timeout 5 "$W" in "$D" xdotool search --onlyvisible --name '^HalvexPro$' >/dev/null || { echo "FAIL: no main window"; fail=1; }
exit $fail
