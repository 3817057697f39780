#!/usr/bin/env python3
"""Writes a reproducible tree of small C files for the step-count benchmark:
cmp_gen_tree.py ROOT [FILES] [DIRECTORIES]

About FILES files (default 20000) spread over DIRECTORIES folders (default
500, in two levels), each file a few functions with block comments, line
comments and blank lines."""
import os
import random
import sys

root = sys.argv[1]
files = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
dirs = int(sys.argv[3]) if len(sys.argv) > 3 else 500
rng = random.Random(3)

top = max(1, int(dirs ** 0.5))
folders = []
for t in range(top):
    for s in range(dirs // top):
        folders.append(os.path.join(root, "d%03d" % t, "s%03d" % s))
per = max(1, files // len(folders))


def source(n):
    lines = ["/* module %d: generated for the step count */" % n, "#include <stdio.h>", ""]
    for f in range(rng.randrange(1, 5)):
        lines += [
            "/*",
            " * function %d of module %d" % (f, n),
            " */",
            "static int f%d_%d(int a)" % (n, f),
            "{",
            "\tint b = a * %d; // scale" % rng.randrange(100),
            "",
            "\tif (b > %d) {" % rng.randrange(1000),
            "\t\tb -= a; /* adjust */",
            "\t}",
            "\treturn b;",
            "}",
            "",
        ]
    return "\n".join(lines) + "\n"


count = 0
for folder in folders:
    os.makedirs(folder, exist_ok=True)
    for i in range(per):
        with open(os.path.join(folder, "m%05d.c" % count), "w") as f:
            f.write(source(count))
        count += 1
