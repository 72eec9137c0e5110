#!/usr/bin/env python3
"""Counts the upward slot implementations of a source tree.

    bench/upward_slots.py [ROOT] [-v]

An interface X whose slot (made as wiring::slotOf<X, Default, "ns::X">, or
a Slot<X> made in place under that name) is made in a file of library L,
and a class deriving from X in a file of a library above L in
ARCHITECTURE.md's library order, is one upward implementation: a call from
L that lands above it. The order, the slots and the classes behind them are
read as tests/arch's checks read them (check_includes.py, slots.py).
Prints the slotted interfaces and the upward implementations; with -v one
line each: interface, declaring library, implementing library, file, class.
"""
import os, sys
args = [a for a in sys.argv[1:] if a != '-v']
root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.path.insert(0, os.path.join(root, 'tests/arch'))
import check_includes as ci
import slots
order = ci.read_order(root)
rank = {lib: i for i, (lib, _) in enumerate(order)}
# The slots and the classes behind them, read as tests/arch's page check
# reads them (tests/arch/slots.py).
files = slots.sources(root)
declared = slots.slots(files, order)
impls = []
for (ns, n), behind in slots.derivations(files, order, declared).items():
    decl = declared[(ns, n)][0]
    for lib, rel, cls in behind:
        if decl in rank and lib in rank and rank[lib] > rank[decl]:
            impls.append((ns + '::' + n, decl, lib, rel, cls))
ifaces = {i[0] for i in impls}
print('slotted interfaces', len(declared))
print('upward implementations', len(impls), 'of', len(ifaces), 'interfaces')
for i in sorted(impls):
    if '-v' in sys.argv: print('  ', *i)
