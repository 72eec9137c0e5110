#!/usr/bin/env python3
"""Writes the layouts the tests hold as C++ string literals into
bench/safetynet/layouts/, one file each, so that the safety net prints them
too, from a snapshot that does not move when the tests are edited.

    bench/safetynet/extract_literals.py

A layout literal is a run of adjacent string literals in a file under
tests/ that starts with "<Label|", holds more than its header line, and is
not built further at run time (no %1 for QString::arg, no "+" or ".arg"
after it): those are skipped, as are duplicates. Each file is named after
its test file and its place among that file's literals.
"""
import hashlib
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, 'bench', 'safetynet', 'layouts')
LIT = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def unescape(body):
    out = bytearray()
    i = 0
    b = body.encode('utf-8')
    simple = {ord('r'): 13, ord('n'): 10, ord('t'): 9, ord('"'): 34, ord('\\'): 92, ord("'"): 39, ord('0'): 0}
    while i < len(b):
        c = b[i]
        if c != 92:
            out.append(c)
            i += 1
            continue
        e = b[i + 1]
        if e == ord('x'):
            m = re.match(rb'[0-9a-fA-F]+', b[i + 2:])
            out.append(int(m.group(0), 16) & 0xFF)
            i += 2 + len(m.group(0))
        elif e == ord('u'):
            out += chr(int(b[i + 2:i + 6], 16)).encode('utf-8')
            i += 6
        elif e in simple and not (e == ord('0') and b[i + 2:i + 3].isdigit()):
            out.append(simple[e])
            i += 2
        else:
            m = re.match(rb'[0-7]{1,3}', b[i + 1:])
            if not m:
                raise ValueError('escape \\%c' % e)
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
    return bytes(out)


def main():
    found = []
    seen = set()
    for d, dirs, files in sorted(os.walk(os.path.join(ROOT, 'tests'))):
        dirs[:] = sorted(x for x in dirs if x != 'node_modules')
        for f in sorted(files):
            if not f.endswith(('.cpp', '.h')):
                continue
            s = open(os.path.join(d, f), encoding='utf-8', errors='replace').read()
            n = 0
            for m in re.finditer(r'"<Label\|', s):
                i, parts = m.start(), []
                while True:
                    mm = LIT.match(s, i)
                    if not mm:
                        break
                    parts.append(mm.group(1))
                    i = mm.end()
                    j = i + re.match(r'\s*', s[i:]).end()
                    if s[j:j + 1] == '"':
                        i = j
                        continue
                    break
                rest = s[i:i + 20].lstrip()
                text = unescape(''.join(parts))
                if b'%1' in text or rest.startswith(('+', '.arg')):
                    continue
                if len(re.split(rb'[\r\n]+', text.strip())) < 2:
                    continue
                h = hashlib.sha1(text).hexdigest()
                if h in seen:
                    continue
                seen.add(h)
                n += 1
                found.append(('%s-%02d' % (os.path.splitext(f)[0], n), text))
    for old in os.listdir(OUT) if os.path.isdir(OUT) else []:
        os.remove(os.path.join(OUT, old))
    os.makedirs(OUT, exist_ok=True)
    for name, text in found:
        with open(os.path.join(OUT, name), 'wb') as o:
            o.write(text)
    print('%d layouts written to %s' % (len(found), os.path.relpath(OUT, ROOT)))


if __name__ == '__main__':
    sys.exit(main())
