# The exports' reader (journey 43): reads one file the program wrote, as a
# spreadsheet or script would, with Python's csv module, and compares it
# with the records of the support folder's database as the window shows
# them. Prints "check:" lines for what holds and "FINDING" lines for what
# does not.
#
#   43-check.py FILE KIND SUPPORT DB SQL [OPTIONS]
#     KIND     list-csv, list-tsv (the record list's "Export File") or
#              layout-csv (the label editor's "Export As CSV File")
#     SQL      the columns the file should hold, in the file's order
#     OPTIONS  headings=A|B|... the heading line expected first;
#              skip=N,M the columns of SQL the file should leave out
import csv, io, sqlite3, sys

path, kind, support, db, sql = sys.argv[1:6]
opts = dict(a.split("=", 1) for a in sys.argv[6:])
findings = 0

def finding(text):
    global findings
    findings += 1
    print(f"FINDING {path}: {text}")

raw = open(path, "rb").read()
if raw.startswith(b"\xef\xbb\xbf"):
    finding("begins with a byte-order mark")
try:
    text = raw.decode("utf-8")
except UnicodeDecodeError as e:
    finding(f"not UTF-8: {e}")
    sys.exit(1)

delimiter = "\t" if kind.endswith("tsv") else ","
rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, strict=True))
# The list's lines end with the separator: the reader sees one empty
# column more, which the Part asks for.
if kind.startswith("list"):
    extra = [r for r in rows if not r or r[-1] != ""]
    if extra:
        finding(f"{len(extra)} lines do not end with the separator, e.g. {extra[0][:3]}")
    rows = [r[:-1] for r in rows]

c = sqlite3.connect(f"file:{support}/{db}.hdb?mode=ro", uri=True)
records = [[("" if v is None else str(v)) for v in r] for r in c.execute(sql).fetchall()]
# The stored text form doubles each double quote; the window shows it single.
shown = [[v.replace('""', '"').replace("''", "'") for v in r] for r in records if r[0] != "*****"]
if kind.startswith("layout"):
    # A label's text holds a record's line break as one line feed.
    shown = [[v.replace("\r\n", "\n").replace("\r", "\n") for v in r] for r in shown]
skip = {int(n) for n in opts.get("skip", "").split(",") if n}
shown = [[v for j, v in enumerate(r) if j not in skip] for r in shown]

if "headings" in opts:
    want = [h for j, h in enumerate(opts["headings"].split("|")) if j not in skip]
    if not rows or rows[0] != want:
        finding(f"heading line {rows[0] if rows else None} is not {want}")
    rows = rows[1:]

print(f"check: {path}: {len(raw)} bytes, {len(rows)} records read, {len(shown)} in the database")
if len(rows) != len(shown):
    finding(f"{len(rows)} records in the file, {len(shown)} listed")
lost = 0
for i, (got, want) in enumerate(zip(rows, shown)):
    if got != want:
        lost += 1
        if lost <= 8:
            for j in range(max(len(got), len(want))):
                g = got[j] if j < len(got) else None
                w = want[j] if j < len(want) else None
                if g != w:
                    finding(f"record {i + 1} ({want[0]}), column {j}: file {g!r:.80}, window {w!r:.80}")
if lost > 8:
    finding(f"... {lost} records differ in all")
# Line ends: the Part's CR ends every line; an LF stands only inside a value.
lf_in_values = sum(v.count("\n") for r in rows for v in r)
if text.count("\n") != lf_in_values:
    finding(f"{text.count(chr(10))} line feeds in the file, {lf_in_values} inside values")
if not text.endswith("\r"):
    finding("the last line does not end with CR")
print(f"check: {path}: {findings} findings")
