#!/usr/bin/env python3
"""Program texts in Shift-JIS must live in source files: the fuzzing build
(clang) converts the string literals of a program's .cpp files to Shift-JIS
but not those of its headers, so a Japanese text in a header would print as
UTF-8 there while the real build prints Shift-JIS.  Fails naming every
header string literal that holds a non-ASCII character.

    check_header_texts.py SOURCE_DIR
"""
import pathlib
import re
import sys

PROGRAM_DIRS = ["common", "driver", "formats", "rt", "standins", "tools", "util"]
# A string or character literal, escapes included; comments are dropped first.
LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def main():
    root = pathlib.Path(sys.argv[1])
    found = []
    for folder in PROGRAM_DIRS:
        for header in sorted((root / folder).rglob("*.h")):
            text = header.read_text(encoding="utf-8")
            code = COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
            for number, line in enumerate(code.split("\n"), 1):
                for literal in LITERAL.findall(line):
                    if any(ord(c) > 0x7F for c in literal):
                        found.append(f"{header.relative_to(root)}:{number}: {literal}")
    for f in found:
        print(f)
    if found:
        sys.exit("texts with non-ASCII characters belong in a source file, not a header")


if __name__ == "__main__":
    main()
