#!/usr/bin/env python3
"""Checks that each page library reaches its window and the areas below it
only the ways the library order allows.

A page library is a library whose folder is under src/pages/ (the booking
page's, and each page moved out of src/app/ after it). For each, the check
fails on

- a `setHandler(` in its files: a page connects its own controls to its
  handlers, it does not register them by name on the window;
- an interface whose slot is made in a library below the page and whose
  only implementations in src/ are classes of that page library (the slots
  and the classes behind them are read as tests/arch/slots.py reads them:
  by the name each slot registers, so one reached only through an install
  function counts too): a slot with nothing but the page behind it is a call
  from below into the page, and the page's object belongs in the call's
  arguments, handed down by whoever opens the window or starts the work.

and, in the application library (src/app/), on a handler registered under a
string key (`setHandler("<control>_<event>", ...)`, the key a literal or
QStringLiteral/QLatin1String/QString of one): the window's frame and the
other parts there hold their controls typed and connect them. A setHandler
that takes no string (the hot keys' `HotKeyMethods::setHandler(&action)`,
an object answering an interface) is no by-name handler and passes.

An implementation is a class deriving from the interface outside the
library that declares the slot: the declaring library's own class is the
slot's default (its stand-in or its own procedure), what the slot answers
until something above installs. Tests are not in src/ and do not count.

Usage: check_pages.py ROOT   (ROOT holds ARCHITECTURE.md, src/, tests/arch/)
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402
import slots  # noqa: E402

PAGES = 'pages'
APP = 'app'
SET_HANDLER = re.compile(r'\bsetHandler\s*\(')
STRING_KEYED = re.compile(r'\bsetHandler\s*\(\s*(?:(?:QStringLiteral|QLatin1String|QString)\s*\(\s*)?(?:u8|u|U|L)?"')


def implementations(files, order, declared):
    """(namespace, interface) -> [(library, file, class)] outside the declaring library."""
    return {key: [(lib, rel, cls) for lib, rel, cls in behind if lib != declared[key][0]]
            for key, behind in slots.derivations(files, order, declared).items()}


def check(root):
    order = check_includes.read_order(root)
    rank = {lib: i for i, (lib, _) in enumerate(order)}
    pages = {lib for lib, folder in order if folder == PAGES or folder.startswith(PAGES + '/')}
    apps = {lib for lib, folder in order if folder == APP}
    files = slots.sources(root)
    errors = []
    for rel, text in sorted(files.items()):
        lib = check_includes.library_of(os.path.dirname(rel), order)
        if lib in pages:
            for n, line in enumerate(text.split('\n'), 1):
                if SET_HANDLER.search(line):
                    errors.append(f'src/{rel}:{n}: a page registers a handler by name '
                                  '(connect the control to the page\'s handler)')
        elif lib in apps:
            for n, line in enumerate(text.split('\n'), 1):
                if STRING_KEYED.search(line):
                    errors.append(f'src/{rel}:{n}: the application registers a handler under a string key '
                                  '(hold the control typed and connect it)')
    declared = slots.slots(files, order)
    for key, impls in sorted(implementations(files, order, declared).items()):
        decl, made, line, slot = declared[key]
        libs = {lib for lib, _, _ in impls}
        if len(libs) != 1:
            continue
        page = next(iter(libs))
        if page not in pages or decl not in rank or rank[decl] >= rank[page]:
            continue
        ns, iface = key
        where = ', '.join(f'src/{f} {c}' for _, f, c in sorted(impls))
        errors.append(f'src/{made}:{line}: the slot {slot}() of {ns}::{iface} ({decl}) has only {page} behind it '
                      f'({where}): hand the page down to its caller instead')
    return errors


def main(argv):
    errors = check(argv[1] if len(argv) > 1 else '.')
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
