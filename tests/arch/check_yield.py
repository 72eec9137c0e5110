#!/usr/bin/env python3
"""Checks that the program has one yield to the event loop.

Every long work yields through yielding::yield()/pump()/waitUntil()
(src/state/yield.cpp), which lets through only what the work waits on. A
call of processEvents anywhere else in src/ would run every pending handler
(keys, clicks, timers, other peers' sockets) inside the work that called it;
so would a local QEventLoop that a work spins on its own reply or timer.
A QEventLoop is allowed only where it waits for a window the user works
in to close (a modal window's own loop), listed below by file.

Usage: check_yield.py ROOT
"""
import os
import re
import sys

YIELD_FILE = os.path.join('src', 'state', 'yield.cpp')
PUMP = re.compile(r'\bprocess(Pending)?Events\s*\(|\bsendPostedEvents\s*\(')
LOCAL_LOOP = re.compile(r'\bQEventLoop\s+\w+\s*[;({]')
# Loops that wait while the user works in a modal window: its own input is
# what they are for, and the window's modality keeps the others away.
WINDOW_LOOPS = {
    os.path.join('src', 'uicommon', 'dialogsupport.cpp'),
    os.path.join('src', 'db', 'dbaseconnect.cpp'),
    os.path.join('src', 'devices', 'handheld', 'mobilewindow.cpp'),
}


def strip_comments(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def main(root):
    faults = []
    src = os.path.join(root, 'src')
    for dirpath, _, files in os.walk(src):
        for name in files:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = strip_comments(f.read()).split('\n')
            for n, line in enumerate(lines, 1):
                if rel != YIELD_FILE and PUMP.search(line):
                    faults.append(f'{rel}:{n}: yields outside the one yield (use yielding::yield/pump/waitUntil)')
                if rel not in WINDOW_LOOPS and LOCAL_LOOP.search(line):
                    faults.append(f'{rel}:{n}: a local event loop (wait with yielding::waitUntil and an Allow)')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else '.'))
