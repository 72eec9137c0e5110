# Journey 46: the overdue reminders of one run over three starts when the
# mail server refuses one user's address. Two overdue users (one the
# journey's server refuses, 38-smtp.py "refuse"), reminders on at start-up,
# the mail settings typed into the settings window; then Quit and start
# three times, each start's question answered Yes. After each start: the
# boxes shown, the messages the server took so far (by recipient), and the
# next run time with the record of what went out in the preferences file.
source "$(dirname "$0")/common.sh"
first_start

prefs="$support/Preferences/HXEPrefs.prf"
own="$D/own-mail.jsonl"
"$W" in "$D" python3 "$(dirname "$0")/38-smtp.py" 34091 refuse 0 "$own" >"$D/own.log" 2>&1 &
sleep 1
ownpid="$(sed -n 's/^ready //p' "$D/own.log")"

taken() {
  echo "mail taken after $1:"
  python3 - "$own" <<'PY'
import collections, json, sys
c = collections.Counter()
try:
    for line in open(sys.argv[1]):
        for r in json.loads(line)["rcpts"]:
            c[r.split("<")[1].split(">")[0]] += 1
except FileNotFoundError:
    pass
for k, v in sorted(c.items()):
    print("  ", k, v)
PY
}
prefsfile() {
  python3 - "$prefs" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read().decode('utf-8', 'replace')
for key in ("emailSendDate", "emailRemSent"):
    m = re.search(r'<!!!' + key + r'!!!>([^<]*)', data)
    print("prefs:", key, m.group(1) if m else None)
PY
}
restart() {
  "$W" in "$D" xdotool sleep 25 &
  local holder=$!
  sleep 0.5
  main_menu
  "$W" click "$D" 220 578; sleep 1            # Quit
  boxes "$1-quit" 1.5
  for _ in $(seq 1 50); do kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break; sleep 0.2; done
  prefsfile
  "$W" start "$D"
  "$W" wait "$D" 'Getting Started' 30
  kill "$holder" 2>/dev/null
  sleep 3
  shot "$1-restarted"
  boxes "$1-start" 1.5
  "$W" wait "$D" 'Getting Started' 5 && "$W" click "$D" 1022 582; sleep 1
  "$W" focus "$D" '^HalvexPro$'
  taken "$1"
}

# The settings: reminders on at start-up, the journey's server, a sender, a copy address.
email_page
"$W" click "$D" 572 69; sleep 0.5; "$W" key "$D" Down Return; sleep 0.3   # Email Reminders: On
"$W" click "$D" 667 153; "$W" key "$D" ctrl+a; "$W" type "$D" "127.0.0.1:34091"
"$W" click "$D" 667 256; "$W" type "$D" "desk@halvex.test"
shot 46-settings
"$W" click "$D" 985 481; sleep 1.5          # OK

user_with() {
  type_new_user "$1" "$2" "$3"
  "$W" click "$D" 387 471; "$W" type "$D" "$4"   # Email
  "$W" click "$D" 266 597; sleep 1              # Update
}
user_with "Ms" "ann" "Lee" "ann@reader.test"        # 000001
user_with "Ms" "refused" "Here" "x.refused@reader.test"   # 000002 (the page capitalises the box)
users "SELECT userfield0, userfield2, userfield3, userfield19 FROM users"
late() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.5
  "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.8
  "$W" key "$D" ctrl+a; "$W" type "$D" "01 Dec 2026"; "$W" key "$D" Return; sleep 1
}
new_item "Niveau laser"                    # 000001
new_item "Ponceuse"                        # 000002
bookmenu 78
late 000001 000001
late 000002 000002
shot 46-booked
logdb "SELECT itemid, userid, seconds FROM curlist ORDER BY userid, itemid"

# Quit and start three times: each start offers the run, answered Yes.
restart 46-first
restart 46-second
restart 46-third
prefsfile
[ -z "$ownpid" ] || kill "$ownpid"
