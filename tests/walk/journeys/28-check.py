# The long day's checker (journey 28): replays the bookings the journey
# meant to make and reads the support folder's databases. Prints one line
# per disagreement, beginning "FINDING", and a summary line.
import collections, sqlite3, sys

support, expected_path, block = sys.argv[1:4]
STOCK = 5

def rows(db, sql):
    c = sqlite3.connect(f"file:{support}/{db}.hdb?mode=ro", uri=True)
    try:
        return c.execute(sql).fetchall()
    finally:
        c.close()

def stock(item):
    return int(item[1:]) > 150

holder = {}                                  # single items: user or None
held = collections.defaultdict(int)          # (user, item) -> units
store = collections.defaultdict(lambda: STOCK)
want_log = collections.Counter()
multi = set()                                # transactions sharing a number
for line in open(expected_path):
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "MULTI":
        multi.add(parts[1]); continue
    d, user, item, units = parts[0], parts[1], parts[2], abs(int(parts[3]))
    if d == "EXT":                           # a loan extended: one more OUT row
        want_log[("OUT", item, user, 1)] += 1
        continue
    want_log[(d, item, user, units if stock(item) else 1)] += 1
    if stock(item):
        held[(user, item)] += units if d == "OUT" else -units
        store[item] += -units if d == "OUT" else units
    else:
        holder[item] = user if d == "OUT" else None

out = []
def finding(msg):
    out.append(f"FINDING [{block}]: {msg}")

items = {r[0]: r for r in rows("halvxitems", "SELECT itemfield0, itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 <> '*****'")}
cur = rows("halvxlog", "SELECT itemid, userid, units, dispnum FROM curlist")
log = rows("halvxlog", "SELECT itemid, userid, status, units, dispnum FROM log")
curby = collections.defaultdict(list)
for itemid, userid, units, _ in cur:
    curby[itemid].append((userid, int(units)))

for iid, (_, status, loaned, units) in sorted(items.items()):
    loans = curby.get(iid, [])
    users = [u for u, _ in loans]
    if len(set(users)) != len(users):
        finding(f"{iid}: {len(users)} loan rows for {len(set(users))} users: {loans}")
    if stock(iid):
        try:
            n = int(float(units or 0))
        except ValueError:
            finding(f"{iid}: units in stock '{units}' not a number"); continue
        if n < 0 or n > STOCK:
            finding(f"{iid}: units in stock {n}, outside 0..{STOCK}")
        lent = sum(u for _, u in loans)
        if n + lent != STOCK:
            finding(f"{iid}: {n} in stock + {lent} on loan != {STOCK}")
        if n != store[iid]:
            finding(f"{iid}: {n} in stock, the bookings made leave {store[iid]}")
        for (u, i), k in held.items():
            if i == iid and k != dict(loans).get(u, 0):
                finding(f"{iid}: {u} holds {dict(loans).get(u, 0)} by the loans, {k} by the bookings made")
        continue
    want = holder.get(iid)
    if status == "OUT":
        if len(loans) != 1:
            finding(f"{iid} OUT with {len(loans)} open loans {loans}")
        elif loans[0][0] != loaned:
            finding(f"{iid} OUT loaned to '{loaned}', its loan row names {loans[0][0]}")
        if want != loaned:
            finding(f"{iid} OUT to '{loaned}', the bookings made give {want}")
    else:
        if loans:
            finding(f"{iid} status {status} with open loans {loans}")
        if want is not None:
            finding(f"{iid} status {status}, the bookings made have it out to {want}")

got_log = collections.Counter((s, i, u, int(n) if stock(i) else 1) for i, u, s, n, _ in log)
for k in sorted(set(want_log) | set(got_log)):
    if want_log[k] != got_log[k]:
        finding(f"log {k}: {got_log[k]} rows, {want_log[k]} bookings made")

nums = collections.Counter(d for *_, d in log)
ints = sorted(int(d) for d in nums if d.isdigit())
for d, k in nums.items():
    if d == "":
        # The return of a hand-over (an item booked out to a new user on the
        # Book Out page) is written without a number.
        print(f"note [{block}]: {k} log rows without a transaction number")
    elif k > 1 and d not in multi:
        finding(f"transaction number {d} on {k} log rows")
if ints:
    gaps = sorted(set(range(ints[0], ints[-1] + 1)) - set(ints))
    if gaps:
        finding(f"transaction numbers missing between {ints[0]} and {ints[-1]}: {gaps[:20]}")
print("\n".join(out))
print(f"check [{block}]: {len(log)} log rows, {len(cur)} open loans, "
      f"{sum(1 for r in items.values() if r[1] == 'OUT')} items OUT, {len(out)} findings")
