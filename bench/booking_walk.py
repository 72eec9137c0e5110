#!/usr/bin/env python3
"""Measures the booking walk: what one Return in the booking page's item field
runs of src/ until the booked item is in the user's current items list.

    bench/booking_walk.py [BUILD] [-v] [--keep] [--warm]

BUILD (default build-walk) is a build folder configured with debug
information (-DCMAKE_BUILD_TYPE=Debug, so that every function keeps its own
file); the script builds its target booking_walk there and runs it twice
(bench/booking_walk.cpp has the two walks: a book-out, and a book-in that
asks the operator a question):

1. under callgrind, collecting from the Return only, one run a walk: the
   source files of src/ whose code ran, their libraries (ARCHITECTURE.md's
   library order, as tests/arch reads it), and the climbs: calls that ran
   into an upward slot implementation (bench/upward_slots.py's list: a class
   deriving from an interface whose wiring::Slot is declared in a lower
   library) from a function of a lower library, counted once per interface;
2. natively with the data trace: every static-storage value of our
   libraries (.data and .bss) read or written during the Return, named from
   the libraries' symbol tables. Counted as run-wide values: those defined
   at namespace scope (named, anonymous or global) and static data members,
   less compiler-made ones (guard variables, vtables); function-local
   statics are listed apart (a slot's own holder is one, and so is a
   function's cache).

Prints, per walk and for the two together: files, libraries, climbs,
run-wide values; with -v the lists (files by library, the climbs with their
callers, the values with read and write counts and, for each, the nearest
function of src/ that touched it with the nearest caller in another file);
--warm books another item out to the user before each walk, so that the
walks measure a booking after the run's first (its connection opened and its
statements kept), as every booking of a session but its first is; without
it each walk is the run's first booking. --keep leaves the runs'
files (callgrind's output, the data trace) in the folder it names. Needs
valgrind and nm.
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
sys.path.insert(0, os.path.join(root, 'tests/arch'))
import check_includes as ci  # noqa: E402

args = [a for a in sys.argv[1:] if not a.startswith('-')]
verbose = '-v' in sys.argv
warm = ['--warm', '1' if '--warm' in sys.argv else '0']
build = os.path.abspath(args[0] if args else os.path.join(root, 'build-walk'))
src = os.path.join(root, 'src')
order = ci.read_order(root)
rank = {lib: i for i, (lib, _) in enumerate(order)}
WALKS = ['book-out', 'question']


def library(path):
    rel = os.path.relpath(path, src)
    return ci.library_of(os.path.dirname(rel), order)


def in_src(path):
    return path.startswith(src + '/')


# ---- The build and the runs ----

subprocess.run(['cmake', '--build', build, '--target', 'booking_walk'], check=True, stdout=subprocess.DEVNULL)
program = os.path.join(build, 'bench', 'booking_walk')
work = tempfile.mkdtemp(prefix='booking_walk.')
for walk in WALKS:
    subprocess.run(['valgrind', '--tool=callgrind', '--collect-atstart=no', '--toggle-collect=hx_walk_return*',
                    '--callgrind-out-file=' + os.path.join(work, 'callgrind.' + walk), program, '--only', walk] + warm,
                   check=True, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
trace = os.path.join(work, 'trace.txt')
subprocess.run([program, '--trace', trace] + warm, check=True, cwd=work, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)

# ---- The upward slot implementations ----

ups = subprocess.run([sys.executable, os.path.join(here, 'upward_slots.py'), root, '-v'], check=True,
                     capture_output=True, text=True, env=dict(os.environ, PYTHONPATH=os.path.join(root, 'tests/arch'))).stdout
upward = []  # (interface, declaring library, implementing library, file, class)
for line in ups.splitlines():
    parts = line.split()
    if len(parts) == 5 and line.startswith('   '):
        upward.append(tuple(parts))


# ---- Callgrind's dumps ----

def parse_dump(path):
    """Functions run (name -> set of files) and calls (caller, callee)."""
    names = {'fl': {}, 'fn': {}}
    files_of = collections.defaultdict(set)
    file_of_fn = {}
    calls = set()

    def name(kind, text):
        m = re.match(r'\((\d+)\)(?:\s+(.*))?$', text)
        if not m:
            return text
        table = names['fl' if kind in ('fl', 'fi', 'fe', 'cfi', 'cfl') else 'fn']
        if m.group(2) is not None:
            # Files compiled from the build folder are named through it.
            table[m.group(1)] = os.path.normpath(m.group(2)) if table is names['fl'] else m.group(2)
        return table.get(m.group(1), '?')

    fl = fn = cfn = cfl = None
    in_file = None
    with open(path, errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            key, _, rest = line.partition('=')
            if key == 'fl':
                fl = in_file = name('fl', rest)
            elif key in ('fi', 'fe'):
                in_file = name(key, rest)
            elif key == 'fn':
                fn = name('fn', rest)
                in_file = fl
                file_of_fn[fn] = fl
                files_of[fn].add(fl)
            elif key in ('cfi', 'cfl'):
                cfl = name(key, rest)
            elif key == 'cfn':
                cfn = name('cfn', rest)
                if cfl is None:
                    cfl = fl
                file_of_fn.setdefault(cfn, cfl)
            elif key == 'calls':
                calls.add((fn, cfn))
                cfl = None
            elif line and (line[0].isdigit() or line[0] in '+-*') and fn is not None and in_file:
                files_of[fn].add(in_file)
    return files_of, file_of_fn, calls


def src_callers(calls, file_of_fn):
    """Each call into a function of src/, from the nearest function of src/
    above it (through Qt's and the standard library's frames)."""
    callers = collections.defaultdict(set)
    for a, b in calls:
        callers[b].add(a)
    result = set()
    for callee in list(callers):
        if not in_src(file_of_fn.get(callee, '')):
            continue
        seen, stack = set(), list(callers[callee])
        while stack:
            c = stack.pop()
            if c in seen:
                continue
            seen.add(c)
            if in_src(file_of_fn.get(c, '')):
                result.add((c, callee))
            else:
                stack.extend(callers.get(c, ()))
    return result




def climbs_of(edges, file_of_fn):
    found = collections.defaultdict(set)  # interface -> callers
    for caller, callee in edges:
        cfile = os.path.relpath(file_of_fn.get(callee, ''), src)
        for iface, decl, impl_lib, impl_file, cls in upward:
            if cfile == impl_file and re.search(r'(^|::)%s::' % re.escape(cls), callee):
                lib_from = library(file_of_fn.get(caller, ''))
                if lib_from in rank and rank[lib_from] < rank[impl_lib]:
                    found[iface].add('%s (%s) -> %s' % (caller, lib_from, callee))
    return found


results = {}
for walk in WALKS:
    files_of, file_of_fn, calls = parse_dump(os.path.join(work, 'callgrind.' + walk))
    files = {p for fs in files_of.values() for p in fs if in_src(p)}
    edges = src_callers(calls, file_of_fn)
    results[walk] = {'files': files, 'climbs': climbs_of(edges, file_of_fn)}

# ---- The data trace ----

symbols = {}


def symbols_of(lib, kinds):
    if (lib, kinds) not in symbols:
        rows = []
        nm = subprocess.run(['nm', '-C', '--defined-only', '-S', lib], capture_output=True, text=True).stdout
        for line in nm.splitlines():
            m = re.match(r'([0-9a-f]+) ([0-9a-f]+) ([%s]) (.*)$' % kinds, line)
            if m:
                rows.append((int(m.group(1), 16), int(m.group(2), 16), m.group(4)))
        symbols[(lib, kinds)] = rows
    return symbols[(lib, kinds)]


def symbol_at(lib, offset, kinds='bBdD'):
    if os.path.exists(lib):
        for addr, size, name in symbols_of(lib, kinds):
            if addr <= offset < addr + size:
                return name
    return '?%x' % offset


def kind_of(name):
    if name.startswith(('guard variable for', 'vtable for', 'typeinfo', 'VTT for')) or name.startswith('?'):
        return 'compiler'
    # A function's own static is named after the function, "f(args)::x";
    # "(anonymous namespace)::x" is a namespace's value like any other.
    if re.search(r'\)( const)?::', name.replace('(anonymous namespace)', '{anon}')) or '{lambda' in name:
        return 'local'
    return 'run-wide'


def places(frames):
    """Each library:offset as (function, file) by the debug information."""
    by_lib = collections.defaultdict(set)
    for fr in frames:
        lib, _, off = fr.rpartition(':')
        by_lib[lib].add(off)
    named = {}
    for lib, offs in by_lib.items():
        offs = sorted(offs)
        out = subprocess.run(['addr2line', '-f', '-C', '-e', lib] + ['0x' + o for o in offs],
                             capture_output=True, text=True).stdout.splitlines()
        for i, off in enumerate(offs):
            fn, where = out[2 * i:2 * i + 2] if len(out) >= 2 * i + 2 else ('?', '?')
            named[lib + ':' + off] = (fn, os.path.normpath(where.split(':')[0]))
    return named


touched = {w: collections.defaultdict(lambda: [0, 0]) for w in WALKS}
stacks = []
with open(trace) as f:
    for line in f:
        walk, lib, off, rw, *frames = line.split()
        name = symbol_at(lib, int(off, 16))
        touched[walk][(os.path.basename(lib), name)][rw == 'w'] += 1
        stacks.append((name, frames))
named = places({fr for _, frames in stacks for fr in frames})
def short(fn):
    fn = fn.replace('(anonymous namespace)', '{anon}')
    return re.sub(r'\(.*', '', fn).replace('{anon}', '(anonymous namespace)')


# value -> the nearest function of src/ that read or wrote it, and the
# nearest one of another file that called it
readers = collections.defaultdict(set)
for name, frames in stacks:
    found = [named.get(fr, ('?', '?')) for fr in frames]
    found = [(short(fn), os.path.relpath(where, src)) for fn, where in found if in_src(where)]
    if not found:
        continue
    text = '%s (%s)' % found[0]
    caller = next((f for f in found[1:] if f[1] != found[0][1]), None)
    if caller:
        text += ' < %s (%s)' % caller
    readers[name].add(text)


# ---- The report ----

def libraries(files):
    return {library(p) for p in files}


def report(title, files, climbs, values):
    runwide = {k: v for k, v in values.items() if kind_of(k[1]) == 'run-wide'}
    local = {k: v for k, v in values.items() if kind_of(k[1]) == 'local'}
    print('%s: %d files, %d libraries, %d climbs, %d run-wide values (%d function-local statics)' %
          (title, len(files), len(libraries(files)), len(climbs), len(runwide), len(local)))
    if not verbose:
        return
    by_lib = collections.defaultdict(list)
    for p in files:
        by_lib[library(p)].append(os.path.relpath(p, src))
    for lib in sorted(by_lib, key=lambda l: rank.get(l, -1)):
        print('  %s: %s' % (lib, ' '.join(sorted(by_lib[lib]))))
    for iface, callers in sorted(climbs.items()):
        print('  climb %s' % iface)
        for c in sorted(callers):
            print('    ' + c)
    for (lib, name), (r, w) in sorted(runwide.items(), key=lambda kv: kv[0][1]):
        print('  run-wide %s (%s): %d reads, %d writes, by' % (name, lib, r, w))
        for fn in sorted(readers[name]):
            print('    ' + fn)
    for (lib, name), (r, w) in sorted(local.items(), key=lambda kv: kv[0][1]):
        print('  local %s (%s): %d reads, %d writes' % (name, lib, r, w))


all_files, all_climbs, all_values = set(), collections.defaultdict(set), collections.defaultdict(lambda: [0, 0])
for w in WALKS:
    report(w, results[w]['files'], results[w]['climbs'], touched[w])
    all_files |= results[w]['files']
    for k, v in results[w]['climbs'].items():
        all_climbs[k] |= v
    for k, (r, wr) in touched[w].items():
        all_values[k][0] += r
        all_values[k][1] += wr
report('both', all_files, all_climbs, all_values)
print('upward implementations', len(upward))
if '--keep' in sys.argv:
    print('the runs are kept in', work)
else:
    shutil.rmtree(work)
