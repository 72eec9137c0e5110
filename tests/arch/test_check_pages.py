#!/usr/bin/env python3
"""The page check fails on each fault planted in a copy of the tree, and
only there."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages  # noqa: E402

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')

# An interface with its slot, declared in the record layer (below every page)
# and made there under its name, as the record layer makes its slots.
SLOT_HEADER = {
    'src/records/plantedslot.h': (
        '#pragma once\n#include "state/wiring.h"\nnamespace datastore {\n'
        'class PlantedPage {\npublic:\n    virtual ~PlantedPage() = default;\n    virtual void show() = 0;\n};\n'
        'wiring::Slot<PlantedPage> &plantedpage();\n}\n'),
    'src/records/plantedslot.cpp': (
        '#include "records/plantedslot.h"\nnamespace datastore {\n'
        'wiring::Slot<PlantedPage> &plantedpage()\n{\n'
        '    return wiring::slotOf<PlantedPage, NoPlantedPage, "datastore::PlantedPage">();\n}\n}\n'),
}
# The same kind of slot, made with its interface named with its namespace.
QUALIFIED_SLOT = {
    'src/pickers/plantedslot.h': (
        '#pragma once\n#include "state/wiring.h"\n'
        'namespace pickers { class PlantedHandBack { public: virtual ~PlantedHandBack() = default; }; }\n'
        'namespace pickers {\nwiring::Slot<pickers::PlantedHandBack> &plantedhandback();\n}\n'),
    'src/pickers/plantedslot.cpp': (
        '#include "pickers/plantedslot.h"\n'
        'wiring::Slot<pickers::PlantedHandBack> &pickers::plantedhandback() {\n'
        '    return wiring::slotOf<pickers::PlantedHandBack, Nothing, "pickers::PlantedHandBack">();\n}\n'),
}
# A slot with no accessor in any header: reached only through the install
# function the header declares, the slot made in place in the source file.
INSTALLED_ONLY = {
    'src/records/plantedslot.h': (
        '#pragma once\nnamespace datastore {\n'
        'class PlantedPage {\npublic:\n    virtual ~PlantedPage() = default;\n    virtual void show() = 0;\n};\n'
        'void installPlantedPage(PlantedPage *page);\n}\n'),
    'src/records/plantedslot.cpp': (
        '#include "records/plantedslot.h"\n#include "state/wiring.h"\nnamespace datastore {\nnamespace {\n'
        'wiring::Slot<PlantedPage> &plantedSlot()\n{\n'
        '    static wiring::Slot<PlantedPage> slot("datastore::PlantedPage", nothing());\n    return slot;\n}\n}\n'
        'void installPlantedPage(PlantedPage *page) { plantedSlot().install(page); }\n}\n'),
}
# A page library that lands after this check was written.
NEW_PAGE = {
    'ARCHITECTURE.md': None,  # the order line is inserted by checked_copy
    'src/pages/planted/CMakeLists.txt': 'hx_add_library(hx_pages_planted SOURCES page.cpp)\n',
}


def implementation(path, base, name='Planted'):
    return {path: f'\nnamespace {{\nclass {name} : public {base} {{\npublic:\n    void show() override {{}}\n}};\n}}\n'}


def merged(*parts):
    out = {}
    for p in parts:
        for k, v in p.items():
            out[k] = out.get(k, '') + (v or '') if k in out else v
    return out


# (name, files to append to, the text the check must report or None for a
# tree that passes)
PLANTS = [
    ('setHandler in the booking page',
     {'src/pages/booking/links.cpp': '\nvoid planted(tablewin::TableWindow &w) { w.setHandler("x_Action", {}); }\n'},
     'src/pages/booking/links.cpp:'),
    ('setHandler in a comment is no fault',
     {'src/pages/booking/links.cpp': '\n// the window\'s setHandler(name, f) is not for pages\n'},
     None),
    ('setHandler outside the pages and the application is no fault of theirs',
     {'src/settings/settingswindow.cpp': '\nvoid planted(tablewin::TableWindow &w) { w.setHandler("x_Action", {}); }\n'},
     None),
    ('a string-keyed setHandler in the application',
     {'src/app/partlinks.cpp': '\nvoid planted(tablewin::TableWindow &w) { w.setHandler("x_Action", {}); }\n'},
     'src/app/partlinks.cpp:'),
    ('the same with its key in QStringLiteral',
     {'src/app/navigation.cpp': '\nvoid planted(mainwin::main &w) { w.setHandler(QStringLiteral("TabPanel1_Change"), {}); }\n'},
     'src/app/navigation.cpp:'),
    ('the same with its key in QLatin1String, spaced',
     {'src/app/navmenus.cpp': '\nvoid planted(mainwin::main &w) { w.setHandler ( QLatin1String ( "NavMenu_Action" ), {}); }\n'},
     'src/app/navmenus.cpp:'),
    ('a setHandler taking an object in the application is no by-name handler',
     {'src/app/App.cpp': '\nvoid planted() { static PrintHotKeys keys; HotKeyMethods::setHandler(&keys); }\n'},
     None),
    ('a string-keyed setHandler in a comment of the application is no fault',
     {'src/app/navigation.cpp': '\n// once w.setHandler("TabPanel1_Change", f); now the frame connects it\n'},
     None),
    ('a slot below the page with only the page behind it',
     merged(SLOT_HEADER, implementation('src/pages/booking/links.cpp', 'datastore::PlantedPage')),
     'the slot plantedpage() of datastore::PlantedPage (hx_records) has only hx_pages_booking behind it'),
    ('the same slot named without its namespace in a file that opens it',
     merged(SLOT_HEADER, {'src/pages/booking/links.cpp': '\nnamespace datastore {\nclass P : public PlantedPage { void show() override {} };\n}\n'}),
     'datastore::PlantedPage (hx_records) has only hx_pages_booking behind it'),
    ('a slot made with a qualified interface',
     merged(QUALIFIED_SLOT, {'src/pages/booking/links.cpp': '\nclass Q : public pickers::PlantedHandBack {};\n'}),
     'the slot plantedhandback() of pickers::PlantedHandBack (hx_pickers) has only hx_pages_booking behind it'),
    ('a slot reached only through an install function, made in place',
     merged(INSTALLED_ONLY, implementation('src/pages/booking/links.cpp', 'datastore::PlantedPage')),
     'src/records/plantedslot.cpp:7: the slot plantedSlot() of datastore::PlantedPage (hx_records) '
     'has only hx_pages_booking behind it'),
    ('the same slot with only the details page behind it',
     merged(INSTALLED_ONLY, implementation('src/pages/details/detailfields.cpp', 'datastore::PlantedPage')),
     'datastore::PlantedPage (hx_records) has only hx_pages_details behind it'),
    ('a class in a comment is no implementation',
     merged(SLOT_HEADER, {'src/pages/booking/links.cpp':
                          '\n// once: class Old : public datastore::PlantedPage { ... };\n'
                          '/* class Older : public datastore::PlantedPage {\n}; */\n'}),
     None),
    ('a class deriving from a namesake of another namespace is no implementation',
     merged(SLOT_HEADER, {'src/pages/booking/links.cpp': '\nclass Other : public tablewin::PlantedPage {};\n'}),
     None),
    ('the slot with its own default below: still only the page above it',
     merged(SLOT_HEADER,
            implementation('src/records/recordscreen.cpp', 'datastore::PlantedPage', 'Default'),
            implementation('src/pages/booking/links.cpp', 'datastore::PlantedPage')),
     'datastore::PlantedPage (hx_records) has only hx_pages_booking behind it'),
    ('the slot with another library behind it too is no fault',
     merged(SLOT_HEADER,
            implementation('src/app/partlinks.cpp', 'datastore::PlantedPage', 'AppSide'),
            implementation('src/pages/booking/links.cpp', 'datastore::PlantedPage')),
     None),
    ('the details page: a slot with only it behind',
     merged(SLOT_HEADER, implementation('src/pages/details/detailfields.cpp', 'datastore::PlantedPage')),
     'datastore::PlantedPage (hx_records) has only hx_pages_details behind it'),
    ('the details page: its setHandler',
     {'src/pages/details/detailfields.cpp': '\nvoid planted(tablewin::TableWindow &w) { w.setHandler("z", {}); }\n'},
     'src/pages/details/detailfields.cpp:'),
    ('a page that lands later is checked too',
     merged(NEW_PAGE, SLOT_HEADER,
            implementation('src/pages/planted/page.cpp', 'datastore::PlantedPage'),
            {'src/pages/planted/page.cpp': '\nvoid planted(tablewin::TableWindow &w) { w.setHandler("y", {}); }\n'}),
     'has only hx_pages_planted behind it'),
    ('a page that lands later: its setHandler',
     merged(NEW_PAGE, {'src/pages/planted/page.cpp': '\nvoid planted(tablewin::TableWindow &w) { w.setHandler("y", {}); }\n'}),
     'src/pages/planted/page.cpp:'),
]

NEW_ORDER_LINE = '99. `hx_pages_planted` `src/pages/planted/` — a page placed above the others for the test\n'


def checked_copy(files):
    """The check's errors on a copy of the tree with the texts appended."""
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(os.path.join(ROOT, 'ARCHITECTURE.md'), tmp)
        shutil.copytree(os.path.join(ROOT, 'src'), os.path.join(tmp, 'src'))
        shutil.copytree(os.path.join(ROOT, 'tests', 'arch'), os.path.join(tmp, 'tests', 'arch'))
        for rel, text in files.items():
            path = os.path.join(tmp, rel)
            if rel == 'ARCHITECTURE.md':
                with open(path, encoding='utf-8') as f:
                    lines = f.readlines()
                last = max(i for i, l in enumerate(lines) if check_pages.check_includes.ORDER_LINE.match(l))
                lines.insert(last + 1, NEW_ORDER_LINE)
                with open(path, 'w', encoding='utf-8') as f:
                    f.writelines(lines)
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'a', encoding='utf-8') as f:
                f.write(text)
        return check_pages.check(tmp)


class CheckPages(unittest.TestCase):
    def test_tree_as_it_is_passes(self):
        self.assertEqual(checked_copy({}), [])

    def test_each_planted_fault_fails_and_nothing_else(self):
        for name, files, expected in PLANTS:
            with self.subTest(name):
                errors = checked_copy(files)
                if expected is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertTrue(any(expected in e for e in errors), errors)


if __name__ == '__main__':
    unittest.main()
