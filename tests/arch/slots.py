"""The slots of a source tree and the classes behind them, read the one way
the page check (check_pages.py) and the upward count (bench/upward_slots.py)
both read them.

A slot is found by the name it registers, "namespace::Interface": made as
wiring::slotOf<I, Default, "ns::I">, or as a Slot<I> made in place with that
name as its first argument. Either is made in a file of the library that
declares the interface, so a slot reached only through an install function,
with no accessor in any header, is found as well as one with an accessor.

A class behind a slot is a class (or struct) deriving from its interface. A
base named with a namespace counts where that namespace is the interface's;
a base named without one counts in the declaring library, or in a file that
names the interface's namespace (a file of another namespace naming a class
of its own the same is no implementation). Comments are read as no code: a
"class ... :" in one is no class.
"""
import os
import re

import check_includes

# The slot's own template in state/wiring.h makes every slot under a name
# handed in, and names none itself.
WIRING = os.path.join('state', 'wiring.h')
NAMED = re.compile(r'slotOf<\s*[\w:]+\s*,[^;>]*?"([\w:]+)"\s*>'
                   r'|Slot<\s*[\w:]+\s*>\s+\w+\s*\(\s*"([\w:]+)"')
# The function a slot is made in: its accessor, named in the check's message.
FUNCTION = re.compile(r'(\w+)\s*\(\s*\)\s*(?:const\s*)?\{')
DERIVE = re.compile(r'(?:class|struct)\s+(\w+)[^;{()]*?:\s*([^{;]*)\{')


def strip_comments(text):
    """The text without its comments, its lines where they were."""
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def sources(root):
    """src/-relative path -> text without comments, for every source file."""
    src = os.path.join(root, 'src')
    files = {}
    for dirpath, _, names in os.walk(src):
        for name in names:
            if name.endswith(('.h', '.cpp', '.inc')):
                path = os.path.join(dirpath, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    files[os.path.relpath(path, src)] = strip_comments(f.read())
    return files


def slots(files, order):
    """(namespace, interface) -> (declaring library, file, line, accessor)."""
    found = {}
    for rel, text in files.items():
        if rel == WIRING:
            continue
        lib = check_includes.library_of(os.path.dirname(rel), order)
        for m in NAMED.finditer(text):
            ns, _, iface = (m.group(1) or m.group(2)).rpartition('::')
            before = text[:m.start()]
            made_in = [f.group(1) for f in FUNCTION.finditer(before)]
            found[(ns, iface)] = (lib, rel, before.count('\n') + 1, made_in[-1] if made_in else '')
    return found


def derivations(files, order, declared):
    """(namespace, interface) -> [(library, file, class)]: every class in src/
    deriving from a slotted interface, the declaring library's own too."""
    behind = {key: [] for key in declared}
    for rel, text in files.items():
        lib = check_includes.library_of(os.path.dirname(rel), order)
        for m in DERIVE.finditer(text):
            for base in m.group(2).split(','):
                words = base.strip().split()
                if not words:
                    continue
                parts = re.sub(r'<.*', '', words[-1]).split('::')
                for (ns, iface), (decl, _, _, _) in declared.items():
                    if iface != parts[-1]:
                        continue
                    if len(parts) > 1 and parts[-2] != ns.split('::')[-1]:
                        continue
                    if len(parts) == 1 and lib != decl and ns not in text:
                        continue
                    behind[(ns, iface)].append((lib, rel, m.group(1)))
    return behind
