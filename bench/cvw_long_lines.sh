#!/usr/bin/env bash
# Times ZELCVW -M and -S on sources that once took time growing with the
# square of their size, each at its size and at twice its size, and prints
# the ratio of the two times: about 2 when the time grows in proportion to
# the input, about 4 when it grows with its square.
#
#   bench/cvw_long_lines.sh [build folder] [runs]
#
# The sources:
#   calls     one line of 100,000 "f(" (each reference's comment was looked
#             for to the end of the line, each definition test to the end
#             of the file)
#   parens    80,000 lines "f(": parentheses left open at file level
#   comment   50,000 "f(" and a comment opened before 50,000 blanks
#   body      one function calling 50,000 different names on one line
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-3}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
if [[ ! -x $zelcvw ]]; then
  echo "no $zelcvw: build the ZELCVW target first" >&2
  exit 1
fi

work=$(mktemp -d /tmp/zel_cvw_long.XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$zelcvw" "$runs" <<'PY'
import os, sys, time
work, zelcvw, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
shapes = {
    "calls": lambda n: "f(" * n + "\n",
    "parens": lambda n: "f(\n" * n,
    "comment": lambda n: "f(" * n + "/*" + " " * n + "\n",
    "body": lambda n: "void m(void)\n{\n" + "".join(f"a{i}(" for i in range(n)) + "\n}\n",
}
sizes = {"calls": 100000, "parens": 80000, "comment": 50000, "body": 50000}
null = os.open(os.devnull, os.O_WRONLY)

def run(argv):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(null, 1)
        os.dup2(null, 2)
        try:
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    os.waitpid(pid, 0)
    return time.perf_counter() - start

print(f"{'source':8} {'mode':4} {'size':>8} {'time':>8} {'doubled':>8} {'ratio':>6}")
for name, make in shapes.items():
    n = sizes[name]
    paths = []
    for k in (1, 2):
        path = os.path.join(work, f"{name}{k}.c")
        with open(path, "w") as f:
            f.write(make(n * k))
        paths.append(path)
    for mode in ("-M", "-S"):
        best = [min(run([zelcvw, mode, p]) for _ in range(runs)) for p in paths]
        print(f"{name:8} {mode:4} {n:8} {best[0]:8.3f} {best[1]:8.3f} {best[1] / best[0]:6.2f}")
PY
