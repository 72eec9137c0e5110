#!/usr/bin/env python3
"""The label safety net: prints every layout the repository holds through
bench/printrun and keeps the outputs (capture), and tells whether two such
captures print the same (compare).

    bench/safetynet/safetynet.sh capture OUTDIR     # starts the private cupsd itself
    bench/safetynet/safetynet.sh compare BEFORE AFTER

capture (run by safetynet.sh inside a network namespace of its own, with the
test services' private print scheduler and its captured raw queues):
  - the layouts: every file starting "<Label|" under the shipped support
    folder (share/HalvexPro/support: label templates, popular reports,
    default lists), under the tests' fixture folders (tests/**/fixtures) and
    the print benchmarks' sheet job (bench/sheetjob.sh, 45 rows: three
    pages), and bench/safetynet/layouts/: a snapshot of the layouts the
    tests write from C++ string literals (extract_literals.py: those built
    at run time with QString::arg or "+" are not in it) and
    coverage-elements, one page of every element kind (text in styles,
    alignments and turns, seventeen symbologies, lines, rectangles, a
    circle) that no shipped layout shows.
  - the data: the support folder is a copy of the shipped one whose
    built-in databases are written by safetynet_filldata (five items, two users,
    two locations, three log lines, two quotation lines); a layout on a CSV
    file (source "~") gets a fixed CSV of six columns and four rows (the
    sheet job its own 45 rows). The print-time codes of the layouts' queries
    that stand for the record shown in the main window (%<custom1> …) are
    replaced by a fixed record's value before printing, so the query finds
    rows (PRINT_TIME below); the layout is otherwise printed as shipped.
  - the clock: no shipped layout prints today's date. The overdue reports'
    query compares with today; the fixture's due dates are decades away from
    any day this runs, so the same items are selected whatever the day.
  - per layout: a PDF (printrun --output X.pdf), PNG pages at 300 dpi
    (printrun --output X.png --dpi 300) and, for label layouts (no list
    body, labels at most 110 mm wide), thermal jobs into the raw queue
    "hxraw": label pictures for one make of each printer family at 203 dpi
    (and Zebra ZPL at 300 dpi), and the printers' own commands (--native)
    for each make that has them. Each run's exit code and messages are kept.

compare: for every output of either capture, one row:
  - messages: printrun's exit code and messages the same;
  - PDF: the same page count, pdftotext -layout the same text page by page,
    the pages drawn by pdftoppm at 300 dpi in grey within the pixel
    tolerance;
  - PNG: the same pages, same size, within the pixel tolerance;
  - barcodes: zbarimg and ZXingReader on every 300-dpi page (printrun's PNG
    pages and the PDF's pages drawn at 300 dpi) decode the same symbols
    (symbology and text, as sorted lists);
  - thermal: the job's bytes identical (no job is a result too).
  Pixel tolerance: both pages are blurred by a Gaussian of sigma 1 pixel
  (1/300 inch), then a pixel differs when its grey levels are more than 25 %
  of full scale apart (ImageMagick -fuzz 25%); a page passes when at most
  0.001 % of its pixels differ (87 on an A4 page at 300 dpi, 1 on a
  50 x 25 mm label). The blur absorbs antialiasing: edge pixels of text,
  bars and shapes that an equivalent drawing order or a sub-pixel placement
  (up to half a pixel, 0.04 mm) shades a little differently. A whole pixel's
  move of an element, a bar one pixel wider, a missing hairline or a dot of
  1 x 1 mm shows and fails.
  Prints a table and exits 1 on any difference.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.environ.get('HX_BUILD_DIR', os.path.join(ROOT, 'build'))
PRINTRUN = os.path.join(BUILD, 'bench', 'printrun')
FILLDATA = os.path.join(BUILD, 'bench', 'safetynet_filldata')
QUEUE = 'hxraw'
# One of the tests' layouts is a 5 m square page: its 300-dpi picture takes
# about two minutes to draw, so a run gets five before it counts as stuck.
TIMEOUT = 300

# The print-time codes that stand for the record shown in the main window:
# a transaction's number and user, the shown item, user and location.
PRINT_TIME = {
    '%<custom1>': 'T1001',
    '%<custom2>': 'U001',
    '%<itemfield0>': 'ITM-0001',
    '%<userfield0>': 'U001',
    '%<userfield75>': 'L01',
    '%<f2>': 'ITM-0001',
}

CSV_ROWS = ('KIT-01,Survey Kit,Tripod,1,Store Room,2026-01-05\r\n'
            'KIT-02,Camera Kit,Battery \u00dcber,2,Workshop,2026-01-06\r\n'
            'KIT-03,First Aid,Bandage,10,Store Room,2026-01-07\r\n'
            'KIT-04,Sound Kit,Cable 5 m,3,Annexe,2026-01-08\r\n')

# Thermal makes: one of each family of label pictures, and each make with
# commands of its own.
BITMAP_MAKES = ['GODEX EZ Series', 'TSC', 'Zebra EPL', 'Zebra ZPL', 'Datamax', 'TEC', 'Intermec DP', 'DYMO', 'BMP']
NATIVE_MAKES = ['Korvane', 'DataMax', 'Intermec C4', 'Intermec IPL', 'Zebra']

# ImageMagick's threads only fight one another on a machine busy with builds.
os.environ.setdefault('MAGICK_THREAD_LIMIT', '1')
os.environ.setdefault('OMP_NUM_THREADS', '1')

PIXEL_BLUR = '1'
PIXEL_FUZZ = '25%'
PIXEL_SHARE = 0.00001


def slug(name):
    return re.sub(r'[^A-Za-z0-9._-]+', '_', name).strip('_')


def is_layout(path):
    try:
        with open(path, 'rb') as f:
            return f.read(64).lstrip(b'\xef\xbb\xbf \r\n\t').startswith(b'<Label|')
    except OSError:
        return False


def header(text):
    first = re.split(r'[\r\n]', text.lstrip('\ufeff \r\n\t'), maxsplit=1)[0]
    return first.split('|')


def layouts():
    """(name, source path) of every layout, in a fixed order."""
    found = []
    support = os.path.join(ROOT, 'share', 'HalvexPro', 'support')
    for d, _, files in sorted(os.walk(support)):
        for f in sorted(files):
            p = os.path.join(d, f)
            if is_layout(p):
                found.append(('support/' + os.path.relpath(p, support), p))
    for d, dirs, files in sorted(os.walk(os.path.join(ROOT, 'tests'))):
        dirs[:] = [x for x in dirs if x != 'node_modules']
        if os.path.basename(d) != 'fixtures':
            continue
        for f in sorted(files):
            p = os.path.join(d, f)
            if is_layout(p):
                found.append((os.path.relpath(p, ROOT), p))
    # The tests' layouts written from C++ string literals, as a snapshot
    # (extract_literals.py), and the element and symbology sheet.
    snap = os.path.join(ROOT, 'bench', 'safetynet', 'layouts')
    for f in sorted(os.listdir(snap)):
        if is_layout(os.path.join(snap, f)):
            found.append(('bench/safetynet/layouts/' + f, os.path.join(snap, f)))
    return found


def run(args, env, timeout=TIMEOUT):
    try:
        p = subprocess.run(args, env=env, capture_output=True, timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired as e:
        return 'timeout', e.stdout or b'', e.stderr or b''


def messages(err):
    # The Qt notice about the runtime folder says nothing about the print.
    lines = err.decode('utf-8', 'replace').splitlines()
    return [l for l in lines if not l.startswith('QStandardPaths:')]


# ---- capture ---------------------------------------------------------------------

def cups_env(env):
    if not env.get('HX_CUPS_SERVER'):
        sys.exit('safetynet: no private print scheduler (run through bench/safetynet/safetynet.sh)')
    env = dict(env, CUPS_SERVER=env['HX_CUPS_SERVER'], HOME=env['HX_CUPS_HOME'])
    return env


def queue_dir(env):
    names = [q for q in env.get('HX_CUPS_QUEUES', '').split('\n') if q]
    return os.path.join(env['HX_CUPS_JOBS'], str(names.index(QUEUE)))


def job_ids(env):
    rc, out, _ = run(['lpstat', '-W', 'all', '-o', QUEUE], env, 30)
    return {l.split()[0] for l in out.decode(errors='replace').splitlines() if l.strip()}


def wait_thermal(env, qdir, before_files, before_ids):
    """The bytes of the job the run sent to the raw queue, or None."""
    ids = job_ids(env) - before_ids
    if not ids:
        return None
    deadline = time.time() + 60
    while time.time() < deadline:
        rc, out, _ = run(['lpstat', '-o', QUEUE], env, 30)
        new = sorted(set(os.listdir(qdir)) - before_files)
        if not out.strip() and new:
            path = os.path.join(qdir, new[-1])
            size = -1
            while os.path.getsize(path) != size:
                size = os.path.getsize(path)
                time.sleep(0.3)
            if len(new) > 1:
                raise SystemExit('safetynet: one run sent %d jobs' % len(new))
            return open(path, 'rb').read()
        time.sleep(0.1)
    raise SystemExit('safetynet: a thermal job did not arrive')


def capture(out):
    if os.path.exists(out) and os.listdir(out):
        sys.exit('safetynet: %s is not empty' % out)
    for tool in (PRINTRUN, FILLDATA):
        if not os.access(tool, os.X_OK):
            sys.exit('safetynet: build %s first (scripts/build.sh --target printrun safetynet_filldata)' % tool)
    env = cups_env(dict(os.environ))
    qdir = queue_dir(env)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix='safetynet.')
    try:
        home = os.path.join(work, 'data')
        support = os.path.join(home, 'HalvexPro')
        shutil.copytree(os.path.join(ROOT, 'share', 'HalvexPro', 'support'), support)
        rc, _, err = run([FILLDATA, support], env)
        if rc != 0:
            sys.exit('safetynet: filling the databases failed: ' + err.decode(errors='replace'))
        env = dict(env, XDG_DATA_HOME=home, QT_QPA_PLATFORM='offscreen', TZ='UTC', LANG='C.UTF-8', LC_ALL='C.UTF-8')
        env.pop('XDG_CONFIG_HOME', None)
        env['XDG_CONFIG_HOME'] = os.path.join(work, 'config')
        inputs = os.path.join(out, 'inputs')
        os.makedirs(inputs)
        with open(os.path.join(inputs, 'rows.csv'), 'w', newline='') as f:
            f.write(CSV_ROWS)
        jobs = []
        for name, src in layouts():
            text = open(src, 'rb').read().decode('utf-8', 'surrogateescape')
            for code, value in PRINT_TIME.items():
                text = text.replace(code, value)
            path = os.path.join(inputs, slug(name))
            with open(path, 'wb') as f:
                f.write(text.encode('utf-8', 'surrogateescape'))
            h = header(text)
            csv = os.path.join(inputs, 'rows.csv') if len(h) > 8 and h[8] == '~' else None
            jobs.append((name, path, csv, h, text))
        # The print benchmarks' sheet job, three pages of it.
        subprocess.run(['bash', '-c', '. "$1"/bench/sheetjob.sh && write_sheet_job "$2" 45', '_', ROOT, work], check=True)
        shutil.copy(os.path.join(work, 'Sheet'), os.path.join(inputs, 'bench_sheetjob'))
        shutil.copy(os.path.join(work, 'items.csv'), os.path.join(inputs, 'bench_sheetjob.csv'))
        sheet = open(os.path.join(inputs, 'bench_sheetjob'), 'rb').read().decode()
        jobs.append(('bench/sheetjob.sh (45 rows)', os.path.join(inputs, 'bench_sheetjob'),
                     os.path.join(inputs, 'bench_sheetjob.csv'), header(sheet), sheet))

        manifest = []
        for d in ('pdf', 'png', 'thermal'):
            os.makedirs(os.path.join(out, d))
        for name, path, csv, h, text in jobs:
            base = slug(name)
            data = ['--data', csv] if csv else []
            for kind, args in (('pdf', ['--output', os.path.join(out, 'pdf', base + '.pdf')]),
                               ('png', ['--output', os.path.join(out, 'png', base + '.png'), '--dpi', '300'])):
                rc, _, err = run([PRINTRUN, '--layout', path] + data + args, env)
                files = sorted(f for f in os.listdir(os.path.join(out, kind))
                               if f == base + '.' + kind or re.fullmatch(re.escape(base) + r'-\d+\.' + kind, f))
                files.sort(key=lambda f: (len(f), f))
                manifest.append({'id': '%s %s' % (kind, name), 'kind': kind, 'layout': name, 'rc': rc,
                                 'messages': messages(err), 'files': [kind + '/' + f for f in files]})
                print('%-4s %-55s rc %s, %d file(s)' % (kind, name, rc, len(files)), flush=True)
            try:
                width = float(h[5].split('=')[-1]) if len(h) > 5 else 0
            except ValueError:
                width = 0
            if '<Body' in text or width > 110:
                continue
            runs = [(m, '203', False) for m in BITMAP_MAKES] + [('Zebra ZPL', '300', False)]
            runs += [(m, '203', True) for m in NATIVE_MAKES]
            for make, dpi, native in runs:
                before_files, before_ids = set(os.listdir(qdir)), job_ids(env)
                args = [PRINTRUN, '--layout', path] + data + ['--thermal', QUEUE, '--make', make, '--dpi', dpi]
                if native:
                    args.append('--native')
                rc, _, err = run(args, env)
                job = wait_thermal(env, qdir, before_files, before_ids)
                tid = 'thermal %s %s %s dpi%s' % (name, make, dpi, ' native' if native else '')
                files = []
                if job is not None:
                    f = 'thermal/%s.%s.%s%s.bin' % (base, slug(make), dpi, '.native' if native else '')
                    with open(os.path.join(out, f), 'wb') as o:
                        o.write(job)
                    files = [f]
                manifest.append({'id': tid, 'kind': 'thermal', 'layout': name, 'rc': rc,
                                 'messages': messages(err), 'files': files})
                print('%-60s rc %s, %s' % (tid, rc, '%d bytes' % len(job) if job is not None else 'no job'), flush=True)
        with open(os.path.join(out, 'manifest.json'), 'w') as f:
            json.dump({'commit': git_head(), 'outputs': manifest}, f, indent=1, ensure_ascii=False)
        print('safetynet: %d layouts, %d outputs in %s' % (len(jobs), len(manifest), out))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def git_head():
    """The checkout printed from: its commit and the last commit that
    changed src/, and whether src/ has changes not committed."""
    def git(*args):
        return subprocess.run(['git', '-C', ROOT] + list(args), capture_output=True, text=True).stdout.strip()
    dirty = git('status', '--porcelain', '--', 'src')
    return '%s, src/ of %s%s' % (git('rev-parse', '--short', 'HEAD'), git('log', '-1', '--format=%h', '--', 'src'),
                                 ' with uncommitted changes' if dirty else '')


# ---- compare ---------------------------------------------------------------------

class Side:
    def __init__(self, root, work, tag):
        self.root = root
        self.work = os.path.join(work, tag)
        os.makedirs(self.work)
        m = json.load(open(os.path.join(root, 'manifest.json')))
        self.commit = m.get('commit', '?')
        self.outputs = {o['id']: o for o in m['outputs']}

    def path(self, f):
        return os.path.join(self.root, f)

    def pdf_pages(self, f):
        """Text per page and the 300-dpi grey pages of a PDF."""
        p = self.path(f)
        rc, out, _ = run(['pdfinfo', p], None)
        n = int(re.search(rb'Pages:\s+(\d+)', out).group(1)) if rc == 0 else 0
        texts = []
        for i in range(1, n + 1):
            rc, t, _ = run(['pdftotext', '-layout', '-f', str(i), '-l', str(i), p, '-'], None)
            texts.append(t)
        stem = os.path.join(self.work, slug(f))
        run(['pdftoppm', '-r', '300', '-gray', '-png', p, stem], None, 600)
        pngs = sorted((x for x in os.listdir(self.work) if x.startswith(slug(f) + '-') and x.endswith('.png')),
                      key=lambda x: int(x.rsplit('-', 1)[1][:-4]))
        return texts, [os.path.join(self.work, x) for x in pngs]


def decode(png):
    """The symbols on a page, by both readers: sorted (reader, symbology, text)."""
    found = []
    rc, out, _ = run(['zbarimg', '-q', png], None)
    for l in out.decode('utf-8', 'replace').splitlines():
        if ':' in l:
            found.append('zbar ' + l)
    # ZXingReader 1.4 misses whole rows of symbols on a full page when it
    # also tries the page scaled down; at the page's own scale it finds them.
    rc, out, _ = run(['ZXingReader', '-1', '-noscale', png], None)
    for l in out.decode('utf-8', 'replace').splitlines():
        if l.startswith(png + ' ') and l.endswith('"'):
            found.append('zxing ' + l[len(png) + 1:])
    return sorted(found)


def same_file(a, b):
    with open(a, 'rb') as fa, open(b, 'rb') as fb:
        return hashlib.sha256(fa.read()).digest() == hashlib.sha256(fb.read()).digest()


def pixels(a, b):
    """(differing pixels, allowed) for two pages; None when they cannot be
    compared (a different size, or a page past ImageMagick's size limits,
    as some of the tests' layouts draw: those compare equal only when their
    pixels are the same bytes)."""
    if same_file(a, b):
        return 0, 0
    rc, out, err = run(['convert', a, b, '-blur', '0x%s' % PIXEL_BLUR, '-fuzz', PIXEL_FUZZ, '-metric', 'AE',
                        '-compare', '-format', '%[distortion] %w %h', 'info:'], None, 600)
    f = out.split()
    if rc != 0 or len(f) != 3:
        return None, 0
    allowed = int(int(f[1]) * int(f[2]) * PIXEL_SHARE)
    return int(float(f[0])), allowed


def compare(before, after):
    work = tempfile.mkdtemp(prefix='safetynet-compare.')
    try:
        a, b = Side(before, work, 'a'), Side(after, work, 'b')
        ids = list(a.outputs) + [i for i in b.outputs if i not in a.outputs]
        def one(i):
            oa, ob = a.outputs.get(i), b.outputs.get(i)
            cells = {}
            if not oa or not ob:
                cells['output'] = 'only in ' + ('after' if ob else 'before')
            else:
                cells['messages'] = 'same' if (oa['rc'], oa['messages']) == (ob['rc'], ob['messages']) else \
                    'DIFF (%s %s / %s %s)' % (oa['rc'], oa['messages'], ob['rc'], ob['messages'])
                kind = oa['kind']
                if kind == 'thermal':
                    ha = [hashlib.sha256(open(a.path(f), 'rb').read()).hexdigest() for f in oa['files']]
                    hb = [hashlib.sha256(open(b.path(f), 'rb').read()).hexdigest() for f in ob['files']]
                    cells['bytes'] = ('same' if ha else 'same (no job)') if ha == hb else 'DIFF'
                else:
                    if kind == 'pdf':
                        ta, pa = a.pdf_pages(oa['files'][0]) if oa['files'] else ([], [])
                        tb, pb = b.pdf_pages(ob['files'][0]) if ob['files'] else ([], [])
                        cells['text'] = 'same' if ta == tb else 'DIFF'
                    else:
                        pa = [a.path(f) for f in oa['files']]
                        pb = [b.path(f) for f in ob['files']]
                    if len(pa) != len(pb):
                        cells['pages'] = 'DIFF (%d / %d)' % (len(pa), len(pb))
                    else:
                        cells['pages'] = str(len(pa))
                        worst = 0
                        px_ok = True
                        for x, y in zip(pa, pb):
                            n, allowed = pixels(x, y)
                            if n is None or n > allowed:
                                px_ok = False
                            worst = max(worst, n if n is not None else 10**9)
                        cells['pixels'] = ('ok' if px_ok else 'DIFF') + ' (%d)' % worst if pa else 'ok (none)'
                        da = [decode(x) for x in pa]
                        db = [decode(y) for y in pb]
                        codes = sum(len(x) for x in da)
                        cells['barcodes'] = ('same (%d)' % codes) if da == db else 'DIFF'
            failed = any(v.startswith(('DIFF', 'only')) for v in cells.values())
            return i, cells, failed

        # The readers and ImageMagick run as programs: a few at a time.
        with concurrent.futures.ThreadPoolExecutor(int(os.environ.get('HX_SAFETYNET_JOBS', '6'))) as ex:
            rows = list(ex.map(one, ids))
        bad = sum(1 for r in rows if r[2])
        print('before: %s (%s)\nafter:  %s (%s)' % (before, a.commit, after, b.commit))
        print('%-72s %s' % ('output', 'result'))
        for i, cells, failed in rows:
            print('%-72s %s%s' % (i[:72], '  '.join('%s %s' % kv for kv in cells.items()), '   <<<' if failed else ''))
        print('safetynet: %d outputs compared, %d differ (pixel tolerance: blurred by %s px, grey levels %s apart,'
              ' at most %.3f %% of a page)' % (len(rows), bad, PIXEL_BLUR, PIXEL_FUZZ, PIXEL_SHARE * 100))
        return 1 if bad else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'capture':
        capture(os.path.abspath(sys.argv[2]))
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == 'compare':
        return compare(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))
    sys.stderr.write('usage: safetynet.py capture OUTDIR | compare BEFORE AFTER\n')
    return 2


if __name__ == '__main__':
    sys.exit(main())
