#!/usr/bin/env python3
"""Checks the library order of a source tree.

The order is the numbered list under "## Library order" in ARCHITECTURE.md
(bottom first, one library and its folder per line). Each file under src/
belongs to the library whose folder holds it most closely. The check fails on

- a library (an hx_add_library in src/) missing from the order,
- an #include "..." of a header of a library above the including one,
- a link (hx_add_library LIBS, target_link_libraries) to a library above,
- a cycle among the link lines,

except for the upward includes and links listed in tests/arch/upward.txt,
which only shrinks: an entry that no longer matches anything fails too.

The libraries in CORE_GUI_ONLY may include Qt's Core and Gui headers only:
a widget, printing, SQL or network header there fails the check, so the
label pipeline stays free of windows and of the record layer.

Usage: check_includes.py ROOT   (ROOT holds ARCHITECTURE.md, src/, tests/arch/)
"""
import os
import re
import sys

ORDER_LINE = re.compile(r'^\s*\d+\.\s+`(hx_\w+)`\s+`src/([^`]*?)/?`')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ADD_LIBRARY = re.compile(r'hx_add_library\(\s*(hx_\w+)([^)]*)\)', re.S)
LINK = re.compile(r'target_link_libraries\(\s*(hx_\w+)([^)]*)\)', re.S)
LIB_NAME = re.compile(r'\bhx_\w+\b')
NOT_LIBS = {'hx_qt', 'hx_qt_core', 'hx_pch', 'hx_pch_core'}
CORE_GUI_ONLY = {'hx_label'}
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[^>]*)>')
QT_ROOTS = ('/usr/include/x86_64-linux-gnu/qt6', '/usr/include/aarch64-linux-gnu/qt6', '/usr/include/qt6')
CORE_GUI_MODULES = ('QtCore', 'QtGui')


def core_gui_headers():
    """The header names of Qt's Core and Gui modules, or None without Qt."""
    for root in QT_ROOTS:
        if all(os.path.isdir(os.path.join(root, m)) for m in CORE_GUI_MODULES):
            names = set()
            for m in CORE_GUI_MODULES:
                names.update(os.listdir(os.path.join(root, m)))
            return names
    return None


def qt_header_allowed(header, names):
    module, _, rest = header.partition('/')
    if rest:
        return module in CORE_GUI_MODULES
    return header in CORE_GUI_MODULES or header in names


def read_order(root):
    order = []
    in_section = False
    with open(os.path.join(root, 'ARCHITECTURE.md'), encoding='utf-8') as f:
        for line in f:
            if line.startswith('## '):
                in_section = line.strip() == '## Library order'
                continue
            m = ORDER_LINE.match(line) if in_section else None
            if m:
                order.append((m.group(1), m.group(2)))
    return order


def read_allowed(root):
    """Entries "include FILE HEADER" and "link LIB LIB"; '#' starts a comment."""
    allowed = set()
    path = os.path.join(root, 'tests', 'arch', 'upward.txt')
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                words = line.split('#', 1)[0].split()
                if words:
                    allowed.add(tuple(words))
    return allowed


def library_of(rel, folders):
    """The library whose folder holds src/<rel> most closely, or None."""
    best = None
    for lib, folder in folders:
        if (rel + '/').startswith(folder + '/') and (best is None or len(folder) > len(best[1])):
            best = (lib, folder)
    return best[0] if best else None


def cmake_files(src):
    for dirpath, _, files in os.walk(src):
        if 'CMakeLists.txt' in files:
            path = os.path.join(dirpath, 'CMakeLists.txt')
            with open(path, encoding='utf-8') as f:
                text = re.sub(r'#[^\n]*', '', f.read())
            yield os.path.relpath(dirpath, src), text


def check(root):
    errors = []
    src = os.path.join(root, 'src')
    order = read_order(root)
    if not order:
        return ['ARCHITECTURE.md has no "## Library order" list']
    rank = {lib: i for i, (lib, _) in enumerate(order)}
    folders = [(lib, folder) for lib, folder in order]
    allowed = read_allowed(root)
    used = set()

    links = {}
    for _, text in cmake_files(src):
        for m in ADD_LIBRARY.finditer(text):
            lib = m.group(1)
            if lib not in rank:
                errors.append(f'{lib} is not placed in the library order of ARCHITECTURE.md')
            deps = m.group(2).split('LIBS', 1)[1] if 'LIBS' in m.group(2) else ''
            links.setdefault(lib, set()).update(LIB_NAME.findall(deps))
        for m in LINK.finditer(text):
            links.setdefault(m.group(1), set()).update(LIB_NAME.findall(m.group(2)))
    for lib in links:
        links[lib] -= NOT_LIBS | {lib}

    for lib, deps in sorted(links.items()):
        for dep in sorted(deps):
            if lib in rank and dep in rank and rank[dep] > rank[lib]:
                entry = ('link', lib, dep)
                if entry in allowed:
                    used.add(entry)
                else:
                    errors.append(f'link {lib} -> {dep}: {dep} is above {lib}')

    # Cycles among the link lines (allowed upward links included).
    state = {}

    def visit(lib, path):
        state[lib] = 1
        for dep in sorted(links.get(lib, ())):
            if state.get(dep) == 1:
                cycle = path[path.index(dep):] + [dep]
                errors.append('library cycle: ' + ' -> '.join(cycle))
            elif dep not in state:
                visit(dep, path + [dep])
        state[lib] = 2

    for lib in sorted(links):
        if lib not in state:
            visit(lib, [lib])

    qt_names = core_gui_headers()
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp', '.inc')):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            lib = library_of(os.path.dirname(rel), folders)
            if lib is None:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    q = QT_INCLUDE.match(line) if lib in CORE_GUI_ONLY else None
                    if q:
                        if qt_names is None:
                            errors.append(f'src/{rel}:{number}: Qt\'s headers were not found to check <{q.group(1)}>')
                        elif not qt_header_allowed(q.group(1), qt_names):
                            errors.append(f'src/{rel}:{number}: {lib} takes Qt Core and Gui only, not <{q.group(1)}>')
                        continue
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = m.group(1)
                    local = os.path.join(dirpath, header)
                    target = os.path.relpath(local, src) if os.path.exists(local) else header
                    dep = library_of(os.path.dirname(target), folders)
                    if dep is None or rank[dep] <= rank[lib]:
                        continue
                    entry = ('include', 'src/' + rel, target)
                    if entry in allowed:
                        used.add(entry)
                    else:
                        errors.append(f'src/{rel}:{number}: includes {target} of {dep}, above {lib}')

    for entry in sorted(allowed - used):
        errors.append('tests/arch/upward.txt: no longer needed, remove: ' + ' '.join(entry))
    return errors


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    errors = check(argv[1])
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
