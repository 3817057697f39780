#!/usr/bin/env python3
"""Writes a reproducible tree of small C sources for the ZELFLC benchmark:
flc_make_tree.py TOP [FILES] [DIRECTORIES] [SEED]

About FILES files (default 20000) spread over DIRECTORIES directories
(default 500) three levels deep, each a few hundred bytes to a few KiB."""
import os
import random
import sys

top = sys.argv[1]
files = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
dirs = int(sys.argv[3]) if len(sys.argv) > 3 else 500
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)

folders = [top]
while len(folders) < dirs:
    parent = rng.choice(folders[: max(1, len(folders) // 2 + 1)])
    folders.append(os.path.join(parent, "mod%03d" % len(folders)))
for f in folders:
    os.makedirs(f, exist_ok=True)

BODY = ("static int step_%d(int a)\n{\n\tint i, t = 0;\n\n"
        "\tfor (i = 0; i < a; i++)\n\t\tt += i * %d;\n\treturn t;\n}\n\n")
for n in range(files):
    folder = folders[n % len(folders)]
    text = "/* file %d */\n#include <stdio.h>\n\n" % n
    text += "".join(BODY % (k, rng.randrange(1000)) for k in range(rng.randrange(2, 20)))
    with open(os.path.join(folder, "src%05d.c" % n), "w") as out:
        out.write(text)
