#!/usr/bin/env python3
"""Counts the upward slot implementations of a source tree.

    bench/upward_slots.py [ROOT] [-v]

An interface X whose slot (made as wiring::slotOf<X, Default, "ns::X">, or
a Slot<X> made in place under that name) is made in a file of library L, and a class deriving from X in a file of a library
above L in ARCHITECTURE.md's library order (read by tests/arch's check), is
one upward implementation: a call from L that lands above it. A base named
without its namespace counts only where the file names that namespace.
Prints the slotted interfaces and the upward implementations; with -v one
line each: interface, declaring library, implementing library, file, class.
"""
import os, re, sys
args = [a for a in sys.argv[1:] if a != '-v']
root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.path.insert(0, os.path.join(root, 'tests/arch'))
import check_includes as ci
order = ci.read_order(root)
rank = {lib: i for i, (lib, _) in enumerate(order)}
src = os.path.join(root, 'src')
files = {}
for d, _, fs in os.walk(src):
    for f in fs:
        if f.endswith(('.h', '.cpp', '.inc')):
            p = os.path.join(d, f)
            rel = os.path.relpath(p, src)
            files[rel] = open(p, encoding='utf-8', errors='replace').read()
# Every slot is made under its registered name, "namespace::Interface"
# (wiring::slotOf<I, Default, "ns::I">, or a Slot<I> made in place with the
# name as its first argument), in a file of the library that declares it:
# a slot reached only through an install function has no accessor in a
# header, so the names are what is read.
NAMED = re.compile(r'slotOf<\s*[\w:]+\s*,[^;>]*?"([\w:]+)"\s*>|Slot<\s*[\w:]+\s*>\s+\w+\s*\(\s*"([\w:]+)"')
slots = {}
for rel, text in files.items():
    if rel == os.path.join('state', 'wiring.h'):
        continue
    for m in NAMED.finditer(text):
        full = m.group(1) or m.group(2)
        ns, _, name = full.rpartition('::')
        slots[(ns, name)] = ci.library_of(os.path.dirname(rel), order)
impls = []
DERIVE = re.compile(r'(?:class|struct)\s+(\w+)[^;{]*?:\s*([^{;]*)\{')
# Comments are no code: "a subclass that adds ... :" in one is no class.
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
for rel, text in files.items():
    lib = ci.library_of(os.path.dirname(rel), order)
    for m in DERIVE.finditer(COMMENT.sub(' ', text)):
        bases = [b.strip().split()[-1] for b in m.group(2).split(',') if b.strip()]
        for b in bases:
            b = re.sub(r'<.*', '', b)
            parts = b.split('::')
            name = parts[-1]
            for (ns, n), decl in slots.items():
                if n != name:
                    continue
                if len(parts) > 1 and parts[-2] != ns.split('::')[-1]:
                    continue
                if len(parts) == 1 and decl != lib:
                    # plain name: only within the namespace's own files
                    if ns not in text:
                        continue
                if decl in rank and lib in rank and rank[lib] > rank[decl]:
                    impls.append((ns + '::' + n, decl, lib, rel, m.group(1)))
ifaces = {i[0] for i in impls}
print('slotted interfaces', len(slots))
print('upward implementations', len(impls), 'of', len(ifaces), 'interfaces')
for i in sorted(impls):
    if '-v' in sys.argv: print('  ', *i)
