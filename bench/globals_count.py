#!/usr/bin/env python3
"""Counts the run-wide state in src/: extern declarations and mutable
namespace-scope values, per file and in total.

    bench/globals_count.py [--build BUILD] [--jobs N] [--files]

Two methods, both repeatable on any checkout with a configured build folder
(BUILD/compile_commands.json, which scripts/build.sh writes):

1. extern lines, by grep (the quick figure a reviewer reproduces by hand):
   every line of a file under src/ holding the word "extern", less the
   lines of `extern "C"` blocks; a line is "mutable" when it holds neither
   the word "const" nor "constexpr". This is
       grep -rw extern src | grep -v 'extern "C"' | wc -l
       grep -rw extern src | grep -v 'extern "C"' | grep -vw 'const\\|constexpr' | wc -l

2. variables with static storage, by clang's AST (clang-query over every
   translation unit of src/ in the compile database, the compiler swapped
   for clang++ and the precompiled header replaced by its source header):
   every variable declaration with global storage whose spelling is in a
   file under src/, each counted once by file, line and name, split into
     - extern declarations (a declaration that is not a definition, outside
       a class),
     - values defined at namespace scope (named or anonymous namespace, or
       the global one), static data members (their definitions, in or out
       of the class) and function-local statics;
   a value is mutable unless its type is const at the top level: `const T`,
   `T *const`, `const T &`, arrays of such, and anything constexpr are not;
   `const char *` (a pointer that can be set again) is. thread_local values
   count as the others do. Templates' static members count once, where they
   are written.

Macros' expansions count where they are written in src/; Qt's moc output
(in the build folder) does not count.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def grep_externs(src):
    lines = []
    word = re.compile(r'\bextern\b')
    for dirpath, _, files in os.walk(src):
        for f in sorted(files):
            path = os.path.join(dirpath, f)
            try:
                text = open(path, encoding='utf-8', errors='replace').read()
            except OSError:
                continue
            for n, line in enumerate(text.splitlines(), 1):
                if word.search(line) and 'extern "C"' not in line:
                    mutable = not re.search(r'\b(const|constexpr)\b', line)
                    lines.append((os.path.relpath(path, ROOT), n, mutable))
    return lines


def clang_commands(build, tmp):
    db = json.load(open(os.path.join(build, 'compile_commands.json')))
    out = []
    src = os.path.join(ROOT, 'src') + os.sep
    for e in db:
        if not os.path.abspath(e['file']).startswith(src):
            continue
        c = e['command']
        c = re.sub(r'^\S*(c\+\+|g\+\+)\s', '/usr/bin/clang++ ', c)

        def pch(m):
            text = open(m.group(1)).read()
            inc = re.search(r'#include "([^"]+)"', text)
            return '-include ' + inc.group(1) if inc else ''
        c = re.sub(r'-include (\S+\.hxx)', pch, c)
        c = c.replace('-Winvalid-pch', '')
        out.append(dict(e, command=c))
    json.dump(out, open(os.path.join(tmp, 'compile_commands.json'), 'w'))
    return [e['file'] for e in out]


DECL = re.compile(r"^VarDecl 0x[0-9a-f]+ .*?> \S+"
                  r" (?:used |referenced )?(?P<name>[A-Za-z_][A-Za-z_0-9]*) '(?P<type>[^']*)'(?::'[^']*')?(?P<rest>.*)$")


def run_query(tmp, files, srcre):
    common = (f'hasGlobalStorage(), unless(parmVarDecl()), isExpansionInFileMatching("{srcre}")')
    matchers = [
        ('extern', f'varDecl({common}, unless(isDefinition()), unless(hasDeclContext(cxxRecordDecl())))'),
        ('namespace', f'varDecl({common}, isDefinition(), unless(isStaticLocal()), '
                      f'unless(hasDeclContext(cxxRecordDecl())), unless(hasDeclContext(functionDecl())))'),
        ('member', f'varDecl({common}, isDefinition(), hasDeclContext(cxxRecordDecl()))'),
        ('local', f'varDecl({common}, isStaticLocal())'),
    ]
    args = ['clang-query', '-p', tmp, '-c', 'set bind-root false', '-c', 'set output diag', '-c', 'enable output dump']
    for kind, m in matchers:
        args += ['-c', f'match {m}.bind("{kind}")']
    p = subprocess.run(args + files, capture_output=True, text=True)
    found = []
    where = None
    for line in p.stdout.splitlines():
        b = re.match(r'^(/.*?):(\d+):\d+: note: "(\w+)" binds here', line)
        if b:
            where = b.groups()
            continue
        d = DECL.match(line)
        if d and where:
            path, ln, kind = where
            found.append((kind, path, ln, d.group('name'), d.group('type'), d.group('rest')))
            where = None
    return found, p.returncode, p.stderr


def is_const(typ, rest):
    if 'constexpr' in rest.split():
        return True
    # Only the top level counts: template arguments (a pair of const char *)
    # are taken out first.
    t = typ.strip()
    while re.search(r'<[^<>]*>', t):
        t = re.sub(r'<[^<>]*>', '', t)
    t = re.sub(r'\s*\[[^\]]*\]$', '', t)
    while re.search(r'\[[^\]]*\]$', t):
        t = re.sub(r'\s*\[[^\]]*\]$', '', t)
    if t.endswith('&') or t.endswith('&&'):
        return t.rstrip('&').strip().startswith('const ') or t.rstrip('&').strip().endswith('const')
    if '*' in t:
        return t.rsplit('*', 1)[1].strip().startswith('const')
    return t.startswith('const ') or t.endswith(' const')


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--build', default=os.environ.get('HX_BUILD_DIR', os.path.join(ROOT, 'build')))
    ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--files', action='store_true', help='list every value found')
    a = ap.parse_args()
    if not shutil.which('clang-query'):
        sys.exit('globals_count: clang-query (clang-tools) is needed')

    g = grep_externs(os.path.join(ROOT, 'src'))
    print('extern lines by grep: %d (%d mutable) in %d files'
          % (len(g), sum(1 for x in g if x[2]), len({x[0] for x in g})))

    tmp = tempfile.mkdtemp(prefix='globals_count.')
    try:
        files = clang_commands(a.build, tmp)
        srcre = '^' + re.escape(os.path.join(ROOT, 'src') + '/').replace('\\/', '/')
        # One translation unit a process: clang-query keeps every AST it has
        # read, so a long list of files grows to gigabytes.
        chunks = [[f] for f in files]
        seen = {}
        failed = []
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
            for chunk, (found, rc, err) in zip(chunks, ex.map(lambda c: run_query(tmp, c, srcre), chunks)):
                # clang 14 refuses a few C++20 forms GCC takes (a lambda
                # capturing a structured binding); it still builds the rest
                # of the file's AST, whose declarations count. Such files
                # are named.
                if rc != 0 or 'error:' in err:
                    failed.append(os.path.relpath(chunk[0], ROOT))
                for kind, path, ln, name, typ, rest in found:
                    key = (os.path.relpath(path, ROOT) if path else '?', ln, name)
                    if key not in seen:
                        seen[key] = (kind, typ, not is_const(typ, rest))
        for f in failed:
            print('clang: %s parsed with errors (counted as far as clang read it)' % f)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    perfile = collections.defaultdict(collections.Counter)
    totals = collections.Counter()
    for (path, ln, name), (kind, typ, mutable) in seen.items():
        tag = kind + (':mutable' if mutable else ':const')
        perfile[path][tag] += 1
        totals[tag] += 1
    kinds = ['namespace', 'member', 'local']
    print('clang: extern variable declarations %d (%d mutable)'
          % (totals['extern:mutable'] + totals['extern:const'], totals['extern:mutable']))
    mut = sum(totals[k + ':mutable'] for k in kinds)
    print('clang: mutable values %d: namespace scope %d, static members %d, function-local statics %d'
          ' (and %d const ones of those kinds)'
          % (mut, totals['namespace:mutable'], totals['member:mutable'], totals['local:mutable'],
             sum(totals[k + ':const'] for k in kinds)))
    print()
    print('%-58s %7s %7s %7s %7s %7s' % ('file', 'extern', 'ns', 'member', 'local', 'mutable'))
    rows = []
    for path, c in perfile.items():
        m = sum(c[k + ':mutable'] for k in kinds)
        e = c['extern:mutable'] + c['extern:const']
        if m or e:
            rows.append((m, path, c, e))
    for m, path, c, e in sorted(rows, key=lambda r: (-r[0], r[1])):
        print('%-58s %7d %7d %7d %7d %7d' % (path, e, c['namespace:mutable'], c['member:mutable'], c['local:mutable'], m))
    print('%-58s %7d %7d %7d %7d %7d' % ('total', totals['extern:mutable'] + totals['extern:const'],
                                         totals['namespace:mutable'], totals['member:mutable'],
                                         totals['local:mutable'], mut))
    if a.files:
        print()
        for (path, ln, name), (kind, typ, mutable) in sorted(seen.items()):
            print('%s:%s %s %s %s%s' % (path, ln, kind, name, typ, '' if mutable else ' (const)'))


if __name__ == '__main__':
    main()
