#!/usr/bin/env python3
"""Writes a C file of at least N lines made of varied functions (if/else
chains, loops, switches, calls, comments, preprocessor lines), for the
ZELCVW benchmarks: cvw_gen.py OUT N [FUNCTIONS_PER_BLOCK]."""
import sys

out, want = sys.argv[1], int(sys.argv[2])

TEMPLATE = """/* function {n}: part of the generated benchmark source */
static int work_{n}(int a, char *p)   /* does step {n} */
{{
\tint i, total = 0;
#ifdef DEBUG
\ttrace_{n}("enter", a);
#endif
\tfor (i = 0; i < a; i++) {{
\t\tif (p[i] == '\\\\' || p[i] == '"')
\t\t\ttotal += helper_{m}(p[i]);
\t\telse if (p[i] > 'z')
\t\t\tcontinue;
\t\telse {{
\t\t\tswitch (p[i] & 3) {{
\t\t\tcase 0: total++; break;
\t\t\tcase 1: total--; break;
\t\t\tdefault:
\t\t\t\ttotal = total * 2 + work_{m}(a - 1, p + 1);
\t\t\t\tbreak;
\t\t\t}}
\t\t}}
\t}}
\twhile (total > 1000)
\t\ttotal /= 2;
\tdo {{
\t\ttotal = adjust(total, "string with ( and {{ inside");
\t}} while (total < 0);
\treturn total;
}}

"""

lines = 0
n = 0
with open(out, "w") as f:
    f.write("#include <stdio.h>\n#include <string.h>\n\n")
    while lines < want:
        text = TEMPLATE.format(n=n, m=(n * 7 + 3) % (n + 1))
        f.write(text)
        lines += text.count("\n")
        n += 1
