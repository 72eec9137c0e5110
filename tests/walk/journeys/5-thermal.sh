# Journey 5: the layout of journey 4 on a label printer: File > Print
# Thermal, the printer chosen by the arrow of "Choose Printer" (the box
# itself opens nothing), Print. The ZPL job is drawn with the thermal tests'
# renderer.
source "$(dirname "$0")/common.sh"
bash "$(dirname "$0")/4-label.sh" >/dev/null
"$W" click "$D" 147 8; sleep 0.6; "$W" click "$D" 200 117; sleep 2   # File > Print Thermal
# The records window by where it stands: its first row, Print Selected.
geo="$("$W" wins "$D" | awk '$NF == "HalvexPro" && $3 != "1023x619" {print $2; exit}')"
x="${geo%,*}"; y="${geo#*,}"
"$W" click "$D" $((x + 60)) $((y + 158)); "$W" click "$D" $((x + 663)) $((y + 439)); sleep 2.5
shot 05-thermal-window
"$W" click "$D" 726 228; sleep 0.8; shot 05-printers
"$W" click "$D" 785 238; sleep 1           # Falconet 5 (hxtalk, ZPL)
"$W" click "$D" 779 257; sleep 4           # Print
"$W" jobs "$D"
here="$(cd "$(dirname "$0")/../.." && pwd)"
for f in "$D"/services/cups/jobs/3/*; do node "$here/thermal/zpl/render.js" "$f" "$D/shots/zpl" 210 60 12; done
