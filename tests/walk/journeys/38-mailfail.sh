# Journey 38: the e-mail side when the mail server fails the user. The mail
# settings typed into the settings window and tried with Test Now (its
# prompt for an address: an accented one, a plain one, none), then the
# overdue reminders sent with Send Now and by the start-up offer: with the
# right settings, a wrong port, a host that does not exist, and a server of
# the journey's own (38-smtp.py, which can also answer slowly or hang up in
# the middle of a message) that refuses one recipient. The overdue users:
# one without an e-mail address, one with two, one with a bad address, one
# the server refuses, and one with accented names and a long item list.
# After each: what reached the server (mail/*.json), the boxes shown
# (shots), and the next run time ("emailSendDate" in the preferences file
# after a Quit) with what the next start offers.
source "$(dirname "$0")/common.sh"
first_start
add_records                                 # item 000001, user 000001 (no address), location L01

mail="$D/services/smtp/mail"
plain="$(sed -n "s/^HX_SMTP_PLAIN_PORT=//p" "$D/env")"
prefs="$support/Preferences/HXEPrefs.prf"

server() { "$W" click "$D" 667 153; "$W" key "$D" ctrl+a; "$W" type "$D" "$1"; }
# What reached the mail server since the last call: recipients, subject,
# encoding, the body's first lines.
caught() {
  local f
  echo "mail: $1"
  for f in "$mail"/*.json; do
    [ -f "$f" ] || continue
    grep -qxF "$f" "$D/seen" 2>/dev/null && continue
    echo "$f" >>"$D/seen"
    python3 - "$f" <<'PY'
import json, sys
m = json.load(open(sys.argv[1]))
h = dict(m["headers"])
print("  to", m["rcpt_tos"], "| To:", h.get("To"), "| Subject:", h.get("Subject"),
      "|", h.get("Content-Type"), h.get("Content-Transfer-Encoding"))
body = (m["plain"] or m["html"] or "")
print("  body:", repr(body[:400]), "...", len(body), "chars")
PY
  done
}
# Send Now, Yes, then the boxes.
send_now() {
  email_page
  "$W" click "$D" 968 69; sleep 1.5           # Send Now
  shot "$1-question"
  "$W" click "$D" 813 130                     # Yes
  sleep "${2:-3}"
  shot "$1-after"
  boxes "$1"
  caught "$1"
}
# Quit, the next run time in the preferences file, start again.
restart() {
  "$W" in "$D" xdotool sleep 25 &
  local holder=$!
  sleep 0.5
  main_menu
  "$W" click "$D" 220 578; sleep 1            # Quit
  boxes "$1-quit"
  for _ in $(seq 1 50); do kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break; sleep 0.2; done
  python3 - "$prefs" <<'PY'
import re, sys, time
data = open(sys.argv[1], 'rb').read().decode('utf-8', 'replace')
m = re.search(r'<!!!emailSendDate!!!>([^<]*)', data)
print("prefs: emailSendDate", m.group(1) if m else None,
      "emailreminder", (re.search(r'<!!!emailreminder!!!>([^<]*)', data) or [None, None])[1])
PY
  "$W" start "$D"
  "$W" wait "$D" 'Getting Started' 30
  kill "$holder" 2>/dev/null
  sleep 2
  shot "$1-restarted"
  boxes "$1-start"
  "$W" wait "$D" 'Getting Started' 5 && "$W" click "$D" 1022 582; sleep 1
  "$W" focus "$D" '^HalvexPro$'
}

# The settings: the fine, reminders on, every 2 days, the walk's plain
# SMTP port, a sender; Test Now to a typed address; OK.
email_page
"$W" click "$D" 572 69; sleep 0.5; "$W" key "$D" Down Return; sleep 0.3   # Email Reminders: On
"$W" click "$D" 622 96; "$W" key "$D" ctrl+a; "$W" type "$D" "2"
"$W" click "$D" 627 122; "$W" key "$D" ctrl+a; "$W" type "$D" "0.50"
"$W" click "$D" 729 122; "$W" key "$D" ctrl+a; "$W" type "$D" "1"
server "127.0.0.1:$plain"
"$W" click "$D" 667 256; "$W" type "$D" "desk@halvex.test"
shot 38-settings
for to in "zoë@reader.test" "zoe@reader.test" ""; do
  "$W" click "$D" 968 406; sleep 1            # Test Now
  shot "38-test-prompt"
  [ -z "$to" ] || "$W" type "$D" "$to"
  "$W" key "$D" Return; sleep 2
  boxes "38-test-${to:-empty}"
  caught "test to '$to'"
done
"$W" click "$D" 985 481; sleep 1.5          # OK

# The overdue users: 000002 with non-ASCII names, 000003 with two
# addresses, 000004 with a bad one, 000005 whom the journey's server refuses.
user_with() {
  type_new_user "$1" "$2" "$3"
  "$W" click "$D" 387 471; "$W" type "$D" "$4"   # Email
  "$W" click "$D" 266 597; sleep 1              # Update
}
user_with "Mme" "zoë" "Ångström-Çelik" "zoe@reader.test"
user_with "Dr" "two" "Addresses" "a@reader.test, b@reader.test"
user_with "Mr" "bad" "Address" "bad address@"
user_with "Ms" "refused" "Here" "refused@reader.test"
users "SELECT userfield0, userfield2, userfield3, userfield19 FROM users"

# The booking page's boxes: the user, Return, the item, Return; the due
# date typed over the offered one, Return.
late() {
  "$W" focus "$D" '^HalvexPro$'
  "$W" click "$D" 650 155; "$W" key "$D" ctrl+a
  "$W" type "$D" "$1"; "$W" key "$D" Return; sleep 0.5
  "$W" key "$D" ctrl+a
  "$W" type "$D" "$2"; "$W" key "$D" Return; sleep 0.8
  "$W" key "$D" ctrl+a; "$W" type "$D" "01 Dec 2026"; "$W" key "$D" Return; sleep 1
}
# A long list for 000002: eight items with accented names.
for n in 1 2 3 4 5 6 7 8; do new_item "Scie sauteuse n°$n — lame à métaux"; done   # 000002..000009
new_item "Niveau laser"                    # 000010
new_item "Ponceuse"                        # 000011
new_item "Visseuse"                        # 000012
bookmenu 78
late 000001 000001
for n in 2 3 4 5 6 7 8 9; do late 000002 "00000$n"; done
late 000003 000010
late 000004 000011
late 000005 000012
shot 38-booked
logdb "SELECT itemid, userid, seconds FROM curlist ORDER BY userid, itemid"

# 1. The right settings.
send_now 38-right 6
restart 38-right

# 2. A wrong port, 3. a host that does not exist: each failure told, the
# run offered again at the next start.
for bad in "127.0.0.1:34099" "mail.nowhere.invalid"; do
  email_page; server "$bad"; "$W" click "$D" 985 481; sleep 1.5   # OK
  send_now "38-bad-${bad%%:*}" 4
done
restart 38-bad

# 4. A server of the journey's own that refuses one recipient and takes
# the others.
own="$D/own-mail.jsonl"
"$W" in "$D" python3 "$(dirname "$0")/38-smtp.py" 34091 refuse 0 "$own" >"$D/own.log" 2>&1 &
sleep 1
ownpid="$(sed -n 's/^ready //p' "$D/own.log")"
email_page; server "127.0.0.1:34091"; "$W" click "$D" 985 481; sleep 1.5
send_now 38-refuse 4
cat "$own" 2>/dev/null
[ -z "$ownpid" ] || kill "$ownpid"           # the server outlives the walk's namespace otherwise
