#!/usr/bin/env python3
"""Writes a reproducible pair of text files for the ZELCMP benchmarks:
cmp_gen_pairs.py OLD NEW LINES [KIND] [SEED] [PERCENT]

KIND "code" (default): C-like functions, with the braces, blank lines and
short statements that real sources repeat; "repeated": mostly lone braces,
blank lines and a few recurring statements. The new file has about PERCENT
(default 1) of the lines changed, inserted or deleted, in scattered places."""
import random
import sys

old_path, new_path, want = sys.argv[1], sys.argv[2], int(sys.argv[3])
kind = sys.argv[4] if len(sys.argv) > 4 else "code"
rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 1)
rate = (float(sys.argv[6]) if len(sys.argv) > 6 else 1.0) / 100

CODE = [
    "/* {n}: step {m} of the generated source */",
    "static int work_{n}(int a, char *p)",
    "{{",
    "\tint i, total = 0;",
    "",
    "\tfor (i = 0; i < a; i++) {{",
    "\t\tif (p[i] == '{c}')",
    "\t\t\ttotal += helper_{m}(p[i], {k});",
    "\t\telse",
    "\t\t\ttotal -= {k};",
    "\t}}",
    "\tif (total > {k}) {{",
    "\t\treturn -1;",
    "\t}}",
    "\treturn total;",
    "}}",
    "",
]
REPEATED = ["}", "", "{", "\t}", "\t{", "\treturn 0;", "\tbreak;", "", "}", "\t\t}"]


def old_lines():
    lines = []
    n = 0
    while len(lines) < want:
        if kind == "repeated":
            if rng.random() < 0.1:
                lines.append("\tx_%d = %d;" % (rng.randrange(50), rng.randrange(20)))
            else:
                lines.append(rng.choice(REPEATED))
            continue
        m = rng.randrange(1000)
        for t in CODE:
            lines.append(t.format(n=n, m=m, k=rng.randrange(100), c=chr(97 + rng.randrange(26))))
        n += 1
    return lines[:want]


def edited(lines):
    out = []
    for line in lines:
        r = rng.random()
        if r < 0.4 * rate:
            out.append(line + " /* changed */")
        elif r < 0.7 * rate:
            out.append(line)
            out.append("\tinserted_%d();" % rng.randrange(10**6))
        elif r < rate:
            pass
        else:
            out.append(line)
    return out


old = old_lines()
with open(old_path, "w") as f:
    f.write("\n".join(old) + "\n")
with open(new_path, "w") as f:
    f.write("\n".join(edited(old)) + "\n")
