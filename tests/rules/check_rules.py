#!/usr/bin/env python3
"""The real-mode build refuses what program code must not use: each case is
compiled with the flags the build gives program sources (taken from its
compile_commands.json) and linked with its linker script, and must fail
with its message; a program within the rules must link."""
import json
import os
import shlex
import subprocess
import sys
import tempfile

source, dos_build = sys.argv[1], sys.argv[2]

ENTRY = 'extern "C" void nz_com_entry() { use(); }\n'
CASES = [
    # name, code (defines void use()), what the failing build must say; None: it must link
    ("within the rules", "#include <cstdint>\nuint32_t v;\nvoid use() { v = v / 3u; }\n", None),
    ("a hosted header", "#include <cstring>\nvoid use() {}\n", "cstring: No such file"),
    ("floating point", "float f = 1;\nvoid use() { f = f * 3; }\n", "undefined reference to `__mulsf3'"),
    ("64-bit division", "#include <cstdint>\nuint64_t v = 7;\nvoid use() { v = v / 3u; }\n",
     "undefined reference to `__udivdi3'"),
    ("operator new", "int* p;\nvoid use() { p = new int; }\n", "undefined reference to `operator new"),
    ("a virtual function", "struct A { virtual int g(); };\nint A::g() { return 1; }\n"
     "A a;\nA* volatile p = &a;\nvoid use() { p->g(); }\n", "program code uses virtual functions"),
    ("a dynamically initialised global", "int z();\nint v = z();\nint z() { return 1; }\nvoid use() {}\n",
     "program code has dynamically initialised globals"),
    ("a dynamically initialised static", "int z();\nint w() { static int s = z(); return s; }\n"
     "int z() { return 1; }\nvoid use() { w(); }\n", "program code has dynamically initialised statics"),
]

commands = json.load(open(os.path.join(dos_build, "compile_commands.json")))
program = next(c for c in commands if c["file"].endswith(os.path.join("standins", "pal98", "pal98.cpp")))
args = shlex.split(program["command"])
compiler, flags = args[0], []
skip = False
for a in args[1:]:
    if skip:
        skip = False
    elif a in ("-o", "-c"):
        skip = a == "-o"
    elif not a.endswith(".cpp"):
        flags.append(a)
link = ["-m16", "-nostdlib", "-static", "-no-pie", "-Wl,-L," + os.path.join(dos_build, "realmode_constants"),
        "-Wl,-T," + os.path.join(source, "cmake", "realmode.ld"),
        "-Wl,--gc-sections", "-Wl,--no-warn-rwx-segments", "-Wl,--build-id=none"]

failures = 0
with tempfile.TemporaryDirectory() as tmp:
    for name, code, message in CASES:
        src = os.path.join(tmp, "case.cpp")
        with open(src, "w") as f:
            f.write(code + ENTRY)
        obj, elf = os.path.join(tmp, "case.o"), os.path.join(tmp, "case.elf")
        run = subprocess.run([compiler, *flags, "-c", src, "-o", obj], capture_output=True, text=True)
        if run.returncode == 0:
            run = subprocess.run([compiler, *link, obj, "-o", elf], capture_output=True, text=True)
        said = run.stdout + run.stderr
        if message is None and run.returncode != 0:
            print(f"rules: {name}: the build failed:\n{said}")
            failures += 1
        elif message is not None and (run.returncode == 0 or message not in said):
            print(f"rules: {name}: expected a failure saying {message!r}, got status {run.returncode}:\n{said}")
            failures += 1
print(f"rules: {len(CASES) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
