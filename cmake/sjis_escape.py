#!/usr/bin/env python3
"""Rewrites a UTF-8 C++ source so that every string or character literal that
holds non-ASCII text carries its Shift-JIS (CP932) bytes as octal escapes.

g++ does this itself with -fexec-charset=CP932; clang has no such flag, so
builds with clang (the fuzzing build) compile converted copies instead.
Octal escapes are used because they take at most three digits, so a
following digit or letter can never run into them.
"""
import sys


def escape_literal(body: str) -> str:
    out = []
    for ch in body:
        if ord(ch) < 0x80:
            out.append(ch)
        else:
            out.extend('\\%03o' % b for b in ch.encode('cp932'))
    return ''.join(out)


def convert(src: str) -> str:
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            j = src.find('\n', i)
            j = n if j < 0 else j
            out.append(src[i:j])
            i = j
        elif src.startswith('/*', i):
            j = src.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(src[i:j])
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == '\\' else 1
            out.append(c + escape_literal(src[i + 1:j]) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def main() -> int:
    if len(sys.argv) != 3:
        print('usage: sjis_escape.py INPUT OUTPUT', file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding='utf-8') as f:
        text = f.read()
    with open(sys.argv[2], 'w', encoding='utf-8') as f:
        f.write(convert(text))
    return 0


if __name__ == '__main__':
    sys.exit(main())
