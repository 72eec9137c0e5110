#!/usr/bin/env python3
"""The library-order check fails on each kind of fault planted in a copy of the tree."""
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')


def append(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'a', encoding='utf-8') as f:
        f.write(text)


# (name, files to append to, the text the check must report)
PLANTS = [
    ('upward include',
     {'src/platform/hardware.cpp': '#include "records/datastore.h"\n'},
     'src/platform/hardware.cpp:'),
    ('upward include of a neighbour header by its short name',
     {'src/uicommon/yesno.cpp': '#include "../db/schema.h"\n'},
     'includes db/schema.h of hx_db, above hx_uicommon'),
    ('upward link',
     {'src/prefs/CMakeLists.txt': 'target_link_libraries(hx_prefs PUBLIC hx_db)\n'},
     'link hx_prefs -> hx_db'),
    ('link cycle',
     {'src/ui/CMakeLists.txt': 'target_link_libraries(hx_ui PUBLIC hx_uicommon)\n',
      'tests/arch/upward.txt': 'link hx_ui hx_uicommon\n'},
     'library cycle: '),
    ('library outside the order',
     {'src/newarea/CMakeLists.txt': 'hx_add_library(hx_newarea SOURCES a.cpp)\n'},
     'hx_newarea is not placed'),
    ('widget header in the label pipeline',
     {'src/label/clock.cpp': '#include <QWidget>\n'},
     'hx_label takes Qt Core and Gui only, not <QWidget>'),
    ('SQL header in the label pipeline',
     {'src/label/clock.h': '#include <QtSql/QSqlQuery>\n'},
     'hx_label takes Qt Core and Gui only, not <QtSql/QSqlQuery>'),
    ('record layer in the label pipeline',
     {'src/label/clock.cpp': '#include "records/datastore.h"\n'},
     'includes records/datastore.h of hx_records, above hx_label'),
    ('allowed include that is gone',
     {'tests/arch/upward.txt': 'include src/records/gone.cpp mainwindow/kinds.h\n'},
     'no longer needed'),
]


def checked_copy(files):
    """The check's errors on a copy of the tree with the texts appended."""
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(os.path.join(ROOT, 'ARCHITECTURE.md'), tmp)
        shutil.copytree(os.path.join(ROOT, 'src'), os.path.join(tmp, 'src'))
        shutil.copytree(os.path.join(ROOT, 'tests', 'arch'), os.path.join(tmp, 'tests', 'arch'))
        for rel, text in files.items():
            append(os.path.join(tmp, rel), text)
        return check_includes.check(tmp)


class CheckIncludes(unittest.TestCase):
    def test_tree_as_it_is_passes(self):
        self.assertEqual(checked_copy({}), [])

    def test_each_planted_fault_fails(self):
        for name, files, expected in PLANTS:
            with self.subTest(name):
                errors = checked_copy(files)
                self.assertTrue(any(expected in e for e in errors), errors)


if __name__ == '__main__':
    unittest.main()
