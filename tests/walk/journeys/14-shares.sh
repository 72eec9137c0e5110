# Journey 14: the network shares as a user turns them on and a peer uses
# them. A user and an item through the details pages; the program quit, the
# web share and the IP share switched on in the preferences file (the way
# this edition has, its settings window keeping their boxes hidden), with a
# listed peer address, and the program started again. Then, from the walk's
# namespace, a peer: the web share's pages with curl, a book-out, a book-in
# and a new item through their forms, and what the window shows of them
# afterwards (the item list, the user's current items, the booking page);
# IP-share lines, a query and statements the share refuses; scanner lines
# into the booking page's focused boxes and the booking they make; and what
# a peer may get wrong (a malformed request, a form without a field or with
# an unknown item, a huge line, an address not listed, a scanner line sent
# with its sending side ended), each a clear refusal that stores nothing,
# with the window answering afterwards.
source "$(dirname "$0")/common.sh"
first_start
add_records                                 # item 000001, user 000001, location L01

# Quit from the main menu, switch the shares on, start again. An X client
# holds the display meanwhile: Xvfb resets when its last client leaves, and
# a program started during the reset finds no display.
"$W" in "$D" xdotool sleep 20 &
holder=$!
sleep 0.5
main_menu
"$W" click "$D" 220 578                     # Quit
for _ in $(seq 1 50); do kill -0 "$(cat "$D/program.pid")" 2>/dev/null || break; sleep 0.2; done
prefs="$support/Preferences/HXEPrefs.prf"
python3 - "$prefs" <<'EOF'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
for key in (b'enablewebshare', b'enableipshare'):
    data = data.replace(b'<!!!' + key + b'!!!>False', b'<!!!' + key + b'!!!>True')
# One other machine let in: 10.77.0.1 (an address of the walk's loopback,
# below); 10.77.0.2 stays out.
for key in (b'websharepeers', b'ipsharepeers', b'scannerpeers'):
    data += b'<!!!' + key + b'!!!>10.77.0.1'
open(path, 'wb').write(data)
EOF
grep -a -o '<!!!enable[a-z]*share!!!>[^<]*\|<!!![a-z]*peers!!!>[^<]*' "$prefs"
"$W" in "$D" ip addr replace 10.77.0.1/32 dev lo
"$W" in "$D" ip addr replace 10.77.0.2/32 dev lo
"$W" start "$D"
"$W" wait "$D" 'Getting Started' 30
kill "$holder" 2>/dev/null
"$W" click "$D" 1022 582; sleep 1          # Close
"$W" focus "$D" '^HalvexPro$'
shot 14-restarted
"$W" in "$D" ss -ltn | grep -E ':(2080|2081|6789) '

# A peer's raw exchange: the bytes of stdin (printf escapes) to a port,
# optionally from an address, to an address, with the sending side ended
# after them, or held S seconds before the reply is read; prints the reply
# (its first 300 bytes) and how long it took.
cat >"$D/peer.py" <<'EOF'
import socket, sys, time
port, src, dst, shut, hold = int(sys.argv[1]), None, '127.0.0.1', False, 0
args = sys.argv[2:]
while args:
    a = args.pop(0)
    if a == '--from': src = args.pop(0)
    elif a == '--to': dst = args.pop(0)
    elif a == '--shut': shut = True
    elif a == '--hold': hold = float(args.pop(0))
data = sys.stdin.buffer.read()
s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
if src: s.bind((src, 0))
s.settimeout(40)
t = time.time()
try:
    s.connect((dst, port))
    s.sendall(data)
    if shut: s.shutdown(socket.SHUT_WR)
    time.sleep(hold)
    out = b''
    while True:
        b = s.recv(65536)
        if not b: break
        out += b
    end = 'closed'
except Exception as e:
    out, end = b'', type(e).__name__
print(repr(out[:300]), len(out), 'bytes,', end, 'after', round(time.time() - t, 1), 's')
EOF
raw() { local port="$1" bytes="$2"; shift 2; printf "$bytes" | "$W" in "$D" python3 "$D/peer.py" "$port" "$@"; }
web="http://127.0.0.1:2080"
page() { "$W" in "$D" curl -s -i --max-time 40 "$web/$1"; echo; }
# A form as a browser posts it from the page: its Origin and Referer.
form() {
  local p="$1"; shift
  local a=()
  for f in "$@"; do a+=(--data-urlencode "$f"); done
  "$W" in "$D" curl -s -L --max-time 40 -H "Origin: $web" -e "$web/$p" "${a[@]}" "$web/$p" | grep -E '<p>|report|<h1>'
}
counts() { echo "items $(items "SELECT count(*) FROM items") log $(logdb "SELECT count(*) FROM log") curlist $(logdb "SELECT count(*) FROM curlist")"; }

# The pages.
for p in "" Bookout.html Bookin.html Newitem.html nothere.html; do echo "== GET /$p"; page "$p"; done

# A book-out, a new item, the new item booked out and the first booked in.
counts
form Bookout.html action=bookout userid=000001 itemid=000001 "dueback=29 Jan 2027" "send=Book Out"
form Newitem.html action=insert itemid=W100 send=Add
form Bookout.html action=bookout userid=000001 itemid=W100 "dueback=15/01/2027" "send=Book Out"
form Bookin.html action=bookin userid=000001 itemid=000001 "send=Book In"
counts
logdb "SELECT date, time, itemid, userid, status, units FROM log"
logdb "SELECT * FROM curlist"
items "SELECT itemfield0, itemfield7, itemfield9, itemfield12, itemfield29 FROM items"

# What the window shows: the item list, the user's page, the booking page.
main_menu
"$W" click "$D" 212 224; sleep 0.7; "$W" click "$D" 265 234; sleep 1.5   # Items: Item List
shot 14-itemlist
main_menu
"$W" click "$D" 212 254; sleep 0.7; "$W" click "$D" 265 264; sleep 1.5   # Users: User List
"$W" click "$D" 175 181 2; sleep 1.5                                     # the first user
shot 14-user-current-items
bookmenu 78                                 # Book Items In/Out to Users
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a
"$W" type "$D" 000001; "$W" key "$D" Return; sleep 1
shot 14-booking-user

# The IP share: queries, a statement it runs, statements it refuses.
ipline() { echo "== $1"; raw 2081 "$1\r\n"; }
ipline "halvxitems|SELECT itemfield0, itemfield1, itemfield7 FROM items"
ipline "halvxitems|1|2|SELECT itemfield0 FROM items ORDER BY itemfield0"
ipline "halvxlog|SELECT itemid, userid, status FROM curlist"
ipline "halvxitems|UPDATE items SET itemfield1 = 'Web drill' WHERE itemfield0 = 'W100'"
ipline "halvxitems|PRAGMA table_info(items)"
ipline "halvxitems|ATTACH DATABASE '/tmp/other.hdb' AS other"
ipline "halvxitems|SELECT load_extension('x')"
ipline "halvxitems|SELECT 1; DELETE FROM items"
ipline "halvxitems|CREATE TRIGGER t AFTER INSERT ON items BEGIN DELETE FROM items; END"
ipline "halvxitems|DELETE FROM sqlite_sequence"
ipline "nosuch|SELECT 1"
ipline "GET / HTTP/1.1"
ipline "halvxitems|SELECT"
counts
items "SELECT itemfield0, itemfield1 FROM items"

# Scanner lines into the booking page's boxes: the user's id into the top
# box, Return, the item's into the next, Return; a book-out due on the
# proposed date. Once as a scanner sends (a line, quiet), once as a script
# sends (the line, then its sending side ended).
bookmenu 78
"$W" focus "$D" '^HalvexPro$'
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a
raw 6789 "GET /?scan=000001 HTTP/1.1\r\n"
shot 14-scan-user
"$W" key "$D" Return; sleep 0.8
raw 6789 "GET /?scan=000001 HTTP/1.1\r\n"
shot 14-scan-item
"$W" key "$D" Return; sleep 1
shot 14-scan-due
"$W" key "$D" Return; sleep 1
shot 14-scan-booked
logdb "SELECT date, time, itemid, userid, status FROM log"
"$W" click "$D" 650 155; "$W" key "$D" ctrl+a
raw 6789 "GET /?scan=000001 HTTP/1.1\r\n" --shut
shot 14-scan-shut-user
"$W" key "$D" Return; sleep 0.8
raw 6789 "GET /?scan=000001 HTTP/1.1\r\n" --shut
shot 14-scan-shut-item
"$W" key "$D" Return; sleep 1
shot 14-scan-shut-booked
logdb "SELECT date, time, itemid, userid, status FROM log"

# What a peer gets wrong.
counts
echo "== malformed"
raw 2080 "GARBAGE\r\n\r\n"
raw 2080 "GET / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nHost: 127.0.0.1:2080\r\n\r\n"
raw 2080 "GET / HTTP/1.1\r\nHost: rebound.example\r\n\r\n"
raw 2080 "GET /../../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n"
raw 2080 "POST /Bookout.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nOrigin: $web\r\n\r\naction=bookout"
raw 2080 "POST /Bookout.html HTTP/1.1\r\nHost: 127.0.0.1:2080\r\nContent-Length: 14\r\n\r\naction=bookout"
echo "== a form from another site"
"$W" in "$D" curl -s -i -H "Origin: http://elsewhere.example" -d "action=bookout&userid=000001&itemid=W100" "$web/Bookout.html"; echo
echo "== forms with a field missing, an unknown item or user, an odd id"
form Bookout.html action=bookout itemid=000001 "dueback=29 Jan 2027"
form Bookout.html action=bookout userid=000001 "dueback=29 Jan 2027"
form Bookout.html action=bookout userid=000001 itemid=NOSUCH "dueback=29 Jan 2027"
form Bookout.html action=bookout userid=NOSUCH itemid=000001 "dueback=29 Jan 2027"
form Bookout.html action=bookout userid=000001 itemid=000001 "dueback=not a date"
form Bookin.html action=bookin userid=000001 itemid=NOSUCH
form Bookin.html action=bookin userid=000001 itemid=000002
form Newitem.html action=insert itemid=
form Newitem.html action=insert itemid=W100
form Newitem.html action=insert "itemid=$(printf 'A\tB')"
form Newitem.html action=insert "itemid=$(printf 'X%.0s' $(seq 1 51))"
form Newitem.html action=insert "itemid=<b>bold</b>"
form Bookout.html action=nothing userid=000001 itemid=000001
counts
items "SELECT itemfield0, itemfield7 FROM items"
echo "== huge lines"
python3 -c 'import sys; sys.stdout.write("GET /" + "A" * 300000 + " HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n\r\n")' >"$D/huge-web"
python3 -c 'import sys; sys.stdout.write("halvxitems|SELECT \x27" + "A" * 300000 + "\x27\r\n")' >"$D/huge-ip"
python3 -c 'import sys; sys.stdout.write("GET /?scan=" + "A" * 300000 + " HTTP/1.1\r\n")' >"$D/huge-scan"
"$W" in "$D" python3 "$D/peer.py" 2080 <"$D/huge-web"
"$W" in "$D" python3 "$D/peer.py" 2081 <"$D/huge-ip"
"$W" in "$D" python3 "$D/peer.py" 6789 <"$D/huge-scan"
echo "== the listed peer and one not listed"
"$W" in "$D" curl -s -o /dev/null -w '%{http_code}\n' --interface 10.77.0.1 http://10.77.0.1:2080/
"$W" in "$D" curl -s -o /dev/null -w '%{http_code} %{errormsg}\n' --interface 10.77.0.2 http://10.77.0.1:2080/
raw 2081 "halvxitems|SELECT count(*) FROM items\r\n" --from 10.77.0.1 --to 10.77.0.1
raw 2081 "halvxitems|DELETE FROM items\r\n" --from 10.77.0.2 --to 10.77.0.1
raw 6789 "GET /?scan=FAR HTTP/1.1\r\n" --from 10.77.0.2 --to 10.77.0.1
"$W" in "$D" curl -s -H "Origin: http://10.77.0.2:2080" -e http://10.77.0.2:2080/Bookout.html --interface 10.77.0.2 \
  -d "action=bookout&userid=000001&itemid=000001" http://10.77.0.1:2080/Bookout.html | head -c 200; echo
counts

echo "== a peer that sends half a request and holds it"
printf 'GET / HTTP/1.1\r\nHost: 127.0.0.1:2080\r\n' | "$W" in "$D" python3 "$D/peer.py" 2080 --hold 8 &
held=$!
sleep 1
form Bookin.html action=bookin userid=000001 itemid=000001 "send=Book In" | head -2
raw 6789 "GET /?scan=HELD HTTP/1.1\r\n"
raw 2081 "halvxitems|SELECT count(*) FROM items\r\n"
wait "$held"
counts

# The window still answers: the item list again.
"$W" wins "$D"
"$W" focus "$D" '^HalvexPro$'
main_menu
"$W" click "$D" 212 224; sleep 0.7; "$W" click "$D" 265 234; sleep 1.5
shot 14-itemlist-after
"$W" wins "$D"
tail -n 20 "$D/program.log"
